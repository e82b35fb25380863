/*
 * Simulates an amplifier on an HID bus in software. StandinCore holds all device state behind one
 * mutex. Each StandinConnection write becomes a report that request() validates and logs, then
 * filters through scripted and random faults before handle() answers it. Replies are queued with
 * due times in that connection's ConnState, and readTimeout waits on replyCv until the front reply
 * is due. A worker thread runs timed tasks, namely plug notifications and the return to the bus
 * after an unplug or reboot, and busGeneration voids tasks that a later plug change made stale.
 * StandinAmp is the public face: configuration, image and scene access, fault injection and
 * counters, each taken under the lock.
 */
#include "standin/standinamp.h"

#include "standin/standincore_p.h"

#include "usb/hidbackend.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

using namespace StandinPacket;
namespace Cmd = StandinCmd;

namespace {

using Clock = std::chrono::steady_clock;

// Number of scene slots; validPos and the presence bit mask (1u << pos) both depend on it.
constexpr int kScenePositions = 10;
// A part block is two header words (8 bytes: position and part) followed by kPartDataSize data
// bytes, so 8 + 1984 = 1996.
constexpr int kPartBlockSize = 1996;
constexpr int kPartDataSize = 1984;
// Part p covers scene bytes [1984 * p, 1984 * (p + 1)), so the six parts span the first 11904
// bytes of a scene.
constexpr int kParts = 6;
// Compared with the total word count that firmwareChunk reads from payload word 10.
constexpr qint64 kMaxFirmwareWords = 1 << 20;  // 4 MiB: larger announced images are refused
// Size of the device info record, and of the verify reply that copies the request's first 28
// bytes.
constexpr int kRecordSize = 28;
// The request log keeps only this many of the most recent entries; older ones are dropped from the
// front.
constexpr int kLogLimit = 10000;
// A rebooting device leaves the bus this long after its last reply is due, so that the
// reply is read before the removal is noticed, as with real hardware.
constexpr auto kLeaveDelay = std::chrono::milliseconds(20);

// Silence and Unplug act before a request is handled, and every other kind acts on the reply.
// takeFault filters by this stage, so one fault list serves both stages.
bool isRequestFault(StandinFault::Kind k)
{
    return k == StandinFault::Silence || k == StandinFault::Unplug;
}

} // namespace

// One connection's reply pipe. It is shared between the StandinConnection and the core's conns
// list, and every field is guarded by the core mutex.
struct ConnState
{
    // A built reply packet and the earliest time readTimeout may hand it out.
    struct Pending {
        QByteArray bytes;
        Clock::time_point due;
    };
    // Kept sorted by due time, so the front is always the next reply to release.
    std::deque<Pending> queue;
    std::optional<Pending> held;   // an out-of-order reply waiting for the next one
    Clock::time_point lastInOrder; // when the last reply in the pipe's order is due

    // By due time; equal times keep their order.
    void insert(const Pending& p)
    {
        // The strict comparison puts the new entry after every entry with an equal time. For
        // example, inserting a reply due at 7 into dues 5, 7, 7, 9 places it just before 9.
        auto at = std::find_if(queue.begin(), queue.end(), [&](const Pending& q) { return q.due > p.due; });
        queue.insert(at, p);
    }
    // Set only by close(); after that, write and readTimeout both return -1.
    bool closed = false;
    bool gone = false;             // the device left the bus
    bool drain = false;            // ... but replies already queued are still delivered
};

// All simulated device state. The helpers below expect m to be held by the caller; tasks on the
// worker thread take it themselves.
struct StandinCore
{
    mutable std::mutex m;
    // Notified whenever a reply is queued or a connection is closed or leaves, so that waiting
    // readers recheck their queue.
    std::condition_variable replyCv;

    // The stand-in's own thread: timed returns to the bus and plug notifications.
    std::condition_variable workCv;
    // A multimap keyed by run time, so several tasks due at the same moment all stay queued.
    std::multimap<Clock::time_point, std::function<void()>> tasks;
    bool stopping = false;
    std::thread worker;

    StandinConfig cfg;
    // Chosen from the product id at construction and never replaced. setConfig keeps the product
    // id so that the layout keeps matching it.
    const StandinLayout* layout = nullptr;
    QByteArray image;
    QByteArray scenes[kScenePositions];
    QByteArray subMix;

    // Cleared only by the destructor. After that, writes fail and plug returns do nothing.
    bool alive = true;
    bool plugged = true;
    // Bumped by every goOffline and plug. Each timed task captures the value and does nothing if
    // the value has changed since.
    quint64 busGeneration = 0;
    int rebootMs = 50;
    bool rebooting = false;
    StandinAmp::Mode mode = StandinAmp::Mode::Application;
    StandinAmp::Mode rebootTarget = StandinAmp::Mode::Application;
    // State of a remote upgrade session; RemoteUpgradeReady is answered only once remoteReadyAt
    // has passed.
    bool remoteLoader = false;
    Clock::time_point remoteReadyAt;

    qint64 latencyUs = 0;
    std::vector<StandinFault> faults;
    StandinChaos chaos;
    StandinChaosCounts chaosCounts;
    // Fixed seed and reseeded by setChaos, so a given seed and request sequence gives the same
    // random faults.
    std::mt19937 chaosRng{1};
    quint32 localTag = BootLoaderTags::kLocalUpgradeTag;
    quint32 remoteTag = BootLoaderTags::kRemoteUpgradeTag;
    // Word count that ReadSubMix reports when asked for zero words.
    quint32 subMixWords = 52;

    int selectedScene = 0;
    QByteArray partRead = QByteArray(kPartBlockSize, '\0');
    QByteArray partWrite = QByteArray(kPartBlockSize, '\0');
    // -1 means no part has been selected for writing; WriteScenePart then stores nothing.
    int partWritePos = -1;
    int partWritePart = -1;

    QByteArray firmware, remoteFirmware;       // words as received
    QByteArray installed, remoteInstalled;
    int installs = 0, remoteInstalls = 0;

    // Taken by each built reply. Dropped replies return before building, so they use no number.
    quint32 sequence = 1;
    std::map<quint32, int> counts;
    std::map<quint32, QByteArray> lastPayloads;
    std::deque<StandinAmp::Request> log;
    int total = 0, bad = 0, rejected = 0, tagMismatch = 0, replies = 0;

    // Connections that are open while the device is present. The list is emptied when the device
    // leaves, so later connections get fresh states.
    std::vector<std::shared_ptr<ConnState>> conns;
    std::map<int, StandinAmp::PlugListener> listeners;
    int nextListener = 1;

