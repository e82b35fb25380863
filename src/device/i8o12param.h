#pragma once

#include "device/dspdevice.h"

// The 8-input/12-output family (USB products 0x0101 and 0x0102). This object opens its
// family's amplifier, identifies it (device information, product model, sub mix) and
// reports its family, model names and version text; its parameter image is not served yet:
// getters give neutral values and setters, scene moves and the image load do nothing.
class I8O12Param : public DSPDevice
{
    Q_OBJECT
public:
    static constexpr quint32 kOwnProductCode = 0x6800BB31u;

    explicit I8O12Param(HidWatcher* watcher = nullptr, QObject* parent = nullptr);
    ~I8O12Param() override;

    // The model name of a product code of this family's table, or empty.
    static QString modelName(quint32 code);

    int devType() const override { return 0; }
    QString sceneFileSuffix() const override { return QStringLiteral(".dspcfg2"); }
    void setMainVolume(double, double, bool, bool) override {}
    void setSourceVolume(double, double, bool, bool) override {}
    void setChnVolume(int, double, bool) override {}
    void setChnDelay(int, double) override {}
    void setChnPhase(int, double) override {}
    void setChnBypass(int, bool) override {}
    void setInputVolume(int, int, double) override {}
    void setRelayMask(int) override {}
    void setInputEnableMask(int, int) override {}
    void setEQEnabled(int, int, double) override {}
    void setEQFilterType(int, int, int) override {}
    void setEQBand(int, int, int, double, double, int, bool) override {}
    void setSpeakerType(int, int, int) override {}
    void setSource(int) override {}
    bool setDefaultScene(int) override { return false; }
    void setSourcePriority(int) override {}
    bool paraOperation(int, int) override { return false; }
    void setRemoteTime(int) override {}
    bool isModified() const override { return false; }
    QString versionText() const override;
    quint32 productCode() const override;

    double getSourceVolume() const override { return 0.0; }
    double getMainVolume() const override { return 0.0; }
    bool getSourceSwitch() const override { return false; }
    bool getMainSwitch() const override { return false; }
    double getChnVolume(int) const override { return 0.0; }
    double getChnDelay(int) const override { return 0.0; }
    bool isOutputEnabled(int) const override { return false; }
    double getChnPhase(int) const override { return 0.0; }
    bool isChnBypass(int) const override { return false; }
    double getInputVolume(int, int, int) const override { return 0.0; }
    double getInputVolume(int, int) const override { return 0.0; }
    double getEQGain(int, int) const override { return 0.0; }
    double getEQQValue(int, int) const override { return 0.0; }
    double getEQTypeValue(int, int) const override { return 0.0; }
    int getEQFrequency(int, int) const override { return 0; }
    int getEQFilterType(int, int) const override { return 0; }
    double getEQEnabled(int, int) const override { return 0.0; }
    bool isInputEnabled(int, int, int) const override { return false; }
    bool isInputEnabled(int, int) const override { return false; }
    int getRelayMask() const override { return 0; }
    bool isRelayOn(int) const override { return false; }
    QList<bool> scenePresence() const override { return QList<bool>(10, false); }
    int getSource() const override { return 0; }
    int getSourcePriority() const override { return 0; }
    int getSpeakerType(int) const override { return 0; }
    int getSpeakerExtra(int) const override { return 0; }
    int getDefaultScene() const override { return 0; }
    int loadedScene() const override { return -1; }
    int getRemoteTime() const override { return 0; }
    QString productModel(unsigned code) const override;
    bool readScene(char*, int, int) override { return false; }
    bool saveCurrentToScene(int) override { return false; }
    bool writeScene(const char*, int, int) override { return false; }
    bool factoryReset() override { return runFactoryReset(); }
    bool firmwareUpgrde() override { return runLocalUpgrade(); }
    bool remoteFirmwareUpgrade() override { return runRemoteUpgrade(); }
    QByteArray sceneImage() const override { return QByteArray(); }
    int sceneImageSize() const override { return 11908; }

protected:
    void openDevice() override;
    void loadParams() override {}
    void handleReply(CmdCode, const UCharBuffer&) override {}
    void handleProgress(CmdCode cmd, int cur, int total) override { showProgressText(cmd, cur, total); }
    UpgradeTraits upgradeTraits() const override;
    quint32 firmwareVersionWord() const override { return 0x20180104u; }
};
