#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Scene files: one scene (the scene part of a family's parameter image) behind a 24-byte
// little-endian header:
//   0 u32 format tag 0x20180104   4 u32 reserved (0)   8 i32 input count   12 i32 output count
//   16 u32 scene size            20 i32 scene position (0..9)   24 scene bytes
// The header does not name the family; the scene size tells the two apart.

// The amplifier family a file is read or written for: the family of the current device
// object (None when the current device is neither family's object).
enum class SceneFamily { None, I8O12, I16O16 };

// Layout facts of the scene part of both families' images. The device images keep their own
// tables; a test compares the two.
namespace SceneLayout {
constexpr quint32 kFormatTag = 0x20180104;
constexpr int kHeaderSize = 24;
constexpr int kPositionCount = 10;

constexpr int kBandRecordSize = 20;
constexpr int kBandTypeOffset = 16; // filter type within a band record
constexpr int kHighPassSlot = 31;
constexpr int kLowPassSlot = 32;

// 16x16: 16 channel records of 1028 bytes, band slots at 368 + 20 x slot, a reserved word.
constexpr int k16x16Channels = 16;
constexpr int k16x16RecordSize = 1028;
constexpr int k16x16BandOffset = 368;
constexpr int k16x16SceneSize = k16x16Channels * k16x16RecordSize + 4; // 16452

// 8x12: 12 channel records of 992 bytes, band slots at 332 + 20 x slot, a reserved word.
constexpr int k8x12Channels = 12;
constexpr int k8x12RecordSize = 992;
constexpr int k8x12BandOffset = 332;
constexpr int k8x12SceneSize = k8x12Channels * k8x12RecordSize + 4; // 11908

static_assert(k16x16SceneSize == 16452 && k8x12SceneSize == 11908);
static_assert(k16x16BandOffset + kHighPassSlot * kBandRecordSize + kBandTypeOffset == 1004);
static_assert(k16x16BandOffset + kLowPassSlot * kBandRecordSize + kBandTypeOffset == 1024);
static_assert(k8x12BandOffset + kHighPassSlot * kBandRecordSize + kBandTypeOffset == 968);
static_assert(k8x12BandOffset + kLowPassSlot * kBandRecordSize + kBandTypeOffset == 988);
} // namespace SceneLayout

// Scene size of a family's image (0 for None), file size (header + scene) and file suffix.
int sceneSize(SceneFamily family);
int sceneFileSize(SceneFamily family);
QString sceneFileSuffix(SceneFamily family);
// File name of position pos (0..9) in a whole-scene export: "scene-1.dspcfg3" ...
QString wholeSceneFileName(int pos, SceneFamily family);

// What readSceneFile found. position is the header's position and data the scene bytes for a
// well-formed file; position -1 and empty data otherwise. Imports accept only positions 0..9.
struct SceneFileRecord {
    int position = -1;
    QByteArray data;

    bool isValid() const { return position >= 0 && position < SceneLayout::kPositionCount; }
};

// Reads up to one file size of the family: the record is filled only when exactly that many
// bytes arrive, the tag is 0x20180104 and the scene size field equals the family's scene
// size. Bytes beyond one file size are ignored; the counts and the reserved word are not
// compared. The file is closed before returning.
SceneFileRecord readSceneFile(const QString& path, SceneFamily family);
// The same on an open device; reading starts at its current position.
SceneFileRecord readSceneFile(QIODevice& device, SceneFamily family);

// The whole file: header and scene. Empty when scene does not have the family's scene size.
QByteArray buildSceneFile(SceneFamily family, const QByteArray& scene, int inputCount, int outputCount,
                          int position);
// Writes the file through a save file: an earlier file of that name is replaced only when every
// byte has been written and committed. False on any failure, including a scene of the wrong
// size; the earlier file is then untouched.
bool writeSceneFile(const QString& path, SceneFamily family, const QByteArray& scene, int inputCount,
                    int outputCount, int position);

// Crossover correction on import: the filter type of band slot 31 of every channel record is
// set to 3.0 (high-pass) and that of slot 32 to 4.0 (low-pass). Only done, and true, when data
// has the family's scene size.
bool correctSceneCrossovers(QByteArray& data, SceneFamily family);