    // --- helpers (called with m held) ---
    void post(Clock::time_point when, std::function<void()> fn)
    {
        // The notify wakes the worker so that it recomputes its earliest deadline.
        tasks.emplace(when, std::move(fn));
        workCv.notify_all();
    }

    // Listeners are called on the worker thread. They are copied under the lock and called without
    // it, so a listener may call back into StandinAmp, which locks, without deadlock. The ids are
    // captured when the event is announced.
    void announce(bool arrived)
    {
        const unsigned short vid = cfg.vendorId, pid = cfg.productId;
        post(Clock::now(), [this, arrived, vid, pid] {
            std::vector<StandinAmp::PlugListener> ls;
            {
                std::lock_guard<std::mutex> lk(m);
                for (auto& kv : listeners)
                    ls.push_back(kv.second);
            }
            for (auto& l : ls)
                l(arrived, vid, pid);
        });
    }

    // Completes a reboot by switching to the target mode. A manual plug during a reboot completes
    // it in the same way.
    void comeBack()
    {
        plugged = true;
        if (rebooting) {
            rebooting = false;
            mode = rebootTarget;
        }
        announce(true);
    }

    // drain keeps replies that are already queued readable after the device leaves; otherwise they
    // are discarded. A negative returnMs means the device stays away until plug(). If the device
    // is already unplugged, only the generation bump and the return schedule take effect.
    void goOffline(bool drain, qint64 returnMs)
    {
        if (plugged) {
            plugged = false;
            for (auto& c : conns) {
                c->gone = true;
                c->drain = drain;
                if (!drain) {
                    c->queue.clear();
                    c->held.reset();
                }
            }
            // Connections that have left are forgotten here; their write then fails because gone
            // is set.
            conns.clear();
            replyCv.notify_all();
            announce(false);
        }
        // Bumping cancels any earlier scheduled return. For example, replugAfter(100) followed by
        // unplug() before 100 ms means no return happens.
        const quint64 gen = ++busGeneration;
        if (returnMs >= 0) {
            post(Clock::now() + std::chrono::milliseconds(returnMs), [this, gen] {
                std::lock_guard<std::mutex> lk(m);
                if (alive && !plugged && busGeneration == gen)
                    comeBack();
            });
        }
    }

    // The device reboots: it stops answering now, leaves the bus once its queued replies
    // are due, and comes back in `target` mode after the reboot time.
    void reboot(StandinAmp::Mode target)
    {
        // While rebooting is set, handle() answers nothing.
        rebooting = true;
        rebootTarget = target;
        Clock::time_point last = Clock::now();
        // queue.back() is each queue's latest due time, because queues are sorted. A held reply is
        // not counted.
        for (auto& c : conns) {
            if (!c->queue.empty())
                last = std::max(last, c->queue.back().due);
        }
        const quint64 gen = busGeneration;
        // Leaving waits 20 ms past the last due reply. Any unplug or plug before then changes the
        // generation and cancels the leave.
        post(last + kLeaveDelay, [this, gen] {
            std::lock_guard<std::mutex> lk(m);
            // Leaves with drain, so queued replies are still read, and returns after rebootMs.
            if (alive && plugged && busGeneration == gen && rebooting)
                goOffline(true, rebootMs);
        });
    }

    // Scans every fault that matches the stage and the command, where command 0 matches any
    // command. A matching fault with skip left consumes one skip even if another fault already
    // hit, so skips count every matching request. Only the first fault that is ready hits. For
    // example, skip 2 and times 1 fires on the third matching request and is then removed. A
    // negative times value never expires.
    std::optional<StandinFault> takeFault(quint32 cmd, bool requestStage)
    {
        std::optional<StandinFault> hit;
        for (size_t i = 0; i < faults.size();) {
            StandinFault& f = faults[i];
            if (isRequestFault(f.kind) != requestStage || (f.command != 0 && f.command != cmd)) {
                ++i;
                continue;
            }
            if (f.skip > 0) {
                --f.skip;
                ++i;
                continue;
            }
            if (hit) {
                ++i;
                continue;
            }
            hit = f;
            if (f.times > 0 && --f.times == 0) {
                // After erase, i already indexes the next fault, so i is not incremented.
                faults.erase(faults.begin() + qsizetype(i));
                continue;
            }
            ++i;
        }
        return hit;
    }

    // A command takes part in chaos when its bits selected by commandMask equal commandValue.
    bool chaosApplies(quint32 cmd) const { return (cmd & chaos.commandMask) == chaos.commandValue; }
    bool roll(int perMille)
    {
        // Draws 0 to 999 and compares it with perMille, so a rate of 1000 or more always fires. A
        // zero rate short-circuits and draws nothing, which leaves the random sequence unchanged.
        return perMille > 0 && int(std::uniform_int_distribution<int>(0, 999)(chaosRng)) < perMille;
    }
    // A random reply fault, or none.
    std::optional<StandinFault> chaosReplyFault(quint32 cmd)
    {
        // At most one kind is chosen, tried in this order, so each later kind's chance applies
        // only when the earlier ones did not fire.
        if (!chaosApplies(cmd))
            return std::nullopt;
        StandinFault f;
        f.command = cmd;
        if (roll(chaos.lostReplies)) {
            ++chaosCounts.lostReplies;
            f.kind = StandinFault::Drop;
        } else if (roll(chaos.lateReplies)) {
            ++chaosCounts.lateReplies;
            f.kind = StandinFault::Late;
            f.value = chaos.lateUs;
        } else if (roll(chaos.damagedReplies)) {
            ++chaosCounts.damagedReplies;
            f.kind = StandinFault::Damage;
        } else if (roll(chaos.duplicatedReplies)) {
            ++chaosCounts.duplicatedReplies;
            f.kind = StandinFault::Duplicate;
        } else {
            return std::nullopt;
        }
        return f;
    }

