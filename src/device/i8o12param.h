#pragma once

#include "device/dspdevice.h"
#include "device/paramimage.h"

// The 8-input/12-output family (USB products 0x0101 and 0x0102): its 12004-byte parameter
// image in the amplifier's own layout, every setter that changes a value and sends the
// changed slice, the image load, scene positions and the firmware upgrade.
//
// The two products load differently. 0x0101 sends its whole image. 0x0102 sends its device
// block and then the scene of its default position in six parts of 1984 bytes; the program
// works on that copy and keeps the scene as last transferred (the saved scene), so that it
// can tell whether the user changed it (isModified) and offer to save it on close.
class I8O12Param : public DSPDevice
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

    const ParamImage& image() const { return m_img; }
    // The scene as last moved by a six-part transfer (reference of isModified).
    const QByteArray& savedScene() const { return m_savedScene; }

    int devType() const override { return 0; }
    QString sceneFileSuffix() const override { return QStringLiteral(".dspcfg2"); }
    void setMainVolume(double source, double main, bool sourceSwitch, bool mainSwitch) override;
    void setSourceVolume(double source, double main, bool sourceSwitch, bool mainSwitch) override;
    void setChnVolume(int chn, double vol, bool enabled) override;
    void setChnDelay(int chn, double delay) override;
    void setChnPhase(int chn, double phase) override;
    void setChnBypass(int chn, bool bypass) override;
    void setInputVolume(int outChn, int inChn, double level) override;
    void setRelayMask(int mask) override;
    void setInputEnableMask(int outChn, int mask) override;
    void setEQEnabled(int chn, int band, double value) override;
    void setEQFilterType(int chn, int band, int type) override;
    void setEQBand(int chn, int band, int freq, double gain, double q, int enable, bool send) override;
    void setSpeakerType(int chn, int type, int extra) override;
    void setSource(int src) override;
    bool setDefaultScene(int pos) override;
    void setSourcePriority(int p) override;
    bool paraOperation(int op, int pos) override;
    void setRemoteTime(int ms) override;
    bool isModified() const override;
    QString versionText() const override;
    quint32 productCode() const override;

    double getSourceVolume() const override { return m_img.getSourceVolume(); }
    double getMainVolume() const override { return m_img.getMainVolume(); }
    bool getSourceSwitch() const override { return m_img.getSourceSwitch(); }
    bool getMainSwitch() const override { return m_img.getMainSwitch(); }
    double getChnVolume(int chn) const override { return m_img.getChnVolume(chn); }
    double getChnDelay(int chn) const override { return m_img.getChnDelay(chn); }
    bool isOutputEnabled(int chn) const override { return m_img.isOutputEnabled(chn); }
    double getChnPhase(int chn) const override { return m_img.getChnPhase(chn); }
    bool isChnBypass(int chn) const override { return m_img.isChnBypass(chn); }
    double getInputVolume(int outChn, int inChn, int src) const override { return m_img.getInputVolume(outChn, inChn, src); }
    double getInputVolume(int outChn, int inChn) const override { return m_img.getInputVolume(outChn, inChn); }
    double getEQGain(int chn, int band) const override { return m_img.getEQGain(chn, band); }
    double getEQQValue(int chn, int band) const override { return m_img.getEQQValue(chn, band); }
    double getEQTypeValue(int chn, int band) const override { return m_img.getEQTypeValue(chn, band); }
    int getEQFrequency(int chn, int band) const override { return m_img.getEQFrequency(chn, band); }
    int getEQFilterType(int chn, int band) const override { return m_img.getEQFilterType(chn, band); }
    double getEQEnabled(int chn, int band) const override { return m_img.getEQEnabled(chn, band); }
    bool isInputEnabled(int outChn, int inChn, int src) const override { return m_img.isInputEnabled(outChn, inChn, src); }
    bool isInputEnabled(int outChn, int inChn) const override { return m_img.isInputEnabled(outChn, inChn); }
    int getRelayMask() const override { return m_img.getRelayMask(); }
    bool isRelayOn(int i) const override { return m_img.isRelayOn(i); }
    QList<bool> scenePresence() const override { return m_img.scenePresence(); }
    int getSource() const override { return m_img.getSource(); }
    int getSourcePriority() const override { return m_img.getSourcePriority(); }
    int getSpeakerType(int chn) const override { return m_img.getSpeakerType(chn); }
    int getSpeakerExtra(int chn) const override { return m_img.getSpeakerExtra(chn); }
    int getDefaultScene() const override { return m_img.getDefaultScene(); }
    int loadedScene() const override;
    int getRemoteTime() const override { return m_img.getRemoteTime(); }
    QString productModel(unsigned code) const override;
    bool readScene(char* buf, int len, int pos) override;
    bool saveCurrentToScene(int pos) override;
    bool writeScene(const char* buf, int len, int pos) override;
    bool factoryReset() override { return runFactoryReset(); }
    bool firmwareUpgrde() override { return runLocalUpgrade(); }
    bool remoteFirmwareUpgrade() override { return runRemoteUpgrade(); }
    bool isLoading() const override;
    QByteArray sceneImage() const override { return m_img.scenePart(); }
    int sceneImageSize() const override { return m_img.layout().sceneSize; }

protected:
    void openDevice() override;
    void loadParams() override;
    void handleReply(CmdCode cmd, const UCharBuffer& dat) override;
    void handleProgress(CmdCode cmd, int cur, int total) override { showProgressText(cmd, cur, total); }
    void queuedCommandFailed(CmdCode cmd, const QByteArray& payload) override;
    UpgradeTraits upgradeTraits() const override;
    quint32 firmwareVersionWord() const override { return m_img.firmwareVersion(); }

private:
    // How a scene moves between the program and a position of the open device.
    enum class SceneTransfer { Single, SixPart, None };
    SceneTransfer sceneTransfer() const;
    bool readSceneSixPart(char* buf, int len, int pos);
    bool writeSceneSixPart(const char* buf, int len, int pos);
    // Queues the edit's command; false when it could not be queued (the edit is then
    // remembered as not reaching the amplifier).
    bool send(const std::optional<ImageEdit>& edit);

    ParamImage m_img;
    QByteArray m_savedScene;
    bool m_sceneLoading = false;   // 0x0102: the default scene of a load is being read
};
