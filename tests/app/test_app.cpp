#include "core/configmanger.h"
#include "app/instanceguard.h"
#include "app/sliderfocuslook.h"
#include "app/sysmanager.h"
#include "app/translation.h"
#include "common/testenv.h"
#include "widgets/appmetrics.h"
#include "ui/scenes/sceneprompt.h"
#include "widgets/slider.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLockFile>
#include <QPixmap>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

mode_t modeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

QString tr(const char* context, const char* text) { return QCoreApplication::translate(context, text); }

// How many connections a signal of obj has (QObject::receivers is protected).
struct ReceiverPeek : QObject
{
    static int count(const QObject* obj, const char* signal) { return (obj->*(&ReceiverPeek::receivers))(signal); }
};
int receiverCount(const QObject* obj, const char* signal) { return ReceiverPeek::count(obj, signal); }

// Points the session's runtime folder at a private one for the length of a test.
class ScopedRuntimeDir
{
public:
    ScopedRuntimeDir() : m_old(qgetenv("XDG_RUNTIME_DIR"))
    {
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    }
    ~ScopedRuntimeDir()
    {
        if (m_old.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", m_old);
    }
    QString path() const { return m_dir.path(); }

private:
    QByteArray m_old;
    QTemporaryDir m_dir;
};

} // namespace

// ---- Single instance -------------------------------------------------------------------

TEST(InstanceGuard, SocketLivesInTheUsersOwnRuntimeFolderWithUserOnlyAccess)
{
    ScopedRuntimeDir runtime;
    EXPECT_EQ(InstanceGuard::defaultDirectory(), runtime.path());

    InstanceGuard guard(QStringLiteral("TAVO"));
    EXPECT_EQ(guard.serverName(), runtime.path() + QStringLiteral("/TAVO"));
    ASSERT_TRUE(guard.listen());
    EXPECT_TRUE(guard.holdsLock());
    const mode_t m = modeOf(guard.serverName());
    EXPECT_TRUE(S_ISSOCK(m));
    EXPECT_EQ(m & 077, 0u) << std::oct << (m & 0777);
}

TEST(InstanceGuard, ARuntimeFolderOthersCanEnterIsNotUsed)
{
    ScopedRuntimeDir runtime;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0777);
    const QString dir = InstanceGuard::defaultDirectory();
    EXPECT_NE(dir, runtime.path());
    EXPECT_EQ(modeOf(dir) & 077, 0u) << qPrintable(dir);
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
}

TEST(InstanceGuard, ASecondGuardFindsTheFirst)
{
    QTemporaryDir dir;
    InstanceGuard first(QStringLiteral("TAVO"), dir.path());
    InstanceGuard second(QStringLiteral("TAVO"), dir.path());
    EXPECT_FALSE(second.otherInstanceAnswers(100));
    ASSERT_TRUE(first.listen());
    QSignalSpy knocked(&first, &InstanceGuard::newConnection);
    EXPECT_TRUE(second.otherInstanceAnswers(500));
    EXPECT_TRUE(knocked.wait(2000));
}

TEST(InstanceGuard, ALeftoverSocketIsRemovedOnlyWhenItsOwnerIsProvenGone)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("TAVO"));
    {
        QFile leftover(name);   // what a crashed instance leaves behind
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    }

    // A live instance holds the lock: its socket is never removed.
    {
        QLockFile live(dir.filePath(QStringLiteral("TAVO.lock")));
        ASSERT_TRUE(live.tryLock(0));
        InstanceGuard guard(QStringLiteral("TAVO"), dir.path());
        EXPECT_FALSE(guard.listen());
        EXPECT_FALSE(guard.holdsLock());
        EXPECT_TRUE(QFile::exists(name));
        EXPECT_FALSE(S_ISSOCK(modeOf(name)));
    }

    // Nobody holds the lock: the file is stale and gets replaced by a live socket.
    InstanceGuard guard(QStringLiteral("TAVO"), dir.path());
    EXPECT_TRUE(guard.listen());
    EXPECT_TRUE(S_ISSOCK(modeOf(name)));
}

