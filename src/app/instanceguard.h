#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

// The single-instance channel of one user login: a local socket named after the
// application ("TAVO") in a folder only this user can reach, and a lock file beside it that
// the running instance holds for its whole life. The lock is what proves a leftover socket
// stale: a socket file is only ever removed by a process that holds the lock, so a live
// instance's socket is never taken away from it, and another user's instance is never seen.
class InstanceGuard : public QObject
{
    Q_OBJECT
public:
    // dir: the folder for the socket and its lock; empty means defaultDirectory().
    explicit InstanceGuard(const QString& baseName, const QString& dir = QString(),
                           QObject* parent = nullptr);
    ~InstanceGuard() override;

    // The per-user folder: the runtime folder of the session (XDG_RUNTIME_DIR, user-only by
    // definition), else a user-only folder below the user's cache folder. Created with
    // owner-only access when missing.
    static QString defaultDirectory();

    // Full socket name (a path on Unix, a per-user pipe name on Windows).
    QString serverName() const { return m_serverName; }
    QString lockFileName() const { return m_lockName; }

    // Connects to a running instance, waiting at most ms; true when one accepted.
    bool otherInstanceAnswers(int ms);

    // Takes the lock and listens. A socket file left behind is removed only while this
    // process holds the lock. Returns whether the server listens; when another live
    // instance holds the lock (it did not answer in time), nothing is removed.
    bool listen();

    // Takes the per-user lock when nobody else holds it (a lock whose owner is gone is
    // taken over). True when this guard holds it now.
    bool acquireLock();
    // True when the last attempt to take the lock found it held by a live process: an
    // instance is running even if it did not answer.
    bool lockHeldElsewhere() const { return m_heldElsewhere; }

    // The server once listen() was tried (it may not be listening), else null.
    QLocalServer* server() const { return m_server; }
    bool holdsLock() const { return m_lock && m_lock->isLocked(); }

signals:
    void newConnection();

private:
    QString m_serverName;
    QString m_lockName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    bool m_heldElsewhere = false;
};
