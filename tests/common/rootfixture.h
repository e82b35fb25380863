#pragma once

#include "common/testenv.h"

#include "device/devmanager.h"
#include "device/dspdevice.h"
#include "device/i16o16param.h"
#include "device/i8o12param.h"
#include "model/datamanager.h"
#include "root/approot.h"
#include "standin/standinamp.h"
#include "usb/hidwatcher.h"

#include <QList>
#include <QSignalSpy>

// The program's object graph for a test fixture, built by AppRoot as the window and tavoctl
// build it. A fixture holds the root as a member after its transport and scripted user and
// names the parts it uses, e.g.
//
//     AppRoot root{TestRoot::settings(&backend, &prompt)};
//     std::unique_ptr<DevManager>& manager = root.manager;
//     std::unique_ptr<I16O16Param>& dev = root.dev16;
//
// The root installs the transport and the user and makes the device manager and the watcher
// at once; the fixture builds the device objects (root.buildDevices) and the data manager
// (root.buildDataManager) when its amplifier is set up, and calls root.shutDown() in
// TearDown (the destructor would do it too, but after the fixture's own members are gone).
// A fixture's graph with every part under the name the tests use: root, manager, watcher,
// dev8, dev16 and dm (declare it after the transport and the user it is given).
#define TAVO_TEST_GRAPH(transport, prompt)                                 \
    AppRoot root{TestRoot::settings(transport, prompt)};                   \
    std::unique_ptr<DevManager>& manager = root.manager;                   \
    std::unique_ptr<HidWatcher>& watcher = root.watcher;                   \
    std::unique_ptr<I8O12Param>& dev8 = root.dev8;                         \
    std::unique_ptr<I16O16Param>& dev16 = root.dev16;                      \
    std::unique_ptr<DataManager>& dm = root.dm

namespace TestRoot {

inline AppRoot::Settings settings(HidBackend* transport, UserPrompt* prompt, bool watch = true)
{
    AppRoot::Settings s;
    s.transport = transport;
    s.prompt = prompt;
    s.watch = watch;
    return s;
}

// Waits for the next dspParamLoaded() of dev.
inline bool waitLoad(DSPDevice* dev, int ms = 20000)
{
    QSignalSpy spy(dev, &DSPDevice::dspParamLoaded);
    return TestEnv::waitFor([&] { return spy.count() > 0; }, ms);
}

// Lets the queue send everything and the replies come back.
inline bool settle(const DSPDevice* dev, int ms = 20000)
{
    return TestEnv::waitFor([&] { return dev->queuedCount() == 0; }, ms);
}

// Codes of the requests the amplifier received, in order, from index `from` on.
inline QList<quint32> requestCodes(const StandinAmp& amp, size_t from = 0)
{
    QList<quint32> codes;
    const auto log = amp.requestLog();
    for (size_t i = from; i < log.size(); ++i)
        codes.append(log[i].command);
    return codes;
}

// The same, with runs of one code (the chunks of a transfer) collapsed.
inline QList<quint32> requestSteps(const StandinAmp& amp, size_t from = 0)
{
    QList<quint32> steps;
    for (quint32 c : requestCodes(amp, from)) {
        if (steps.isEmpty() || steps.last() != c)
            steps.append(c);
    }
    return steps;
}

} // namespace TestRoot
