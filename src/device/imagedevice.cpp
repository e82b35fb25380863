/*
 * Holds two copies of the parameter image: m_img, the tool's working values, and m_confirmed, the
 * values the amplifier has confirmed. Each setter asks m_img for the edit of its change, and send
 * queues that edit's command. An edit that cannot be queued, or that fails later, is marked
 * unsynced in m_img. An acknowledgment applies the edit to m_confirmed, and a full load or take
 * replaces m_confirmed outright. Whole-image work turns the difference between two images into
 * commands with ImageDiff. Scene work accepts positions 0 to 9 and hands the transfer to the
 * single or six-part path that the family chooses.
 */
#include "device/imagedevice.h"

#include "core/logging.h"
#include "core/qeventwaiter.h"
#include "core/timing.h"
#include "device/devmanager.h"
#include "device/devicesupport_p.h"
#include "device/imagediff.h"
#include "protocol/cmdrecord.h"
#include "usb/datatransfer.h"

#include <QDebug>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cstring>

ImageDevice::ImageDevice(const ImageLayout& layout, QObject* parent)
    : DSPDevice(parent)
    , m_img(layout)
    , m_savedScene(layout.sceneSize, '\0')
    , m_confirmed(layout)
{
    // Both copies get their output count and first-input count from DevManager through these
    // lambdas, so neither copy stores counts of its own.
    for (ParamImage* img : {&m_img, &m_confirmed})
        img->setCountSources([] { return DevManager::instance()->outputCount(); },
                             [] { return DevManager::instance()->firstInputCount(); });
}

// Returns true only when the command was queued. An empty edit returns false and marks nothing,
// since it carries no command.
bool ImageDevice::send(const std::optional<ImageEdit>& edit)
{
    if (!edit)
        return false;
    if (postCmd(CmdCode(edit->cmd), edit->payload.constData(), int(edit->payload.size())))
        return true;
    m_img.markUnsynced(edit->cmd, edit->payload);
    return false;
}

// Covers a command that send queued successfully but that failed later: its slice is marked
// unsynced in the same way, and then the base class handles it.
void ImageDevice::queuedCommandFailed(CmdCode cmd, const QByteArray& payload, bool unanswered)
{
    m_img.markUnsynced(cmd, payload);
    DSPDevice::queuedCommandFailed(cmd, payload, unanswered);
}

// The acknowledged edit is applied to a copy of the confirmed bytes, within the current output and
// input counts. m_confirmed adopts that copy only when apply reports success.
void ImageDevice::queuedCommandAcknowledged(CmdCode cmd, const QByteArray& payload)
{
    QByteArray confirmed = m_confirmed.bytes();
    const ImageDiff::Reach reach{m_img.outputCount(), m_img.inputCount()};
    if (ImageDiff::apply(m_img.layout(), confirmed, ImageEdit{quint32(cmd), payload}, reach))
        m_confirmed.adoptImage(confirmed);
    DSPDevice::queuedCommandAcknowledged(cmd, payload);
}

// After a full load the working image is exactly what the amplifier sent, so the confirmed copy is
// set equal to it.
void ImageDevice::amplifierValuesLoaded()
{
    m_confirmed.replaceImage(m_img.bytes());
    DSPDevice::amplifierValuesLoaded();
}

// ---- unconfirmed values -----------------------------------------------------------------------

