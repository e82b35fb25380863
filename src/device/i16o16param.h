#pragma once

#include "device/imagedevice.h"

// The 16-input/16-output family (USB product 0x0103): its whole parameter image in the
// amplifier's own layout, the image load, its names and the firmware upgrade's traits.
class I16O16Param : public ImageDevice
{
    Q_OBJECT
public:
    static constexpr int kProductId = 0x0103;
    static constexpr quint32 kOwnProductCode = 0xCC00B101u;

    // Connects to the watcher's 16x16 signals (when given) and tries once to open an
    // amplifier that is already plugged in.
    explicit I16O16Param(HidWatcher* watcher = nullptr, QObject* parent = nullptr);
    ~I16O16Param() override;

    int devType() const override { return 1; }
    QString sceneFileSuffix() const override { return QStringLiteral(".dspcfg3"); }
    QString versionText() const override;
    QString productModel(unsigned code) const override;

protected:
    void openDevice() override;
    void loadParams() override;
    void handleReply(CmdCode cmd, const UCharBuffer& dat) override;
    void handleProgress(CmdCode cmd, int cur, int total) override;
    UpgradeTraits upgradeTraits() const override;
    SceneTransfer sceneTransfer() const override;
};
