#include "core/devicelock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#else
#include <QLockFile>
#endif

namespace {
QString& lockDirectory()
{
    static QString dir;
    return dir;
}

// The program's name as a holder is named: the window names itself "TAVO" (its
// single-instance channel); people know it as tavo.
QString programName()
{
    const QString app = QCoreApplication::applicationName().toLower();
    return app.isEmpty() ? QStringLiteral("another program") : app;
}

#ifdef Q_OS_UNIX
constexpr int kMaxHolderBytes = 256;

QString userName(uid_t uid)
{
    if (const passwd* pw = ::getpwuid(uid))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(uid);
}

// Opens (or makes) the lock file. In a shared sticky folder the file may belong to another
// user: it is opened as it is, never through a link, and never created over an existing
// one (the system refuses that even to root in such folders). Made files are writable by
// every user, so whoever takes the lock can record its name.
int openLockFile(const QByteArray& path, bool* writable)
{
    const int flags = O_CLOEXEC | O_NOFOLLOW;
    *writable = true;
    int fd = ::open(path.constData(), O_RDWR | flags);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | flags, 0666);
        if (fd >= 0)
            (void)::fchmod(fd, 0666);   // past the umask
        else if (errno == EEXIST)
            fd = ::open(path.constData(), O_RDWR | flags);
    }
    if (fd < 0 && (errno == EACCES || errno == EPERM)) {
        // Made by another user without write access for others: the lock still works.
        *writable = false;
        fd = ::open(path.constData(), O_RDONLY | flags);
    }
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

// "tavoctl (pid 1234, user alice)" from the lines the holder wrote; empty when none.
QString readHolder(int fd)
{
    char buf[kMaxHolderBytes];
    const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    if (n <= 0)
        return QString();
    const QStringList lines = QString::fromUtf8(buf, int(n)).split(QLatin1Char('\n'));
    if (lines.size() < 3 || lines[0].isEmpty())
        return QString();
    return QStringLiteral("%1 (pid %2, user %3)").arg(lines[0], lines[1], lines[2]);
}
#endif
} // namespace

DeviceLock::DeviceLock(const QString& key)
    : m_key(key)
{
}

DeviceLock::~DeviceLock() { unlock(); }

void DeviceLock::setDirectory(const QString& dir) { lockDirectory() = dir; }

QString DeviceLock::directory() { return lockDirectory(); }

QString DeviceLock::chooseDirectory(const QString& systemDir, const QString& userDir)
{
#ifdef Q_OS_UNIX
    const QByteArray sys = QFile::encodeName(systemDir);
    if (!systemDir.isEmpty() && QFileInfo(systemDir).isDir() && ::access(sys.constData(), W_OK | X_OK) == 0)
        return systemDir;
#else
    (void)systemDir;
#endif
    return userDir;
}

QString DeviceLock::defaultDirectory(bool demo)
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty()) {
#ifdef Q_OS_UNIX
        base = QDir::tempPath() + QStringLiteral("/tavo-%1").arg(::getuid());
#else
        base = QDir::tempPath() + QStringLiteral("/tavo");
#endif
    }
    base += QStringLiteral("/tavo-locks");
    if (demo)
        return base + QStringLiteral("/demo");
    return chooseDirectory(QStringLiteral("/run/lock"), base);
}

QString DeviceLock::keyFor(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (!path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0) {
        if (S_ISCHR(st.st_mode))
            return QStringLiteral("c%1-%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev));
        return QStringLiteral("f%1-%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
    }
#endif
    QString safe = path;
    for (QChar& c : safe)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('.'))
            c = QLatin1Char('_');
    return QStringLiteral("p-") + safe;
}

QString DeviceLock::pathFor(const QString& key)
{
    return directory() + QStringLiteral("/tavo-amplifier-") + key + QStringLiteral(".lock");
}

QString DeviceLock::heldBy(const QString& key)
{
    if (!enabled())
        return QString();
    DeviceLock probe(key);
    if (probe.tryLock())
        return QString();
    return probe.holder().isEmpty() ? QStringLiteral("another program") : probe.holder();
}

#ifdef Q_OS_UNIX

bool DeviceLock::tryLock()
{
    if (!enabled() || m_locked)
        return true;
    m_holder.clear();
    if (!QFileInfo(directory()).isDir())
        QDir().mkpath(directory());
    bool writable = false;
    const int fd = openLockFile(QFile::encodeName(pathFor(m_key)), &writable);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_holder = readHolder(fd);
        if (m_holder.isEmpty())
            m_holder = QStringLiteral("another program");
        ::close(fd);
        return false;
    }
    if (writable && ::ftruncate(fd, 0) == 0) {
        const QByteArray info = QStringLiteral("%1\n%2\n%3\n")
                                    .arg(programName())
                                    .arg(QCoreApplication::applicationPid())
                                    .arg(userName(::geteuid()))
                                    .toUtf8();
        (void)!::pwrite(fd, info.constData(), size_t(info.size()), 0);
    }
    m_fd = fd;
    m_locked = true;
    return true;
}

void DeviceLock::unlock()
{
    if (m_fd >= 0) {
        // The name goes first, so nobody reads it as the holder once the lock is free.
        (void)!::ftruncate(m_fd, 0);
        ::close(m_fd);   // lets the lock go
    }
    m_fd = -1;
    m_locked = false;
}

#else

bool DeviceLock::tryLock()
{
    if (!enabled() || m_locked)
        return true;
    m_holder.clear();
    QDir().mkpath(directory());
    m_file = std::make_unique<QLockFile>(pathFor(m_key));
    // Only a dead holder makes a lock stale; a long session keeps its lock however old.
    m_file->setStaleLockTime(0);
    m_locked = m_file->tryLock(0);
    if (!m_locked) {
        qint64 pid = 0;
        QString host, app;
        m_holder = m_file->getLockInfo(&pid, &host, &app)
            ? QStringLiteral("%1 (pid %2)").arg(app.isEmpty() ? QStringLiteral("another program") : app.toLower()).arg(pid)
            : QStringLiteral("another program");
    }
    return m_locked;
}

void DeviceLock::unlock()
{
    if (m_file && m_locked)
        m_file->unlock();
    m_locked = false;
}

#endif