QString ImageDevice::unconfirmedText(CmdCode cmd, const QByteArray& asked) const
{
    // word and f32 read the i-th little-endian 32-bit word of the asked payload; f32 reinterprets
    // its bits as a float. Word 0 is the channel index.
    auto word = [&](int i) { return qint32(DeviceSupport::leWord(asked, i)); };
    auto f32 = [&](int i) {
        const quint32 w = DeviceSupport::leWord(asked, i);
        float f;
        std::memcpy(&f, &w, 4);
        return double(f);
    };
    auto dB = [](double v) { return QString::number(v, 'f', 1); };
    const int chn = word(0);
    // Shown 1-based with two digits: channel 0 gives "CH01" and channel 11 gives "CH12".
    const QString ch = QStringLiteral("CH%1").arg(chn + 1, 2, 10, QLatin1Char('0'));
    switch (cmd) {
    case CmdOutputChannel: {
        // The values of the record that the amplifier did not confirm.
        QStringList parts;
        // Lists only the fields that differ from the confirmed copy. If every field matches, the
        // gain text is returned alone.
        if (f32(1) != m_confirmed.getChnVolume(chn))
            parts << tr("%1 gain %2 dB").arg(ch, dB(f32(1)));
        if (f32(2) != m_confirmed.getChnDelay(chn))
            parts << tr("%1 delay %2 ms").arg(ch, QString::number(f32(2), 'f', 2));
        if (f32(3) != m_confirmed.getChnPhase(chn))
            parts << tr("%1 phase %2°").arg(ch, QString::number(f32(3), 'f', 0));
        // Enable and bypass are compared as flags, so any nonzero float counts as on.
        if ((f32(4) != 0.0) != m_confirmed.isOutputEnabled(chn))
            parts << (f32(4) != 0.0 ? tr("%1 on").arg(ch) : tr("%1 off").arg(ch));
        if ((f32(5) != 0.0) != m_confirmed.isChnBypass(chn))
            parts << (f32(5) != 0.0 ? tr("%1 EQ bypass on").arg(ch) : tr("%1 EQ bypass off").arg(ch));
        return parts.isEmpty() ? tr("%1 gain %2 dB").arg(ch, dB(f32(1))) : parts.join(QStringLiteral(", "));
    }
    case CmdMainVolume:
    case CmdSourceVolume:
        return tr("Volume %1 dB, main volume %2 dB").arg(dB(f32(0)), dB(f32(1)));
    case CmdInputVolume:
        return tr("%1 input %2 level %3 dB").arg(ch).arg(word(2) + 1).arg(dB(f32(3)));
    case CmdInputEnable:
        return tr("%1 inputs").arg(ch);
    case CmdEQBand:
    case CmdHighPass:
    case CmdLowPass: {
        // For an EQ band, word 1 is the band index, shown 1-based. For every filter, word 5 is the
        // frequency and word 6 the gain.
        const QString what = cmd == CmdHighPass ? tr("%1 high pass").arg(ch)
                             : cmd == CmdLowPass ? tr("%1 low pass").arg(ch)
                                                 : tr("%1 band %2").arg(ch).arg(word(1) + 1);
        return tr("%1 %2 Hz %3 dB").arg(what, QString::number(f32(5), 'f', 0), dB(f32(6)));
    }
    case CmdSpeakerType:
        return tr("%1 speaker type").arg(ch);
    case CmdRelay:
        return tr("Relays");
    case CmdSource:
        return tr("Source");
    case CmdSourcePriority:
        return tr("Source priority");
    case CmdRemoteTime:
        return tr("Remote time");
    default:
        return DSPDevice::unconfirmedText(cmd, asked);
    }
}

QSet<quint64> ImageDevice::recordsDiffering(const QByteArray& ampImage, const QByteArray& ampSubMix) const
{
    // Adds, to the base class's records, the key of each image command that would move the
    // amplifier's image to the tool's image.
    QSet<quint64> out = DSPDevice::recordsDiffering(ampImage, ampSubMix);
    const ImageDiff::Reach reach{m_img.outputCount(), m_img.inputCount()};
    for (const ImageEdit& e : ImageDiff::commands(m_img.layout(), ampImage, m_img.bytes(), reach))
        out.insert(recordOf(CmdCode(e.cmd), e.payload));
    return out;
}

void ImageDevice::takeRecords(const QSet<quint64>& records, const QByteArray& ampImage, const QByteArray& ampSubMix)
{
    DSPDevice::takeRecords(records, ampImage, ampSubMix);
    const ImageDiff::Reach reach{m_img.outputCount(), m_img.inputCount()};
    QByteArray next = m_img.bytes();
    bool changed = false;
    // Commands run from the tool's image toward the amplifier's. Only the chosen records are
    // applied to the copy, so any other difference keeps the tool's value.
    for (const ImageEdit& e : ImageDiff::commands(m_img.layout(), next, ampImage, reach))
        if (records.contains(recordOf(CmdCode(e.cmd), e.payload)))
            changed = ImageDiff::apply(m_img.layout(), next, e, reach) || changed;
    // The confirmed copy takes the amplifier's image whenever it has the layout's full size, even
    // if no record was chosen.
    if (ampImage.size() == m_img.layout().imageSize)
        m_confirmed.replaceImage(ampImage);
    if (changed) {
        m_img.adoptImage(next);
        emit dspParamLoaded();
    }
}

