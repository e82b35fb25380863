#pragma once

#include <QMetaType>
#include <QtGlobal>

// The 32-bit command codes of the amplifier protocol. A request and its reply carry the
// same code; a request may also accept alternative reply codes (DataTransfer::transact).
enum CmdCode : quint32 {
    // Parameters and scenes
    CmdReadParams = 0x17120053,           // chunked read: the whole parameter image
    CmdLoadScene = 0x17120058,            // w0 = scene position 0-9
    CmdSaveScene = 0x17120059,            // w0 = scene position 0-9
    CmdSetDefaultScene = 0x1712005A,      // w0 = scene position 0-9
    CmdDeleteScene = 0x1712005B,          // w0 = scene position 0-9
    CmdSelectScene = 0x1712005C,          // w0 = scene position 0-9
    CmdReadScene = 0x1712005D,            // chunked read: scene image of the selected position
    CmdWriteScene = 0x1712005E,           // chunked write: a scene image
    CmdReadDeviceBlock = 0x1712005F,      // chunked read: the device block
    CmdSelectScenePartRead = 0x17120060,  // w0 = scene position, w1 = part 0-5
    CmdSelectScenePartWrite = 0x17120061, // w0 = scene position, w1 = part 0-5
    CmdReadScenePart = 0x17120062,        // chunked read: one 1996-byte part record
    CmdWriteScenePart = 0x17120063,       // chunked write: one 1996-byte part record
    CmdReadSubMix = 0x17120064,           // chunked read: the 208-byte sub-mix/microphone block
    CmdFactoryReset = 0x18000001,         // no payload

    // Live parameters
    CmdMainVolume = 0x20000002,
    CmdSourceVolume = 0x2000001F,
    CmdInputEnable = 0x20000003,
    CmdInputVolume = 0x20000004,
    CmdEQBand = 0x20000005,
    CmdHighPass = 0x20000006,
    CmdLowPass = 0x20000007,
    CmdOutputChannel = 0x20000009,
    CmdRelay = 0x20000019,
    CmdSource = 0x2000001A,
    CmdSpeakerType = 0x2000001B,
    CmdSourcePriority = 0x20000020,
    CmdSubMix = 0x20000021,
    CmdRemoteTime = 0x20000025,
    CmdMicSettings = 0x20010002,
    CmdMicEQBand = 0x20010004,
    CmdMicHighPass = 0x20010006,
    CmdMicLowPass = 0x20010007,

    // Upgrade and identity
    CmdEnterUpgrade = 0x60000004,
    CmdUpgradeReady = 0x60000005,
    CmdAppData = 0x60000001,             // chunked write, 8 words per chunk, total in payload word 10
    CmdAppVerify = 0x60000003,
    CmdAppFinish = 0x60000002,
    CmdRemoteEnterUpgrade = 0x60000103,
    CmdRemoteUpgradeReady = 0x60000104,
    CmdRemoteAppData = 0x60000100,       // as CmdAppData
    CmdRemoteAppVerify = 0x60000102,
    CmdRemoteAppFinish = 0x60000101,
    CmdReadDevInfo = 0x60000300,         // read, 28 bytes
    CmdReadProductModel = 0x60000301,    // read, 32 bytes
};

Q_DECLARE_METATYPE(CmdCode)
