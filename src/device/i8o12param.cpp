#include "device/i8o12param.h"

#include "core/qeventwaiter.h"
#include "core/timing.h"
#include "core/userprompt.h"
#include "device/devmanager.h"
#include "usb/datatransfer.h"

#include <QDebug>
#include <QHash>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cstring>

I8O12Param::I8O12Param(HidWatcher* watcher, QObject* parent)
    : DSPDevice(parent)
    , m_img(ImageLayout::i8o12())
    , m_savedScene(m_img.flat().left(ImageLayout::i8o12().sceneSize))
{
    m_img.setCountSources([] { return DevManager::instance()->outputCount(); },
                          [] { return DevManager::instance()->firstInputCount(); });
    DevManager::instance()->registerDevice(this);
    attachWatcher(watcher, false);
    openDevice();
}

I8O12Param::~I8O12Param() = default;

void I8O12Param::openDevice() { openFamily({kWholeImageProduct, kSixPartProduct}); }

QString I8O12Param::modelName(quint32 code)
{
    static const QHash<quint32, QString> names = {
        {0x22EDA101u, QStringLiteral("BELO-1")},  {0x4600A101u, QStringLiteral("TARN-1")},
        {0x4800A101u, QStringLiteral("CIRA-1")},  {0x4800A102u, QStringLiteral("TARN-6")},
        {0x4800A103u, QStringLiteral("DOLM-1")},  {0x6800A102u, QStringLiteral("TARN-7")},
        {0x6800A103u, QStringLiteral("TARN-3")},  {0x6800A104u, QStringLiteral("TARN-8")},
        {0x6800A105u, QStringLiteral("TARN-9")},  {0x68EDA103u, QStringLiteral("BELO-2")},
        {0x6A00A101u, QStringLiteral("TARN-2")},  {0x8C00A101u, QStringLiteral("TARN-10")},
        {0x8C00A102u, QStringLiteral("TARN-11")}, {0x8CEDA101u, QStringLiteral("TARN-4")},
        {0x8CEDA102u, QStringLiteral("TARN-5")},
    };
    return names.value(code);
}

bool I8O12Param::send(const std::optional<ImageEdit>& edit)
{
    if (!edit)
        return false;
    if (postCmd(CmdCode(edit->cmd), edit->payload.constData(), int(edit->payload.size())))
        return true;
    m_img.markUnsynced(edit->cmd, edit->payload);
    return false;
}

void I8O12Param::queuedCommandFailed(CmdCode cmd, const QByteArray& payload)
{
    m_img.markUnsynced(cmd, payload);
}

// ---- setters ----------------------------------------------------------------------------------

void I8O12Param::setMainVolume(double source, double main, bool sourceSwitch, bool mainSwitch)
{
    send(m_img.setMainVolume(source, main, sourceSwitch, mainSwitch));
}

void I8O12Param::setSourceVolume(double source, double main, bool sourceSwitch, bool mainSwitch)
{
    send(m_img.setSourceVolume(source, main, sourceSwitch, mainSwitch));
}

void I8O12Param::setChnVolume(int chn, double vol, bool enabled) { send(m_img.setChnVolume(chn, vol, enabled)); }
void I8O12Param::setChnDelay(int chn, double delay) { send(m_img.setChnDelay(chn, delay)); }
void I8O12Param::setChnPhase(int chn, double phase) { send(m_img.setChnPhase(chn, phase)); }
void I8O12Param::setChnBypass(int chn, bool bypass) { send(m_img.setChnBypass(chn, bypass)); }

void I8O12Param::setInputVolume(int outChn, int inChn, double level)
{
    qDebug() << Q_FUNC_INFO << __LINE__ << level;
    auto e = m_img.setInputVolume(outChn, inChn, level);
    if (!e)
        return;
    send(e);
    emit inputVolChanged(outChn, inChn, m_img.getSource());
    qDebug() << Q_FUNC_INFO << __LINE__ << outChn << inChn << level;
}

void I8O12Param::setRelayMask(int mask) { send(m_img.setRelayMask(mask)); }
void I8O12Param::setInputEnableMask(int outChn, int mask) { send(m_img.setInputEnableMask(outChn, mask)); }

