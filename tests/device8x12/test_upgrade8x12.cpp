#include "fixture8x12.h"

#include "core/configmanger.h"
#include "core/timing.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Builds firmware whose bytes vary and depend only on size, so installed bytes can be compared.
// Byte i is i*13+1 truncated to char, so bytes 0, 1 and 2 are 1, 14 and 27; a size of 0 gives an
// empty array.
QByteArray firmware(int size)
{
    QByteArray fw(size, '\0');
    for (int i = 0; i < size; ++i)
        fw[i] = char(i * 13 + 1);
    return fw;
}

// The assertions compare prompt texts against these strings verbatim, so they must match the
// flow's texts character for character.
const char* kInvalid = "Invaid package ! Please select the correct upgrade file";
const char* kReboot = "Device will reboot and enter upgrade process! Do you want continue ?";

class Upgrade8x12 : public Fixture8x12
{
protected:
    // The base SetUp runs first, and the previous scale is saved before it is overwritten so that
    // TearDown can put it back.
    void SetUp() override
    {
        Fixture8x12::SetUp();
        // The stand-in reboots in real time while the flow's waits are scaled: keep the
        // watchdog well above a reboot.
        m_scale = Timing::scale();
        Timing::setScale(0.05);
        // The singleton exists before any test body starts the flow, and debug mode is forced off
        // so every case starts from the same setting.
        ConfigManger::createInstance(nullptr);
        ConfigManger::instance()->setDebugMode(false);
    }
    void TearDown() override
    {
        // The scale is restored only after the base teardown, so any waits made during that
        // teardown still use the test's scale.
        ConfigManger::instance()->setDebugMode(false);
        Fixture8x12::TearDown();
        Timing::setScale(m_scale);
    }

    // Returns the full path for prompt.files. A failed open is reported as a test failure, but the
    // path is still returned. QFile closes the file when it goes out of scope, so the content is
    // on disk before the flow reads it.
    QString file(const QString& name, const QByteArray& content)
    {
        const QString path = dir.path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }

    QTemporaryDir dir;
    double m_scale = 1.0;
};

} // namespace

// The local file check of this family: the name read from the device, or the family's own
// fixed prefix for its own product code, with the minor version of the device block.
TEST_F(Upgrade8x12, FileNamesAreCheckedAgainstThisFamilysCodeAndVersion)
{
    const struct {
        const char* model;
        quint32 code;
        quint32 version;
        const char* file;
        bool accepted;
    } cases[] = {
        {"ESKO-1", 0x6800BB31, 0x00020103, "ESKO-1_APP_V2.1.bin", true},
        {"ESKO-1", 0x6800BB31, 0x00020103, "ESKO-1_APP_V9.1-rc.bin", true},
        {"ESKO-1", 0x6800BB31, 0x00020103, "ESKO-1_APP_V2.2.bin", false},
        {"ESKO-1", 0x6800BB31, 0x00020103, "FENN-1_APP_V2.1.bin", false},
        {"TARN-6", 0x4800A102, 0x00030500, "TARN-6_APP_V3.5.bin", true},
        {"TARN-6", 0x4800A102, 0x00030500, "ESKO-1_APP_V1.5.bin", false},
        {"", 0x6800BB31, 0x00020103, "ESKO-1_APP_V1.1.bin", true},     // the fixed prefix
        {"", 0x6800BB31, 0x00020103, "ESKO-1_APP_V2.1.bin", false},
        {"", 0x6800BB31, 0x00020103, "FENN-1DSP_APP_V1.1.bin", false}, // the other family's prefix
        {"", 0xCC00B101, 0x00020103, "anything.bin", true},            // nothing to check against
        {"ESKO-1", 0x6800BB31, 0x20180104, "anything.bin", true},      // the default version
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case builds a fresh device for its own configuration through useAmp and start.
        dev.reset();
        StandinConfig cfg = StandinConfig::for8x12(0x0101, c.code);
        cfg.modelString = c.model;
        cfg.firmwareVersion = c.version;
        useAmp(cfg);
        start();
        if (*c.model) {
            dev->loadProuctModel();
            ASSERT_TRUE(TestEnv::waitFor([&] { return dev->isProductModelLoaded(); }));
        }
        // Sixteen bytes are enough because no case gets past the reboot question.
        prompt.files = {file(c.file, firmware(16))};
        prompt.answers = {false};     // stop at the reboot question
        prompt.questions.clear();
        prompt.notices.clear();
        // The flow returns false whether the file is rejected or the reboot question is answered
        // no. Only accepted files raise the question, only rejected ones raise the invalid notice,
        // and neither path asks the device to enter upgrade.
        EXPECT_FALSE(dev->firmwareUpgrde());
        EXPECT_EQ(prompt.questions, c.accepted ? QStringList{kReboot} : QStringList{});
        EXPECT_EQ(prompt.texts().contains(kInvalid), !c.accepted);
        EXPECT_EQ(amp->requestCount(CmdEnterUpgrade), 0);
    }
}

TEST_F(Upgrade8x12, BothProductsUpgradeTheirFirmware)
{
    for (unsigned short pid : {0x0101, 0x0102}) {
        SCOPED_TRACE(pid);
        dev.reset();
        StandinConfig cfg = StandinConfig::for8x12(pid);
        cfg.firmwareVersion = 0x00020103;
        useAmp(cfg);
        amp->setRebootTime(20);
        start();
        dev->loadProuctModel();
        ASSERT_TRUE(TestEnv::waitFor([&] { return dev->isProductModelLoaded(); }));
        // The remote upgrade below installs only the first 600 of these bytes, so the two installs
        // carry different content.
        const QByteArray fw = firmware(1000);
        prompt.files = {file("ESKO-1_APP_V2.1.bin", fw)};
        prompt.answers = {true};
        prompt.notices.clear();
        EXPECT_TRUE(dev->firmwareUpgrde());
        EXPECT_EQ(amp->installedFirmware(), fw);
        EXPECT_TRUE(prompt.texts().contains("Upgrade success!"));
        EXPECT_FALSE(dev->isUpgrading());

        // The remote flow is checked against its own installed store, using a file with a
        // different name.
        prompt.files = {file("Remote_unit.bin", fw.left(600))};
        prompt.answers = {true};
        EXPECT_TRUE(dev->remoteFirmwareUpgrade());
        EXPECT_EQ(amp->installedRemoteFirmware(), fw.left(600));
        EXPECT_TRUE(prompt.texts().contains("Remote upgrade success!"));
    }
}
