#include "device/i8o12param.h"

#include "device/devmanager.h"

#include <QHash>

I8O12Param::I8O12Param(HidWatcher* watcher, QObject* parent)
    : DSPDevice(parent)
{
    DevManager::instance()->registerDevice(this);
    attachWatcher(watcher, false);
    openDevice();
}

I8O12Param::~I8O12Param() = default;

void I8O12Param::openDevice() { openFamily({0x0101, 0x0102}); }

QString I8O12Param::modelName(quint32 code)
{
    static const QHash<quint32, QString> names = {
        {0x22EDA101u, QStringLiteral("BELO-1")},  {0x4600A101u, QStringLiteral("TARN-1")},
        {0x4800A101u, QStringLiteral("CIRA-1")},  {0x4800A102u, QStringLiteral("TARN-6")},
        {0x4800A103u, QStringLiteral("DOLM-1")},  {0x6800A102u, QStringLiteral("TARN-7")},
        {0x6800A103u, QStringLiteral("TARN-3")},  {0x6800A104u, QStringLiteral("TARN-8")},
        {0x6800A105u, QStringLiteral("TARN-9")},  {0x68EDA103u, QStringLiteral("BELO-2")},
        {0x6A00A101u, QStringLiteral("TARN-2")},  {0x8C00A101u, QStringLiteral("TARN-10")},
        {0x8C00A102u, QStringLiteral("TARN-11")}, {0x8CEDA101u, QStringLiteral("TARN-4")},
        {0x8CEDA102u, QStringLiteral("TARN-5")},
    };
    return names.value(code);
}

QString I8O12Param::productModel(unsigned code) const
{
    const QString read = productModelString();
    return read.isEmpty() ? modelName(code) : read;
}

quint32 I8O12Param::productCode() const { return DevManager::instance()->productCode(); }

QString I8O12Param::versionText() const
{
    const QString head = tr("DSP Version: ");
    if (!isOpen())
        return head + tr("disconnected");
    QString name;
    if (isProductModelLoaded())
        name = productModelString();
    else if (productCode() == kOwnProductCode)
        name = QStringLiteral("ESKO-1");
    const quint32 v = firmwareVersionWord();
    return head + QStringLiteral("%1 DSP V%2.%3.%4").arg(name).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

DSPDevice::UpgradeTraits I8O12Param::upgradeTraits() const
{
    return {kOwnProductCode, QStringLiteral("ESKO-1_APP_V1."), 4000, true};
}
