#pragma once

#include <QObject>
#include <QSettings>
#include <QString>

// The tool's few persistent settings (interface language, EQ mode, delay-group membership
// of the outputs) and the in-memory debug mode. Every write is synced at once, so the
// settings survive a crash. One object per process, created by the application manager.
class ConfigManger : public QObject
{
    Q_OBJECT
public:
    // Creates the single object with the given parent when none exists; later calls do
    // nothing. Returns the single object.
    static ConfigManger* createInstance(QObject* parent);
    // The single object, or null before createInstance (and after it was destroyed).
    static ConfigManger* instance();

    ~ConfigManger() override;

    // "Start/Language": 0 English, 1 Chinese.
    void setLanguage(int lang);
    int language();

    // "Setup/EQType": 0 PEQ, 1 GEQ. Reading also hands the value on (eqTypeLoaded), so the
    // data manager takes over the stored mode whenever the EQ editor asks for it.
    void setEQType(int type);
    int eqType();

    // "Delay/Group/CH<chn>": the delay group of an output, -1 for none.
    void setDelayGroup(int chn, int group);
    int delayGroup(int chn);

    // "Setup/DelayUnit": how delays are shown, "ms", "cm" or "inch" (empty when not set).
    void setDelayUnit(const QString& unit);
    QString delayUnit();

    // "Measurement/CH<chn + 1>": the file of the measurement shown for output chn (0..15;
    // empty: none).
    void setMeasurementPath(int chn, const QString& path);
    QString measurementPath(int chn);
    // "Measurement/Warned": the warning to turn the amplifier down before a first measurement
    // was shown.
    void setMeasureWarned(bool warned);
    bool measureWarned();

    // Not persisted; debugModeChanged() is emitted on every call.
    void setDebugMode(bool on);
    bool debugMode() const { return m_debugMode; }

    // Where the settings are stored (for diagnostics and tests).
    QString settingsFileName() const { return m_settings.fileName(); }

signals:
    void debugModeChanged();
    // Emitted synchronously by eqType() with the value read; the data manager connects its
    // setEQType here (direct connection), which stores the mode and emits eqTypeChanged()
    // only when it differs.
    void eqTypeLoaded(int type);

private:
    explicit ConfigManger(QObject* parent);

    int readInt(const QString& key, int fallback);
    void writeInt(const QString& key, int value);

    QSettings m_settings;
    bool m_debugMode = false;
};