void I8O12Param::setEQEnabled(int chn, int band, double value)
{
    auto e = m_img.setEQEnabled(chn, band, value);
    if (!e)
        return;
    send(e);
    qDebug() << Q_FUNC_INFO << chn << band << value;
}

void I8O12Param::setEQFilterType(int chn, int band, int type) { send(m_img.setEQFilterType(chn, band, type)); }

void I8O12Param::setEQBand(int chn, int band, int freq, double gain, double q, int enable, bool doSend)
{
    send(m_img.setEQBand(chn, band, freq, gain, q, enable, doSend));
}

void I8O12Param::setSpeakerType(int chn, int type, int extra) { send(m_img.setSpeakerType(chn, type, extra)); }
void I8O12Param::setSource(int src) { send(m_img.setSource(src)); }

bool I8O12Param::setDefaultScene(int pos)
{
    auto e = m_img.setDefaultScene(pos);
    if (!e)
        return false;
    return send(e);
}

void I8O12Param::setSourcePriority(int p) { send(m_img.setSourcePriority(p)); }
void I8O12Param::setRemoteTime(int ms) { send(m_img.setRemoteTime(ms)); }

// ---- identity ---------------------------------------------------------------------------------

bool I8O12Param::isModified() const
{
    return std::memcmp(m_img.bytes().constData(), m_savedScene.constData(), size_t(m_savedScene.size())) != 0;
}

quint32 I8O12Param::productCode() const
{
    return isOpen() ? m_img.productCode() : DevManager::instance()->productCode();
}

QString I8O12Param::productModel(unsigned code) const
{
    const QString read = productModelString();
    return read.isEmpty() ? modelName(code) : read;
}

QString I8O12Param::versionText() const
{
    const QString head = tr("DSP Version: ");
    if (!isOpen())
        return head + tr("disconnected");
    QString name;
    if (isProductModelLoaded())
        name = productModelString();
    else if (m_img.productCode() == kOwnProductCode)
        name = QStringLiteral("ESKO-1");
    const quint32 v = m_img.firmwareVersion();
    return head
        + QStringLiteral("%1 DSP V%2.%3.%4").arg(name).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

DSPDevice::UpgradeTraits I8O12Param::upgradeTraits() const
{
    return {kOwnProductCode, QStringLiteral("ESKO-1_APP_V1."), 4000, true};
}

// ---- load and replies -------------------------------------------------------------------------

void I8O12Param::loadParams()
{
    if (m_upgrading || !isOpen())
        return;
    const ImageLayout& l = m_img.layout();
    switch (productId()) {
    case kWholeImageProduct:
        cancelAllRequests();
        transfer()->readBlock(CmdReadParams, l.imageSize, nullptr, true, 3000);
        break;
    case kSixPartProduct:
        cancelAllRequests();
        transfer()->readBlock(CmdReadDeviceBlock, l.deviceBlockSize(), nullptr, true, 3000);
        break;
    default:
        break;
    }
}

void I8O12Param::handleReply(CmdCode cmd, const UCharBuffer& dat)
{
    const ImageLayout& l = m_img.layout();
    if (cmd == CmdReadParams) {
        if (!m_img.replaceImage(dat))
            return;  // any other length (the 16x16 image among them) is dropped
        m_loadedScene = m_img.storedDefaultScene();
        emit dspParamLoaded();
    } else if (cmd == CmdReadDeviceBlock) {
        if (!m_img.replaceDeviceBlock(dat))
            return;
        // A device without a product code has nothing to load from.
        if (m_img.productCode() == l.defaultProductCode)
            return;
        const int pos = m_img.getDefaultScene();
        m_loadedScene = pos;
        // Into a copy first (the reserved word, which the parts do not carry, as it is): a
        // failed or foreign part never leaves half a scene in the image.
        QByteArray scene = m_img.scenePart();
        m_sceneLoading = true;
        const bool ok = readScene(scene.data(), int(scene.size()), pos);
        m_sceneLoading = false;
        if (ok) {
            m_img.replaceScene(scene.constData(), int(scene.size()));
            emit dspParamLoaded();
        }
    }
}

bool I8O12Param::isLoading() const
{
    if (!isOpen())
        return false;
    return m_sceneLoading || transfer()->pending(CmdReadParams) || transfer()->pending(CmdReadDeviceBlock);
}

// ---- scenes -----------------------------------------------------------------------------------

int I8O12Param::loadedScene() const
{
    if (m_loadedScene < 0 || m_loadedScene >= 10)
        return -1;
    return m_img.scenePresence().at(m_loadedScene) ? m_loadedScene : -1;
}

I8O12Param::SceneTransfer I8O12Param::sceneTransfer() const
{
    switch (productId()) {
    case kWholeImageProduct:
        return SceneTransfer::Single;
    case kSixPartProduct:
        return SceneTransfer::SixPart;
    default:
        return SceneTransfer::None;
    }
}

bool I8O12Param::paraOperation(int op, int pos)
{
    if (pos < 0 || pos > 9 || op < 0 || op > 2)
        return false;
    const CmdCode cmd = op == 0 ? CmdSaveScene : op == 1 ? CmdLoadScene : CmdDeleteScene;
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

bool I8O12Param::readScene(char* buf, int len, int pos)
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
        return readSceneSixPart(buf, len, pos);
    case SceneTransfer::None:
        break;
    }
    return true;
}