    void queueReply(ConnState& c, quint32 cmd, QByteArray pl)
    {
        // Scripted faults win; random chaos is tried only when none of them hit.
        std::optional<StandinFault> f = takeFault(cmd, false);
        if (!f)
            f = chaosReplyFault(cmd);
        if (f && f->kind == StandinFault::Drop)
            return;
        // WrongOffset and BadCount edit the payload before building, so the packet is otherwise
        // well formed.
        if (f && f->kind == StandinFault::WrongOffset)
            setWord(pl, 0, word(pl, 0) + quint32(f->value));
        if (f && f->kind == StandinFault::BadCount)
            setWord(pl, 1, quint32(f->value));
        QByteArray packet = build(sequence++, cmd, pl);
        // Damage adds 1 to word 2 of the finished packet, after build.
        if (f && f->kind == StandinFault::Damage)
            setWord(packet, 2, word(packet, 2) + 1);
        if (f && f->kind == StandinFault::Truncate)
            packet.truncate(f->value >= 1 && f->value <= 63 ? int(f->value) : 63);

        Clock::time_point due = Clock::now() + std::chrono::microseconds(latencyUs);
        if (f && f->kind == StandinFault::Late) {
            // Out of the pipe's order: sorted in by its own time, the others go ahead.
            due += std::chrono::microseconds(f->value);
            // A late reply does not move lastInOrder, so in-order replies queued after it can
            // overtake it.
            c.insert(ConnState::Pending { packet, due });
            ++replies;
            replyCv.notify_all();
            return;
        }
        if (f && f->kind == StandinFault::Delay)
            due += std::chrono::microseconds(f->value);
        // In the pipe's order: behind every reply queued before (late ones aside).
        due = std::max(due, c.lastInOrder);
        c.lastInOrder = due;
        ConnState::Pending p { packet, due };
        ++replies;
        // A duplicate has the same bytes and due time and counts as a second reply.
        if (f && f->kind == StandinFault::Duplicate) {
            c.insert(p);
            ++replies;
        }
        // OutOfOrder holds this reply back and first releases any previously held reply at its own
        // time.
        if (f && f->kind == StandinFault::OutOfOrder) {
            if (c.held)
                c.insert(*c.held);
            c.held = p;
        } else {
            c.insert(p);
            if (c.held) {
                // The held reply takes the newer reply's due time and is inserted after it, which
                // swaps the two in the pipe.
                c.held->due = due;
                c.insert(*c.held);
                c.held.reset();
            }
        }
        replyCv.notify_all();
    }

    // --- the device ---
    int imageWords() const { return layout->imageSize / 4; }
    // Layout fields are byte offsets; the image helpers divide by 4 to address words.
    int dbOffset(int field) const { return layout->deviceField(field); }
    quint32 currentSource() const { return quint32(dbInt(layout->dbSource)); }
    qint32 dbInt(int field) const { return qint32(word(image, dbOffset(field) / 4)); }
    void setDbInt(int field, quint32 v) { setWord(image, dbOffset(field) / 4, v); }
    void setF(int offset, float v) { setWordF(image, offset / 4, v); }
    float getF(int offset) const { return wordF(image, offset / 4); }

    // Every scene slot becomes the first sceneSize bytes of the default image. The presence mask
    // is whatever the default image holds.
    void resetToFactory()
    {
        image = layout->defaultImage(cfg.productCode, cfg.firmwareVersion);
        for (auto& s : scenes)
            s = image.left(layout->sceneSize);
        subMix = standinDefaultSubMixBlock();
        selectedScene = 0;
    }

    QByteArray devInfo() const
    {
        // An override is used only when it is exactly 28 bytes. Otherwise the record is built from
        // config, with formatMark little-endian in bytes 2 and 3 and every unset byte zero.
        if (cfg.devInfoOverride.size() == kRecordSize)
            return cfg.devInfoOverride;
        QByteArray r(kRecordSize, '\0');
        r[2] = char(cfg.formatMark & 0xFF);
        r[3] = char(cfg.formatMark >> 8);
        r[14] = char(cfg.modelAcceptance);
        r[16] = char(cfg.outputs);
        r[17] = char(cfg.firstInputs);
        r[18] = char(cfg.secondInputs);
        r[19] = char(cfg.sourceBits);
        r[23] = char(cfg.scenePositions);
        r[24] = char(cfg.featureBits);
        return r;
    }

    QByteArray productModel() const
    {
        QByteArray r(32, '\0');
        // Cutting the string to 31 bytes leaves at least one trailing zero byte in the 32-byte
        // record.
        const QByteArray s = cfg.modelString.left(31);
        std::memcpy(r.data(), s.constData(), size_t(s.size()));
        return r;
    }

    static QByteArray chunkRead(const QByteArray& data, const QByteArray& pl)
    {
        // Payload word 0 is the word offset and word 1 the word count. The reply carries
        // min(count, kChunkWords, words left), which is zero past the end. For example, 100 words
        // of data, offset 98 and count 10 give 2 words.
        const quint64 off = word(pl, 0), asked = word(pl, 1);
        const quint64 totalWords = quint64(data.size() / 4);
        quint64 n = 0;
        if (off < totalWords)
            n = std::min<quint64>({ asked, quint64(kChunkWords), totalWords - off });
        return chunk(quint32(off), quint32(n), data.mid(qsizetype(off * 4), qsizetype(n * 4)));
    }

    // Stores the chunk into buf (bounded by its size) and returns the acknowledgement;
    // `end` tells whether the chunk reached the last word of buf.
    static QByteArray chunkWrite(QByteArray& buf, const QByteArray& pl, int maxWords, bool* end = nullptr)
    {
        // Same clamp as chunkRead, with the data taken from payload byte 8. end is true only for a
        // non-empty chunk that finishes exactly at the buffer's last word. For example, a
        // 1996-byte part block completes when off + n reaches 499.
        const quint64 off = word(pl, 0), count = word(pl, 1);
        const quint64 totalWords = quint64(buf.size() / 4);
        quint64 n = 0;
        if (off < totalWords)
            n = std::min<quint64>({ count, quint64(maxWords), totalWords - off });
        std::memcpy(buf.data() + off * 4, pl.constData() + 8, size_t(n * 4));
        if (end)
            *end = n > 0 && off + n == totalWords;
        return chunk(quint32(off), quint32(n));
    }

    bool validPos(quint32 p) const { return p < quint32(kScenePositions); }

