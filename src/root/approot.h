#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class DataManager;
class DevManager;
class HidBackend;
class HidWatcher;
class I16O16Param;
class I8O12Param;
class QObject;
class StandinAmp;
class StandinBackend;
class UserPrompt;

// The demo amplifier a root puts on the bus instead of hidapi: the user's stand-in
// amplifier of the family, kept between runs in the state folder.
struct DemoSettings
{
    QString family;                // "16x16" or "8x12"; empty: no demo amplifier
    unsigned short productId = 0;  // 0: the family's own
    quint32 productCode = 0;       // 0: the family's own
    bool reset = false;            // start it fresh instead of as the last run left it
};

// The program's object graph, built in one order by the window, by the command line and by
// the test fixtures: the user prompt, the transport (hidapi, a demo amplifier or a test's
// backend), the device manager with its connection settings, the watcher, the 8x12 and the
// 16x16 device objects, and the data manager. The instance() accessors of those classes
// return the root's objects while it lives.
//
// The constructor builds what the device objects need (prompt, transport, manager,
// watcher); buildDevices() and buildDataManager() make the rest, so a caller can set the
// amplifier up in between. The destructor closes the amplifier first (which wakes the
// reader threads), then takes everything down in reverse order; the demo amplifier goes
// last and is kept in its state file if this run had it.
//
// The parts are public owners so a test can drop one and build it again (a device object
// made anew, a manager without devices), as the program's own restarts do.
class AppRoot
{
public:
    struct Settings
    {
        // Hear amplifiers arrive and leave (the window always; the command line only while a
        // firmware upgrade restarts the amplifier).
        bool watch = true;
        // The connection sequence without its pauses (the command line).
        bool immediateLoads = false;
        // Wait for an amplifier another program holds (the window) or only report it.
        bool waitWhileHeld = true;
        // The transport while the root lives (the caller keeps it); null: hidapi, or the
        // demo amplifier below.
        HidBackend* transport = nullptr;
        DemoSettings demo;
        // Who is asked and told while the root lives; the previous one comes back after it.
        UserPrompt* prompt = nullptr;
        std::shared_ptr<UserPrompt> ownedPrompt;
    };

    explicit AppRoot(Settings settings);
    ~AppRoot();
    AppRoot(const AppRoot&) = delete;
    AppRoot& operator=(const AppRoot&) = delete;

    // The device objects: the 8x12 object first, then the 16x16 object, which is current
    // until an amplifier identifies itself. Each tries to open its amplifier at once. A
    // manager or watcher a caller dropped is made again first.
    enum Families { Only8x12 = 1, Only16x16 = 2, BothFamilies = 3 };
    void buildDevices(int families = BothFamilies);
    // The data manager over the device objects built so far.
    DataManager* buildDataManager();

    // Why the demo amplifier could not start as asked (its old state could not be removed
    // for a reset; it then starts as the last run left it); empty when it did.
    QString demoError() const { return m_demoError; }
    StandinAmp* demoAmp() const;
    const Settings& settings() const { return m_settings; }
    UserPrompt* prompt() const { return m_settings.prompt; }

    // Closes both device objects' amplifiers now (the handles go, the reader threads wake).
    void closeDevices();
    // Closes the amplifier and takes the objects down in reverse order; the transport, the
    // prompt and the demo amplifier stay (a later build makes a new run over them).
    void dropObjects();
    // What the destructor does, at once: closes the amplifier, takes the objects down in
    // reverse order, puts the previous transport and prompt back and keeps the demo
    // amplifier. A later build starts over (installs them again).
    void shutDown();

    std::unique_ptr<DevManager> manager;
    std::unique_ptr<HidWatcher> watcher;
    std::unique_ptr<I8O12Param> dev8;
    std::unique_ptr<I16O16Param> dev16;
    std::unique_ptr<DataManager> dm;

private:
    // The device manager (with the connection settings) and the watcher, when missing.
    void buildBase();
    void startDemo();
    void keepDemo();

    Settings m_settings;
    UserPrompt* m_previousPrompt = nullptr;
    HidBackend* m_previousTransport = nullptr;
    // The transport and the prompt are installed (between the first build and shutDown()).
    bool m_active = false;
    QString m_demoError;
    QString m_demoStatePath;
    std::unique_ptr<StandinBackend> m_demoBus;
    std::unique_ptr<StandinAmp> m_demoAmp;
};
