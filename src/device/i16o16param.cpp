#include "device/i16o16param.h"

#include "core/qeventwaiter.h"
#include "core/timing.h"
#include "device/devmanager.h"
#include "usb/datatransfer.h"

#include <QDebug>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cstring>

I16O16Param::I16O16Param(HidWatcher* watcher, QObject* parent)
    : DSPDevice(parent)
    , m_img(ImageLayout::i16o16())
    , m_savedScene(ImageLayout::i16o16().sceneSize, '\0')
{
    m_img.setCountSources([] { return DevManager::instance()->outputCount(); },
                          [] { return DevManager::instance()->firstInputCount(); });
    DevManager::instance()->registerDevice(this);
    attachWatcher(watcher, true);
    openDevice();
}

I16O16Param::~I16O16Param() = default;

void I16O16Param::openDevice() { openFamily({kProductId}); }

bool I16O16Param::send(const std::optional<ImageEdit>& edit)
{
    if (!edit)
        return false;
    if (postCmd(CmdCode(edit->cmd), edit->payload.constData(), int(edit->payload.size())))
        return true;
    m_img.markUnsynced(edit->cmd, edit->payload);
    return false;
}

void I16O16Param::queuedCommandFailed(CmdCode cmd, const QByteArray& payload)
{
    m_img.markUnsynced(cmd, payload);
}

// ---- setters ----------------------------------------------------------------------------------

void I16O16Param::setMainVolume(double source, double main, bool sourceSwitch, bool mainSwitch)
{
    auto e = m_img.setMainVolume(source, main, sourceSwitch, mainSwitch);
    if (e)
        qDebug() << Q_FUNC_INFO << __LINE__ << main;
    send(e);
}

void I16O16Param::setSourceVolume(double source, double main, bool sourceSwitch, bool mainSwitch)
{
    auto e = m_img.setSourceVolume(source, main, sourceSwitch, mainSwitch);
    if (e)
        qDebug() << Q_FUNC_INFO << __LINE__ << source;
    send(e);
}

void I16O16Param::setChnVolume(int chn, double vol, bool enabled) { send(m_img.setChnVolume(chn, vol, enabled)); }
void I16O16Param::setChnDelay(int chn, double delay) { send(m_img.setChnDelay(chn, delay)); }
void I16O16Param::setChnPhase(int chn, double phase) { send(m_img.setChnPhase(chn, phase)); }
void I16O16Param::setChnBypass(int chn, bool bypass) { send(m_img.setChnBypass(chn, bypass)); }

void I16O16Param::setInputVolume(int outChn, int inChn, double level)
{
    qDebug() << Q_FUNC_INFO << __LINE__ << level;
    auto e = m_img.setInputVolume(outChn, inChn, level);
    if (!e)
        return;
    send(e);
    emit inputVolChanged(outChn, inChn, m_img.getSource());
    qDebug() << Q_FUNC_INFO << __LINE__ << outChn << inChn << level;
}

void I16O16Param::setRelayMask(int mask) { send(m_img.setRelayMask(mask)); }
void I16O16Param::setInputEnableMask(int outChn, int mask) { send(m_img.setInputEnableMask(outChn, mask)); }
void I16O16Param::setEQEnabled(int chn, int band, double value) { send(m_img.setEQEnabled(chn, band, value)); }
void I16O16Param::setEQFilterType(int chn, int band, int type) { send(m_img.setEQFilterType(chn, band, type)); }

void I16O16Param::setEQBand(int chn, int band, int freq, double gain, double q, int enable, bool doSend)
{
    send(m_img.setEQBand(chn, band, freq, gain, q, enable, doSend));
}

void I16O16Param::setSpeakerType(int chn, int type, int extra) { send(m_img.setSpeakerType(chn, type, extra)); }
void I16O16Param::setSource(int src) { send(m_img.setSource(src)); }

bool I16O16Param::setDefaultScene(int pos)
{
    auto e = m_img.setDefaultScene(pos);
    if (!e)
        return false;
    return send(e);
}

void I16O16Param::setSourcePriority(int p) { send(m_img.setSourcePriority(p)); }
void I16O16Param::setRemoteTime(int ms) { send(m_img.setRemoteTime(ms)); }

// ---- identity ---------------------------------------------------------------------------------

bool I16O16Param::isModified() const
{
    return std::memcmp(m_img.bytes().constData(), m_savedScene.constData(), size_t(m_savedScene.size())) != 0;
}

quint32 I16O16Param::productCode() const
{
    return isOpen() ? m_img.productCode() : DevManager::instance()->productCode();
}

QString I16O16Param::productModel(unsigned) const { return productModelString(); }

