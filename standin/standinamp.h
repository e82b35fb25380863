#pragma once

#include "device/bootloadertags.h"
#include "standin/standinlayout.h"
#include "standin/standinprotocol.h"

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

class HidConnection;
struct StandinCore;

// Identity of a simulated amplifier: the device information record, the product model
// and the values it keeps in its device block.
struct StandinConfig
{
    unsigned short vendorId = 0x2018;
    unsigned short productId = 0x0103;   // 0x0103: 16x16 family; 0x0101, 0x0102: 8x12 family
    quint16 formatMark = 0x0100;         // bytes 2-3 of the information record
    quint8 modelAcceptance = 8;          // byte 14
    quint8 outputs = 16;                 // byte 16
    quint8 firstInputs = 16;             // byte 17 (HIGH-IN group); also bounds the mix and relay updates
    quint8 secondInputs = 16;            // byte 18 (LOW-IN group; 2 = AUX)
    quint8 sourceBits = 0x28;            // byte 19: bit 3 S/PDIF, bit 5 USB
    quint8 scenePositions = 10;          // byte 23
    quint8 featureBits = 0x09;           // byte 24: bit 0 sub mix, bit 3 microphone
    QByteArray modelString = "FENN-1";   // product model (at most 31 characters are sent)
    quint32 productCode = 0xCC00B101;    // device block
    quint32 firmwareVersion = 0x20180104;
    // When 28 bytes long, sent verbatim as the device information record instead.
    QByteArray devInfoOverride;
    // The USB serial string (empty: the amplifier has none) and the path the bus lists it
    // at (empty: "standin-N", N counting the amplifiers added to the backend from 1).
    QByteArray serial;
    QByteArray path;

    static StandinConfig for16x16();
    // productId 0x0101 or 0x0102; the family's own product code 0x6800BB31 ("ESKO-1").
    static StandinConfig for8x12(unsigned short productId = 0x0101);
    // The same with another product code in the device block; the model string is the name
    // the amplifier of that code reports (empty for a code the stand-in does not know, and
    // for 0, a device that was never given a code).
    static StandinConfig for8x12(unsigned short productId, quint32 productCode);
    // The model name an amplifier of either family reports for a product code, or empty.
    static QByteArray modelFor(quint32 productCode);
};

// A fault injected into the stand-in's traffic. It applies to requests (Silence, Unplug)
// or to replies (the others) of `command` (0: any command): the first `skip` matching
// events pass untouched, the next `times` ones (-1: all) are affected.
struct StandinFault
{
    enum Kind {
        Silence,      // the request is ignored entirely: not applied, not answered
        Unplug,       // the device leaves the bus on this request (not applied); value: ms until it
                      // comes back, negative: it stays away
        Drop,         // the request is applied but its reply is lost
        Damage,       // the reply carries a wrong checksum
        Truncate,     // the reply report is cut to `value` bytes (1..63; other values give 63)
        WrongOffset,  // the chunk offset of the reply is shifted by `value`
        BadCount,     // the chunk word count of the reply is replaced by `value`
        OutOfOrder,   // the reply is held back and delivered after the next reply
        Delay,        // the reply (and, as on a real pipe, those behind it) comes `value` us later
        Late,         // the reply alone comes `value` us later: replies behind it overtake it
        Duplicate,    // the reply is delivered twice
    };
    Kind kind = Drop;
    quint32 command = 0;
    int skip = 0;
    int times = 1;
    qint64 value = 0;
};

// Faults injected at random, each with its own rate in per mille of the requests (lost
// requests) or replies (the others) of the commands it applies to.
struct StandinChaos
{
    quint32 seed = 1;
    int lostRequests = 0;     // not applied, not answered
    int lostReplies = 0;      // applied, the reply is lost
    int lateReplies = 0;      // the reply comes lateUs later, overtaken by the ones behind it
    int damagedReplies = 0;   // wrong checksum
    int duplicatedReplies = 0;
    qint64 lateUs = 0;
    quint32 commandMask = 0;  // applies to commands whose code & commandMask == commandValue
    quint32 commandValue = 0;
};

// How many faults the chaos injected so far.
struct StandinChaosCounts
{
    int lostRequests = 0, lostReplies = 0, lateReplies = 0, damagedReplies = 0, duplicatedReplies = 0;
    int total() const { return lostRequests + lostReplies + lateReplies + damagedReplies + duplicatedReplies; }
};

