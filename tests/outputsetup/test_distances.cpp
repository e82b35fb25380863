// "Distances ..." on the Delay page: delays from the speakers' distances, as one undo step.
#include "outputfixture.h"

#include "model/edithistory.h"
#include "ui/outputs/delaygrouppage.h"
#include "ui/outputs/delayunit.h"
#include "ui/outputs/distancesdialog.h"
#include "ui/outputs/gainconfigpanel.h"
#include "widgets/dialog.h"
#include "widgets/doublespinbox.h"
#include "widgets/linkswitcher.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <map>

// Starts without delay groups and with delays shown in ms, and leaves it so.
class DistancesDialogTest : public OutputSetupTest
{
protected:
    void SetUp() override
    {
        OutputSetupTest::SetUp();
        clearSettings();
    }
    void TearDown() override
    {
        clearSettings();
        OutputSetupTest::TearDown();
    }
    static void clearSettings()
    {
        QSettings settings(QStringLiteral("norvik"), QStringLiteral("tavo"));
        settings.remove(QStringLiteral("Delay"));
        settings.remove(QStringLiteral("Setup/DelayUnit"));
        settings.sync();
    }
};

class DistancesTest : public DistancesDialogTest, public ::testing::WithParamInterface<bool>
{
protected:
    bool is16() const { return GetParam(); }
    DSPDevice* device() const { return is16() ? static_cast<DSPDevice*>(dev16.get()) : dev8.get(); }
    bool settleAll()
    {
        return TestEnv::waitFor([&] { return dev16->queuedCount() == 0 && dev8->queuedCount() == 0; }, 20000);
    }
    std::vector<float> ampDelays(int n) const
    {
        std::vector<float> out;
        for (int i = 0; i < n; ++i)
            out.push_back(ampDelay(i));
        return out;
    }

    // Clicks "Distances ...", lets `fill` work on the dialog's content and ends it with OK
    // (confirm) or Cancel.
    void viaDialog(const std::function<void(DistancesContent*)>& fill, bool confirm)
    {
        const auto shown = whenDialogShows([fill, confirm](Dialog* dialog) {
            auto* content = qobject_cast<DistancesContent*>(dialog->content());
            ASSERT_NE(content, nullptr);
            fill(content);
            if (confirm)
                QTest::mouseClick(content->okButton(), Qt::LeftButton);
            else
                dialog->reject();
        });
        QTest::mouseClick(home()->delayGroupPage()->distancesButton(), Qt::LeftButton);
        EXPECT_TRUE(*shown) << "no distances dialog";
    }
};

