#pragma once

// Small helpers shared by the device object's source files (connection and queue, firmware
// upgrade). Not part of any interface.

#include "core/configmanger.h"
#include "core/qeventwaiter.h"

#include <QByteArray>
#include <QtEndian>

namespace DeviceSupport {

// The upgrade's watchdog: the boot loader must answer within this time.
constexpr int kUpgradeWatchdogMs = 15000;

// A local wait: the event loop runs, replies and timers go on.
inline void localWait(int ms) { QEventWaiter wait(ms); }

// Little-endian word `index` of a block, 0 when the block is too short.
inline quint32 leWord(const QByteArray& b, int index)
{
    if (index < 0 || b.size() < 4 * (index + 1))
        return 0;
    return qFromLittleEndian<quint32>(b.constData() + 4 * index);
}

inline bool debugMode()
{
    ConfigManger* cfg = ConfigManger::instance();
    return cfg && cfg->debugMode();
}

} // namespace DeviceSupport
