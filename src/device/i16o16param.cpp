/*
 * Drives the 16-input/16-output amplifier on USB product 0x0103. The constructor registers with
 * DevManager, connects the watcher and opens the family. loadParams reads the whole parameter
 * image in one block; handleReply swaps in a full image, or a device block followed by its default
 * scene read into a copy. versionText and upgradeTraits give the names the upgrade file check
 * matches.
 */
#include "device/i16o16param.h"

#include "device/devmanager.h"
#include "usb/datatransfer.h"

I16O16Param::I16O16Param(HidWatcher* watcher, QObject* parent)
    : ImageDevice(ImageLayout::i16o16(), parent)
{
    DevManager::instance()->registerDevice(this);
    attachWatcher(watcher, true);
    openDevice();
}

I16O16Param::~I16O16Param() = default;

void I16O16Param::openDevice() { openFamily({kProductId}); }

// ---- identity ---------------------------------------------------------------------------------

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
    // For v = 0x00010203 the text ends "V1.2.3"; without a model string or own product code the
    // name is empty.
    return head + QStringLiteral("%1 V%2.%3.%4").arg(name).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

DSPDevice::UpgradeTraits I16O16Param::upgradeTraits() const
{
    // The fixed prefix is what localUpgradeNameValid matches when no model string was read; name
    // tracing is off for this family.
    return {kOwnProductCode, QStringLiteral("FENN-1DSP_APP_V1."), 10000, false};
}

// ---- load and replies -------------------------------------------------------------------------

void I16O16Param::loadParams()
{
    // No load during an upgrade, while closed, or for another product ID.
    if (m_upgrading || !isOpen() || productId() != kProductId)
        return;
    cancelAllRequests();
    transfer()->readBlock(CmdReadParams, m_img.layout().imageSize, nullptr, true, 5000);
}

void I16O16Param::handleReply(CmdCode cmd, const UCharBuffer& dat)
{
    const ImageLayout& l = m_img.layout();
    if (cmd == CmdReadParams) {
        // replaceImage refuses any length other than this layout's image.
        if (!m_img.replaceImage(dat))
            return;  // any other length is dropped
        m_loadedScene = m_img.storedDefaultScene();
        emit dspParamLoaded();
    } else if (cmd == CmdReadDeviceBlock) {
        if (!m_img.replaceDeviceBlock(dat))
            return;
        // The scene is read only for devices whose code differs from this family's own product
        // code.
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

I16O16Param::SceneTransfer I16O16Param::sceneTransfer() const
{
    // Only product 0x0103 moves scenes, and as one block.
    return productId() == kProductId ? SceneTransfer::Single : SceneTransfer::None;
}
