// Firmware files are size-checked before they are read, and no length can overflow.
#include "device/devicefixture.h"

#include "usb/datatransfer.h"

#include <QFile>
#include <QTemporaryDir>

#include <climits>

// A file one byte over kMaxFirmwareFileSize, for both the main and the remote upgrade, must end in
// the invalid-package notice, with no question asked, no request sent and no upgrade state
// entered.
TEST_F(DeviceFixture, FirmwareFilesAboveTheLimitAreRefusedBeforeAnythingIsSent)
{
    start();
    QTemporaryDir dir;
    struct Case { const char* name; bool remote; };
    for (const Case& c : {Case{"FENN-1_APP_V1.4.bin", false}, Case{"Remote_V2.bin", true}}) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize gives the file its length without writing data, so a large case stays quick.
        ASSERT_TRUE(f.resize(DSPDevice::kMaxFirmwareFileSize + 1));   // sparse: nothing is written
        f.close();

        prompt.notices.clear();
        prompt.files = {path};
        // Every question would be answered yes, so a refusal can come only from the size check,
        // not from a declined prompt.
        prompt.answers = {true, true};
        // Requests logged after this index belong to this attempt.
        const size_t from = amp.requestLog().size();
        EXPECT_FALSE(c.remote ? dev->remoteFirmwareUpgrade() : dev->firmwareUpgrde());
        EXPECT_EQ(prompt.texts(), QStringList{"Invaid package ! Please select the correct upgrade file"});
        EXPECT_TRUE(prompt.questions.isEmpty());
        EXPECT_TRUE(requestCodes(from).isEmpty());
        EXPECT_FALSE(dev->isUpgrading());
        ASSERT_TRUE(QFile::remove(path));
    }
}

// readBlock must refuse lengths at and just below INT_MAX: it must not queue a transfer, and no
// packet may reach the sink, which counts every one it is given.
TEST(TransferLengths, ALengthWhoseWordsDoNotFitAnIntIsRefused)
{
    DataTransfer engine;
    int sent = 0;
    engine.setPacketSink([&](const UCharBuffer&) { ++sent; return true; });
    EXPECT_FALSE(engine.readBlock(CmdReadScene, INT_MAX, nullptr, true, 1000));
    EXPECT_FALSE(engine.readBlock(CmdReadScene, INT_MAX - 2, nullptr, true, 1000));
    EXPECT_EQ(engine.pendingCount(), 0);
    EXPECT_EQ(sent, 0);
}