    // Applies a live parameter command to the image; false when out of range (not applied).
    bool applyLive(quint32 cmd, const QByteArray& pl)
    {
        // ch and rec are read for every command. rec is 0 when the channel is invalid, and every
        // case that uses rec checks chOk first.
        const StandinLayout& L = *layout;
        const quint32 ch = word(pl, 0);
        const bool chOk = ch < quint32(L.channels);
        const int rec = chOk ? L.channelOffset(int(ch)) : 0;
        const int inputs = std::min<int>(cfg.firstInputs, L.mixInputs);
        switch (cmd) {
        // Both commands copy the same 16 payload bytes into one field, without any check.
        case Cmd::MainVolume:
        case Cmd::SourceVolume:
            std::memcpy(image.data() + dbOffset(L.dbSourceVolume), pl.constData(), 16);
            return true;
        case Cmd::OutputChannel:
            if (!chOk)
                return false;
            // Copies 20 bytes from payload byte 4 to the start of the channel's record.
            std::memcpy(image.data() + rec, pl.constData() + 4, 20);
            return true;
        case Cmd::InputEnable: {
            // The amplifier mixes its current source: a routing mask changes that source's
            // block, whatever source the request names.
            const quint32 s = currentSource(), mask = word(pl, 1);
            if (!chOk || s > 4)
                return false;
            // Sources 0 and 1 have one gain per mixed input, set from mask bit i. Sources 2 to 4
            // have a pair of gains at +8 and +12, set from bits 2s and 2s + 1; for example, s = 3
            // reads bits 6 and 7.
            if (s < 2) {
                for (int i = 0; i < inputs; ++i)
                    setF(L.mixOffset(int(ch), int(s), i, true), (mask >> i) & 1 ? 1.0f : 0.0f);
            } else {
                const int p = L.pairOffset(int(ch), int(s));
                setF(p + 8, (mask >> (2 * s)) & 1 ? 1.0f : 0.0f);
                setF(p + 12, (mask >> (2 * s + 1)) & 1 ? 1.0f : 0.0f);
            }
            return true;
        }
        case Cmd::InputVolume: {
            const quint32 s = currentSource(), in = word(pl, 2);
            const float level = wordF(pl, 3);
            if (!chOk || s > 4)
                return false;
            if (s < 2) {
                if (in >= quint32(L.mixInputs))
                    return false;
                setF(L.mixOffset(int(ch), int(s), int(in), false), level);
            } else {
                // A paired source accepts only its own two inputs: s = 2 accepts inputs 0 and 1,
                // and s = 3 accepts 2 and 3. An odd input writes the level at +4 and an even one
                // at +0.
                if (in != 2 * s - 4 && in != 2 * s - 3)
                    return false;
                setF(L.pairOffset(int(ch), int(s)) + (in % 2 ? 4 : 0), level);
            }
            return true;
        }
        case Cmd::EQBand:
        case Cmd::HighPass:
        case Cmd::LowPass: {
            const quint32 slot = word(pl, 1);
            // Slots 0 to 30 are EQ bands, 31 is the high pass and 32 the low pass. Each stores 20
            // bytes from payload byte 16.
            const bool slotOk = cmd == Cmd::EQBand ? slot < 31 : slot == (cmd == Cmd::HighPass ? 31u : 32u);
            if (!chOk || !slotOk)
                return false;
            // EQ bands of an output whose EQ bypass is on are ignored (the crossovers are not)
            if (cmd == Cmd::EQBand && getF(rec + L.bypass) != 0.0f)
                return true;
            std::memcpy(image.data() + L.bandOffset(int(ch), int(slot)), pl.constData() + 16, 20);
            return true;
        }
        case Cmd::Relay: {
            const quint32 mask = word(pl, 0);
            // Sets as many relay flags as both the layout and the first input count allow; mask
            // bits beyond that are ignored, and the command is never rejected.
            const int n = std::min(L.relayCount, int(cfg.firstInputs));
            for (int i = 0; i < n; ++i)
                setF(dbOffset(L.dbRelays) + 4 * i, (mask >> i) & 1 ? 1.0f : 0.0f);
            return true;
        }
        case Cmd::Source:
        case Cmd::SourcePriority:
            // Values 0 to 4 are accepted and stored in the source or the priority field.
            if (word(pl, 0) > 4)
                return false;
            setDbInt(cmd == Cmd::Source ? L.dbSource : L.dbPriority, word(pl, 0));
            return true;
        case Cmd::SpeakerType:
            if (!chOk)
                return false;
            setWord(image, (rec + L.speakerType) / 4, word(pl, 1));
            setWord(image, (rec + L.speakerExtra) / 4, word(pl, 2));
            return true;
        case Cmd::RemoteTime:
            // Read as signed, so words with the top bit set are rejected.
            if (qint32(word(pl, 0)) < 0)
                return false;
            setDbInt(L.dbRemoteTime, word(pl, 0));
            return true;
        case Cmd::SubMix:
            // Sub-mix words 1 to 7 come from the payload; MicSettings below fills words 12 to 16.
            std::memcpy(subMix.data() + 4, pl.constData(), 28);
            return true;
        case Cmd::MicSettings:
            std::memcpy(subMix.data() + 48, pl.constData(), 20);
            return true;
        case Cmd::MicEQBand:
        case Cmd::MicHighPass:
        case Cmd::MicLowPass: {
            const quint32 f = word(pl, 1);
            // Filters 0 to 4 are EQ bands, 5 is the high pass and 6 the low pass. Each filter has
            // 5 words starting at sub-mix word 17; for example, filter 6 starts at byte 4 * (17 +
            // 30) = 188.
            const bool ok = cmd == Cmd::MicEQBand ? f < 5 : f == (cmd == Cmd::MicHighPass ? 5u : 6u);
            if (!ok)
                return false;
            // first word, frequency, gain and Q; the type word stays as it is
            std::memcpy(subMix.data() + 4 * (17 + 5 * int(f)), pl.constData() + 16, 16);
            return true;
        }
        default:
            return false;
        }
    }

    // Lists exactly the commands applyLive handles; handle() echoes the payload for each of them.
    static bool isLive(quint32 cmd)
    {
        switch (cmd) {
        case Cmd::MainVolume: case Cmd::SourceVolume: case Cmd::OutputChannel: case Cmd::InputEnable:
        case Cmd::InputVolume: case Cmd::EQBand: case Cmd::HighPass: case Cmd::LowPass: case Cmd::Relay:
        case Cmd::Source: case Cmd::SourcePriority: case Cmd::SpeakerType: case Cmd::RemoteTime:
        case Cmd::SubMix: case Cmd::MicSettings: case Cmd::MicEQBand: case Cmd::MicHighPass:
        case Cmd::MicLowPass:
            return true;
        default:
            return false;
        }
    }

    void setPresence(int pos, bool on)
    {
        quint32 mask = quint32(dbInt(layout->dbPresence));
        // Sets or clears bit pos of the presence mask stored in the image.
        mask = on ? (mask | (1u << pos)) : (mask & ~(1u << pos));
        setDbInt(layout->dbPresence, mask);
    }

    // The firmware image chunk: 8 data words and the total in payload word 10.
    static QByteArray firmwareChunk(QByteArray& fw, const QByteArray& pl)
    {
        // A total of zero or above the limit is acknowledged with zero words at the requested
        // offset and nothing stored.
        const quint32 totalWords = word(pl, 10);
        if (totalWords == 0 || totalWords > kMaxFirmwareWords)
            return chunk(word(pl, 0), 0);
        // The buffer is reallocated, zero-filled, at offset 0 or when the total changes, so
        // restarting an upload discards the earlier data.
        if (word(pl, 0) == 0 || fw.size() != qsizetype(totalWords) * 4)
            fw = QByteArray(qsizetype(totalWords) * 4, '\0');
        return chunkWrite(fw, pl, kAppChunkWords);
    }