bool I8O12Param::writeScene(const char* buf, int len, int pos)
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
        return writeSceneSixPart(buf, len, pos);
    case SceneTransfer::None:
        break;
    }
    return true;
}

bool I8O12Param::saveCurrentToScene(int pos)
{
    const QByteArray scene = m_img.scenePart();
    return writeScene(scene.constData(), int(scene.size()), pos);
}

// Six parts of two channel records each; the scene's reserved word is not carried. The
// buffer must hold a whole scene: the parts fill its first 11904 bytes and the saved scene
// takes all 11908.
bool I8O12Param::readSceneSixPart(char* buf, int len, int pos)
{
    const int sceneSize = m_img.layout().sceneSize;
    if (len < sceneSize) {
        m_sixPartProgress = 0;
        return false;
    }
    QByteArray block(kPartBlockSize, '\0');
    for (int part = 0; part < kParts; ++part) {
        qint32 select[2];
        qToLittleEndian<qint32>(pos, &select[0]);
        qToLittleEndian<qint32>(part, &select[1]);
        if (!sendCmdSync(CmdSelectScenePartRead, select, 8)) {
            m_sixPartProgress = 0;
            showNotice(DSPDevice::tr("Send request failed !"));
            return false;
        }
        { QEventWaiter wait(50); }
        if (!m_handle || !transfer()->readBlock(CmdReadScenePart, kPartBlockSize, block.data(), true, 1000)) {
            m_sixPartProgress = 0;
            showNotice(DSPDevice::tr("Read data failed !"));
            return false;
        }
        if (qFromLittleEndian<qint32>(block.constData() + 4) != part) {
            m_sixPartProgress = 0;
            return false;
        }
        std::memcpy(buf + kPartDataSize * part, block.constData() + 8, size_t(kPartDataSize));
    }
    m_savedScene = QByteArray(buf, sceneSize);
    return true;
}

bool I8O12Param::writeSceneSixPart(const char* buf, int len, int pos)
{
    const int sceneSize = m_img.layout().sceneSize;
    if (len != sceneSize) {
        m_sixPartProgress = 0;
        return false;
    }
    QByteArray block(kPartBlockSize, '\0');
    for (int part = 0; part < kParts; ++part) {
        qint32 select[2];
        qToLittleEndian<qint32>(pos, &select[0]);
        qToLittleEndian<qint32>(part, &select[1]);
        if (!sendCmdSync(CmdSelectScenePartWrite, select, 8)) {
            m_sixPartProgress = 0;
            showNotice(DSPDevice::tr("Send request failed !"));
            return false;
        }
        std::memcpy(block.data(), select, 8);
        std::memcpy(block.data() + 8, buf + kPartDataSize * part, size_t(kPartDataSize));
        qToLittleEndian<qint32>(0, block.data() + 8 + kPartDataSize);
        { QEventWaiter wait(300); }
        if (!writeDirect(CmdWriteScenePart, block.constData(), kPartBlockSize, 1000)) {
            m_sixPartProgress = 0;
            showNotice(DSPDevice::tr("Write data failed !"));
            return false;
        }
    }
    m_savedScene = QByteArray(buf, sceneSize);
    m_img.setPresenceBit(pos, true);
    return true;
}
