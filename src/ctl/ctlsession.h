#pragma once

#include "scenes/scenefile.h"

#include <QList>
#include <QObject>
#include <functional>
#include <memory>

class DataManager;
class DevManager;
class DSPDevice;
class I16O16Param;
class HidWatcher;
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

// The objects one tavoctl run talks to the amplifier through: the device manager, both
// device objects and the data manager, built as the window builds them (without the
// watcher: a run is short, and a vanished amplifier shows as a failed transfer). The
// connection runs without the window's pauses. Destroying the session closes the
// amplifier and lets the lock go.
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

    QObject m_root;
    std::unique_ptr<DevManager> m_mgr;
    std::unique_ptr<HidWatcher> m_watcher;
    std::unique_ptr<I8O12Param> m_dev8;
    std::unique_ptr<I16O16Param> m_dev16;
    DataManager* m_dm = nullptr;
    DSPDevice* m_dev = nullptr;
    bool m_failed = false;
};

template <typename Pred>
bool CtlSession::waitUntil(Pred pred, int ms)
{
    return waitImpl(std::function<bool()>(pred), ms);
}