    // Verify reply: the request with word 3 replaced by the sum of what was received.
    static QByteArray verifyReply(const QByteArray& fw, const QByteArray& pl)
    {
        QByteArray r = pl.left(kRecordSize);
        // Word 2 is a byte length, clamped to what was received, so an oversized length sums all
        // received bytes.
        const qint64 size = qint64(word(pl, 2));
        setWord(r, 3, wordSum(fw.left(qsizetype(std::min<qint64>(size, fw.size())))));
        return r;
    }

    // Handles one well-formed request; returns the reply payload or nothing (no reply).
    std::optional<QByteArray> handle(quint32 cmd, const QByteArray& pl)
    {
        if (rebooting)
            return std::nullopt;
        const StandinLayout& L = *layout;
        // The scene-part commands are answered only for this product id; other products stay
        // silent for them.
        const bool sixPart = cfg.productId == 0x0102;

        // The local boot loader answers only these five codes. A repeated EnterUpgrade is just
        // echoed.
        if (mode == StandinAmp::Mode::LocalLoader) {
            switch (cmd) {
            case Cmd::EnterUpgrade:
                return pl;
            case Cmd::UpgradeReady:
                return QByteArray("BL\x01\0\0\0", 6);
            case Cmd::AppData:
                return firmwareChunk(firmware, pl);
            case Cmd::AppVerify:
                if (word(pl, 0) != localTag) {
                    ++tagMismatch;
                    return std::nullopt;
                }
                return verifyReply(firmware, pl);
            case Cmd::AppFinish:
                if (word(pl, 0) != localTag) {
                    ++tagMismatch;
                    return std::nullopt;
                }
                // Installs the received prefix of word-2 bytes. The echo is queued after reboot()
                // starts, and it is still read because leaving drains the queue.
                installed = firmware.left(qsizetype(std::min<qint64>(word(pl, 2), firmware.size())));
                ++installs;
                reboot(StandinAmp::Mode::Application);
                return pl;
            default:
                return std::nullopt;   // the boot loader knows nothing else
            }
        }

        // Live commands are always echoed; one that is out of range is only counted as rejected.
        if (isLive(cmd)) {
            if (!applyLive(cmd, pl))
                ++rejected;
            return pl;
        }

        switch (cmd) {
        case Cmd::ReadDevInfo:
            return devInfo();
        case Cmd::ReadProductModel:
            return productModel();
        case Cmd::ReadParams:
            return chunkRead(image, pl);
        case Cmd::ReadDeviceBlock:
            return chunkRead(image.mid(L.deviceBlockOffset(), L.deviceBlockSize), pl);
        case Cmd::ReadSubMix:
            // A request for zero words gets the size record instead of data.
            if (word(pl, 1) == 0) {
                QByteArray r(kPayloadSize, '\0');
                setWord(r, 0, subMixWords);
                return r;
            }
            return chunkRead(subMix, pl);
        case Cmd::SelectScene:
            // A bad position is counted and echoed, and the selection stays as it was.
            if (!validPos(word(pl, 0))) {
                ++rejected;
                return pl;
            }
            selectedScene = int(word(pl, 0));
            return pl;
        case Cmd::ReadScene:
            return chunkRead(scenes[selectedScene], pl);
        case Cmd::WriteScene: {
            bool end = false;
            // Writes go to the selected slot; the chunk that completes it marks the slot present.
            const QByteArray ack = chunkWrite(scenes[selectedScene], pl, kChunkWords, &end);
            if (end)
                setPresence(selectedScene, true);
            return ack;
        }
        case Cmd::SaveScene:
        case Cmd::LoadScene:
        case Cmd::DeleteScene:
        case Cmd::SetDefaultScene: {
            const quint32 pos = word(pl, 0);
            if (!validPos(pos)) {
                ++rejected;
                return pl;
            }
            if (cmd == Cmd::SaveScene) {
                scenes[pos] = image.left(L.sceneSize);
                setPresence(int(pos), true);
            } else if (cmd == Cmd::LoadScene) {
                // Loading copies a slot only when it is present, but the default scene is set
                // either way.
                if (quint32(dbInt(L.dbPresence)) & (1u << pos))
                    std::memcpy(image.data(), scenes[pos].constData(), size_t(L.sceneSize));
                setDbInt(L.dbDefaultScene, pos);
            } else if (cmd == Cmd::DeleteScene) {
                setPresence(int(pos), false);
                // Deleting clears the presence bit and resets the slot to the default image's
                // prefix.
                scenes[pos] = L.defaultImage(cfg.productCode, cfg.firmwareVersion).left(L.sceneSize);
            } else {
                setDbInt(L.dbDefaultScene, pos);
            }
            return pl;
        }
        case Cmd::SelectScenePartRead:
        case Cmd::SelectScenePartWrite: {
            if (!sixPart)
                return std::nullopt;
            const quint32 pos = word(pl, 0), part = word(pl, 1);
            if (!validPos(pos) || part >= quint32(kParts)) {
                ++rejected;
                return pl;
            }
            if (cmd == Cmd::SelectScenePartRead) {
                // The read block carries position and part in its first two words, followed by
                // that slice of the scene.
                partRead = QByteArray(kPartBlockSize, '\0');
                setWord(partRead, 0, pos);
                setWord(partRead, 1, part);
                std::memcpy(partRead.data() + 8, scenes[pos].constData() + kPartDataSize * part, kPartDataSize);
            } else {
                partWrite = QByteArray(kPartBlockSize, '\0');
                partWritePos = int(pos);
                partWritePart = int(part);
            }
            return pl;
        }
        case Cmd::ReadScenePart:
            if (!sixPart)
                return std::nullopt;
            return chunkRead(partRead, pl);
        case Cmd::WriteScenePart: {
            if (!sixPart)
                return std::nullopt;
            bool end = false;
            const QByteArray ack = chunkWrite(partWrite, pl, kChunkWords, &end);
            if (end && partWritePos >= 0) {
                // The block must name the part that was selected; a foreign block is not stored.
                if (qint32(word(partWrite, 0)) == partWritePos && qint32(word(partWrite, 1)) == partWritePart) {
                    std::memcpy(scenes[partWritePos].data() + kPartDataSize * partWritePart,
                                partWrite.constData() + 8, kPartDataSize);
                    if (partWritePart == kParts - 1)
                        setPresence(partWritePos, true);
                } else {
                    ++rejected;
                }
                // The selection is cleared whether or not the block was stored, so more blocks are
                // dropped until the next select.
                partWritePos = partWritePart = -1;
            }
            return ack;
        }
        case Cmd::FactoryReset:
            resetToFactory();
            return pl;
        case Cmd::EnterUpgrade:
            // Reboots into the local loader. The echo is still delivered because leaving waits for
            // queued replies and drains.
            reboot(StandinAmp::Mode::LocalLoader);
            return pl;
        case Cmd::RemoteEnterUpgrade:
            remoteLoader = true;
            // The remote loader becomes ready rebootMs after entry; earlier polls get no reply.
            remoteReadyAt = Clock::now() + std::chrono::milliseconds(rebootMs);
            remoteFirmware.clear();
            return pl;
        case Cmd::RemoteUpgradeReady:
            if (!remoteLoader || Clock::now() < remoteReadyAt)
                return std::nullopt;
            return QByteArray("RB\x01\0\0\0", 6);
        case Cmd::RemoteAppData:
            if (!remoteLoader)
                return std::nullopt;
            return firmwareChunk(remoteFirmware, pl);
        case Cmd::RemoteAppVerify:
            if (!remoteLoader)
                return std::nullopt;
            if (word(pl, 0) != remoteTag) {
                ++tagMismatch;
                return std::nullopt;
            }
            return verifyReply(remoteFirmware, pl);
        case Cmd::RemoteAppFinish:
            if (!remoteLoader)
                return std::nullopt;
            if (word(pl, 0) != remoteTag) {
                ++tagMismatch;
                return std::nullopt;
            }
            remoteInstalled = remoteFirmware.left(qsizetype(std::min<qint64>(word(pl, 2), remoteFirmware.size())));
            ++remoteInstalls;
            // Finishing ends the remote session, so further remote data is ignored until the next
            // entry.
            remoteLoader = false;
            return pl;
        default:
            return std::nullopt;   // the local loader's codes and unknown codes
        }
    }

