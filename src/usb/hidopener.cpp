#include "usb/hidopener.h"

#include "core/timing.h"

#include <QTimer>

HidOpener::HidOpener(QObject* parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);   // never early: the attempts stay 200 ms apart
    connect(m_timer, &QTimer::timeout, this, &HidOpener::attempt);
}

HidOpener::~HidOpener() = default;

void HidOpener::start(const HidDevicePtr& dev, int vendorId, const QList<int>& productIds)
{
    cancel();
    if (!dev)
        return;
    m_dev = dev;
    m_vendorId = vendorId;
    m_productIds = productIds;
    m_attempts = 0;
    attempt();
}

void HidOpener::cancel()
{
    m_timer->stop();
    m_dev.reset();
}

bool HidOpener::isRunning() const { return !m_dev.isNull(); }

void HidOpener::attempt()
{
    if (!m_dev)
        return;
    ++m_attempts;
    HidOpenError why = HidOpenError::None;
    const bool opened = m_dev->tryOpen(m_vendorId, m_productIds, &why);
    // An amplifier another program holds stays held for a while: no quick retries.
    if (!opened && why != HidOpenError::Held && m_attempts < HidDevice::kOpenAttempts) {
        m_timer->start(Timing::ms(HidDevice::kOpenRetryMs));
        return;
    }
    // Done: clear the state first, so a handler may start again.
    m_dev.reset();
    emit finished(opened, why);
}
