// The lock between the programs is one per amplifier and seen system-wide: by another
// process of another user, through another path to the same node, and in a shared sticky
// folder whose lock file another user made.
#include "core/devicelock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class DeviceLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Another user may reach the folder inside.
        ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
        locks = tmp.filePath(QStringLiteral("locks"));
        ASSERT_TRUE(QDir().mkpath(locks));
        // A folder every user may write in, as the system's lock folder is.
        ASSERT_EQ(::chmod(QFile::encodeName(locks).constData(), 01777), 0);
        DeviceLock::setDirectory(locks);
    }
    void TearDown() override { DeviceLock::setDirectory(QString()); }

    QTemporaryDir tmp;
    QString locks;
};

// Runs fn in a child process as the user nobody (when this test runs as root) or as
// this user; its exit status, or -1.
template <typename Fn>
int inChild(bool asNobody, Fn fn)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (asNobody && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(99);
        ::_exit(fn());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

TEST_F(DeviceLockTest, TwoPathsToOneNodeShareOneLockAndTwoNodesHaveTwo)
{
    // Two stand-in "nodes", and a second path (a link) to the first.
    const QString nodeA = tmp.filePath(QStringLiteral("nodeA"));
    const QString nodeB = tmp.filePath(QStringLiteral("nodeB"));
    const QString alias = tmp.filePath(QStringLiteral("alias"));
    for (const QString& n : {nodeA, nodeB}) {
        QFile f(n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(nodeA, alias));
    EXPECT_EQ(DeviceLock::keyFor(alias), DeviceLock::keyFor(nodeA));
    EXPECT_NE(DeviceLock::keyFor(nodeB), DeviceLock::keyFor(nodeA));
    // A device node is known by its device number, whatever path names it.
    if (QFile::exists(QStringLiteral("/dev/null"))) {
        EXPECT_EQ(DeviceLock::keyFor(QStringLiteral("/dev/null")), QStringLiteral("c1-3"));
    }
    // A path that names no file is a key made safe for a file name.
    EXPECT_EQ(DeviceLock::keyFor(QStringLiteral("usb/1-1.4:1.0")), QStringLiteral("p-usb_1-1.4_1.0"));

    DeviceLock a(DeviceLock::keyFor(nodeA));
    ASSERT_TRUE(a.tryLock());
    DeviceLock viaAlias(DeviceLock::keyFor(alias));
    EXPECT_FALSE(viaAlias.tryLock());
    EXPECT_TRUE(viaAlias.holder().contains(QStringLiteral("pid %1").arg(::getpid()))) << qPrintable(viaAlias.holder());
    EXPECT_EQ(DeviceLock::heldBy(DeviceLock::keyFor(alias)), viaAlias.holder());
    DeviceLock b(DeviceLock::keyFor(nodeB));
    EXPECT_TRUE(b.tryLock());

    a.unlock();
    EXPECT_TRUE(DeviceLock::heldBy(DeviceLock::keyFor(nodeA)).isEmpty());
    EXPECT_TRUE(viaAlias.tryLock());
}

TEST_F(DeviceLockTest, AnotherProcessOfAnotherUserSeesTheLockAndItsHolder)
{
    const bool root = ::geteuid() == 0;
    const QString key = DeviceLock::keyFor(QStringLiteral("standin-1"));
    const QByteArray file = QFile::encodeName(DeviceLock::pathFor(key));
    DeviceLock mine(key);
    ASSERT_TRUE(mine.tryLock());
    // The file is open to every user, so whoever takes the lock next can record its name.
    struct stat st {};
    ASSERT_EQ(::stat(file.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);

    const auto tryFlock = [&] {
        const int fd = ::open(file.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return 2;
        const int r = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1;
        ::close(fd);
        return r;
    };
    EXPECT_EQ(inChild(root, tryFlock), 1) << "held: the other user is turned away";
    mine.unlock();
    EXPECT_EQ(inChild(root, tryFlock), 0) << "free: the other user takes it";
}

TEST_F(DeviceLockTest, ALockFileAnotherUserMadeInTheSharedFolderIsUsedAsItIs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a file of another user needs root";
    const QString key = DeviceLock::keyFor(QStringLiteral("standin-2"));
    const QByteArray file = QFile::encodeName(DeviceLock::pathFor(key));
    // Another user's lock file, writable by that user only, naming that user's window.
    {
        const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        const char info[] = "tavo\n4242\nalice\n";
        ASSERT_EQ(::write(fd, info, sizeof info - 1), ssize_t(sizeof info - 1));
        ASSERT_EQ(::fchown(fd, 65534, 65534), 0);
        ::close(fd);
    }
    // That user's window holds it (from another open of the file, as another process would).
    const int theirs = ::open(file.constData(), O_RDONLY);
    ASSERT_GE(theirs, 0);
    ASSERT_EQ(::flock(theirs, LOCK_EX | LOCK_NB), 0);
    DeviceLock sudo(key);
    EXPECT_FALSE(sudo.tryLock());
    EXPECT_EQ(sudo.holder(), QStringLiteral("tavo (pid 4242, user alice)"));
    ::close(theirs);
    // Once it lets go, root takes the same file (never a new one over it) and names itself.
    ASSERT_TRUE(sudo.tryLock());
    struct stat st {};
    ASSERT_EQ(::stat(file.constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    DeviceLock again(key);
    EXPECT_FALSE(again.tryLock());
    EXPECT_TRUE(again.holder().contains(QStringLiteral("pid %1, user root").arg(::getpid()))) << qPrintable(again.holder());
}

TEST_F(DeviceLockTest, TheSystemFolderIsUsedWhereThisUserMayWriteInIt)
{
    EXPECT_EQ(DeviceLock::chooseDirectory(locks, QStringLiteral("/per-user")), locks);
    EXPECT_EQ(DeviceLock::chooseDirectory(tmp.filePath(QStringLiteral("missing")), QStringLiteral("/per-user")),
              QStringLiteral("/per-user"));
    // The demo amplifier keeps its own per-user folder.
    EXPECT_TRUE(DeviceLock::defaultDirectory(true).endsWith(QStringLiteral("/demo")));
}
