#pragma once

// The command queue of the device objects and what it needs from them. Not part of any
// interface: dspdevice.cpp and commandqueue.cpp share it.

#include "device/dspdevice.h"

#include <QByteArray>
#include <QEvent>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSharedPointer>

#include <functional>

class QEventLoop;

namespace QueueSupport {

// The event that makes a device send the next queued command, registered with Qt
// (QEvent::registerEventType) the first time it is needed.
QEvent::Type queueEventType();

// How often a command in flight is checked for having been dropped by the engine
// (cancelled, out of reloads, device gone).
constexpr int kQueueWatchMs = 50;

// The live writes that change the sub-mix/microphone block.
inline bool writesSubMixBlock(CmdCode cmd)
{
    return cmd == CmdSubMix || cmd == CmdMicSettings || cmd == CmdMicEQBand || cmd == CmdMicHighPass
        || cmd == CmdMicLowPass;
}

inline bool isLiveWrite(CmdCode cmd)
{
    const quint32 group = quint32(cmd) & 0xFFFF0000u;
    return group == 0x20000000u || group == 0x20010000u;
}

} // namespace QueueSupport

// ---- the command queue ----------------------------------------------------------------------
//
// One queue for the whole process: commands of both device objects go out strictly one at a
// time, in the order they were queued. The drain never waits: it sends the head and goes on
// when that command has been acknowledged or has failed, so a synchronous caller that starts
// while another command is in flight simply waits in its own loop for its own command.

struct QueuedCmd
{
    CmdCode cmd{};
    QByteArray payload;
    int id = 0;
    int requeues = 0;
    bool result = false;
    bool finished = false;
    QPointer<DSPDevice> dev;
    QEventLoop* loop = nullptr;
    // The batches the command belongs to, with its index in each.
    QList<QPair<QPointer<CommandBatch>, int>> batches;
    // A fence instead of a command: run when every command queued before it has been
    // acknowledged or has failed (not when the device goes first).
    std::function<void()> fence;
};
using QueuedCmdPtr = QSharedPointer<QueuedCmd>;

class CommandQueue
{
public:
    static QueuedCmdPtr enqueue(DSPDevice* dev, CmdCode cmd, const void* data, int size);

    static void drain();

    // Runs fn once every command of dev queued so far has been acknowledged or has failed
    // (reported): at once when none is queued or in flight. Dropped when dev closes.
    static void whenIdle(DSPDevice* dev, std::function<void()> fn);

    // The engine finished a request of dev with code cmd.
    static bool acknowledge(DSPDevice* dev, CmdCode cmd);

    // The command in flight on dev is no longer pending in the engine: it failed.
    static void checkInFlight(DSPDevice* dev);

    static void failAll(DSPDevice* dev);

    static void deviceGone(DSPDevice* dev);

    // A change of dev's sub-mix/microphone block is queued or on its way.
    static bool changingSubMix(const DSPDevice* dev);

    // A command of dev is queued or in flight.
    static bool busy(const DSPDevice* dev);

    static int countFor(const DSPDevice* dev);

private:
    // A live write nobody waits for that failed while its amplifier is still open (no
    // acknowledgement after three sends): the amplifier may not have it, while the image
    // already shows it. It carries the whole record, so sending it again is harmless; it
    // goes to the end of the queue unless a newer copy of the same record is queued already.
    // The batches waiting for it wait for the copy that goes out instead.
    static bool requeue(const QueuedCmdPtr& c);

    static void complete(QueuedCmdPtr c, bool ok);

public:
    // Set while requests are cancelled on purpose (a load starts, the device closes): a
    // command failed that way is not sent again.
    static inline bool s_cancelling = false;

    // Commands queued by callers so far (re-queues not counted).
    static quint64 enqueuedCount() { return s_enqueued; }

private:
    static inline quint64 s_enqueued = 0;
    static inline QList<QueuedCmdPtr> s_queue;
    static inline QueuedCmdPtr s_inFlight;
    static inline int s_counter = 0;
};
