/*
 * Drives the 8-input/12-output amplifier family with two transfer schemes keyed by USB product ID.
 * One product loads its whole image in one read; the other reads a device block and then its
 * default scene in six parts through readSceneSixPart, which handleReply and readAmplifierImage
 * share. m_savedScene holds the last scene read or written in parts, and m_sceneLoading keeps
 * isLoading true while a part read runs. modelName maps product codes to names when the device
 * reports no model string.
 */
#include "device/i8o12param.h"

#include "core/qeventwaiter.h"
#include "core/userprompt.h"
#include "device/devmanager.h"
#include "usb/datatransfer.h"

#include <QHash>
#include <QtEndian>

#include <cstring>

I8O12Param::I8O12Param(HidWatcher* watcher, QObject* parent)
    : ImageDevice(ImageLayout::i8o12(), parent)
{
    // Until a scene is read or written, the saved scene is the start of the image as built from
    // the layout.
    m_savedScene = m_img.flat().left(m_img.layout().sceneSize);
    DevManager::instance()->addSupportedProductCode(kOwnProductCode);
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
    // An unknown code gives an empty string.
    return names.value(code);
}

// ---- identity ---------------------------------------------------------------------------------

QString I8O12Param::productModel(unsigned code) const
{
    const QString read = productModelString();
    // A model string read from the device wins over the table.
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
    // Name tracing is on, so each candidate prefix is logged during the file check.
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
        // The six-part product loads only its device block here; the scene follows from
        // handleReply.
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
        // The part read runs synchronously; the flag makes isLoading report true for its whole
        // length.
        m_sceneLoading = true;
        const bool ok = readScene(scene.data(), int(scene.size()), pos);
        m_sceneLoading = false;
        if (!ok) {
            // The device block is the amplifier's, the scene part is not: nothing may be
            // edited on it, or the next edit would send stale values over the device's scene.
            failParamLoad(CmdReadDeviceBlock);
            return;
        }
        m_img.replaceScene(scene.constData(), int(scene.size()));
        emit dspParamLoaded();
    }
}

// Reads the amplifier's current image for comparison without changing the editor's image. Other
// products use the base implementation; the six-part product reads the device block, then the
// default scene it names, and returns the scene followed by the block.
bool I8O12Param::readAmplifierImage(QByteArray* image, QByteArray* subMix)
{
    if (productId() != kSixPartProduct)
        return ImageDevice::readAmplifierImage(image, subMix);
    if (!image || !subMix || !isOpen() || m_upgrading)
        return false;
    const ImageLayout& l = m_img.layout();
    QByteArray block(l.deviceBlockSize(), '\0');
    if (!transfer()->readBlock(CmdReadDeviceBlock, int(block.size()), block.data(), true, 3000))
        return false;
    // As the load: a device without a product code holds nothing to compare with.
    if (qFromLittleEndian<quint32>(block.constData() + l.dbProductCode) == l.defaultProductCode)
        return false;
    const qint32 pos = qFromLittleEndian<qint32>(block.constData() + l.dbDefaultScene);
    // Only scene positions 0 to 9 are accepted.
    if (pos < 0 || pos >= 10)
        return false;
    // The parts do not carry the scene's reserved word: it stays the tool's, as in a load.
    QByteArray scene = m_img.scenePart();
    // readSceneSixPart replaces m_savedScene on success; restoring it keeps this comparison read
    // from moving the saved scene.
    const QByteArray saved = m_savedScene;
    const bool read = readSceneSixPart(scene.data(), int(scene.size()), pos);
    m_savedScene = saved;
    // The base call gets no image pointer, so only subMix is requested from it.
    if (!read || !DSPDevice::readAmplifierImage(nullptr, subMix))
        return false;
    *image = scene + block;
    return true;
}

bool I8O12Param::isLoading() const
{
    if (!isOpen())
        return false;
    return m_sceneLoading || transfer()->pending(CmdReadParams) || transfer()->pending(CmdReadDeviceBlock);
}

// ---- scenes -----------------------------------------------------------------------------------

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

// Six parts of two channel records each; the scene's reserved word is not carried. The
// buffer must hold a whole scene: the parts fill its first 11904 bytes and the saved scene
// takes all 11908.
bool I8O12Param::readSceneSixPart(char* buf, int len, int pos)
{
    // Each part is selected by (scene, part) as two little-endian words, then read back; the block
    // echoes the part number at offset 4 and carries its data from offset 8. Part 2 lands at buf
    // offset 2 × kPartDataSize.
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
        // A block for another part ends the read without any notice; every failure also resets the
        // part progress to 0.
        if (qFromLittleEndian<qint32>(block.constData() + 4) != part) {
            m_sixPartProgress = 0;
            return false;
        }
        std::memcpy(buf + kPartDataSize * part, block.constData() + 8, size_t(kPartDataSize));
    }
    // The saved scene takes the whole buffer, so its trailing reserved word is whatever the caller
    // put there.
    m_savedScene = QByteArray(buf, sceneSize);
    return true;
}

// Writes a scene in the same six parts. Each block is the 8-byte selection, the part's data, then
// a zero word. The length must equal a whole scene exactly, where the read accepts a larger
// buffer.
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
    // Only after all six parts succeed do the saved scene and the scene's presence bit change.
    m_savedScene = QByteArray(buf, sceneSize);
    m_img.setPresenceBit(pos, true);
    return true;
}
