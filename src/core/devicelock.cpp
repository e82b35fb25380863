#include "core/devicelock.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
QString& lockDirectory()
{
    static QString dir;
    return dir;
}
} // namespace

DeviceLock::DeviceLock(const QString& key)
    : m_key(key)
{
}

DeviceLock::~DeviceLock() { unlock(); }

void DeviceLock::setDirectory(const QString& dir) { lockDirectory() = dir; }

QString DeviceLock::directory() { return lockDirectory(); }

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
        base += QStringLiteral("/demo");
    return base;
}

QString DeviceLock::pathFor(const QString& key)
{
    return directory() + QStringLiteral("/amplifier-") + key + QStringLiteral(".lock");
}

bool DeviceLock::tryLock()
{
    if (!enabled())
        return true;
    if (m_locked)
        return true;
    QDir().mkpath(directory());
    m_file = std::make_unique<QLockFile>(pathFor(m_key));
    // Only a dead holder makes a lock stale; a long session keeps its lock however old.
    m_file->setStaleLockTime(0);
    m_locked = m_file->tryLock(0);
    return m_locked;
}

void DeviceLock::unlock()
{
    if (m_file && m_locked)
        m_file->unlock();
    m_locked = false;
}

QString DeviceLock::holder() const
{
    if (!m_file)
        return QString();
    qint64 pid = 0;
    QString host, app;
    if (!m_file->getLockInfo(&pid, &host, &app))
        return QString();
    // The window names itself "TAVO" (its single-instance channel); people know it as tavo.
    app = app.toLower();
    if (app.isEmpty())
        app = QStringLiteral("another program");
    return QStringLiteral("%1 (pid %2)").arg(app).arg(pid);
}
