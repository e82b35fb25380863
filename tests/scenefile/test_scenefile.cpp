// Scene files: header layout, round trips of both families, what reading refuses, safe
// writing and the crossover correction on import.
#include "scenes/scenefile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Byte i becomes (i*7 + seed) & 0xFF; with seed 3, byte 0 is 3 and byte 1 is 10. Scenes of equal
// size but different seeds therefore differ, and the size argument lets a test hit or miss a
// family's scene size exactly.
QByteArray patternScene(int size, int seed)
{
    QByteArray scene(size, '\0');
    for (int i = 0; i < size; ++i)
        scene[i] = char((i * 7 + seed) & 0xFF);
    return scene;
}

// A file image built by hand, independently of the writer.
QByteArray handMadeFile(quint32 tag, quint32 sceneSizeField, qint32 position, const QByteArray& scene,
                        qint32 inputs = 16, qint32 outputs = 16)
{
    // Header of 24 bytes, all little-endian: tag at 0, bytes 4..7 left zero, inputs at 8, outputs
    // at 12, scene size field at 16 and position at 20. The scene bytes follow directly, with no
    // padding.
    QByteArray bytes(24, '\0');
    qToLittleEndian<quint32>(tag, bytes.data());
    qToLittleEndian<qint32>(inputs, bytes.data() + 8);
    qToLittleEndian<qint32>(outputs, bytes.data() + 12);
    qToLittleEndian<quint32>(sceneSizeField, bytes.data() + 16);
    qToLittleEndian<qint32>(position, bytes.data() + 20);
    return bytes + scene;
}

// Reads four little-endian bytes and reinterprets them as a float through memcpy, so the crossover
// fields can be compared as float values.
float f32At(const QByteArray& data, int offset)
{
    float v;
    const quint32 bits = qFromLittleEndian<quint32>(data.constData() + offset);
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

class SceneFileTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // Failures to open or short writes are recorded as non-fatal expectations, so the calling test
    // still runs and fails later on the content.
    QString put(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(bytes), bytes.size());
        return f.fileName();
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(SceneFileTest, RoundTripOfBothFamilies)
{
    // Positions 9 and 0 test both ends; the suffix and the input and output counts differ per
    // family.
    const struct { SceneFamily family; int sceneSize; const char* suffix; int inputs; int outputs; int pos; } cases[] = {
        {SceneFamily::I16O16, 16452, ".dspcfg3", 16, 16, 9},
        {SceneFamily::I8O12, 11908, ".dspcfg2", 8, 12, 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(sceneSize(c.family), c.sceneSize);
        EXPECT_EQ(sceneFileSuffix(c.family), QString::fromLatin1(c.suffix));
        const QByteArray scene = patternScene(c.sceneSize, c.pos + 3);
        const QString file = path(wholeSceneFileName(c.pos, c.family));
        ASSERT_TRUE(writeSceneFile(file, c.family, scene, c.inputs, c.outputs, c.pos)) << c.suffix;

        QFile raw(file);
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        ASSERT_EQ(bytes.size(), c.sceneSize + 24);
        // The writer's header is compared byte for byte, including the zero bytes 4..7, with a
        // header built independently with an empty scene.
        EXPECT_EQ(bytes.left(24), handMadeFile(0x20180104, c.sceneSize, c.pos, {}, c.inputs, c.outputs));

        const SceneFileRecord rec = readSceneFile(file, c.family);
        EXPECT_EQ(rec.position, c.pos);
        EXPECT_TRUE(rec.isValid());
        EXPECT_EQ(rec.data, scene);
    }
    // File names count from one: position 9 gives scene-10.
    EXPECT_EQ(wholeSceneFileName(9, SceneFamily::I16O16), QString("scene-10.dspcfg3"));
    EXPECT_EQ(wholeSceneFileName(0, SceneFamily::I8O12), QString("scene-1.dspcfg2"));
}

TEST_F(SceneFileTest, ReadingChecksSizeTagAndSceneSize)
{
    const QByteArray scene = patternScene(16452, 1);
    const QByteArray good = handMadeFile(0x20180104, 16452, 4, scene);
    // A position of -1 in a row means the file is refused and the data is empty. Positions 12 and
    // -3 still come back with data but are not valid. Extra trailing bytes are accepted. 16475 is
    // 24 + 16452 - 1. In the last padded row, the file length fits 16x16 but the size field says
    // 11908, so it is refused.
    const struct { const char* what; QByteArray bytes; SceneFamily family; int position; bool valid; } cases[] = {
        {"well formed", good, SceneFamily::I16O16, 4, true},
        {"four bytes longer", good + QByteArray(4, 'x'), SceneFamily::I16O16, 4, true},
        {"other counts", handMadeFile(0x20180104, 16452, 2, scene, 3, 5), SceneFamily::I16O16, 2, true},
        {"position 12", handMadeFile(0x20180104, 16452, 12, scene), SceneFamily::I16O16, 12, false},
        {"position -3", handMadeFile(0x20180104, 16452, -3, scene), SceneFamily::I16O16, -3, false},
        {"one byte short", good.left(16475), SceneFamily::I16O16, -1, false},
        {"header only", good.left(24), SceneFamily::I16O16, -1, false},
        {"empty", QByteArray(), SceneFamily::I16O16, -1, false},
        {"wrong tag", handMadeFile(0x20180105, 16452, 4, scene), SceneFamily::I16O16, -1, false},
        {"byte-swapped tag", handMadeFile(0x04011820, 16452, 4, scene), SceneFamily::I16O16, -1, false},
        {"wrong scene size", handMadeFile(0x20180104, 16451, 4, scene), SceneFamily::I16O16, -1, false},
        {"16x16 file, 8x12 device", good, SceneFamily::I8O12, -1, false},
        {"8x12 file, 16x16 device", handMadeFile(0x20180104, 11908, 1, patternScene(11908, 2)),
         SceneFamily::I16O16, -1, false},
        {"8x12 size field padded to 16x16 length", handMadeFile(0x20180104, 11908, 1, scene),
         SceneFamily::I16O16, -1, false},
        {"no current family", good, SceneFamily::None, -1, false},
    };
    for (const auto& c : cases) {
        // Every row overwrites the same file, because opening with WriteOnly truncates it.
        const SceneFileRecord rec = readSceneFile(put("case.dspcfg3", c.bytes), c.family);
        EXPECT_EQ(rec.position, c.position) << c.what;
        EXPECT_EQ(rec.isValid(), c.valid) << c.what;
        // Wherever data is returned, it must be exactly the 16452 scene bytes; in the
        // four-bytes-longer row, the extra bytes are not returned with the data.
        if (c.position == -1)
            EXPECT_TRUE(rec.data.isEmpty()) << c.what;
        else
            EXPECT_EQ(rec.data, scene) << c.what;
    }
    EXPECT_EQ(readSceneFile(path("missing.dspcfg3"), SceneFamily::I16O16).position, -1);
    // A missing file and a directory path are both refused in the same way as malformed bytes.
    EXPECT_EQ(readSceneFile(dir.path(), SceneFamily::I16O16).position, -1);
}

TEST_F(SceneFileTest, DeviceEntryReadsFromTheCurrentPosition)
{
    // The device overload starts at the device's current position: after seek(4) the junk is
    // skipped and the header at offset 4 is read. A buffer that was never opened is refused.
    QByteArray bytes = "junk" + handMadeFile(0x20180104, 11908, 7, patternScene(11908, 5));
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    buffer.seek(4);
    EXPECT_EQ(readSceneFile(buffer, SceneFamily::I8O12).position, 7);

    QBuffer closed(&bytes);
    EXPECT_EQ(readSceneFile(closed, SceneFamily::I8O12).position, -1);
}

TEST_F(SceneFileTest, FailedWritesReportFailureAndKeepTheEarlierFile)
{
    // A valid 16x16 file at position 3; its bytes must survive every refused write below.
    const QByteArray earlier = handMadeFile(0x20180104, 16452, 3, patternScene(16452, 9));
    const QString file = put("kept.dspcfg3", earlier);

    // A scene of the wrong size is refused before the file is touched.
    EXPECT_FALSE(writeSceneFile(file, SceneFamily::I16O16, patternScene(16451, 1), 16, 16, 3));
    // The scene has the 16x16 size but the family is 8x12, so the size check against the family
    // refuses it; None has no scene size at all.
    EXPECT_FALSE(writeSceneFile(file, SceneFamily::I8O12, patternScene(16452, 1), 8, 12, 3));
    EXPECT_FALSE(writeSceneFile(file, SceneFamily::None, patternScene(16452, 1), 16, 16, 3));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), earlier);

    // Targets that cannot be written.
    EXPECT_FALSE(writeSceneFile(path("no/such/dir/x.dspcfg3"), SceneFamily::I16O16, patternScene(16452, 1), 16, 16, 0));
    ASSERT_TRUE(QDir(dir.path()).mkdir("adir.dspcfg3"));
    EXPECT_FALSE(writeSceneFile(path("adir.dspcfg3"), SceneFamily::I16O16, patternScene(16452, 1), 16, 16, 0));
    EXPECT_TRUE(QFileInfo(path("adir.dspcfg3")).isDir());
    // No temporary files are left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.dspcfg3"});
}

