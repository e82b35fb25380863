/*
 * Checks the settings store behind ConfigManger: where its file lives, that one instance exists
 * while its parent lives, the defaults on a first start, and that each setter writes its key to
 * disk at once. It also checks how unreadable values read back, which signals fire, and that debug
 * mode stays in memory only. The fixture wipes the store first and creates the instance under an
 * owner object, so deleting the owner clears it.
 */
#include "core/configmanger.h"
#include "common/testenv.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test starts from an empty settings file and its own ConfigManger.
class ConfigMangerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The same organisation and application names the manager writes under; clearing and
        // syncing them gives each test an empty file.
        QSettings s(QStringLiteral("norvik"), QStringLiteral("tavo"));
        s.clear();
        s.sync();
        m_owner = std::make_unique<QObject>();
        cfg = ConfigManger::createInstance(m_owner.get());
    }
    void TearDown() override { m_owner.reset(); }

    QString fileOnDisk() const
    {
        // Reads the raw file text, so tests see what reached the disk rather than a cached value;
        // an unreadable file gives an empty string.
        QFile f(cfg->settingsFileName());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    ConfigManger* cfg = nullptr;
    std::unique_ptr<QObject> m_owner;
};

} // namespace

TEST_F(ConfigMangerTest, SettingsLiveInThePrivateTestHomeNeverTheRealOne)
{
    const QString file = QDir::cleanPath(cfg->settingsFileName());
    // The test main points HOME at a temporary folder before anything is read.
    EXPECT_TRUE(file.startsWith(QDir::cleanPath(qEnvironmentVariable("HOME")) + QLatin1Char('/')))
        << qPrintable(file);
    EXPECT_TRUE(QDir::cleanPath(qEnvironmentVariable("HOME")).startsWith(QDir::tempPath()))
        << qPrintable(qEnvironmentVariable("HOME"));
}

TEST_F(ConfigMangerTest, SingleInstanceIsCreatedOnceAndClearedWithItsParent)
{
    QObject other;
    // A second call returns the existing instance and keeps its first parent.
    EXPECT_EQ(ConfigManger::createInstance(&other), cfg);
    EXPECT_EQ(ConfigManger::instance(), cfg);
    EXPECT_EQ(cfg->parent(), m_owner.get());
    // Deleting the parent destroys the instance, after which instance() reports null.
    m_owner.reset();
    EXPECT_EQ(ConfigManger::instance(), nullptr);
}

TEST_F(ConfigMangerTest, DefaultsOnAFirstStart)
{
    EXPECT_EQ(cfg->language(), 0);
    EXPECT_EQ(cfg->eqType(), 0);
    for (int chn = 0; chn < 16; ++chn)
        EXPECT_EQ(cfg->delayGroup(chn), -1) << chn;
    EXPECT_FALSE(cfg->debugMode());
}

TEST_F(ConfigMangerTest, EveryWriteReachesTheFileAtOnceUnderItsKey)
{
    cfg->setLanguage(1);
    EXPECT_TRUE(fileOnDisk().contains(QStringLiteral("[Start]\nLanguage=1"))) << qPrintable(fileOnDisk());
    cfg->setEQType(1);
    EXPECT_TRUE(fileOnDisk().contains(QStringLiteral("[Setup]\nEQType=1"))) << qPrintable(fileOnDisk());
    cfg->setDelayGroup(11, 2);
    // QSettings writes the nested key Delay/Group/CH11 in the INI file under its section, with a
    // backslash.
    EXPECT_TRUE(fileOnDisk().contains(QStringLiteral("Group\\CH11=2"))) << qPrintable(fileOnDisk());

    EXPECT_EQ(cfg->language(), 1);
    EXPECT_EQ(cfg->eqType(), 1);
    EXPECT_EQ(cfg->delayGroup(11), 2);
    EXPECT_EQ(cfg->delayGroup(1), -1);   // "CH1" is not a prefix match of "CH11"

    // A fresh store (as after a restart) sees the values.
    QSettings fresh(QStringLiteral("norvik"), QStringLiteral("tavo"));
    EXPECT_EQ(fresh.value(QStringLiteral("Delay/Group/CH11")).toInt(), 2);
}

TEST_F(ConfigMangerTest, AStoredValueThatIsNotANumberReadsAsZero)
{
    QSettings s(QStringLiteral("norvik"), QStringLiteral("tavo"));
    s.setValue(QStringLiteral("Start/Language"), QStringLiteral("chinese"));
    s.setValue(QStringLiteral("Delay/Group/CH3"), QStringLiteral("x"));
    s.sync();
    EXPECT_EQ(cfg->language(), 0);
    // A stored non-number gives 0, while a missing channel key gives -1, as checked above.
    EXPECT_EQ(cfg->delayGroup(3), 0);
}

TEST_F(ConfigMangerTest, EqTypeHandsTheValueReadOnEveryCall)
{
    cfg->setEQType(1);
    QSignalSpy spy(cfg, &ConfigManger::eqTypeLoaded);
    EXPECT_EQ(cfg->eqType(), 1);
    EXPECT_EQ(cfg->eqType(), 1);
    // Each read emits eqTypeLoaded carrying the value.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
}

TEST_F(ConfigMangerTest, DebugModeSignalsOnEverySetEvenWithoutChange)
{
    QSignalSpy spy(cfg, &ConfigManger::debugModeChanged);
    cfg->setDebugMode(true);
    cfg->setDebugMode(true);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(cfg->debugMode());
    cfg->setDebugMode(false);
    EXPECT_EQ(spy.count(), 3);
    EXPECT_FALSE(cfg->debugMode());
    // Not persisted.
    EXPECT_FALSE(fileOnDisk().contains(QStringLiteral("ebug")));
}
