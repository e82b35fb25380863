#pragma once

#include "device/imagedevice.h"

// The 8-input/12-output family (USB products 0x0101 and 0x0102): its 12004-byte parameter
// image in the amplifier's own layout, the image load, its model names, the six-part scene
// transfer and the firmware upgrade's traits.
//
// The two products load differently. 0x0101 sends its whole image. 0x0102 sends its device
// block and then the scene of its default position in six parts of 1984 bytes; the program
// works on that copy and keeps the scene as last transferred (the saved scene), so that it
// can tell whether the user changed it (isModified) and offer to save it on close.
class I8O12Param : public ImageDevice
{
    Q_OBJECT
public:
    static constexpr int kWholeImageProduct = 0x0101;
    static constexpr int kSixPartProduct = 0x0102;
    static constexpr quint32 kOwnProductCode = 0x6800BB31u;
    // Six-part scene transfer: the block is {i32 position, i32 part, 1984 scene bytes, 0}.
    static constexpr int kParts = 6;
    static constexpr int kPartDataSize = 1984;
    static constexpr int kPartBlockSize = 1996;

    // Connects to the watcher's 8x12 signals (when given) and tries once to open an
    // amplifier that is already plugged in.
    explicit I8O12Param(HidWatcher* watcher = nullptr, QObject* parent = nullptr);
    ~I8O12Param() override;

    // The model name of a product code of this family's table, or empty.
    static QString modelName(quint32 code);

    int devType() const override { return 0; }
    QString sceneFileSuffix() const override { return QStringLiteral(".dspcfg2"); }
    QString versionText() const override;
    QString productModel(unsigned code) const override;
    bool isLoading() const override;
    // 0x0102 is read the way it loads: its device block, then its default position's scene
    // in six parts (the saved scene stays as it was). 0x0101 sends its whole image.
    bool readAmplifierImage(QByteArray* image, QByteArray* subMix) override;

protected:
    void openDevice() override;
    void loadParams() override;
    void handleReply(CmdCode cmd, const UCharBuffer& dat) override;
    void handleProgress(CmdCode cmd, int cur, int total) override { showProgressText(cmd, cur, total); }
    UpgradeTraits upgradeTraits() const override;
    SceneTransfer sceneTransfer() const override;
    bool readSceneSixPart(char* buf, int len, int pos) override;
    bool writeSceneSixPart(const char* buf, int len, int pos) override;

private:
    bool m_sceneLoading = false;   // 0x0102: the default scene of a load is being read
};
