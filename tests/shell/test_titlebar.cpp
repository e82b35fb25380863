/*
 * Tests the title bar. It checks the File menu in full and limited form, and the Delete Default
 * Scene entry against the scene presence mask. It also covers the keep-open Remout submenu, the
 * input priority selector and the sub-mix panel that replaces it, and the device state indicator.
 * That indicator shows connected, disconnected or unconfirmed, and a click lists values waiting to
 * be resent. Tests that try several configurations call TearDown and SetUp between cases, so each
 * build starts from a fresh fixture.
 */
#include "common/uifixture.h"
#include "shell/menutexts.h"

#include "ui/outputs/gainconfigpanel.h"
#include "ui/shell/keepopenmenu.h"
#include "ui/shell/unconfirmedlist.h"
#include "widgets/doublespinbox.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

// Finds a submenu by its action's text; the first match wins, nullptr when none.
QMenu* submenu(QMenu* menu, const QString& title)
{
    for (QAction* a : menu->actions())
        if (a->menu() && a->text() == title)
            return a->menu();
    return nullptr;
}

} // namespace

TEST_F(UiTest, FileMenuIsFullWhenEnabledAndShortWhenLimited)
{
    build();
    // The controls flag decides which menu is built, so the menu is built after it is set.
    titleBar()->setControlsEnabled(true);
    std::unique_ptr<QMenu> full(titleBar()->buildFileMenu());
    EXPECT_EQ(menuEntries(full.get()),
              QStringList({"Language", "-", "Reload", "Firmware Upgrade", "Remote Firmware Upgrade", "Remout",
                           "Factory Reset", "-", "Load Default Scene", "Save As Default Scene",
                           "!Delete Default Scene", "Load Scene From File", "Save Scene To File",
                           "-", "Load Whole Scene", "Save Whole Scene", "-", "Import EQ Filters ...",
                           "Export EQ Filters ...", "-", "Import Measurement ...", "!Clear Measurement",
                           "Measure ...", "!Export Measurement ...", "!Auto EQ ..."}));
    QMenu* language = submenu(full.get(), "Language");
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(menuEntries(language), QStringList({"English", "中文"}));
    // The language entries are checkable; the stored language 0 checks English.
    EXPECT_TRUE(language->actions().at(0)->isChecked());  // stored language 0
    EXPECT_FALSE(language->actions().at(1)->isChecked());

    titleBar()->setControlsEnabled(false);
    std::unique_ptr<QMenu> limited(titleBar()->buildFileMenu());
    // Limited, the menu keeps only the language, reload and firmware entries.
    EXPECT_EQ(menuEntries(limited.get()),
              QStringList({"Language", "-", "Reload", "Firmware Upgrade", "Remote Firmware Upgrade"}));
}

TEST_F(UiTest, DeleteDefaultSceneNeedsTwoPresentPositions)
{
    // Each mask bit marks a present scene position: 0x4 is one position, 0x5 two, 0x3FF ten. The
    // entry is enabled only from two positions on.
    const struct { quint32 mask; bool enabled; } cases[] = {
        {0x0, false}, {0x4, false}, {0x5, true}, {0x3FF, true}};
    for (const auto& c : cases) {
        build(StandinConfig::for16x16(), true, int(c.mask));
        std::unique_ptr<QMenu> menu(titleBar()->buildFileMenu());
        bool found = false;
        for (QAction* a : menu->actions()) {
            if (a->text() == "Delete Default Scene") {
                found = true;
                EXPECT_EQ(a->isEnabled(), c.enabled) << "mask " << c.mask;
            }
        }
        EXPECT_TRUE(found);
        TearDown();
        SetUp();
    }
}

TEST_F(UiTest, RemoutKeepsTheMenuOpenSendsTheTimeAndChecksOneEntry)
{
    build();
    std::unique_ptr<QMenu> menu(titleBar()->buildFileMenu());
    // qobject_cast returns null if the submenu is not a KeepOpenMenu, so the assert also checks
    // its type.
    auto* remout = qobject_cast<KeepOpenMenu*>(submenu(menu.get(), "Remout"));
    ASSERT_NE(remout, nullptr);
    QStringList texts;
    for (QAction* a : remout->actions())
        texts << a->text();
    // OFF followed by ten durations up to 10s.
    ASSERT_EQ(texts.size(), 11);
    EXPECT_EQ(texts.first(), "OFF");
    EXPECT_EQ(texts.last(), "10s");

    // Shown for real so the clicks hit each action's on-screen geometry.
    remout->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(remout));
    auto choose = [&](const QString& text) {
        for (QAction* a : remout->actions())
            if (a->text() == text)
                QTest::mouseClick(remout, Qt::LeftButton, {}, remout->actionGeometry(a).center());
    };
    auto checked = [&] {
        QStringList out;
        for (QAction* a : remout->actions())
            if (a->isChecked())
                out << a->text();
        return out;
    };

    choose("10s");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(remout->isVisible());
    // The choice is sent in milliseconds: 10s becomes 10000.
    EXPECT_EQ(dm->getRemoteTime(), 10000);
    EXPECT_EQ(checked(), QStringList({"10s"}));

    choose("OFF");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(remout->isVisible());
    EXPECT_EQ(dm->getRemoteTime(), 0);
    EXPECT_EQ(checked(), QStringList({"OFF"}));

    // Return on a keep-open entry also leaves the menu open.
    remout->setActiveAction(remout->actions().at(2));
    QTest::keyClick(remout, Qt::Key_Return);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(remout->isVisible());
    EXPECT_EQ(dm->getRemoteTime(), 2000);
    remout->close();
}

