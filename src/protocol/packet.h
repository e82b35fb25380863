#pragma once

#include "protocol/cmdcode.h"
#include "protocol/ucharbuffer.h"

#include <QtGlobal>

// The wire format: 64-byte packets of little-endian 32-bit words, carried in 65-byte HID
// output reports (report ID 0 in front).
//
//   w0  sequence number (process-wide counter, starts at 1, not summed)
//   w1  marker 0xBEEFFEE3
//   w2  checksum: w1 + w3 + w4 + ... + w15, wrapping
//   w3  command
//   w4..w15  payload, at most 48 bytes, zero after the data
//
// Chunked transfers carry a chunk header in the payload: word 0 = offset in words,
// word 1 = word count, words 2.. = data (10 words, or 8 for the two firmware-image codes,
// which also carry the total word count in payload word 10).
namespace Packet {

constexpr int kPacketSize = 64;
constexpr int kReportSize = 65;
constexpr int kMaxPayload = 48;
constexpr quint32 kMarker = 0xBEEFFEE3u;
constexpr int kChunkWords = 10;       // data words per chunk
constexpr int kAppChunkWords = 8;     // data words per chunk of the firmware-image codes
constexpr int kPayloadWord = 4;       // packet word index of payload word 0

// Little-endian word access; the caller guarantees 4 readable/writable bytes.
quint32 getWord(const uchar* p);
void putWord(uchar* p, quint32 v);

// Word `index` of a buffer, or 0 when the buffer is too short to hold it.
quint32 word(const UCharBuffer& buf, int index);

// The next sequence number (then the counter moves on); shared by every device.
quint32 nextSequence();

// The checksum computed over a 64-byte packet (w1 + w3..w15).
quint32 checksum(const uchar* packet);

// Builds one packet for cmd with size payload bytes (the rest zero) into out (64 bytes).
// size < 1 gives an all-zero payload. size > 48 prints
// "sendCmd(): data size(%d) too long, max bytes:%d !!!" and returns false without
// touching the counter.
bool build(quint32 cmd, const void* data, int size, UCharBuffer& out);
// The same into 64 bytes at out, without allocating; size must be at most 48.
void buildInto(quint32 cmd, const void* data, int size, uchar* out);

// The 65-byte output report for size bytes of data (report ID 0, zero-filled), or an
// empty buffer when size is above 64.
UCharBuffer report(const void* data, int size);

// Receive-side check: true when the packet is 64 bytes, its stored checksum equals the
// computed one and the computed one is not 0.
bool checksumOk(const UCharBuffer& packet);

// The packet's command word (0 when shorter than 16 bytes).
quint32 command(const UCharBuffer& packet);
// The same for length bytes of a packet at data.
quint32 command(const uchar* data, int length);

// Data length in words: (bytes + 3) / 4, at least 1.
int wordCount(int bytes);

// True for CmdAppData and CmdRemoteAppData (8-word chunks with the total in word 10).
bool isFirmwareImage(quint32 cmd);
// Data words per chunk for cmd: 8 for the firmware-image codes, 10 otherwise.
int chunkWords(quint32 cmd);

// The 48-byte payload of one chunk: header (offset, count) and, when words is not null,
// count data words from words (a write); for firmware-image codes total goes in word 10.
// count is clamped to chunkWords(cmd).
UCharBuffer chunkPayload(quint32 cmd, int offset, int count, const uchar* words, int total);
// The same into 48 bytes at out, without allocating.
void chunkPayloadInto(quint32 cmd, int offset, int count, const uchar* words, int total, uchar* out);

} // namespace Packet