    // One output report from a connection (lock held).
    void request(ConnState& c, const unsigned char* data, std::size_t length)
    {
        // A report must be exactly kReportSize bytes with report id 0; the packet follows the id
        // byte. Malformed reports are counted but not logged.
        if (length != std::size_t(kReportSize) || data[0] != 0) {
            ++bad;
            return;
        }
        const QByteArray packet(reinterpret_cast<const char*>(data) + 1, kPacketSize);
        if (!isValid(packet)) {
            ++bad;
            return;
        }
        const quint32 cmd = command(packet);
        const QByteArray pl = payload(packet);
        // Counting and logging happen before any fault, so silenced requests still show up.
        ++total;
        ++counts[cmd];
        lastPayloads[cmd] = pl;
        log.push_back({ cmd, pl });
        if (log.size() > size_t(kLogLimit))
            log.pop_front();

        // Silence only drops the reply. Unplug leaves without draining and returns after the
        // fault's value in ms, or never if the value is negative.
        if (const std::optional<StandinFault> f = takeFault(cmd, true)) {
            if (f->kind == StandinFault::Unplug)
                goOffline(false, f->value);
            return;
        }
        if (chaosApplies(cmd) && roll(chaos.lostRequests)) {
            ++chaosCounts.lostRequests;
            return;
        }
        if (std::optional<QByteArray> r = handle(cmd, pl))
            queueReply(c, cmd, *r);
    }

    void runWorker()
    {
        // Sleeps until the earliest task is due or a new task is posted; each wakeup rechecks.
        // Tasks run without the lock because they take it themselves. Tasks left when stopping are
        // not run.
        std::unique_lock<std::mutex> lk(m);
        while (!stopping) {
            if (tasks.empty()) {
                workCv.wait(lk);
                continue;
            }
            auto it = tasks.begin();
            if (it->first > Clock::now()) {
                workCv.wait_until(lk, it->first);
                continue;
            }
            std::function<void()> fn = std::move(it->second);
            tasks.erase(it);
            lk.unlock();
            fn();
            lk.lock();
        }
    }
};

// --- connection -------------------------------------------------------------------------

namespace {

// A HidConnection backed by the core. Its shared_ptr keeps the core readable after StandinAmp is
// gone, and write then fails because alive is false.
class StandinConnection : public HidConnection
{
public:
    StandinConnection(std::shared_ptr<StandinCore> core, std::shared_ptr<ConnState> state)
        : m_core(std::move(core)), m_state(std::move(state))
    {
    }
    ~StandinConnection() override { close(); }

    int write(const unsigned char* data, std::size_t length) override
    {
        std::lock_guard<std::mutex> lk(m_core->m);
        // Any accepted write reports the full length, even one that request() counts as bad.
        if (m_state->closed || m_state->gone || !m_core->alive || !data || length == 0)
            return -1;
        m_core->request(*m_state, data, length);
        return int(length);
    }

    int readTimeout(unsigned char* data, std::size_t length, int milliseconds) override
    {
        std::unique_lock<std::mutex> lk(m_core->m);
        // A negative timeout waits without limit; 0 checks once and returns 0 if nothing is due.
        const bool noDeadline = milliseconds < 0;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(noDeadline ? 0 : milliseconds);
        for (;;) {
            ConnState& s = *m_state;
            // Returns -1 once closed, or once the device has left without draining. When draining,
            // -1 comes only after the queue is empty.
            if (s.closed || (s.gone && !s.drain))
                return -1;
            const Clock::time_point now = Clock::now();
            Clock::time_point wake = deadline;
            if (!s.queue.empty()) {
                const ConnState::Pending& p = s.queue.front();
                if (p.due <= now) {
                    // Copies at most length bytes; the rest of a longer packet is lost.
                    const int n = int(std::min<std::size_t>(length, std::size_t(p.bytes.size())));
                    std::memcpy(data, p.bytes.constData(), std::size_t(n));
                    s.queue.pop_front();
                    return n;
                }
                // Wakes at the front reply's due time or at the deadline, whichever is first. For
                // example, with 10 ms allowed and the front due in 3 ms, the reply is returned
                // after 3 ms.
                wake = noDeadline ? p.due : std::min(deadline, p.due);
            } else if (s.gone) {
                return -1;
            }
            if (!noDeadline && now >= deadline)
                return 0;
            if (noDeadline && s.queue.empty())
                m_core->replyCv.wait(lk);
            else
                m_core->replyCv.wait_until(lk, wake);
        }
    }

    // Closing twice does nothing. Closing drops pending replies and removes the state from conns,
    // so reboots and unplugs skip it, and wakes readers so they return -1.
    void close() override
    {
        std::lock_guard<std::mutex> lk(m_core->m);
        if (m_state->closed)
            return;
        m_state->closed = true;
        m_state->queue.clear();
        auto& v = m_core->conns;
        v.erase(std::remove(v.begin(), v.end(), m_state), v.end());
        m_core->replyCv.notify_all();
    }

private:
    std::shared_ptr<StandinCore> m_core;
    std::shared_ptr<ConnState> m_state;
};

} // namespace

// --- config -----------------------------------------------------------------------------