TEST_F(UiTest, PriorityEntriesFollowTheDeviceAndUsbSendsFour)
{
    build();  // the stand-in reports S/PDIF and USB, no AUX
    QComboBox* combo = titleBar()->priorityCombo();
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    // With S/PDIF and USB reported and no AUX, only these four entries exist.
    EXPECT_EQ(items, QStringList({"HIGH-IN", "LOW-IN", "SPDIF", "USB"}));

    const struct { const char* text; int priority; } picks[] = {
        {"USB", 4}, {"LOW-IN", 1}, {"SPDIF", 3}, {"HIGH-IN", 0}};
    for (const auto& p : picks) {
        combo->setCurrentText(p.text);
        ASSERT_TRUE(settle());
        EXPECT_EQ(dm->getSourcePriority(), p.priority) << p.text;
    }
    // A text that is no entry sends nothing.
    titleBar()->doCurrentIndexChanged("BT");
    ASSERT_TRUE(settle());
    EXPECT_EQ(dm->getSourcePriority(), 0);

    // A stored priority is shown by its entry after a reload.
    combo->setCurrentText("USB");
    ASSERT_TRUE(settle());
    // Reads the stored priority again and selects its entry by text.
    titleBar()->updatePriortyText();
    EXPECT_EQ(combo->currentText(), "USB");
}

TEST_F(UiTest, SubMixPanelReplacesThePrioritySelector)
{
    // Feature bits 0x09 are the record's sub-mix and microphone flags, as the case comment says;
    // 0x8C00A102 gets the sub-mix panel from its product code alone.
    const struct { quint32 code; quint8 features; bool subMix; bool mic; } cases[] = {
        {0xCC00B101, 0x00, false, false},
        {0xCC00B101, 0x09, true, true},   // the record says sub mix and microphone
        {0x8C00A102, 0x00, true, false},  // on the sub-mix list without the record saying so
    };
    for (const auto& c : cases) {
        StandinConfig cfg = StandinConfig::for16x16();
        cfg.productCode = c.code;
        cfg.featureBits = c.features;
        build(cfg);
        window->showCentered();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        SCOPED_TRACE(QString::number(c.code, 16).toStdString());
        EXPECT_EQ(titleBar()->subMixPanel()->isVisible(), c.subMix);
        EXPECT_EQ(titleBar()->priorityCombo()->isVisible(), !c.subMix);
        // Button 6 is the MIC page, shown only with a microphone.
        EXPECT_EQ(titleBar()->pageGroup()->button(6)->isVisible(), c.mic);
        auto* state = titleBar()->findChild<QPushButton*>("DeviceState");
        EXPECT_EQ(state->text(), "DEVICE CONNECTED");
        EXPECT_TRUE(state->isChecked());
        TearDown();
        SetUp();
    }
}

TEST_F(UiTest, IndicatorShowsDisconnectedAfterUnplug)
{
    build();
    auto* state = titleBar()->findChild<QPushButton*>("DeviceState");
    ASSERT_EQ(state->text(), "DEVICE CONNECTED");
    amp->unplug();
    // Allows up to 20000 ms for the unplug to be noticed.
    ASSERT_TRUE(TestEnv::waitFor([&] { return !state->isChecked(); }, 20000));
    EXPECT_EQ(state->text(), "DEVICE DISCONNECTED");
}

// A value the amplifier never acknowledged turns the indicator amber ("NOT CONFIRMED");
// a click lists it, and "Send Again" sends it: once acknowledged, the indicator is back.
TEST_F(UiTest, IndicatorTellsOfUnconfirmedValuesAndListsThem)
{
    build();
    auto* state = titleBar()->findChild<QPushButton*>("DeviceState");
    ASSERT_EQ(state->text(), "DEVICE CONNECTED");
    // The indicator is only clickable while something is unconfirmed.
    EXPECT_FALSE(state->isEnabled());
    amp->addFault({StandinFault::Silence, CmdOutputChannel, 0, 9, 0});
    dev16->setChnVolume(3, -7.5, true);
    ASSERT_TRUE(TestEnv::waitFor([&] { return state->text() == "NOT CONFIRMED"; }, 20000));
    EXPECT_TRUE(state->property("unconfirmed").toBool());
    ASSERT_TRUE(state->isEnabled());
    // Channel index 3 is CH04, the second output of box 1, hence gainEdit(1).
    GainConfigBox* box = home()->gainMutePanel()->box(1);  // outputs 3 and 4
    EXPECT_TRUE(box->gainEdit(1)->property("unconfirmed").toBool()) << "the control is not marked";
    EXPECT_FALSE(box->gainEdit(0)->property("unconfirmed").toBool());

    state->click();
    UnconfirmedList* list = nullptr;
    // The list opens in a top-level window; only a visible one counts.
    ASSERT_TRUE(TestEnv::waitFor([&] {
        const auto all = QApplication::topLevelWidgets();
        for (QWidget* w : all)
            if (auto* l = w->findChild<UnconfirmedList*>(); l && w->isVisible())
                list = l;
        return list != nullptr;
    }));
    EXPECT_EQ(list->lines(), QStringList{"CH04 gain -7.5 dB: not confirmed"});
    list->findChild<QPushButton*>("SendAgain")->click();
    ASSERT_TRUE(TestEnv::waitFor([&] { return state->text() == "DEVICE CONNECTED"; }, 20000));
    EXPECT_FALSE(state->property("unconfirmed").toBool());
    EXPECT_FALSE(box->gainEdit(1)->property("unconfirmed").toBool());
    // Channel 3's record starts at 3 record sizes; -7.5 there shows the resend reached the
    // amplifier.
    EXPECT_EQ(amp->f32At(3 * dev16->image().layout().recordSize), -7.5f);
}
