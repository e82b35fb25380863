/*
 * Keeps the process's DevManager: each manager constructed becomes instance(), and one destroyed
 * while current hands that role back to the manager it replaced. It also holds the two device
 * objects and which one is current. Capabilities come from the 28-byte record once setDevInfo or
 * doDevInfoLoaded marks it valid. Before that they come from the product code's nibbles or from
 * fixed lists of product codes. Counts are clamped to the kMax constants.
 */
#include "device/devmanager.h"

#include "device/dspdevice.h"

#include <algorithm>

namespace {
DevManager* g_instance = nullptr;

// Read through byte(): 12 outputs, 10 first and 10 second inputs, 10 scenes. Before a record is
// valid only sceneCount reads it, which then gives 10.
QByteArray defaultRecord()
{
    QByteArray r(28, '\0');
    r[16] = char(12);
    r[17] = char(10);
    r[18] = char(10);
    r[19] = char(255);
    r[23] = char(10);
    return r;
}

const QList<quint32>& tableCodes()
{
    static const QList<quint32> codes = {
        0x22eda101, 0x4600a101, 0x6800a102, 0x6800a104, 0x6800a105,
        0x6a00a101, 0x4800a101, 0x8c00a101, 0x8c00a102, 0x68eda103,
        0x8ceda101, 0x8ceda102, 0x6800a103, 0x4800a102, 0x4800a103};
    return codes;
}
} // namespace

DevManager* DevManager::instance()
{
    if (!g_instance)
        new DevManager;  // registers itself; lives for the rest of the process
    return g_instance;
}

DevManager* DevManager::existingInstance() { return g_instance; }

DevManager::DevManager(QObject* parent)
    : QObject(parent)
    , m_devInfo(defaultRecord())
    , m_supportedCodes(tableCodes())
{
    // Remembered so that the destructor can hand instance() back to the manager made before this
    // one.
    m_previous = g_instance;
    g_instance = this;
}

DevManager::~DevManager()
{
    if (g_instance == this)
        g_instance = m_previous;
}

DSPDevice* DevManager::currentDevice() const { return m_current; }

DSPDevice* DevManager::device(int family) const
{
    if (family == 0)
        return m_dev8x12;
    if (family == 1)
        return m_dev16x16;
    return nullptr;
}

void DevManager::setCurrentDevice(DSPDevice* dev) { m_current = dev; }

void DevManager::registerDevice(DSPDevice* dev)
{
    if (!dev)
        return;
    // Type 1 fills the 16x16 slot and becomes current when nothing else is; any other type fills
    // the 8x12 slot without becoming current.
    if (dev->devType() == 1) {
        m_dev16x16 = dev;
        if (!m_current || m_current == dev)
            m_current = dev;
    } else {
        m_dev8x12 = dev;
    }
}

void DevManager::addSupportedProductCode(quint32 code)
{
    if (!m_supportedCodes.contains(code))
        m_supportedCodes.append(code);
}

void DevManager::unregisterDevice(DSPDevice* dev)
{
    if (m_dev16x16 == dev)
        m_dev16x16 = nullptr;
    if (m_dev8x12 == dev)
        m_dev8x12 = nullptr;
    // The current device falls back to the 16x16 object, then the 8x12 one, then null.
    if (m_current == dev)
        m_current = m_dev16x16 ? m_dev16x16 : m_dev8x12;
}

void DevManager::setProductCode(quint32 code)
{
    m_productCode = code;
    // The top nibble gives both input counts and the next nibble the outputs: a code starting 0x68
    // gives 6 inputs and 8 outputs.
    m_firstInputs = int((code >> 28) & 0xF);
    m_secondInputs = m_firstInputs;
    m_outputs = int((code >> 24) & 0xF);
    emit DspDevChanged();
}

void DevManager::setDevInfo(const QByteArray& record)
{
    QByteArray r = record.left(28);
    if (r.size() < 28)
        r.append(QByteArray(28 - r.size(), '\0'));
    m_devInfo = r;
    m_recordValid = true;
    emit DspDevChanged();
}

void DevManager::doDevInfoLoaded()
{
    // Without a current device the record stored earlier by setDevInfo is used as it is.
    if (m_current)
        m_devInfo = m_current->devInfo();
    m_secondInputs = byte(18);
    m_firstInputs = byte(17);
    m_outputs = byte(16);
    m_recordValid = true;
    emit DspDevChanged();
}

quint32 DevManager::currentProductCode() const
{
    return m_current ? m_current->productCode() : m_productCode;
}

int DevManager::outputCount() const
{
    // Before a valid record the count comes from setProductCode, so it is at most 15 because it is
    // a single nibble.
    return std::min<int>(m_recordValid ? byte(16) : m_outputs, kMaxOutputs);
}

int DevManager::firstInputCount() const
{
    return std::min<int>(m_recordValid ? byte(17) : m_firstInputs, kMaxInputs);
}

int DevManager::secondInputCount() const
{
    return std::min<int>(m_recordValid ? byte(18) : m_secondInputs, kMaxInputs);
}

int DevManager::maxInputCount() const { return std::max(firstInputCount(), secondInputCount()); }

bool DevManager::hasAux() const
{
    if (m_recordValid)
        return byte(18) == 2;
    // Without a record, a fixed list of product codes decides.
    switch (currentProductCode()) {
    case 0x22EDA101: case 0x4600A101: case 0x6A00A101: case 0x4800A101: case 0x4800A102:
        return true;
    default:
        return false;
    }
}

bool DevManager::hasSpdif() const
{
    if (m_recordValid)
        return (byte(19) >> 3) & 1;
    switch (currentProductCode()) {
    case 0x6800A102: case 0x6800A104: case 0x6800A105: case 0x8C00A101: case 0x8C00A102:
    // Code 0, when no model has been chosen, counts as having it.
    case 0x68EDA103: case 0x8CEDA101: case 0x8CEDA102: case 0x6800A103: case 0x6A00A101: case 0:
        return true;
    default:
        return false;
    }
}

bool DevManager::hasUsb() const
{
    if (m_recordValid)
        return (byte(19) >> 5) & 1;
    return currentProductCode() == 0x4800A102;
}

bool DevManager::hasSubMix() const { return m_recordValid && (byte(24) & 1); }
bool DevManager::hasMic() const { return m_recordValid && ((byte(24) >> 3) & 1); }
bool DevManager::isModelAccepted() const { return m_recordValid && byte(14) == 8; }

int DevManager::sceneCount() const
{
    // This product code always gives 6 scenes. Every other code reads byte 23, even when no record
    // is valid, and then gets the default 10.
    if (currentProductCode() == 0x4600A101)
        return 6;
    return std::min<int>(byte(23), kMaxScenes);
}