// ---- whole images -----------------------------------------------------------------------------

int ImageDevice::moveToImage(const QByteArray& image)
{
    const ImageLayout& l = m_img.layout();
    const ImageDiff::Reach reach{m_img.outputCount(), m_img.inputCount()};
    // Finds the commands that lead from the tool's image to the target. An empty list returns 0
    // and sends nothing.
    const QList<ImageEdit> list = ImageDiff::commands(l, m_img.bytes(), image, reach);
    if (list.isEmpty())
        return 0;
    // The copy takes exactly what the commands carry; then they go out in order.
    QByteArray next = m_img.bytes();
    // The tool's image holds the target before any command leaves. A command that cannot be queued
    // is marked unsynced by send, yet it still counts in the return value.
    for (const ImageEdit& e : list)
        ImageDiff::apply(l, next, e, reach);
    m_img.adoptImage(next);
    for (const ImageEdit& e : list)
        send(e);
    return int(list.size());
}

int ImageDevice::sendToolValues(const QByteArray& ampImage, const QByteArray& ampSubMix)
{
    // The target is the tool's current image and sub-mix block.
    return sendValues(ampImage, ampSubMix, m_img.bytes(), subMixBlock());
}

int ImageDevice::sendValues(const QByteArray& ampImage, const QByteArray& ampSubMix, const QByteArray& image,
                            const QByteArray& subMix)
{
    const ImageDiff::Reach reach{m_img.outputCount(), m_img.inputCount()};
    const QList<ImageEdit> list = ImageDiff::commands(m_img.layout(), ampImage, image, reach);
    for (const ImageEdit& e : list)
        send(e);
    // Sub-mix commands go straight to postCmd, so one that fails to queue is not marked unsynced.
    // The return value counts every command that was built, whether or not it was queued.
    const QList<ImageEdit> subList = ImageDiff::subMixCommands(ampSubMix, subMix);
    for (const ImageEdit& e : subList)
        postCmd(CmdCode(e.cmd), e.payload.constData(), int(e.payload.size()));
    return int(list.size() + subList.size());
}

bool ImageDevice::takeAmplifierValues(const QByteArray& ampImage, const QByteArray& ampSubMix)
{
    // Nothing changes unless both blocks have their exact sizes: the layout's image size and
    // SubMixLayout::Size.
    if (ampImage.size() != m_img.layout().imageSize || ampSubMix.size() != SubMixLayout::Size)
        return false;
    // Replacing both copies leaves no value counted as unconfirmed.
    m_img.replaceImage(ampImage);
    m_confirmed.replaceImage(ampImage);
    takeSubMix(ampSubMix);
    emit dspParamLoaded();
    emit mixChnLoad();
    emit micLoaded();
    return true;
}

bool ImageDevice::readAmplifierImage(QByteArray* image, QByteArray* subMix)
{
    // After the edits made before it, so the tool never takes values older than its own.
    if (!image || !subMix || !m_handle || m_upgrading || !waitForQueuedCommands())
        return false;
    // The sub-mix is read by the base class after the image. The caller's image is written only
    // when both reads succeed.
    QByteArray buf(m_img.layout().imageSize, '\0');
    if (!transfer()->readBlock(CmdReadParams, int(buf.size()), buf.data(), true, 5000))
        return false;
    if (!DSPDevice::readAmplifierImage(nullptr, subMix))
        return false;
    *image = buf;
    return true;
}

// ---- setters ----------------------------------------------------------------------------------

void ImageDevice::setMainVolume(double source, double main, bool sourceSwitch, bool mainSwitch)
{
    send(m_img.setMainVolume(source, main, sourceSwitch, mainSwitch));
}

void ImageDevice::setSourceVolume(double source, double main, bool sourceSwitch, bool mainSwitch)
{
    send(m_img.setSourceVolume(source, main, sourceSwitch, mainSwitch));
}