QString I16O16Param::versionText() const
{
    const QString head = tr("DSP Version: ");
    if (!isOpen())
        return head + tr("disconnected");
    QString name;
    if (isProductModelLoaded())
        name = productModelString();
    else if (m_img.productCode() == kOwnProductCode)
        name = QStringLiteral("FENN_1");
    const quint32 v = m_img.firmwareVersion();
    return head + QStringLiteral("%1 V%2.%3.%4").arg(name).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

DSPDevice::UpgradeTraits I16O16Param::upgradeTraits() const
{
    return {kOwnProductCode, QStringLiteral("FENN-1DSP_APP_V1."), 10000, false};
}

// ---- load and replies -------------------------------------------------------------------------

void I16O16Param::loadParams()
{
    if (m_upgrading || !isOpen() || productId() != kProductId)
        return;
    cancelAllRequests();
    transfer()->readBlock(CmdReadParams, m_img.layout().imageSize, nullptr, true, 5000);
}

void I16O16Param::handleReply(CmdCode cmd, const UCharBuffer& dat)
{
    const ImageLayout& l = m_img.layout();
    if (cmd == CmdReadParams) {
        if (!m_img.replaceImage(dat))
            return;  // any other length is dropped
        m_loadedScene = m_img.storedDefaultScene();
        emit dspParamLoaded();
    } else if (cmd == CmdReadDeviceBlock) {
        if (!m_img.replaceDeviceBlock(dat))
            return;
        if (m_img.productCode() != kOwnProductCode) {
            const int pos = m_img.getDefaultScene();
            m_loadedScene = pos;
            // Into a copy first: a failed or cut read never leaves half a scene behind.
            QByteArray scene(l.sceneSize, '\0');
            if (readScene(scene.data(), l.sceneSize, pos)) {
                m_img.replaceScene(scene.constData(), l.sceneSize);
                emit dspParamLoaded();
            }
        }
    }
}

void I16O16Param::handleProgress(CmdCode cmd, int cur, int total) { showProgressText(cmd, cur, total); }

// ---- scenes -----------------------------------------------------------------------------------

int I16O16Param::loadedScene() const
{
    if (m_loadedScene < 0 || m_loadedScene >= 10)
        return -1;
    return m_img.scenePresence().at(m_loadedScene) ? m_loadedScene : -1;
}

I16O16Param::SceneTransfer I16O16Param::sceneTransfer() const
{
    return productId() == kProductId ? SceneTransfer::Single : SceneTransfer::None;
}

bool I16O16Param::paraOperation(int op, int pos)
{
    if (pos < 0 || pos > 9 || op < 0 || op > 2)
        return false;
    const CmdCode cmd = op == 0 ? CmdSaveScene : op == 1 ? CmdLoadScene : CmdDeleteScene;
    qDebug() << Q_FUNC_INFO << __LINE__;
    const qint32 p = qToLittleEndian<qint32>(pos);
    if (!sendCmdSync(cmd, &p, 4))
        return false;
    if (op == 0)
        m_img.setPresenceBit(pos, true);
    if (op == 0 || op == 1) {
        m_img.storeDefaultScene(pos);
        m_loadedScene = pos;
        return true;
    }

    m_img.setPresenceBit(pos, false);
    if (pos == m_loadedScene)
        m_loadedScene = -1;
    if (pos != m_img.getDefaultScene())
        return true;
    const QList<bool> present = m_img.scenePresence();
    int next = -1;
    for (int i = pos - 1; i >= 0 && next < 0; --i)
        if (present.at(i))
            next = i;
    for (int i = pos + 1; i <= 9 && next < 0; ++i)
        if (present.at(i))
            next = i;
    if (next < 0)
        return true;
    { QEventWaiter wait(1000); }
    if (!setDefaultScene(next))
        return true;
    { QEventWaiter wait(1000); }
    if (paraOperation(1, next))
        QTimer::singleShot(Timing::ms(1000), this, &DSPDevice::loadDspConfigs);
    return true;
}

bool I16O16Param::readScene(char* buf, int len, int pos)
{
    if (!buf || len <= 0)
        return false;
    const int sceneSize = m_img.layout().sceneSize;
    if (!isOpen()) {
        std::memcpy(buf, m_img.bytes().constData(), size_t(std::min(len, sceneSize)));
        return false;
    }
    if (pos < 0) {
        std::memcpy(buf, m_img.bytes().constData(), size_t(std::min(len, sceneSize)));
        return true;
    }
    if (pos > 9)
        return false;
    switch (sceneTransfer()) {
    case SceneTransfer::Single:
        return readSceneSingle(buf, len, pos);
    case SceneTransfer::SixPart:
    case SceneTransfer::None:
        break;
    }
    return true;
}

bool I16O16Param::writeScene(const char* buf, int len, int pos)
{
    if (!buf || len <= 0)
        return false;
    if (pos < 0) {
        if (!m_img.replaceScene(buf, len))
            return false;
        emit dspParamLoaded();
        return true;
    }
    if (pos > 9 || !isOpen())
        return false;
    switch (sceneTransfer()) {
    case SceneTransfer::Single:
        if (!writeSceneSingle(buf, len, pos))
            return false;
        m_img.setPresenceBit(pos, true);
        return true;
    case SceneTransfer::SixPart:
    case SceneTransfer::None:
        break;
    }
    return true;
}

bool I16O16Param::saveCurrentToScene(int pos)
{
    const QByteArray scene = m_img.scenePart();
    return writeScene(scene.constData(), int(scene.size()), pos);
}
