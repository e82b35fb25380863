#pragma once

#include "usb/hidbackend.h"
#include "protocol/ucharbuffer.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QSharedPointer>
#include <QWeakPointer>
#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "core/devicelock.h"

// One amplifier present on the system: where it is and what it tells of itself.
struct HidAmplifier
{
    QString path;     // the interface's path (on Linux its hidraw node)
    int productId = 0;
    QString serial;   // empty when the amplifier has no serial string
};

// One opened amplifier HID interface, over the current HidBackend (hidapi unless another
// was installed). Only one amplifier is open at a time in the whole process: opening and
// closing are serialised by a process-wide mutex and guarded by a process-wide "open" flag.
// The device object holds the strong pointer; the reader and writer hold weak ones. The
// handle is closed when the last strong pointer goes away (possibly on the reader thread).
//
// Several amplifiers may be present. An open takes the first one of the asked product IDs
// in the order of present(), or the one the selection names (setSelection), and takes its
// lock (DeviceLock) before it opens it: an amplifier another program holds is left alone
// (HidOpenError::Held, heldBy() says who). The lock is kept while the handle is open.
class HidDevice
{
public:
    HidDevice() = default;
    ~HidDevice();
    HidDevice(const HidDevice&) = delete;
    HidDevice& operator=(const HidDevice&) = delete;

    static constexpr int kOpenAttempts = 3;
    static constexpr int kOpenRetryMs = 200;

    // One open attempt: under the mutex, when no device is open in the process, the
    // amplifier of these product IDs that the selection names (the first present without
    // one) is locked and opened; a backend that cannot enumerate is asked for each product
    // ID in order instead. Returns whether a handle was obtained; why (may be null) tells
    // the outcome: None, Busy when another device holds the process-wide flag, Held when
    // another program holds the amplifier, otherwise the backend's reason (NoPermission
    // before Failed before NotPresent over the product IDs tried). Never waits.
    bool tryOpen(int vendorId, const QList<int>& productIds, HidOpenError* why = nullptr);
    // Up to kOpenAttempts attempts, kOpenRetryMs apart (Timing), sleeping in between: for
    // threads that may block. The GUI thread uses HidOpener, which runs the same attempts
    // on a timer.
    bool open(int vendorId, const QList<int>& productIds);
    // Closes the handle (and calls the backend's exit), clears the process-wide flag.
    void close();
    bool isOpen() const;

    // Reads one input report: bytes read, 0 on time-out, negative on error or when not
    // open. The time-out is 1000 ms (Timing-scaled, so tests do not idle).
    int read(uchar* buffer, int length);
    // Writes the whole array (a 65-byte report): bytes written, or -1 (also when not open).
    // One write at a time per handle: the reader thread (next chunk of a transfer) and the
    // writer thread (queued commands) may both write, and hidapi's Windows backend corrupts
    // reports written concurrently on one handle.
    int write(const UCharBuffer& data);

    // The product ID of the open device, 0 when not open.
    int productId() const;

    // How many reports carrying this command code (a packet's fourth word) have been
    // written so far, each counted once the backend has taken the whole report (a failed
    // write counts nothing). Every code has a counter of its own. A reply read while the
    // count was n cannot answer a request whose first report was written as number n + 1
    // or later.
    quint32 writesOf(quint32 code) const;
    // The same, asked for a reply of that code just read. A report of the code being
    // written at that moment may be the one the reply answers (a device may answer before
    // the write call has returned): the count waits for that write to end (up to
    // kWriteWaitMs) and includes it when it succeeded.
    quint32 writesOfAtRead(quint32 code) const;
    static constexpr int kWriteWaitMs = 200;

    // The path and serial string of the open amplifier (empty when not open, or when the
    // backend opens by IDs only).
    QString path() const;
    QString serial() const;
    // Who holds the amplifier after an open that ended in HidOpenError::Held.
    QString heldBy() const;
    // The open amplifier's lock, taken out of the handle so that it outlives the handle (a
    // firmware upgrade keeps the amplifier through its boot loader's restarts); null when
    // none is held. adoptLock() hands such a lock to a handle not yet open: an open of the
    // amplifier of the same key uses it instead of taking the lock again.
    std::unique_ptr<DeviceLock> releaseLock();
    void adoptLock(std::unique_ptr<DeviceLock> lock);

    // The amplifiers of this vendor with these product IDs present now, one per path, ordered
    // by path (the order numbers refer to); ok (may be null) false when the backend cannot
    // tell.
    static QList<HidAmplifier> present(int vendorId, const QList<int>& productIds, bool* ok = nullptr);
    // The amplifier in list that text names: its path, its serial string, or its number in
    // the list (1 for the first); -1 when none.
    static int find(const QList<HidAmplifier>& list, const QString& text);
    // Which amplifier opens select: empty (the default) for the first present; a path,
    // serial string or number as find() takes them. The product IDs of every family count
    // for the numbers, so a number means the same amplifier to both families' opens.
    static void setSelection(const QString& text);
    static QString selection();
    // The product IDs of both amplifier families, which numbers are counted over.
    static const QList<int>& amplifierProductIds();

    // Whether any HidDevice of the process holds a handle now.
    static bool anyOpen();

    // The read time-out of read(), unscaled.
    static constexpr int kReadTimeoutMs = 1000;

private:
    friend void closeOpenDeviceAtExit();
    void closeLocked();  // close() with the process-wide open mutex held

    std::shared_ptr<HidConnection> m_conn;   // read/write take a copy, close resets it
    HidBackend* m_backend = nullptr;          // the backend that opened m_conn
    std::atomic<int> m_productId{0};
    // Set under the process-wide open mutex by the thread that opens (the GUI thread).
    QString m_path;
    QString m_serial;
    QString m_heldBy;
    std::unique_ptr<DeviceLock> m_lock;       // held while the handle is open
    std::unique_ptr<DeviceLock> m_adopted;    // see adoptLock()
    std::mutex m_writeMutex;                  // serialises write()
    mutable std::mutex m_countMutex;          // guards m_writesOf and m_writing
    mutable std::condition_variable m_written;
    QHash<quint32, quint32> m_writesOf;       // per command code
    QHash<quint32, int> m_writing;            // writes of the code under way
};

using HidDevicePtr = QSharedPointer<HidDevice>;
using HidDeviceWeak = QWeakPointer<HidDevice>;