void ImageDevice::setChnVolume(int chn, double vol, bool enabled) { send(m_img.setChnVolume(chn, vol, enabled)); }
void ImageDevice::setChnDelay(int chn, double delay) { send(m_img.setChnDelay(chn, delay)); }
void ImageDevice::setChnPhase(int chn, double phase) { send(m_img.setChnPhase(chn, phase)); }
void ImageDevice::setChnBypass(int chn, bool bypass) { send(m_img.setChnBypass(chn, bypass)); }

void ImageDevice::setInputVolume(int outChn, int inChn, double level)
{
    auto e = m_img.setInputVolume(outChn, inChn, level);
    // An empty edit sends nothing and emits nothing. Otherwise the signal carries the current
    // source.
    if (!e)
        return;
    send(e);
    emit inputVolChanged(outChn, inChn, m_img.getSource());
    qCDebug(lcDevice) << Q_FUNC_INFO << __LINE__ << outChn << inChn << level;
}

void ImageDevice::setRelayMask(int mask) { send(m_img.setRelayMask(mask)); }
void ImageDevice::setInputEnableMask(int outChn, int mask) { send(m_img.setInputEnableMask(outChn, mask)); }
// The amplifier ignores EQ band commands of an output whose bypass is on: such a band goes
// out with the bypass lifted before it and set again after it.
template <typename Send>
static void sendBand(ParamImage& img, int chn, int band, const std::optional<ImageEdit>& edit, Send send)
{
    // The bypass is lifted only for a real edit, a band index inside EQSlots and a channel whose
    // bypass is on. For example, band 3 of a bypassed channel sends three commands: bypass off,
    // then the band, then bypass on. The image ends with bypass on again.
    const bool lift = edit && band >= 0 && band < BandRecord::EQSlots && img.isChnBypass(chn);
    if (lift)
        send(img.setChnBypass(chn, false));
    send(edit);
    if (lift)
        send(img.setChnBypass(chn, true));
}

void ImageDevice::setEQEnabled(int chn, int band, double value)
{
    sendBand(m_img, chn, band, m_img.setEQEnabled(chn, band, value), [this](const auto& e) { send(e); });
}

void ImageDevice::setEQFilterType(int chn, int band, int type)
{
    sendBand(m_img, chn, band, m_img.setEQFilterType(chn, band, type), [this](const auto& e) { send(e); });
}

void ImageDevice::setEQBand(int chn, int band, int freq, double gain, double q, int enable, bool doSend)
{
    // This setter sends without sendBand, so the bypass is not lifted around it.
    send(m_img.setEQBand(chn, band, freq, gain, q, enable, doSend));
}

void ImageDevice::setSpeakerType(int chn, int type, int extra) { send(m_img.setSpeakerType(chn, type, extra)); }
void ImageDevice::setSource(int src) { send(m_img.setSource(src)); }

bool ImageDevice::setDefaultScene(int pos)
{
    auto e = m_img.setDefaultScene(pos);
    if (!e)
        return false;
    // Returns whether the command was queued, not whether the amplifier took it.
    return send(e);
}

void ImageDevice::setSourcePriority(int p) { send(m_img.setSourcePriority(p)); }
void ImageDevice::setRemoteTime(int ms) { send(m_img.setRemoteTime(ms)); }

DSPDevice::BandSlot ImageDevice::storedEQBand(int chn, int band) const
{
    BandSlot b;
    // The stored band words are, in order: enable, frequency, gain, Q and filter type.
    b.enable = m_img.storedBandWord(chn, band, 0);
    b.frequency = ParamImage::toInt(m_img.storedBandWord(chn, band, 1));
    b.gain = m_img.storedBandWord(chn, band, 2);
    b.q = m_img.storedBandWord(chn, band, 3);
    b.type = ParamImage::toInt(m_img.storedBandWord(chn, band, 4));
    return b;
}

// ---- identity ---------------------------------------------------------------------------------

bool ImageDevice::isModified() const
{
    // Compares the first n bytes of the image with the saved scene, where n is the smaller of the
    // two sizes. The saved scene is sized to layout.sceneSize.
    const qsizetype n = std::min(m_savedScene.size(), m_img.bytes().size());
    return std::memcmp(m_img.bytes().constData(), m_savedScene.constData(), size_t(n)) != 0;
}

