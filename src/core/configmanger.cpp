/*
 * Keeps the tool's settings in a QSettings store under a fixed organisation and application name,
 * with one value per key, and syncs after every write. createInstance makes the single object and
 * instance() hands it out; the destructor clears that pointer only when the registered object
 * itself is destroyed. Integer keys go through readInt and writeInt, which logs a warning when the
 * sync reports an error. eqType() also emits eqTypeLoaded with the value it read before returning
 * it.
 */
#include "core/configmanger.h"

#include "core/logging.h"

namespace {
ConfigManger* g_instance = nullptr;

const QString kLanguage = QStringLiteral("Start/Language");
const QString kEQType = QStringLiteral("Setup/EQType");
// The channel number is used as given: chn 3 gives "Delay/Group/CH3", unlike the measurement keys,
// which add one.
QString delayGroupKey(int chn) { return QStringLiteral("Delay/Group/CH%1").arg(chn, 0, 10); }
} // namespace

ConfigManger* ConfigManger::createInstance(QObject* parent)
{
    if (!g_instance)
        g_instance = new ConfigManger(parent);
    return g_instance;
}

ConfigManger* ConfigManger::instance() { return g_instance; }

ConfigManger::ConfigManger(QObject* parent)
    : QObject(parent)
    , m_settings(QStringLiteral("norvik"), QStringLiteral("tavo"))
{
}

ConfigManger::~ConfigManger()
{
    if (g_instance == this)
        g_instance = nullptr;
}

// The fallback is returned only when the key is absent from the store.
int ConfigManger::readInt(const QString& key, int fallback)
{
    const QVariant v = m_settings.value(key);
    if (!v.isValid())
        return fallback;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : 0;
}

void ConfigManger::writeInt(const QString& key, int value)
{
    m_settings.setValue(key, value);
    m_settings.sync();
    if (m_settings.status() != QSettings::NoError)
        qCWarning(lcCore, "ConfigManger: writing %s failed (status %d)", qPrintable(key), int(m_settings.status()));
}

void ConfigManger::setLanguage(int lang) { writeInt(kLanguage, lang); }

int ConfigManger::language() { return readInt(kLanguage, 0); }

void ConfigManger::setEQType(int type) { writeInt(kEQType, type); }

int ConfigManger::eqType()
{
    const int type = readInt(kEQType, 0);
    // This is emitted before the value is returned, so directly connected slots have already run
    // when the caller gets it.
    emit eqTypeLoaded(type);
    return type;
}

void ConfigManger::setDelayGroup(int chn, int group) { writeInt(delayGroupKey(chn), group); }

// With no stored key, an output is in no group and reads -1.
int ConfigManger::delayGroup(int chn) { return readInt(delayGroupKey(chn), -1); }

void ConfigManger::setDelayUnit(const QString& unit)
{
    m_settings.setValue(QStringLiteral("Setup/DelayUnit"), unit);
    m_settings.sync();
}

QString ConfigManger::delayUnit() { return m_settings.value(QStringLiteral("Setup/DelayUnit")).toString(); }

void ConfigManger::setMeasurementPath(int chn, const QString& path)
{
    // The stored key counts from one: chn 0 is "Measurement/CH1", chn 15 is "Measurement/CH16".
    const QString key = QStringLiteral("Measurement/CH%1").arg(chn + 1);
    // An empty path removes the key, so measurementPath() then returns an empty string.
    if (path.isEmpty())
        m_settings.remove(key);
    else
        m_settings.setValue(key, path);
    m_settings.sync();
}

QString ConfigManger::measurementPath(int chn)
{
    return m_settings.value(QStringLiteral("Measurement/CH%1").arg(chn + 1)).toString();
}

void ConfigManger::setMeasureWarned(bool warned)
{
    writeInt(QStringLiteral("Measurement/Warned"), warned ? 1 : 0);
}

bool ConfigManger::measureWarned()
{
    return readInt(QStringLiteral("Measurement/Warned"), 0) != 0;
}

void ConfigManger::setDebugMode(bool on)
{
    m_debugMode = on;
    // The signal is emitted even when the value has not changed.
    emit debugModeChanged();
}