// One simulated amplifier of either family. Thread-safe: requests arrive from the
// program's writer thread, replies are read on its reader thread, tests poke at the image
// from their own. Connections are handed out by StandinBackend (or connect()).
//
// It answers every command of the protocol: identity and product model; the parameter
// image, the device block, scenes and the sub-mix/microphone block in chunks; every live
// parameter command, applied to its own image as the amplifier applies it (the mix commands
// change the block of its current source, whatever source they name; EQ band commands of an
// output whose EQ bypass is on are acknowledged and ignored); ten scene positions with presence and a
// default; six-part scene transfers (product 0x0102 only); factory reset; the local boot
// loader (the device reboots into it and back, leaving the bus meanwhile) and the remote
// unit's boot loader. Damaged requests and codes it does not know get no reply.
class StandinAmp
{
public:
    explicit StandinAmp(const StandinConfig& config = StandinConfig::for16x16());
    ~StandinAmp();
    StandinAmp(const StandinAmp&) = delete;
    StandinAmp& operator=(const StandinAmp&) = delete;

    StandinConfig config() const;
    // Replaces the identity; the device block takes over product code and firmware version.
    void setConfig(const StandinConfig& config);
    const StandinLayout& layout() const;
    unsigned short vendorId() const;
    unsigned short productId() const;

    // --- The bus -------------------------------------------------------------------------
    bool isPlugged() const;
    // Leaves the bus now: open connections fail (-1), opens fail, removal is announced.
    void unplug();
    // Comes back (arrival announced); cancels a pending automatic return.
    void plug();
    // Leaves the bus now and comes back after ms.
    void replugAfter(int ms);
    // How long a reboot (into the boot loader and back) keeps the device off the bus.
    // Default 50 ms.
    void setRebootTime(int ms);

    enum class Mode { Application, LocalLoader };
    Mode mode() const;
    bool remoteLoaderActive() const;

    // Called on the stand-in's own thread, in order, for every arrival and removal.
    using PlugListener = std::function<void(bool arrived, unsigned short vendorId, unsigned short productId)>;
    int addPlugListener(PlugListener listener);
    void removePlugListener(int id);
    // A new connection to the device, or null while it is off the bus.
    std::unique_ptr<HidConnection> connect();

    // --- Knobs ---------------------------------------------------------------------------
    // Time between a request and its reply, in microseconds (default 0).
    void setLatencyUs(qint64 us);
    void addFault(const StandinFault& fault);
    void clearFaults();
    // Random faults (replacing earlier chaos; all rates 0 switches it off). Faults added
    // with addFault() take precedence.
    void setChaos(const StandinChaos& chaos);
    StandinChaosCounts chaosCounts() const;
    int pendingFaults() const;
    // Tag words its boot loaders accept (default: BootLoaderTags).
    void setUpgradeTags(quint32 local, quint32 remote);
    // The word count given when the sub-mix block is read without a chunk request (default 52).
    void setSubMixWordCount(quint32 words);

    // --- State ---------------------------------------------------------------------------
    QByteArray image() const;
    void setImage(const QByteArray& image);            // must be imageSize bytes
    QByteArray readImage(int offset, int length) const;
    void writeImage(int offset, const QByteArray& bytes);
    float f32At(int offset) const;
    quint32 u32At(int offset) const;
    void setF32At(int offset, float value);
    void setU32At(int offset, quint32 value);
    // The image a new device (or a factory reset) starts from.
    QByteArray defaultImage() const;

    QByteArray scene(int pos) const;                   // sceneSize bytes; empty outside 0..9
    void setScene(int pos, const QByteArray& scene);   // does not touch the presence mask
    quint32 presenceMask() const;                      // from the device block
    void setPresenceMask(quint32 mask);
    int defaultScene() const;
    void setDefaultScene(int pos);

    QByteArray subMixBlock() const;                    // 208 bytes
    void setSubMixBlock(const QByteArray& block);
    QByteArray deviceInfoRecord() const;               // 28 bytes as sent
    QByteArray productModelRecord() const;             // 32 bytes as sent

    // Firmware images the boot loaders received (as many bytes as the last finish named).
    QByteArray installedFirmware() const;
    QByteArray installedRemoteFirmware() const;
    int firmwareInstalls() const;
    int remoteFirmwareInstalls() const;

    // --- Counters --------------------------------------------------------------------------
    int requestCount(quint32 command) const;           // well-formed requests received
    int totalRequests() const;
    int badRequests() const;                           // malformed reports, bad checksums
    int rejectedRequests() const;                      // acknowledged but out of range, not applied
    int tagMismatches() const;                         // verify/finish with a foreign tag (not answered)
    int repliesSent() const;                           // replies queued for reading
    QByteArray lastPayload(quint32 command) const;     // 48 bytes; empty when never received
    struct Request { quint32 command; QByteArray payload; };
    // The last (at most 10000) well-formed requests in arrival order.
    std::vector<Request> requestLog() const;
    void resetCounters();

    std::shared_ptr<StandinCore> core() const { return d; }

private:
    std::shared_ptr<StandinCore> d;
};