quint32 ImageDevice::productCode() const
{
    // Once the device is open, the product code is taken from the loaded image.
    return isOpen() ? m_img.productCode() : DevManager::instance()->productCode();
}

// ---- scenes -----------------------------------------------------------------------------------

int ImageDevice::loadedScene() const
{
    // Returns -1 when no position is set, or when the position no longer holds a scene.
    if (m_loadedScene < 0 || m_loadedScene >= 10)
        return -1;
    return m_img.scenePresence().at(m_loadedScene) ? m_loadedScene : -1;
}

bool ImageDevice::paraOperation(SceneOperation op, int pos)
{
    // A position outside 0 to 9, or an unknown operation, returns false without sending anything.
    if (pos < 0 || pos > 9)
        return false;
    CmdCode cmd;
    switch (op) {
    case SceneOperation::Save:
        cmd = CmdSaveScene;
        break;
    case SceneOperation::Load:
        cmd = CmdLoadScene;
        break;
    case SceneOperation::Delete:
        cmd = CmdDeleteScene;
        break;
    default:
        return false;
    }
    const qint32 p = qToLittleEndian<qint32>(pos);
    // The position goes out as a 4-byte little-endian integer and is sent synchronously. If
    // sending fails, the image is left untouched.
    if (!sendCmdSync(cmd, &p, 4))
        return false;
    if (op == SceneOperation::Save)
        m_img.setPresenceBit(pos, true);
    // The amplifier holds the recalled scene now, the tool the old one until the reload.
    if (op == SceneOperation::Load)
        holdEditsUntilLoaded();
    if (op == SceneOperation::Save || op == SceneOperation::Load) {
        // Both save and load make the position the default in the image and the loaded scene.
        m_img.storeDefaultScene(pos);
        m_loadedScene = pos;
        return true;
    }

    // Deleting the default scene makes the nearest stored one (lower positions first) the
    // default and loads it.
    m_img.setPresenceBit(pos, false);
    if (pos == m_loadedScene)
        m_loadedScene = -1;
    if (pos != m_img.getDefaultScene())
        return true;
    const QList<bool> present = m_img.scenePresence();
    int next = -1;
    // Deleting default scene 5 while scenes sit at 2 and 7: positions 4 down to 0 are searched
    // first, so 2 becomes the new default. Positions 6 to 9 are searched only when nothing lies
    // below.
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
    // The recursive load sends the load command, and then a reload of the whole configuration
    // follows a second later.
    if (paraOperation(SceneOperation::Load, next))
        QTimer::singleShot(Timing::ms(1000), this, &DSPDevice::loadDspConfigs);
    return true;
}

bool ImageDevice::readScene(char* buf, int len, int pos)
{
    if (!buf || len <= 0)
        return false;
    const int sceneSize = m_img.layout().sceneSize;
    // When the device is closed, the tool's scene is copied into buf but the call still reports
    // false.
    if (!isOpen()) {
        std::memcpy(buf, m_img.bytes().constData(), size_t(std::min(len, sceneSize)));
        return false;
    }
    // A negative position means the tool's own scene, which is copied and reported as success.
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
    // A family without a scene transfer reports success without filling buf.
    case SceneTransfer::None:
        break;
    }
    return true;
}

bool ImageDevice::writeScene(const char* buf, int len, int pos)
{
    if (!buf || len <= 0)
        return false;
    // A negative position replaces the tool's scene, and the display is told to reload it.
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
        // Only the single path marks the position present here. The six-part path is left to the
        // family.
        m_img.setPresenceBit(pos, true);
        return true;
    case SceneTransfer::SixPart:
        return writeSceneSixPart(buf, len, pos);
    case SceneTransfer::None:
        break;
    }
    return true;
}

bool ImageDevice::saveCurrentToScene(int pos)
{
    // Writes the tool's current scene bytes to a position, or with a negative position to the
    // tool's own scene.
    const QByteArray scene = m_img.scenePart();
    return writeScene(scene.constData(), int(scene.size()), pos);
}

// Families that choose the six-part transfer override these. This base version always fails.
bool ImageDevice::readSceneSixPart(char*, int, int) { return false; }
bool ImageDevice::writeSceneSixPart(const char*, int, int) { return false; }
