#pragma once

#include "device/dspdevice.h"
#include "device/paramimage.h"

// What both amplifier families share: the parameter image in the amplifier's own layout,
// every setter that changes a value and sends the changed slice, the getters, and the
// scene positions (save, load, delete, read and write of a stored scene). A family adds
// how it opens and loads, its names, its upgrade traits and how its scenes travel.
class ImageDevice : public DSPDevice
{
    Q_OBJECT
public:
    const ParamImage& image() const { return m_img; }
    // The scene as last moved to or from a position (reference of isModified).
    const QByteArray& savedScene() const { return m_savedScene; }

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
    bool paraOperation(SceneOperation op, int pos) override;
    void setRemoteTime(int ms) override;
    bool isModified() const override;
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
    BandSlot storedEQBand(int chn, int band) const override;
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
    bool readScene(char* buf, int len, int pos) override;
    bool saveCurrentToScene(int pos) override;
    bool writeScene(const char* buf, int len, int pos) override;
    bool factoryReset() override { return runFactoryReset(); }
    bool firmwareUpgrde() override { return runLocalUpgrade(); }
    bool remoteFirmwareUpgrade() override { return runRemoteUpgrade(); }
    QByteArray sceneImage() const override { return m_img.scenePart(); }
    int sceneImageSize() const override { return m_img.layout().sceneSize; }
    QByteArray paramImage() const override { return m_img.bytes(); }
    int moveToImage(const QByteArray& image) override;
    bool readAmplifierImage(QByteArray* image, QByteArray* subMix) override;
    int sendToolValues(const QByteArray& ampImage, const QByteArray& ampSubMix) override;
    // Sends the commands that move an amplifier holding `ampImage` and `ampSubMix` to `image`
    // and `subMix`; the tool's copy stays as it is. Returns their number.
    int sendValues(const QByteArray& ampImage, const QByteArray& ampSubMix, const QByteArray& image,
                   const QByteArray& subMix);
    bool takeAmplifierValues(const QByteArray& ampImage, const QByteArray& ampSubMix) override;

protected:
    // The image starts as the layout's defaults, the saved scene as zeros.
    ImageDevice(const ImageLayout& layout, QObject* parent);

    void queuedCommandFailed(CmdCode cmd, const QByteArray& payload, bool unanswered) override;
    void queuedCommandAcknowledged(CmdCode cmd, const QByteArray& payload) override;
    void amplifierValuesLoaded() override;
    QString unconfirmedText(CmdCode cmd, const QByteArray& asked) const override;
    QSet<quint64> recordsDiffering(const QByteArray& ampImage, const QByteArray& ampSubMix) const override;
    void takeRecords(const QSet<quint64>& records, const QByteArray& ampImage, const QByteArray& ampSubMix) override;
    quint32 firmwareVersionWord() const override { return m_img.firmwareVersion(); }

    // How a scene moves between the program and a position of the open device.
    enum class SceneTransfer { Single, SixPart, None };
    virtual SceneTransfer sceneTransfer() const = 0;
    // The six-part transfer of the families that speak it; the others never choose it.
    virtual bool readSceneSixPart(char* buf, int len, int pos);
    virtual bool writeSceneSixPart(const char* buf, int len, int pos);
    // Queues the edit's command; false when it could not be queued (the edit is then
    // remembered as not reaching the amplifier).
    bool send(const std::optional<ImageEdit>& edit);

    ParamImage m_img;
    QByteArray m_savedScene;
    // The image as the amplifier confirmed it: loaded or read from it, and each acknowledged
    // live write applied (what an unconfirmed value is told apart from).
    ParamImage m_confirmed;
};
