#pragma once

#include <QString>
#include <memory>

class QLockFile;

// Which program talks to an amplifier. The window (tavo) and the command line (tavoctl)
// never talk to one amplifier at the same time: whichever opens it first takes its lock
// and keeps it until it closes it; the other one leaves that amplifier alone and says who
// holds it. Two amplifiers have two locks, so each can be used by another program.
//
// The lock is an advisory lock (flock) on a file per amplifier in a folder that every user
// and root see alike: the system's lock folder (/run/lock), where it is writable, so a
// window of the user at the seat and a `sudo tavoctl` see each other. The file is named
// after the amplifier's device node as the system knows it (its device number), not after
// the path it was reached by, so two spellings of one node share one lock. It holds the
// holder's program name, process id and user. A lock dies with its process: nothing stale
// is left behind. Locking is off until a program names the folder (its composition root
// does, at start-up), so library code and tests that build device objects on their own
// never touch a shared folder.
//
//     DeviceLock lock(DeviceLock::keyFor(QStringLiteral("/dev/hidraw3")));
//     if (!lock.tryLock())
//         qDebug() << "in use by" << lock.holder();
class DeviceLock
{
public:
    explicit DeviceLock(const QString& key);
    ~DeviceLock();
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

    // Takes the lock without waiting. True when this object holds it now (also when it
    // held it already); false when another process (or another DeviceLock) holds it, or
    // the folder cannot be written. Always true while locking is off.
    bool tryLock();
    void unlock();
    bool isLocked() const { return m_locked; }
    QString key() const { return m_key; }

    // Who holds the lock after a failed tryLock(): "tavoctl (pid 1234, user alice)"; empty
    // when unknown.
    QString holder() const { return m_holder; }

    // Who holds the lock of a key now, without keeping it: empty when it is free (or
    // locking is off); "another program" when a holder left no name.
    static QString heldBy(const QString& key);

    // The folder of the lock files; empty switches locking off (the default). The folder is
    // created on the first lock.
    static void setDirectory(const QString& dir);
    static QString directory();
    static bool enabled() { return !directory().isEmpty(); }
    // The folder the programs use: the system's lock folder (/run/lock) where this user
    // may create files in it, else a per-user folder (the runtime folder, or the temporary
    // folder with the user's id). The demo's stand-in amplifier keeps a per-user "demo"
    // folder of its own, so a demo never blocks a real amplifier.
    static QString defaultDirectory(bool demo);
    // The same choice among given folders (for tests): systemDir when this user may create
    // files in it, else userDir.
    static QString chooseDirectory(const QString& systemDir, const QString& userDir);

    // The key of the amplifier reached at path: the device number of the node it names
    // (the same for every path to that node), the file's identity for another existing
    // file, else the path itself made safe for a file name.
    static QString keyFor(const QString& path);

    // The path of the lock file of a key in the current folder.
    static QString pathFor(const QString& key);

private:
    QString m_key;
    QString m_holder;
    bool m_locked = false;
#ifdef Q_OS_UNIX
    int m_fd = -1;
#else
    std::unique_ptr<QLockFile> m_file;
#endif
};
