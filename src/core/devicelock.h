#pragma once

#include <QString>
#include <memory>

class QLockFile;

// Which program talks to an amplifier. The window (tavo) and the command line (tavoctl)
// never talk to one amplifier at the same time: whichever opens it first takes its lock
// and keeps it until it closes it; the other one leaves the amplifier alone and says who
// holds it.
//
// The lock is an advisory lock file per amplifier family in a per-user folder (the
// runtime folder), holding the holder's program name and process id. A lock left behind
// by a process that died is taken over. Locking is off until a program names the folder
// (its composition root does, at start-up), so library code and tests that build device
// objects on their own never touch a shared folder.
//
//     DeviceLock lock(QStringLiteral("16x16"));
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

    // Who holds the lock after a failed tryLock(): "tavoctl (pid 1234)"; empty when unknown.
    QString holder() const;

    // The folder of the lock files; empty switches locking off (the default). The folder is
    // created on the first lock.
    static void setDirectory(const QString& dir);
    static QString directory();
    static bool enabled() { return !directory().isEmpty(); }
    // The per-user folder the programs use: the runtime folder (XDG_RUNTIME_DIR) or, where
    // there is none, the temporary folder with the user's id; a "demo" sub folder for
    // the stand-in amplifier of the demo mode, so a demo never blocks a real amplifier.
    static QString defaultDirectory(bool demo);

    // The path of the lock file of a key in the current folder.
    static QString pathFor(const QString& key);

private:
    QString m_key;
    std::unique_ptr<QLockFile> m_file;
    bool m_locked = false;
};
