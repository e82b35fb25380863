#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

class DSPDevice;

// What the current amplifier can do, and which of the two device objects is current.
//
// Capabilities come from the model chosen on the start panel (its product code) until an
// amplifier has reported its device information record; from then on they come from the
// last record received, also after the amplifier is gone. Counts from the record are
// clamped to what the program can hold (16 outputs, 16 inputs, 10 scene positions).
//
// The registry: the 8x12 object registers first, the 16x16 object second and is current
// until an amplifier identifies itself.
class DevManager : public QObject
{
    Q_OBJECT
public:
    // The process's manager; created on first use when the application has not made one.
    static DevManager* instance();
    // The process's manager if one exists; never creates one.
    static DevManager* existingInstance();

    // The first manager made becomes instance(); it stays so until destroyed (tests make
    // their own around each case).
    explicit DevManager(QObject* parent = nullptr);
    ~DevManager() override;

    // ---- registry -------------------------------------------------------------------
    DSPDevice* currentDevice() const;
    // 0: the 8x12 object, 1: the 16x16 object, otherwise null.
    DSPDevice* device(int family) const;
    // Used by the device objects.
    void setCurrentDevice(DSPDevice* dev);
    void registerDevice(DSPDevice* dev);
    void unregisterDevice(DSPDevice* dev);

    // ---- supported models -----------------------------------------------------------
    // The product codes the editing surface accepts: the models of both families' tables,
    // plus the codes the device objects add for their own family when they are made.
    bool isSupportedProductCode(quint32 code) const { return m_supportedCodes.contains(code); }
    void addSupportedProductCode(quint32 code);
    const QList<quint32>& supportedProductCodes() const { return m_supportedCodes; }

    // ---- capabilities ---------------------------------------------------------------
    void setProductCode(quint32 code);
    quint32 productCode() const { return m_productCode; }
    // Copies a 28-byte record (shorter ones are padded with zero, longer cut).
    void setDevInfo(const QByteArray& record);
    QByteArray devInfo() const { return m_devInfo; }
    bool isDevInfoValid() const { return m_recordValid; }

    int outputCount() const;
    int firstInputCount() const;
    int secondInputCount() const;
    int maxInputCount() const;
    bool hasAux() const;
    bool hasSpdif() const;
    bool hasUsb() const;
    bool hasSubMix() const;
    bool hasMic() const;
    bool isModelAccepted() const;
    int sceneCount() const;

    // ---- how the device objects connect ---------------------------------------------
    // The connection sequence without its pauses: the device information is read as soon
    // as the handle is open and the parameter image as soon as it is valid. The command
    // line program runs so; the window keeps the amplifier's pauses (the default).
    void setImmediateLoads(bool on) { m_immediateLoads = on; }
    bool immediateLoads() const { return m_immediateLoads; }
    // Whether a held amplifier is waited for (the window: a notice, and retries until it is
    // free; the default) or only reported through DSPDevice::heldElsewhere() (the command
    // line, which exits and says so itself).
    void setWaitWhileHeld(bool on) { m_waitWhileHeld = on; }
    bool waitWhileHeld() const { return m_waitWhileHeld; }

    static constexpr int kMaxOutputs = 16;
    static constexpr int kMaxInputs = 16;
    static constexpr int kMaxScenes = 10;

signals:
    void DspDevChanged();
    void DspDevDataError();

public slots:
    void doDevInfoLoaded();

private:
    quint8 byte(int i) const { return quint8(m_devInfo.at(i)); }
    quint32 currentProductCode() const;

    quint32 m_productCode = 0;
    int m_firstInputs = 16;
    int m_secondInputs = 16;
    int m_outputs = 16;
    QByteArray m_devInfo;
    bool m_recordValid = false;
    QList<quint32> m_supportedCodes;
    bool m_immediateLoads = false;
    bool m_waitWhileHeld = true;

    QPointer<DSPDevice> m_dev8x12;
    QPointer<DSPDevice> m_dev16x16;
    QPointer<DSPDevice> m_current;
    DevManager* m_previous = nullptr;
};

// The device the windows edit (the process's manager's current one), or null.
inline DSPDevice* currentDevice()
{
    return DevManager::instance()->currentDevice();
}
