#include "app/instanceguard.h"

#include "core/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// True when path is a folder owned by this user that nobody else may enter or write.
bool userOnlyFolder(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

bool makeUserOnlyFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        return false;
    if (!userOnlyFolder(path))
        ::chmod(QFile::encodeName(path).constData(), 0700);
    return userOnlyFolder(path);
}
#endif

} // namespace

QString InstanceGuard::defaultDirectory()
{
#ifdef Q_OS_UNIX
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && userOnlyFolder(runtime))
        return runtime;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString dir = (cache.isEmpty() ? QDir::homePath() + QStringLiteral("/.cache") : cache)
                        + QStringLiteral("/tavo-instance");
    if (makeUserOnlyFolder(dir))
        return dir;
    qCWarning(lcApp, "InstanceGuard: no user-only folder for the instance socket (%s)", qPrintable(dir));
    return dir;
#else
    return QDir::tempPath(); // per user on Windows
#endif
}

InstanceGuard::InstanceGuard(const QString& baseName, const QString& dir, QObject* parent)
    : QObject(parent)
{
    const QString folder = dir.isEmpty() ? defaultDirectory() : dir;
#ifdef Q_OS_UNIX
    m_serverName = QDir(folder).filePath(baseName);
#else
    // Pipe names are global on Windows: make the name per user.
    m_serverName = baseName + QLatin1Char('-') + qEnvironmentVariable("USERNAME");
#endif
    m_lockName = QDir(folder).filePath(baseName + QStringLiteral(".lock"));
}

InstanceGuard::~InstanceGuard() = default;

bool InstanceGuard::otherInstanceAnswers(int ms)
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName, QIODevice::ReadWrite);
    const bool connected = socket.waitForConnected(ms);
    socket.abort();
    return connected;
}

bool InstanceGuard::acquireLock()
{
    if (!m_lock) {
        m_lock = std::make_unique<QLockFile>(m_lockName);
        // Only a dead owner makes the lock stale, never its age.
        m_lock->setStaleLockTime(0);
    }
    if (m_lock->isLocked())
        return true;
    const bool locked = m_lock->tryLock(0);
    m_heldElsewhere = !locked && m_lock->error() == QLockFile::LockFailedError;
    return locked;
}

bool InstanceGuard::listen()
{
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &InstanceGuard::newConnection);
    }
    if (m_server->isListening())
        return true;

    if (!acquireLock()) {
        qCWarning(lcApp, "InstanceGuard: %s is held by a running instance that did not answer",
                 qPrintable(m_lockName));
    }

    // Qt binds a socket with access options under a temporary name and renames it over the
    // final one, which would silently replace a live instance's socket: an existing file is
    // therefore only ever removed, and listened on, while we hold the lock.
    const QFileInfo existing(m_serverName);
    if (existing.exists() || existing.isSymLink()) {
        if (!m_lock->isLocked()) {
            qCWarning(lcApp, "InstanceGuard: %s belongs to a running instance; not listening",
                     qPrintable(m_serverName));
            return false;
        }
        QLocalServer::removeServer(m_serverName);   // its owner is gone: a leftover
    }
    if (m_server->listen(m_serverName))
        return true;
    if (m_server->serverError() == QAbstractSocket::AddressInUseError && m_lock->isLocked()) {
        QLocalServer::removeServer(m_serverName);
        if (m_server->listen(m_serverName))
            return true;
    }
    qCWarning(lcApp, "InstanceGuard: cannot listen on %s: %s", qPrintable(m_serverName),
             qPrintable(m_server->errorString()));
    return false;
}