StandinConfig StandinConfig::for16x16()
{
    return StandinConfig();
}

StandinConfig StandinConfig::for8x12(unsigned short productId)
{
    StandinConfig c;
    // The 8x12 family uses 8 first inputs, 8 second inputs and 12 outputs.
    c.productId = productId;
    c.outputs = 12;
    c.firstInputs = 8;
    c.secondInputs = 8;
    c.modelString = "ESKO-1";
    c.productCode = 0x6800BB31;
    return c;
}

StandinConfig StandinConfig::for8x12(unsigned short productId, quint32 productCode)
{
    StandinConfig c = for8x12(productId);
    c.productCode = productCode;
    c.modelString = modelFor(productCode);
    // A known model other than the family's own (8 inputs, 12 outputs) reports the counts its
    // code names (inputs in the top four bits, outputs in the next four), within what the
    // family's image holds.
    const int inputs = int(productCode >> 28), outputs = int((productCode >> 24) & 0xF);
    // For example, 0x4800A102 gives inputs 4 and outputs 8, so the counts become 4, 4 and 8. An
    // unknown code, or one such as 0xCC00B101 whose 12 inputs exceed 8, keeps 8, 8 and 12.
    const bool named = productCode != 0x6800BB31u && !c.modelString.isEmpty();
    if (named && inputs >= 1 && inputs <= 8 && outputs >= 1 && outputs <= 12) {
        c.firstInputs = c.secondInputs = quint8(inputs);
        c.outputs = quint8(outputs);
    }
    return c;
}

QByteArray StandinConfig::modelFor(quint32 productCode)
{
    // The names the amplifiers carry in their product model record.
    static const std::map<quint32, const char*> names = {
        { 0x22EDA101u, "BELO-1" },  { 0x4600A101u, "TARN-1" },  { 0x4800A101u, "CIRA-1" },
        { 0x4800A102u, "TARN-6" },  { 0x4800A103u, "DOLM-1" },  { 0x6800A102u, "TARN-7" },
        { 0x6800A103u, "TARN-3" },  { 0x6800A104u, "TARN-8" },  { 0x6800A105u, "TARN-9" },
        { 0x68EDA103u, "BELO-2" },  { 0x6A00A101u, "TARN-2" },  { 0x8C00A101u, "TARN-10" },
        { 0x8C00A102u, "TARN-11" }, { 0x8CEDA101u, "TARN-4" },  { 0x8CEDA102u, "TARN-5" },
        { 0x6800BB31u, "ESKO-1" },  { 0xCC00B101u, "FENN-1" },
    };
    const auto it = names.find(productCode);
    // An unknown code yields an empty name.
    return it == names.end() ? QByteArray() : QByteArray(it->second);
}

// --- the amplifier ----------------------------------------------------------------------

StandinAmp::StandinAmp(const StandinConfig& config) : d(std::make_shared<StandinCore>())
{
    d->cfg = config;
    // The layout is fixed for this object's lifetime.
    d->layout = &StandinLayout::forProduct(config.productId);
    d->resetToFactory();
    StandinCore* core = d.get();
    // The worker uses a raw pointer; the destructor joins it before the object's own reference is
    // released.
    d->worker = std::thread([core] { core->runWorker(); });
}

StandinAmp::~StandinAmp()
{
    {
        std::lock_guard<std::mutex> lk(d->m);
        // Clearing the listeners means later announcements reach nobody. Tasks still pending are
        // not run.
        d->alive = false;
        d->stopping = true;
        for (auto& c : d->conns)
            c->gone = true;
        d->conns.clear();
        d->listeners.clear();
        d->replyCv.notify_all();
        d->workCv.notify_all();
    }
    d->worker.join();
}

// Each public method below holds the core mutex for its whole body. Helpers such as u32At call
// locking methods instead of locking themselves, because the mutex is not recursive.
#define LOCK std::lock_guard<std::mutex> lk(d->m)

StandinConfig StandinAmp::config() const { LOCK; return d->cfg; }

void StandinAmp::setConfig(const StandinConfig& config)
{
    LOCK;
    const unsigned short pid = d->cfg.productId;
    d->cfg = config;
    d->cfg.productId = pid;   // the layout follows the product chosen at construction
    // Product code and firmware version are written into the image at once; other config fields
    // are read when records are built.
    d->setDbInt(d->layout->dbProductCode, config.productCode);
    d->setDbInt(d->layout->dbFirmwareVersion, config.firmwareVersion);
}

// Needs no lock because the layout pointer never changes after construction.
const StandinLayout& StandinAmp::layout() const { return *d->layout; }
unsigned short StandinAmp::vendorId() const { LOCK; return d->cfg.vendorId; }
unsigned short StandinAmp::productId() const { LOCK; return d->cfg.productId; }

bool StandinAmp::isPlugged() const { LOCK; return d->plugged; }

void StandinAmp::unplug()
{
    LOCK;
    // Stays away until plug() is called.
    d->goOffline(false, -1);
}

void StandinAmp::plug()
{
    LOCK;
    // The bump also voids any other pending task that captured the generation.
    ++d->busGeneration;   // cancels a pending automatic return
    if (!d->plugged)
        d->comeBack();
}

void StandinAmp::replugAfter(int ms)
{
    LOCK;
    // A negative delay is clamped to 0, so the device returns as soon as the worker runs.
    d->goOffline(false, std::max(0, ms));
}

void StandinAmp::setRebootTime(int ms) { LOCK; d->rebootMs = std::max(0, ms); }
StandinAmp::Mode StandinAmp::mode() const { LOCK; return d->mode; }
bool StandinAmp::remoteLoaderActive() const { LOCK; return d->remoteLoader; }

int StandinAmp::addPlugListener(PlugListener listener)
{
    LOCK;
    // Ids start at 1 and are never reused.
    const int id = d->nextListener++;
    d->listeners[id] = std::move(listener);
    return id;
}

void StandinAmp::removePlugListener(int id) { LOCK; d->listeners.erase(id); }

std::unique_ptr<HidConnection> StandinAmp::connect()
{
    // The ids are read under separate locks before standinOpen locks again.
    return standinOpen(d, vendorId(), productId());
}

std::unique_ptr<HidConnection> standinOpen(const std::shared_ptr<StandinCore>& core, unsigned short vendorId,
                                           unsigned short productId)
{
    if (!core)
        return nullptr;
    std::lock_guard<std::mutex> lk(core->m);
    // Returns null while the device is unplugged or destroyed, or when the ids differ.
    if (!core->plugged || !core->alive || core->cfg.vendorId != vendorId || core->cfg.productId != productId)
        return nullptr;
    auto state = std::make_shared<ConnState>();
    core->conns.push_back(state);
    return std::make_unique<StandinConnection>(core, state);
}