TEST(SceneCrossoverCorrection, SetsTheCrossoverTypesOfEveryChannel)
{
    // Each row gives the channel count, the bytes per channel record and the offsets of the
    // high-pass and low-pass type fields within a record. For 16x16 channel 2, these are
    // 1028*2+1004 = 3060 and 1028*2+1024 = 3080.
    const struct { SceneFamily family; int size; int channels; int record; int hpType; int lpType; } cases[] = {
        {SceneFamily::I16O16, 16452, 16, 1028, 1004, 1024},
        {SceneFamily::I8O12, 11908, 12, 992, 968, 988},
    };
    for (const auto& c : cases) {
        const QByteArray original = patternScene(c.size, 11);
        QByteArray data = original;
        ASSERT_TRUE(correctSceneCrossovers(data, c.family));
        ASSERT_EQ(data.size(), c.size);
        // Expected takes over only the two corrected fields of each channel, so the equality at
        // the end proves that every other byte is unchanged.
        QByteArray expected = original;
        for (int n = 0; n < c.channels; ++n) {
            EXPECT_EQ(f32At(data, c.record * n + c.hpType), 3.0f) << n;
            EXPECT_EQ(f32At(data, c.record * n + c.lpType), 4.0f) << n;
            expected.replace(c.record * n + c.hpType, 4, data.mid(c.record * n + c.hpType, 4));
            expected.replace(c.record * n + c.lpType, 4, data.mid(c.record * n + c.lpType, 4));
        }
        // Nothing else changes.
        EXPECT_EQ(data, expected);

        QByteArray wrong = original.left(c.size - 1);
        EXPECT_FALSE(correctSceneCrossovers(wrong, c.family));
        EXPECT_EQ(wrong, original.left(c.size - 1));
    }
    QByteArray other = patternScene(11908, 1);
    EXPECT_FALSE(correctSceneCrossovers(other, SceneFamily::I16O16));
    EXPECT_EQ(other, patternScene(11908, 1));
}
