#pragma once

#include "root/approot.h"
#include "scenes/scenefile.h"

#include <QList>
#include <QObject>
#include <functional>
#include <memory>

class DataManager;
class DevManager;
class DSPDevice;
class I16O16Param;
class I8O12Param;
class ImageDevice;

// Exit status of tavoctl.
enum CtlExit {
    ExitOk = 0,
    ExitRefused = 1,      // the amplifier refused, a transfer failed, a check failed
    ExitUsage = 2,
    ExitNoAmplifier = 3,
    ExitNoPermission = 4,
    ExitInUse = 5,
};

// The objects one tavoctl run talks to the amplifier through: the program's object graph
// (AppRoot) built as the window builds it, without the watcher (a run is short, and a
// vanished amplifier shows as a failed transfer), with the connection running without the
// window's pauses and without waiting for an amplifier another program holds. Destroying
// the session closes the amplifier and lets the lock go.
class CtlSession
{
public:
    // watch: hear the amplifier leave and come back (the firmware upgrade restarts it).
    explicit CtlSession(bool watch = false);
    ~CtlSession();

    enum Need { Params = 0, SubMix = 1, Model = 2 };
    // Opens the amplifier and reads what the command needs: the device information and the
    // parameter image always; the sub-mix/microphone block and the product model on
    // request. ExitOk, or the status to exit with (the reason has been printed through the
    // prompt, or is returned in message).
    int connect(int needs, QString* message);

    DSPDevice* device() const { return m_dev; }
    // Both device objects, 8x12 first.
    QList<DSPDevice*> devices() const;
    ImageDevice* imageDevice() const;
    DataManager* dataManager() const { return m_dm; }
    SceneFamily family() const;
    // "16x16" or "8x12".
    QString familyName() const;

    // Waits until every queued command of the device has been answered; false when one of
    // them failed (or the amplifier went away) meanwhile.
    bool waitForQueue();
    // Reads the parameter image again; false when it did not arrive.
    bool reloadParams();

    // Runs the event loop until pred() holds, a failure was reported or ms passed; returns
    // pred().
    template <typename Pred>
    bool waitUntil(Pred pred, int ms);

private:
    bool waitImpl(const std::function<bool()>& pred, int ms);

    // The receiver of the connections the session makes to the graph.
    QObject m_root;
    AppRoot m_graph;
    DataManager* m_dm = nullptr;
    DSPDevice* m_dev = nullptr;
    bool m_failed = false;
};

template <typename Pred>
bool CtlSession::waitUntil(Pred pred, int ms)
{
    return waitImpl(std::function<bool()>(pred), ms);
}