namespace {

// The probe program (see instance_probe.cpp) in a private runtime folder.
class ProbeRun
{
public:
    explicit ProbeRun(const QString& runtime)
    {
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    void start(QProcess& p, const QStringList& args = {}) const
    {
        p.setProcessEnvironment(m_env);
        p.start(QStringLiteral(TAVO_INSTANCE_PROBE), args);
    }

private:
    QProcessEnvironment m_env;
};

const QString kWarned =
    QStringLiteral("warning|Warning!!!|The program has been opened, please check!|modal=1");

} // namespace

// The knock raises the start panel while it is up and leaves a main window that was never
// shown hidden; once the main window has been shown, it is restored.
TEST(QSingleApplication, SecondStartWarnsAndQuitsWhileTheFirstRaisesTheRightWindow)
{
    struct Case { const char* mode; const char* raised; };
    for (const Case& c : {Case{"panel", "raised|panel=1|main=0"}, Case{"main", "raised|panel=0|main=1"}}) {
        SCOPED_TRACE(c.mode);
        QTemporaryDir runtime;
        ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
        const ProbeRun run(runtime.path());

        QProcess first;
        run.start(first, {QString::fromLatin1(c.mode)});
        ASSERT_TRUE(first.waitForStarted(5000));
        ASSERT_TRUE(first.waitForReadyRead(10000));
        const QString hello = QString::fromUtf8(first.readLine()).trimmed();
        EXPECT_EQ(hello, QStringLiteral("listening|%1/TAVO|1").arg(runtime.path()));

        QProcess second;
        run.start(second);
        ASSERT_TRUE(second.waitForFinished(15000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(QString::fromUtf8(second.readAllStandardOutput()).trimmed(), kWarned);

        ASSERT_TRUE(first.waitForFinished(15000));
        EXPECT_EQ(first.exitCode(), 0);
        EXPECT_EQ(QString::fromUtf8(first.readAllStandardOutput()).trimmed(), QLatin1String(c.raised));
    }
}

// A running instance that cannot be reached (its socket is gone, or it does not accept in
// time) still holds the lock: a second start warns and quits instead of running beside it.
TEST(QSingleApplication, ALiveInstanceThatDoesNotAnswerStillStopsASecondStart)
{
    QTemporaryDir runtime;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    const ProbeRun run(runtime.path());

    QProcess first;
    run.start(first, {QStringLiteral("panel")});
    ASSERT_TRUE(first.waitForStarted(5000));
    ASSERT_TRUE(first.waitForReadyRead(10000));
    first.readLine();
    // The first instance's channel disappears (a cleaner emptied the folder, say).
    const QString socket = runtime.path() + QStringLiteral("/TAVO");
    ASSERT_TRUE(QFile::exists(socket));
    ASSERT_TRUE(QFile::remove(socket));

    QProcess second;
    run.start(second);
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(second.readAllStandardOutput()).trimmed(), kWarned);
    EXPECT_FALSE(QFile::exists(socket));   // nothing took the running instance's place

    first.kill();
    first.waitForFinished(5000);

    // The owner is gone now: the next start is a normal first instance again.
    QProcess third;
    run.start(third, {QStringLiteral("panel")});
    ASSERT_TRUE(third.waitForStarted(5000));
    ASSERT_TRUE(third.waitForReadyRead(10000));
    EXPECT_EQ(QString::fromUtf8(third.readLine()).trimmed(),
              QStringLiteral("listening|%1|1").arg(socket));
    third.kill();
    third.waitForFinished(5000);
}

TEST(SliderFocusLook, TheProgramsSliderTakesTheHandleImageOfItsFocusState)
{
    Slider vertical;
    vertical.setOrientation(Slider::Vertical);
    Slider horizontal;
    horizontal.setOrientation(Slider::Horizontal);
    SliderFocusLook::apply(&vertical, &horizontal);
    EXPECT_EQ(vertical.handleImage(), QStringLiteral("://images/slider-handle.png"));
    EXPECT_EQ(horizontal.handleImage(), QStringLiteral("://images/h-slider-handleIn.png"));
    for (const char* image : {"://images/slider-handle.png", "://images/slider-handleIn.png",
                              "://images/h-slider-handle.png", "://images/h-slider-handleIn.png"})
        EXPECT_FALSE(QPixmap(QString::fromLatin1(image)).isNull()) << image;
}

// ---- Translations ------------------------------------------------------------------------

TEST(Translation, LanguageZeroOneOtherPicksTheTranslator)
{
    const struct
    {
        int language;
        bool installed;
        const char* file;
        const char* notice;
    } cases[] = {
        {1, true, ":/language/lang_zh_cn.qm", "提示"},
        {0, true, ":/language/lang_en_us.qm", "Notice"},
        {1, true, ":/language/lang_zh_cn.qm", "提示"},
        {2, false, nullptr, "Notice"},
        {-1, false, nullptr, "Notice"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Translation::install(c.language), c.installed) << c.language;
        EXPECT_EQ(tr("MsgBox", "Notice"), QString::fromUtf8(c.notice)) << c.language;
        if (c.file) {
            EXPECT_EQ(Translation::translator()->filePath(), QString::fromLatin1(c.file));
            EXPECT_FALSE(Translation::translator()->isEmpty());
        }
    }
}

TEST(Translation, EveryAreasChineseSourcesAreMergedIntoOneFile)
{
    ASSERT_TRUE(Translation::install(1));
    EXPECT_EQ(tr("DelayCloser", "The program has been opened, please check!"),
              QStringLiteral("程序已经打开，请检查！"));
    EXPECT_EQ(tr("OptionDialog", "Cancel"), QStringLiteral("取消"));
    Translation::install(-1);
}

// ---- Application manager ------------------------------------------------------------------

TEST(SysManager, BuildsTheProcessWideObjectsAndAppliesLookAndLanguage)
{
    {
        QSettings s(QStringLiteral("norvik"), QStringLiteral("tavo"));
        s.setValue(QStringLiteral("Start/Language"), 1);
        s.sync();
    }
    auto* mgr = new SysManager(nullptr);
    EXPECT_EQ(SysManager::instance(), mgr);

    // Both style sheets, common first.
    const QString sheet = qApp->styleSheet();
    const int common = sheet.indexOf(QStringLiteral("common.qss"));
    const int panels = sheet.indexOf(QStringLiteral("panels.qss"));
    EXPECT_GE(common, 0);
    EXPECT_GT(panels, common);
    EXPECT_TRUE(sheet.contains(QStringLiteral("#DialogTitle")));

    EXPECT_EQ(mgr->font().family(), QStringLiteral("微软雅黑"));
    EXPECT_EQ(mgr->font().pixelSize(), 14);

    ASSERT_NE(ConfigManger::instance(), nullptr);
    EXPECT_EQ(ConfigManger::instance()->parent(), mgr);
    // The stored EQ mode reaches the data manager through one connection, not two.
    EXPECT_EQ(receiverCount(ConfigManger::instance(), SIGNAL(eqTypeLoaded(int))), 1);
    // The real dialogs, the scene dialogs included.
    EXPECT_NE(dynamic_cast<ScenePrompt*>(UserPrompt::instance()), nullptr);

    // The stored language was installed; a switch stores it and takes effect at once.
    EXPECT_EQ(tr("MsgBox", "Notice"), QStringLiteral("提示"));
    mgr->setLanguage(0);
    EXPECT_EQ(ConfigManger::instance()->language(), 0);
    EXPECT_EQ(Translation::translator()->filePath(), QStringLiteral(":/language/lang_en_us.qm"));
    mgr->setLanguage(7);
    EXPECT_EQ(ConfigManger::instance()->language(), 7);
    EXPECT_EQ(tr("OptionDialog", "Cancel"), QStringLiteral("Cancel"));

    // The main window is shown on request once it is registered.
    mgr->showMainWindows();   // none yet: nothing happens
    QWidget window;
    mgr->setMainWindow(&window);
    mgr->showMainWindows();
    EXPECT_TRUE(window.isVisible());

    delete mgr;
    EXPECT_EQ(SysManager::instance(), nullptr);
    EXPECT_EQ(ConfigManger::instance(), nullptr);
    EXPECT_EQ(UserPrompt::instance(), nullptr);
    qApp->setStyleSheet(QString());
    Translation::install(-1);
}

TEST(SysManager, WindowRatiosSignalOnlyWhenOneChanges)
{
    SysManager mgr;
    // The main window has already sized itself to the screen: start from its ratios.
    QSignalSpy changed(&mgr, &SysManager::windowRatioChanged);
    mgr.setWindowRatio(mgr.ratioX(), mgr.ratioY(), mgr.ratioMin());
    EXPECT_EQ(changed.count(), 0);
    mgr.setWindowRatio(1.0, 1.0, 1.0);
    changed.clear();
    mgr.setWindowRatio(1.25, 1.0, 1.0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(mgr.ratioX(), 1.25);
    EXPECT_DOUBLE_EQ(AppMetrics::ratioX(), 1.25);   // what the widgets size themselves with
    mgr.setWindowRatio(1.25, 1.0, 1.0);
    EXPECT_EQ(changed.count(), 1);
    mgr.setWindowRatio(1.25, 1.0, 0.9);
    EXPECT_EQ(changed.count(), 2);
    mgr.setWindowRatio(1.0, 1.0, 1.0);
    qApp->setStyleSheet(QString());
}
