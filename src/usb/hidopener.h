#pragma once

#include "usb/hiddevice.h"

#include <QList>
#include <QMetaType>
#include <QObject>

class QTimer;

// Runs the open attempts of a HidDevice without ever blocking the thread it lives on (the
// GUI thread): the same attempts as HidDevice::open() in the same order, the first at once,
// the next ones kOpenRetryMs apart (Timing) on a timer instead of a sleep, at most
// kOpenAttempts (one only when the amplifier is held by another program). The result comes
// as finished(): opened, or the reason of the last attempt.
class HidOpener : public QObject
{
    Q_OBJECT
public:
    explicit HidOpener(QObject* parent = nullptr);
    ~HidOpener() override;

    // Starts the attempts on dev; attempts still running for an earlier start are dropped
    // without a result. The first attempt runs inside this call, so an amplifier that opens
    // at once is reported (finished(true, ...)) before start() returns.
    void start(const HidDevicePtr& dev, int vendorId, const QList<int>& productIds);
    // Drops the attempts still to come; no finished() follows.
    void cancel();
    bool isRunning() const;
    // Attempts made since the last start().
    int attempts() const { return m_attempts; }

signals:
    void finished(bool opened, HidOpenError lastError);

private:
    void attempt();

    QTimer* m_timer = nullptr;
    HidDevicePtr m_dev;
    int m_vendorId = 0;
    QList<int> m_productIds;
    int m_attempts = 0;
};

Q_DECLARE_METATYPE(HidOpenError)
