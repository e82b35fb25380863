/*
 * Tests StartPanel on top of the DeviceWorld fixture. The tests cover paging through models two at
 * a time, picking a model from a slot, the OK button handing that model's product code to the
 * device manager, dragging the panel by its title strip, inactive slots while a device is open,
 * and the instance() accessor that creates the panel and shows it. Each test gets a freshly shown
 * panel that is destroyed before the fixture's own teardown.
 */
#include "widgetsfixture.h"

#include "ui/shell/startpanel.h"

#include "common/testenv.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// The panel is created after DeviceWorld::SetUp, so the device manager and device already exist.
// It is destroyed in the reverse order.
class StartPanelTest : public DeviceWorld
{
protected:
    void SetUp() override
    {
        DeviceWorld::SetUp();
        panel = std::make_unique<StartPanel>();
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }

    void TearDown() override
    {
        panel.reset();
        DeviceWorld::TearDown();
    }

    // The click lands at the middle of a rectangle given in the panel's own coordinates.
    void click(const QRect& area) { QTest::mouseClick(panel.get(), Qt::LeftButton, Qt::NoModifier, area.center()); }

    std::unique_ptr<StartPanel> panel;
};

} // namespace

TEST_F(StartPanelTest, PagesByTwoBetweenZeroAndFour)
{
    EXPECT_EQ(panel->firstShownModel(), 0);
    click(panel->previousButtonRect());
    EXPECT_EQ(panel->firstShownModel(), 0) << "previous at 0 changes nothing";

    QList<int> seen;
    for (int i = 0; i < 3; ++i) {
        click(panel->nextButtonRect());
        seen << panel->firstShownModel();
    }
    // Each next press adds 2 to the first shown model, up to 4.
    EXPECT_EQ(seen, (QList<int>{2, 4, 4})) << "next at 4 changes nothing";

    seen.clear();
    for (int i = 0; i < 3; ++i) {
        click(panel->previousButtonRect());
        seen << panel->firstShownModel();
    }
    EXPECT_EQ(seen, (QList<int>{2, 0, 0}));
    EXPECT_EQ(panel->selectedModel(), -1);
    // With nothing selected, the selection stays at -1 and OK stays hidden.
    EXPECT_FALSE(panel->okButton()->isVisible());
}

TEST_F(StartPanelTest, ModelNineIsDescribedAndOkHandsItsCode)
{
    click(panel->nextButtonRect());
    click(panel->nextButtonRect());
    ASSERT_EQ(panel->firstShownModel(), 4);
    // A slot shows the model firstShownModel plus the slot index, here 4 + 5 = 9. In
    // SlotsShowTheModelsOfTheirPage, slot 1 on the page starting at 2 is model 3.
    click(panel->slotPictureRect(5));
    ASSERT_EQ(panel->selectedModel(), 9);

    EXPECT_TRUE(panel->descriptionLabel()->isVisible());
    EXPECT_EQ(panel->descriptionLabel()->text(),
              QStringLiteral("TARN-11\nIN: 8 Channels OUT: 12 Cannels\n32Bit Resolution 48KHz samping"));
    ASSERT_TRUE(panel->okButton()->isVisible());

    QSignalSpy changed(manager.get(), &DevManager::DspDevChanged);
    QTest::mouseClick(panel->okButton(), Qt::LeftButton);
    EXPECT_EQ(manager->productCode(), 0x8C00A102u);
    EXPECT_EQ(changed.count(), 1);
    // The output count of 12 matches the twelve outputs that the description gives for model 9.
    EXPECT_EQ(manager->outputCount(), 12);
    EXPECT_FALSE(panel->isVisible()) << "the panel closes when the device manager reports the model";
}

TEST_F(StartPanelTest, SlotsShowTheModelsOfTheirPage)
{
    // Slot 0 of the first page is model 0 (48 kHz); slot 1 of the second page is model 3
    // (96 kHz).
    click(panel->slotPictureRect(0));
    EXPECT_EQ(panel->selectedModel(), 0);
    EXPECT_TRUE(panel->descriptionLabel()->text().startsWith(QStringLiteral("TARN-1\nIN: 4 Channels OUT: 6 Cannels")));
    EXPECT_TRUE(panel->descriptionLabel()->text().endsWith(QStringLiteral("48KHz samping")));

    click(panel->nextButtonRect());
    click(panel->slotPictureRect(1));
    EXPECT_EQ(panel->selectedModel(), 3);
    EXPECT_TRUE(panel->descriptionLabel()->text().endsWith(QStringLiteral("96KHz samping")));

    // A press outside every slot keeps the selection.
    QTest::mouseClick(panel.get(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 400));
    EXPECT_EQ(panel->selectedModel(), 3);
}

TEST_F(StartPanelTest, TitleStripDragsThePanel)
{
    const QPoint start = panel->pos();
    const QPoint press(300, 10);
    // A press in the title strip starts dragging and hides the description.
    QTest::mousePress(panel.get(), Qt::LeftButton, Qt::NoModifier, press);
    EXPECT_FALSE(panel->descriptionLabel()->isVisible());
    ASSERT_TRUE(panel->isDragging());

    const QPoint to = press + QPoint(40, 25);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(panel->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(panel.get(), &move);
    // The panel moves by the same offset the pointer moved.
    EXPECT_EQ(panel->pos(), start + QPoint(40, 25));

    QTest::mouseRelease(panel.get(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_FALSE(panel->isDragging());
}

TEST_F(StartPanelTest, WithADeviceOpenTheSlotsSelectNothing)
{
    // An amplifier that is open but not yet identified: the slots are inactive.
    panel.reset();
    // The panel is built again after the amplifier is plugged in, so it is created while a device
    // is open.
    plugAmplifier();
    ASSERT_TRUE(device->isOpen());
    panel = std::make_unique<StartPanel>();
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    click(panel->slotPictureRect(2));
    EXPECT_EQ(panel->selectedModel(), -1);
    click(panel->nextButtonRect());
    EXPECT_EQ(panel->firstShownModel(), 0);

    // Once it identifies itself the device manager reports it and the panel closes.
    EXPECT_TRUE(TestEnv::waitFor([&] { return !panel->isVisible(); }));
    EXPECT_EQ(manager->currentDevice(), device.get());
}

TEST_F(StartPanelTest, AccessorCreatesOnceAndShows)
{
    panel.reset();
    // The fixture's panel is released first, so the accessor starts with no existing panel.
    ASSERT_EQ(StartPanel::current(), nullptr);
    StartPanel* first = StartPanel::instance();
    EXPECT_TRUE(first->isVisible());
    first->hide();
    // A second call returns the same panel and shows it again after it was hidden.
    EXPECT_EQ(StartPanel::instance(), first);
    EXPECT_TRUE(first->isVisible());
    delete first;
    EXPECT_EQ(StartPanel::current(), nullptr);
}