// Two ties: outputs 3 and 4 are a linked pair of the delay/phase boxes, outputs 5 and 11
// share delay group 1. Distances in cm (the unit that goes with delays shown in ms):
// 168.6 cm is the farthest; 134.3, 100.0 and 65.7 cm are 1, 2 and 3 ms nearer at 20 °C.
TEST_P(DistancesTest, DelaysFromDistancesRespectLinksAndUndoInOneStep)
{
    const int n = is16() ? 16 : 12;
    ConfigManger::instance()->setDelayGroup(4, 0);
    ConfigManger::instance()->setDelayGroup(10, 0);
    start(is16() ? StandinConfig::for16x16() : StandinConfig::for8x12(), [&] {
        setAmpChn(3, L().delay, 1.0f);
        setAmpChn(5, L().delay, 0.5f);
        setAmpChn(9, L().delay, 2.0f);
        setAmpChn(10, L().delay, 4.0f);
    });
    ASSERT_EQ(DevManager::instance()->currentDevice(), device());
    QTest::mouseClick(titleBar()->pageGroup()->button(5), Qt::LeftButton);
    ASSERT_TRUE(home()->delayGroupPage()->distancesButton()->isVisible());
    EXPECT_EQ(home()->delayGroupPage()->distancesButton()->text(), "Distances ...");
    QTest::mouseClick(home()->delayPhasePanel()->box(1)->linkSwitcher()->button(), Qt::LeftButton);
    ASSERT_TRUE(home()->delayPhasePanel()->box(1)->isLinked());
    const std::vector<float> before = ampDelays(n);

    // Cancel leaves everything as it was, even with distances typed.
    viaDialog([](DistancesContent* c) { QTest::keyClicks(c->distanceEdit(0), "300"); }, false);
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(ampDelays(n), before);

    const int stepsBefore = dm->history()->undoCount();
    viaDialog(
        [&](DistancesContent* c) {
            EXPECT_EQ(c->unitBox()->currentText(), "cm");
            EXPECT_FALSE(c->okButton()->isEnabled()) << "no distance given yet";
            EXPECT_NE(c->distanceEdit(n - 1), nullptr);
            EXPECT_EQ(c->distanceEdit(n), nullptr);
            const std::map<int, const char*> typed = {{0, "168.6"}, {1, "134.3"}, {2, "100"}, {4, "65.7"}};
            for (const auto& [i, text] : typed)
                QTest::keyClicks(c->distanceEdit(i), text);
            EXPECT_TRUE(c->okButton()->isEnabled());
            EXPECT_EQ(c->delayLabel(4)->text(), "3.00 ms");
            EXPECT_EQ(c->delayLabel(10)->text(), "7.00 ms");
        },
        true);
    ASSERT_TRUE(settleAll());

    std::vector<float> expected = before;
    expected[0] = 0.0f;
    expected[1] = 1.0f;
    expected[2] = 2.0f;
    expected[3] = 1.0f + 2.0f;  // linked to output 3, which moved by 2 ms
    expected[4] = 3.0f;
    expected[10] = 4.0f + 3.0f; // in the group of output 5, which moved by 3 ms
    // Output 6 (0.5 ms) and output 10 (2 ms) have no distance and no tie: they stay.
    EXPECT_EQ(ampDelays(n), expected);
    EXPECT_EQ(home()->delayPhasePanel()->box(1)->delayEdit(1)->value(), 3.0);
    EXPECT_EQ(home()->delayPhasePanel()->box(5)->delayEdit(0)->value(), 7.0);

    ASSERT_EQ(dm->history()->undoCount(), stepsBefore + 1);
    EXPECT_EQ(dm->history()->undoName(), "Time Alignment");
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(settleAll());
    EXPECT_EQ(ampDelays(n), before);
    EXPECT_EQ(home()->delayPhasePanel()->box(1)->delayEdit(1)->value(), 1.0);
    EXPECT_EQ(dm->history()->undoCount(), stepsBefore);
}

INSTANTIATE_TEST_SUITE_P(BothFamilies, DistancesTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Family16x16" : "Family8x12"; });

// The preview follows unit and temperature; a distance beyond what 15 ms covers stops at
// 15 ms and the row says so; the preview is shown in the delay unit the pages use.
TEST_F(DistancesDialogTest, PreviewFollowsUnitTemperatureAndLimit)
{
    DistancesContent c({0.0, 0.0}, {-1, -1});
    c.unitBox()->setCurrentIndex(c.unitBox()->findData(int(TimeAlign::Metre)));
    c.distanceEdit(1)->setText(QStringLiteral("6"));
    c.distanceEdit(0)->setText(QStringLiteral("0"));
    EXPECT_EQ(c.delayLabel(0)->text(), "15.00 ms (limit)");
    EXPECT_EQ(c.delayLabel(1)->text(), "0.00 ms");
    c.unitBox()->setCurrentIndex(c.unitBox()->findData(int(TimeAlign::Centimetre)));
    c.distanceEdit(1)->setText(QStringLiteral("351.6"));
    EXPECT_EQ(c.delayLabel(0)->text(), "10.25 ms");  // 343 m/s at 20 °C
    c.temperatureBox()->setValue(35);
    EXPECT_EQ(c.delayLabel(0)->text(), "10.00 ms");
    DelayUnit::store(DelayUnit::Cm);
    DistancesContent inCm({0.0, 0.0}, {-1, -1});
    EXPECT_EQ(inCm.unitBox()->currentText(), "cm");
    inCm.distanceEdit(0)->setText(QStringLiteral("34.3"));
    inCm.distanceEdit(1)->setText(QStringLiteral("0"));
    EXPECT_EQ(inCm.delayLabel(1)->text(), "34.3 cm");
    DelayUnit::store(DelayUnit::Inch);
    EXPECT_EQ(DistancesContent({0.0}, {-1}).unitBox()->currentText(), "inch");
}
