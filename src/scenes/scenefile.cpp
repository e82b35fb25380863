/*
 * Packs and unpacks scene files for the two amplifier families. layoutOf maps a family to its
 * channel count, record size, band offset and scene size, and sceneSize, sceneFileSize and
 * correctSceneCrossovers all build on it, so None gives 0 or false throughout. readSceneFile
 * checks and strips the 24-byte header, buildSceneFile puts it in front, and writeSceneFile saves
 * the built bytes through QSaveFile. Every header word goes through the little-endian helpers, so
 * a file reads the same on any host byte order.
 */
#include "scenes/scenefile.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <QtEndian>

#include <cstring>

namespace {

struct FamilyLayout {
    int channels;
    int recordSize;
    int bandOffset;
    int sceneSize;
};

// Fills out only for a known family. For None it leaves out untouched and returns false, so
// callers read out only after a true result.
bool layoutOf(SceneFamily family, FamilyLayout& out)
{
    using namespace SceneLayout;
    switch (family) {
    case SceneFamily::I16O16:
        out = {k16x16Channels, k16x16RecordSize, k16x16BandOffset, k16x16SceneSize};
        return true;
    case SceneFamily::I8O12:
        out = {k8x12Channels, k8x12RecordSize, k8x12BandOffset, k8x12SceneSize};
        return true;
    case SceneFamily::None:
        break;
    }
    return false;
}

quint32 u32At(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

void putU32(char* p, quint32 v)
{
    qToLittleEndian<quint32>(v, p);
}

// Stores the float's IEEE bits as a little-endian word; memcpy copies the bits without a
// type-punning cast.
void putF32(char* p, float v)
{
    quint32 bits;
    std::memcpy(&bits, &v, sizeof bits);
    putU32(p, bits);
}

} // namespace

int sceneSize(SceneFamily family)
{
    FamilyLayout l;
    return layoutOf(family, l) ? l.sceneSize : 0;
}

// For 16x16 this is 24 + 16452 = 16476 bytes and for 8x12 it is 24 + 11908 = 11932; None stays 0
// rather than 24.
int sceneFileSize(SceneFamily family)
{
    const int size = sceneSize(family);
    return size > 0 ? SceneLayout::kHeaderSize + size : 0;
}

QString sceneFileSuffix(SceneFamily family)
{
    switch (family) {
    case SceneFamily::I16O16:
        return QStringLiteral(".dspcfg3");
    case SceneFamily::I8O12:
        return QStringLiteral(".dspcfg2");
    case SceneFamily::None:
        break;
    }
    return QString();
}

QString wholeSceneFileName(int pos, SceneFamily family)
{
    return QStringLiteral("scene-%1%2").arg(pos + 1).arg(sceneFileSuffix(family));
}

SceneFileRecord readSceneFile(QIODevice& device, SceneFamily family)
{
    const int fileSize = sceneFileSize(family);
    if (fileSize == 0 || !device.isReadable())
        return {};
    const QByteArray bytes = device.read(fileSize);
    if (bytes.size() != fileSize)
        return {};
    const char* p = bytes.constData();
    if (u32At(p) != SceneLayout::kFormatTag)
        return {};
    // For example, an 8x12 read of a 16x16 file gets its 11932 bytes, but the size field holds
    // 16452, not 11908, so it fails here.
    if (u32At(p + 16) != quint32(sceneSize(family)))
        return {};
    SceneFileRecord record;
    // The position is read as signed, so a header word 0xFFFFFFFF comes back as -1 and the record
    // is not isValid.
    record.position = qint32(u32At(p + 20));
    record.data = bytes.mid(SceneLayout::kHeaderSize);
    return record;
}

SceneFileRecord readSceneFile(const QString& path, SceneFamily family)
{
    if (family == SceneFamily::None)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    SceneFileRecord record = readSceneFile(file, family);
    file.close();
    return record;
}

QByteArray buildSceneFile(SceneFamily family, const QByteArray& scene, int inputCount, int outputCount,
                          int position)
{
    const int size = sceneSize(family);
    if (size == 0 || scene.size() != size)
        return QByteArray();
    QByteArray bytes(SceneLayout::kHeaderSize + size, '\0');
    char* p = bytes.data();
    putU32(p, SceneLayout::kFormatTag);
    putU32(p + 4, 0);
    // The counts and the position go through qint32, so negative values keep their
    // two's-complement bits and read back signed.
    putU32(p + 8, quint32(qint32(inputCount)));
    putU32(p + 12, quint32(qint32(outputCount)));
    putU32(p + 16, quint32(size));
    putU32(p + 20, quint32(qint32(position)));
    std::memcpy(p + SceneLayout::kHeaderSize, scene.constData(), size_t(size));
    return bytes;
}

bool writeSceneFile(const QString& path, SceneFamily family, const QByteArray& scene, int inputCount,
                    int outputCount, int position)
{
    const QByteArray bytes = buildSceneFile(family, scene, inputCount, outputCount, position);
    if (bytes.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool correctSceneCrossovers(QByteArray& data, SceneFamily family)
{
    FamilyLayout l;
    if (!layoutOf(family, l) || data.size() != l.sceneSize)
        return false;
    using namespace SceneLayout;
    char* p = data.data();
    // Worked example for 16x16 channel 1: band = 1028 + 368 = 1396, so the high-pass type lands at
    // 1396 + 31*20 + 16 = 2032 and the low-pass type at 2052.
    for (int n = 0; n < l.channels; ++n) {
        const int band = l.recordSize * n + l.bandOffset;
        putF32(p + band + kHighPassSlot * kBandRecordSize + kBandTypeOffset, 3.0f);
        putF32(p + band + kLowPassSlot * kBandRecordSize + kBandTypeOffset, 4.0f);
    }
    return true;
}
