/*
 * Reads and writes a demo amplifier's state as a little-endian QDataStream file. The file holds
 * the magic bytes, a format number, the image block, ten scene blocks, the presence mask and
 * default scene, and then the sub-mix block. Each block is length-prefixed and must match the size
 * the amplifier currently has, so a file from the other family is refused. load reads everything
 * into locals and applies it only after all reads succeed. save writes through QSaveFile, so the
 * old file is replaced only on commit.
 */
#include "standin/standindemo.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>

namespace {
constexpr char kMagic[] = "TAVODEMO";
constexpr quint32 kFormat = 1;
// This is the number of scene blocks in the file and the width of the presence mask.
constexpr int kScenes = 10;
// Far above every layout's image, scene and sub-mix sizes; a larger count is a damaged file.
constexpr quint32 kMaxBlock = 1024 * 1024;

// One length-prefixed block that must be exactly `size` bytes.
bool readBlock(QDataStream& in, int size, QByteArray* out)
{
    quint32 n = 0;
    in >> n;
    // n is compared with kMaxBlock before int(n), so a huge count cannot turn negative. A 16x16
    // image is 16556 bytes, so an 8x12 file with a 12004-byte image fails here.
    if (in.status() != QDataStream::Ok || n > kMaxBlock || int(n) != size)
        return false;
    out->resize(int(n));
    return in.readRawData(out->data(), int(n)) == int(n);
}

void writeBlock(QDataStream& out, const QByteArray& bytes)
{
    out << quint32(bytes.size());
    out.writeRawData(bytes.constData(), int(bytes.size()));
}
} // namespace

StandinConfig StandinDemo::config(const QString& family, unsigned short productId, quint32 productCode)
{
    StandinConfig c = StandinConfig::for16x16();
    if (family == QLatin1String("8x12")) {
        // 0x0101 is used when the caller leaves productId 0.
        const unsigned short pid = productId ? productId : 0x0101;
        // A zero productCode keeps the code that for8x12 gives.
        c = productCode ? StandinConfig::for8x12(pid, productCode) : StandinConfig::for8x12(pid);
    } else if (productCode) {
        c.productCode = productCode;
        c.modelString = StandinConfig::modelFor(productCode);
    }
    // Every family gets the same firmware version.
    c.firmwareVersion = kFirmwareVersion;
    return c;
}

QString StandinDemo::statePath(const QString& family)
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored, as the XDG base directory rules require.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/tavo/demo-") + family + QStringLiteral(".state");
}

bool StandinDemo::load(StandinAmp& amp, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&f);
    in.setByteOrder(QDataStream::LittleEndian);
    // The buffer is sizeof kMagic - 1 bytes, which excludes the string's terminating NUL, so the
    // file holds eight bytes.
    char magic[sizeof kMagic - 1];
    quint32 format = 0;
    if (in.readRawData(magic, int(sizeof magic)) != int(sizeof magic) || memcmp(magic, kMagic, sizeof magic) != 0)
        return false;
    in >> format;
    if (format != kFormat)
        return false;
    QByteArray image, subMix, scenes[kScenes];
    quint32 presence = 0;
    qint32 defaultScene = -1;
    if (!readBlock(in, int(amp.image().size()), &image))
        return false;
    for (int i = 0; i < kScenes; ++i)
        if (!readBlock(in, int(amp.scene(i).size()), &scenes[i]))
            return false;
    in >> presence >> defaultScene;
    // The stream status check also covers the presence and default-scene reads just before it.
    if (!readBlock(in, int(amp.subMixBlock().size()), &subMix) || in.status() != QDataStream::Ok)
        return false;
    amp.setImage(image);
    for (int i = 0; i < kScenes; ++i)
        amp.setScene(i, scenes[i]);
    // With kScenes 10 the mask is 0x3FF, so any higher bits from the file are dropped.
    amp.setPresenceMask(presence & ((1u << kScenes) - 1));
    // A default scene outside 0..9 becomes -1.
    amp.setDefaultScene(defaultScene >= 0 && defaultScene < kScenes ? defaultScene : -1);
    amp.setSubMixBlock(subMix);
    return true;
}

bool StandinDemo::save(const StandinAmp& amp, const QString& path)
{
    // The state folder is created if it is missing.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&f);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData(kMagic, int(sizeof kMagic - 1));
    out << kFormat;
    writeBlock(out, amp.image());
    for (int i = 0; i < kScenes; ++i)
        writeBlock(out, amp.scene(i));
    out << amp.presenceMask() << qint32(amp.defaultScene());
    writeBlock(out, amp.subMixBlock());
    // Without commit, QSaveFile discards what was written and the old file stays.
    return out.status() == QDataStream::Ok && f.commit();
}

bool StandinDemo::reset(const QString& family)
{
    const QString path = statePath(family);
    // A missing file counts as success.
    return !QFileInfo::exists(path) || QFile::remove(path);
}
