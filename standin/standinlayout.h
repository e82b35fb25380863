#pragma once

#include <QByteArray>

// The amplifier's parameter image, as the stand-in keeps it: one little-endian byte image
// per family, the scene part (one record per output, then a reserved word) followed by the
// device block. Offsets of a channel record are relative to the record; offsets of the
// device block are relative to the block unless a function says "image offset".
struct StandinLayout
{
    int family = 1;             // 1: 16x16 (product 0x0103), 0: 8x12 (0x0101, 0x0102)
    int channels = 16;          // channel records
    int recordSize = 1028;
    int mixInputs = 16;         // entries of the source 0 and source 1 arrays

    // Within a channel record
    int volume = 0, delay = 4, phase = 8, outputEnable = 12, bypass = 16;
    int src0Levels = 24, src0Flags = 88, src1Levels = 152, src1Flags = 216;
    int pairBlocks = 280;       // five pair blocks of 16 bytes: sources 2, 3, 4, 5, 6
    int speakerType = 360, speakerExtra = 364;
    int bands = 368;            // 33 band records of 20 bytes

    int sceneSize = 16452;      // channel records + reserved word
    int deviceBlockSize = 104;
    int imageSize = 16556;
    int relayCount = 15;

    // Within the device block
    int dbSourceVolume = 0, dbMainVolume = 4, dbSourceSwitch = 8, dbMainSwitch = 12;
    int dbRelays = 16;
    int dbRemoteTime = 76, dbPriority = 80, dbSource = 84, dbDefaultScene = 88;
    int dbPresence = 92, dbProductCode = 96, dbFirmwareVersion = 100;

    static const StandinLayout& family16x16();
    static const StandinLayout& family8x12();
    // 0x0103 -> 16x16; anything else -> 8x12.
    static const StandinLayout& forProduct(unsigned short productId);

    int deviceBlockOffset() const { return sceneSize; }
    // Image offsets.
    int channelOffset(int ch) const { return ch * recordSize; }
    int bandOffset(int ch, int slot) const { return channelOffset(ch) + bands + 20 * slot; }
    int deviceField(int blockOffset) const { return sceneSize + blockOffset; }
    // Level (flag = false) or routing flag (flag = true) of input `in` of source 0 or 1.
    int mixOffset(int ch, int source, int in, bool flag) const;
    // Pair block of source 2..6: word 0 left level, 1 right level, 2 left flag, 3 right flag.
    int pairOffset(int ch, int source) const { return channelOffset(ch) + pairBlocks + 16 * (source - 2); }

    // The image with every default in place; product code and firmware version given.
    QByteArray defaultImage(quint32 productCode, quint32 firmwareVersion) const;
};

// The 52-word sub-mix and microphone block with its defaults.
QByteArray standinDefaultSubMixBlock();