bool standinPlugged(const std::shared_ptr<StandinCore>& core, unsigned short* vendorId, unsigned short* productId)
{
    if (!core)
        return false;
    std::lock_guard<std::mutex> lk(core->m);
    *vendorId = core->cfg.vendorId;
    *productId = core->cfg.productId;
    return core->alive && core->plugged;
}

void standinRemoveListener(const std::shared_ptr<StandinCore>& core, int id)
{
    if (!core)
        return;
    std::lock_guard<std::mutex> lk(core->m);
    core->listeners.erase(id);
}

void StandinAmp::setLatencyUs(qint64 us) { LOCK; d->latencyUs = std::max<qint64>(0, us); }
// times 0 is ignored, and a negative times value lasts until clearFaults.
void StandinAmp::addFault(const StandinFault& fault) { LOCK; if (fault.times != 0) d->faults.push_back(fault); }
void StandinAmp::clearFaults() { LOCK; d->faults.clear(); }
void StandinAmp::setChaos(const StandinChaos& chaos)
{
    LOCK;
    d->chaos = chaos;
    // Reseeding makes a given seed reproduce the same random faults for the same requests.
    d->chaosRng.seed(chaos.seed);
}
StandinChaosCounts StandinAmp::chaosCounts() const { LOCK; return d->chaosCounts; }
int StandinAmp::pendingFaults() const { LOCK; return int(d->faults.size()); }

void StandinAmp::setUpgradeTags(quint32 local, quint32 remote)
{
    LOCK;
    d->localTag = local;
    d->remoteTag = remote;
}

void StandinAmp::setSubMixWordCount(quint32 words) { LOCK; d->subMixWords = words; }

QByteArray StandinAmp::image() const { LOCK; return d->image; }

void StandinAmp::setImage(const QByteArray& image)
{
    LOCK;
    // Ignored unless the size is exactly the layout's image size.
    if (image.size() == d->layout->imageSize)
        d->image = image;
}

QByteArray StandinAmp::readImage(int offset, int length) const
{
    LOCK;
    // Comparing offset with size minus length avoids overflowing offset + length. For example,
    // with size 100, offset 98 and length 4, 98 > 96 returns empty.
    if (offset < 0 || length < 0 || offset > d->image.size() - length)
        return QByteArray();
    return d->image.mid(offset, length);
}

void StandinAmp::writeImage(int offset, const QByteArray& bytes)
{
    LOCK;
    if (offset < 0 || offset > d->image.size() - bytes.size())
        return;
    std::memcpy(d->image.data() + offset, bytes.constData(), size_t(bytes.size()));
}

quint32 StandinAmp::u32At(int offset) const
{
    const QByteArray b = readImage(offset, 4);
    return word(b, 0);
}

float StandinAmp::f32At(int offset) const
{
    const quint32 w = u32At(offset);
    float f;
    // Reinterprets the stored word's bits as a float, without conversion.
    std::memcpy(&f, &w, 4);
    return f;
}

void StandinAmp::setU32At(int offset, quint32 value)
{
    QByteArray b(4, '\0');
    setWord(b, 0, value);
    // Goes through writeImage, so an out-of-range offset writes nothing.
    writeImage(offset, b);
}

void StandinAmp::setF32At(int offset, float value)
{
    QByteArray b(4, '\0');
    setWordF(b, 0, value);
    writeImage(offset, b);
}

QByteArray StandinAmp::defaultImage() const
{
    LOCK;
    return d->layout->defaultImage(d->cfg.productCode, d->cfg.firmwareVersion);
}

QByteArray StandinAmp::scene(int pos) const
{
    LOCK;
    return pos >= 0 && pos < kScenePositions ? d->scenes[pos] : QByteArray();
}

void StandinAmp::setScene(int pos, const QByteArray& scene)
{
    LOCK;
    // Ignored unless the position is valid and the size is exactly sceneSize.
    if (pos >= 0 && pos < kScenePositions && scene.size() == d->layout->sceneSize)
        d->scenes[pos] = scene;
}

quint32 StandinAmp::presenceMask() const { LOCK; return quint32(d->dbInt(d->layout->dbPresence)); }
void StandinAmp::setPresenceMask(quint32 mask) { LOCK; d->setDbInt(d->layout->dbPresence, mask); }
int StandinAmp::defaultScene() const { LOCK; return d->dbInt(d->layout->dbDefaultScene); }
void StandinAmp::setDefaultScene(int pos) { LOCK; d->setDbInt(d->layout->dbDefaultScene, quint32(pos)); }

QByteArray StandinAmp::subMixBlock() const { LOCK; return d->subMix; }

void StandinAmp::setSubMixBlock(const QByteArray& block)
{
    LOCK;
    // Ignored unless the size matches the current block.
    if (block.size() == d->subMix.size())
        d->subMix = block;
}

QByteArray StandinAmp::deviceInfoRecord() const { LOCK; return d->devInfo(); }
QByteArray StandinAmp::productModelRecord() const { LOCK; return d->productModel(); }
QByteArray StandinAmp::installedFirmware() const { LOCK; return d->installed; }
QByteArray StandinAmp::installedRemoteFirmware() const { LOCK; return d->remoteInstalled; }
int StandinAmp::firmwareInstalls() const { LOCK; return d->installs; }
int StandinAmp::remoteFirmwareInstalls() const { LOCK; return d->remoteInstalls; }

int StandinAmp::requestCount(quint32 command) const
{
    LOCK;
    const auto it = d->counts.find(command);
    // Commands never seen count 0.
    return it == d->counts.end() ? 0 : it->second;
}

int StandinAmp::totalRequests() const { LOCK; return d->total; }
int StandinAmp::badRequests() const { LOCK; return d->bad; }
int StandinAmp::rejectedRequests() const { LOCK; return d->rejected; }
int StandinAmp::tagMismatches() const { LOCK; return d->tagMismatch; }
int StandinAmp::repliesSent() const { LOCK; return d->replies; }

QByteArray StandinAmp::lastPayload(quint32 command) const
{
    LOCK;
    const auto it = d->lastPayloads.find(command);
    return it == d->lastPayloads.end() ? QByteArray() : it->second;
}

std::vector<StandinAmp::Request> StandinAmp::requestLog() const
{
    LOCK;
    return std::vector<Request>(d->log.begin(), d->log.end());
}

void StandinAmp::resetCounters()
{
    LOCK;
    d->counts.clear();
    d->lastPayloads.clear();
    d->log.clear();
    // Chaos counts, install counts and pending faults are left unchanged.
    d->total = d->bad = d->rejected = d->tagMismatch = d->replies = 0;
}
