#pragma once

#include <QByteArray>
#include <QtGlobal>

// The amplifier's side of the wire: command codes, the 64-byte packet, its checksum and
// the chunk header, as the stand-in amplifier sees them. Kept apart from the program's own
// packet code on purpose, so that a mistake on one side shows up against the other.
namespace StandinCmd {

// Parameters and scenes
constexpr quint32 ReadParams = 0x17120053;
constexpr quint32 LoadScene = 0x17120058;
constexpr quint32 SaveScene = 0x17120059;
constexpr quint32 SetDefaultScene = 0x1712005A;
constexpr quint32 DeleteScene = 0x1712005B;
constexpr quint32 SelectScene = 0x1712005C;
constexpr quint32 ReadScene = 0x1712005D;
constexpr quint32 WriteScene = 0x1712005E;
constexpr quint32 ReadDeviceBlock = 0x1712005F;
constexpr quint32 SelectScenePartRead = 0x17120060;
constexpr quint32 SelectScenePartWrite = 0x17120061;
constexpr quint32 ReadScenePart = 0x17120062;
constexpr quint32 WriteScenePart = 0x17120063;
constexpr quint32 ReadSubMix = 0x17120064;
constexpr quint32 FactoryReset = 0x18000001;

// Live parameters
constexpr quint32 MainVolume = 0x20000002;
constexpr quint32 InputEnable = 0x20000003;
constexpr quint32 InputVolume = 0x20000004;
constexpr quint32 EQBand = 0x20000005;
constexpr quint32 HighPass = 0x20000006;
constexpr quint32 LowPass = 0x20000007;
constexpr quint32 OutputChannel = 0x20000009;
constexpr quint32 Relay = 0x20000019;
constexpr quint32 Source = 0x2000001A;
constexpr quint32 SpeakerType = 0x2000001B;
constexpr quint32 SourceVolume = 0x2000001F;
constexpr quint32 SourcePriority = 0x20000020;
constexpr quint32 SubMix = 0x20000021;
constexpr quint32 RemoteTime = 0x20000025;
constexpr quint32 MicSettings = 0x20010002;
constexpr quint32 MicEQBand = 0x20010004;
constexpr quint32 MicHighPass = 0x20010006;
constexpr quint32 MicLowPass = 0x20010007;

// Upgrade and identity
constexpr quint32 AppData = 0x60000001;
constexpr quint32 AppFinish = 0x60000002;
constexpr quint32 AppVerify = 0x60000003;
constexpr quint32 EnterUpgrade = 0x60000004;
constexpr quint32 UpgradeReady = 0x60000005;
constexpr quint32 RemoteAppData = 0x60000100;
constexpr quint32 RemoteAppFinish = 0x60000101;
constexpr quint32 RemoteAppVerify = 0x60000102;
constexpr quint32 RemoteEnterUpgrade = 0x60000103;
constexpr quint32 RemoteUpgradeReady = 0x60000104;
constexpr quint32 ReadDevInfo = 0x60000300;
constexpr quint32 ReadProductModel = 0x60000301;

} // namespace StandinCmd

namespace StandinPacket {

constexpr int kPacketSize = 64;       // one packet = one input report
constexpr int kReportSize = 65;       // output report: report ID 0, then the packet
constexpr int kPayloadSize = 48;      // words 4..15
constexpr quint32 kMarker = 0xBEEFFEE3u;
constexpr int kChunkWords = 10;       // data words per chunk
constexpr int kAppChunkWords = 8;     // data words per chunk of a firmware image

// Little-endian word i of a byte array (0 when the word lies outside it).
quint32 word(const QByteArray& bytes, int i);
void setWord(QByteArray& bytes, int i, quint32 value);
float wordF(const QByteArray& bytes, int i);
void setWordF(QByteArray& bytes, int i, float value);

// Sum of packet words 1 and 3..15, modulo 2^32.
quint32 checksum(const QByteArray& packet);
// A 64-byte packet: sequence number, marker, checksum, command and the payload
// (at most 48 bytes, the rest zero).
QByteArray build(quint32 sequence, quint32 command, const QByteArray& payload = QByteArray());
// The same packet behind report ID 0, as the program writes it.
QByteArray report(quint32 sequence, quint32 command, const QByteArray& payload = QByteArray());
// 64 bytes, the marker in place, and a stored checksum that equals the computed one and
// is not 0.
bool isValid(const QByteArray& packet);
quint32 command(const QByteArray& packet);
// The 48 payload bytes of a packet.
QByteArray payload(const QByteArray& packet);

// Payload of a chunk: offset and count in words, then the data words (at most 48 bytes
// in all; extra data is cut off).
QByteArray chunk(quint32 offset, quint32 count, const QByteArray& data = QByteArray());

// Wrap-around sum of the first length/4 little-endian words (trailing bytes ignored).
quint32 wordSum(const QByteArray& bytes);

} // namespace StandinPacket
