#pragma once

#include <QtGlobal>

// One long user flow at a time. The scene flows of the File menu, the position panel's Write,
// Read and Delete, the firmware upgrades, the factory reset and the save on close all run
// nested waits on the one open device; two of them interleaved would mix two transfers on it.
// Each flow takes the guard for its whole run; while it is held, every other flow refuses to
// start (and menus or panels may ask isBusy() to grey their items).
//
//     FlowGuard guard("exportWholeScene");
//     if (!guard.acquired())
//         return;   // another flow is running
//
// GUI thread only. Header-only, so every library can use it without linking anything.
class FlowGuard
{
public:
    explicit FlowGuard(const char* name)
    {
        if (!state().busy) {
            state().busy = true;
            state().name = name;
            m_acquired = true;
        }
    }
    ~FlowGuard()
    {
        if (m_acquired) {
            state().busy = false;
            state().name = nullptr;
        }
    }
    FlowGuard(const FlowGuard&) = delete;
    FlowGuard& operator=(const FlowGuard&) = delete;

    // True when this guard holds the flow slot (no other flow was running).
    bool acquired() const { return m_acquired; }

    // Whether a flow is running, and which (for debug lines; null when none).
    static bool isBusy() { return state().busy; }
    static const char* busyName() { return state().name; }

private:
    struct State {
        bool busy = false;
        const char* name = nullptr;
    };
    static State& state()
    {
        static State s;
        return s;
    }
    bool m_acquired = false;
};
