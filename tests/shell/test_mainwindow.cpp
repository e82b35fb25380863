#include "common/uifixture.h"

#include "core/flowguard.h"
#include "ui/mic/micmainpanel.h"
#include "common/testenv.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTest>

TEST_F(UiTest, RatiosFollowTheWindowSizeAndAnUnchangedSizeChangesNothing)
{
    build(StandinConfig::for16x16(), false);
    QObject::disconnect(window.get(), &MainWindow::windowRatioComputed, nullptr, nullptr);
    QList<std::array<double, 3>> computed;
    int changes = 0;
    QObject::connect(window.get(), &MainWindow::windowRatioComputed,
                     [&](double x, double y, double m) {
                         computed.append({x, y, m});
                         changes += AppMetrics::setRatios(x, y, m) ? 1 : 0;
                     });
    window->showCentered();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_FALSE(computed.isEmpty());
    EXPECT_DOUBLE_EQ(computed.last()[0], 1198 / 1169.0);
    EXPECT_DOUBLE_EQ(computed.last()[1], 1.0);
    EXPECT_DOUBLE_EQ(computed.last()[2], 1.0);
    EXPECT_EQ(window->pos().x() >= 0 && window->pos().y() >= 0, true);

    // The same size again: the same ratios, so the application manager reports no change.
    const int before = changes;
    QResizeEvent same(window->size(), window->size());
    QCoreApplication::sendEvent(window.get(), &same);
    EXPECT_EQ(changes, before);

    // A window of the design size gives 1.0 for all three.
    window->setFixedSize(1169, 750);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(computed.last()[0], 1.0);
    EXPECT_DOUBLE_EQ(computed.last()[2], 1.0);
    EXPECT_EQ(changes, before + 1);
}

TEST_F(UiTest, PageButtonsRaiseOneOverlayAndRtaChangesNothing)
{
    build(StandinConfig::for16x16(), false);
    window->showCentered();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto button = [&](int id) { return titleBar()->pageGroup()->button(id); };
    auto visible = [&] {
        return QString("%1%2%3")
            .arg(home()->inputCfgPage()->isVisible())
            .arg(home()->delayGroupPage()->isVisible())
            .arg(home()->micMainPanel()->isVisible());
    };
    EXPECT_EQ(window->currentPageType(), 2);
    EXPECT_EQ(visible(), "000");

    QSignalSpy pages(window.get(), &MainWindow::currentPageChanged);
    const struct { int id; const char* overlays; } steps[] = {
        {3, "100"}, {5, "010"}, {2, "000"}, {3, "100"},
    };
    for (const auto& s : steps) {
        QTest::mouseClick(button(s.id), Qt::LeftButton);
        EXPECT_EQ(visible(), s.overlays) << "page " << s.id;
        EXPECT_EQ(pages.last().at(0).toInt(), s.id);
    }
    // MIC (shown on models with a microphone) and the unreachable RTA type.
    window->mainPanel()->doCurrentPageChanged(6);
    EXPECT_EQ(visible(), "001");
    window->mainPanel()->doCurrentPageChanged(4);
    EXPECT_EQ(visible(), "001");
    EXPECT_TRUE(button(4)->isHidden());
}

TEST_F(UiTest, OverlaysArePlacedFromTheDeviceCounts)
{
    struct Case { int outputs; int firstInputs; int inputHeight; };
    const Case cases[] = {
        {12, 8, 8 * 56},
        {13, 16, 650},  // 16 rows would be 896: capped
    };
    for (const Case& c : cases) {
        StandinConfig cfg = StandinConfig::for16x16();
        cfg.outputs = quint8(c.outputs);
        cfg.firstInputs = quint8(c.firstInputs);
        build(cfg);
        ASSERT_EQ(dm->getSource(), 0);
        window->showCentered();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->mainPanel()->doCurrentPageChanged(3);
        // Up to twelve the bar depends on whether the columns fit (the gain box tests).
        if (c.outputs > 12) {
            EXPECT_TRUE(home()->horizontalScrollBar()->isVisible()) << c.outputs;
        }
        QFrame* input = home()->inputCfgPage();
        const int left = int(120 * AppMetrics::ratioX());
        EXPECT_EQ(input->height(), c.inputHeight);
        EXPECT_EQ(input->x(), left);
        EXPECT_EQ(input->width(), int((home()->width() - 1 - left) + 3 * AppMetrics::ratioX()));
        EXPECT_EQ(home()->delayGroupPage()->height(), 224);
        // The MIC page (620 design pixels) lies within the home page.
        const QWidget* mic = home()->micMainPanel();
        EXPECT_EQ(mic->y(), 0);
        EXPECT_EQ(mic->height(), std::min(620, home()->height()));
        EXPECT_LE(mic->geometry().bottom(), home()->height() - 1);
        TearDown();
        SetUp();
    }
}

TEST_F(UiTest, TypedLettersSwitchTheDebugModeAndTheBufferIsBounded)
{
    build(StandinConfig::for16x16(), false);
    ConfigManger* cfg = ConfigManger::instance();
    auto type = [&](const QString& text) {
        for (QChar ch : text) {
            // Key codes are the upper-case letters whatever case was typed.
            const int key = ch.isLetter() ? ch.toUpper().unicode() : ch.unicode();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(window.get(), &press);
        }
    };
    type("xxPlO1nK");  // a digit in between is no letter and breaks nothing
    EXPECT_TRUE(cfg->debugMode());
    EXPECT_EQ(window->wndTitleBar()->debugMark(), "Debug");
    EXPECT_TRUE(window->typedLetters().isEmpty());

    type("q");
    EXPECT_FALSE(cfg->debugMode());
    EXPECT_TRUE(window->wndTitleBar()->debugMark().isEmpty());

    type(QString(127, QChar('a')));
    EXPECT_EQ(window->typedLetters().size(), 127);
    type("b");
    EXPECT_TRUE(window->typedLetters().isEmpty());
    // A match split across the clearing does not count.
    type(QString(126, QChar('a')) + "plo");
    type("nk");
    EXPECT_FALSE(cfg->debugMode());
}

TEST_F(UiTest, ModelCheckEnablesOrDisablesTheSurface)
{
    struct Case { quint32 code; quint8 acceptance; bool debug; bool enabled; bool family8x12 = false; };
    const Case cases[] = {
        {0xCC00B101, 8, false, true},   // accepted by the device record
        {0x8C00A102, 0, false, true},   // on the supported list: no warning before the load tells
        {0xCC00B101, 0, false, false},  // neither: "Equipment mismatch"
        {0xCC00B101, 0, true, true},    // debug mode lets any model through
        {0x6800BB31, 0, false, true, true},   // the 8x12 family's own code
    };
    for (const Case& c : cases) {
        StandinConfig cfg = c.family8x12 ? StandinConfig::for8x12(0x0101) : StandinConfig::for16x16();
        cfg.productCode = c.code;
        cfg.modelAcceptance = c.acceptance;
        ConfigManger::instance()->setDebugMode(c.debug);
        prompt.notices.clear();
        build(cfg);
        window->updateVersion();
        SCOPED_TRACE(QString::number(c.code, 16).toStdString());
        EXPECT_EQ(window->mainPanel()->isEnabled(), c.enabled);
        EXPECT_EQ(titleBar()->isMenuLimited(), !c.enabled);
        EXPECT_EQ(titleBar()->findChild<QPushButton*>("Help")->isEnabled(), c.enabled);
        EXPECT_TRUE(titleBar()->findChild<QPushButton*>("File")->isEnabled());
        EXPECT_EQ(prompt.notices.contains("Tips|Equipment mismatch"), !c.enabled);
        TearDown();
        SetUp();
    }
}

TEST_F(UiTest, DataErrorDisablesAndDebugModeReenables)
{
    build();
    window->updateVersion();
    ASSERT_TRUE(window->mainPanel()->isEnabled());
    emit manager->DspDevDataError();
    EXPECT_FALSE(window->mainPanel()->isEnabled());
    EXPECT_TRUE(titleBar()->isMenuLimited());
    EXPECT_FALSE(titleBar()->findChild<QPushButton*>("DeviceState")->isChecked());
    ConfigManger::instance()->setDebugMode(true);  // reruns the model check
    EXPECT_TRUE(window->mainPanel()->isEnabled());
    EXPECT_TRUE(titleBar()->findChild<QPushButton*>("DeviceState")->isChecked());
}

TEST_F(UiTest, ClosingByTheWindowSystemRunsTheSameCheckAndQuits)
{
    build();  // a 16x16 amplifier: no scene question
    window->showCentered();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The window system's close (Alt+F4, taskbar) arrives as a close event.
    QCloseEvent byWindowManager;
    QCoreApplication::sendEvent(window.get(), &byWindowManager);
    EXPECT_TRUE(byWindowManager.isAccepted());
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(prompt.questions.isEmpty());

    window->show();
    QTest::mouseClick(window->wndTitleBar()->findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
    EXPECT_EQ(quits, 2);
}

TEST_F(UiTest, ClosingWhileAnotherFlowRunsWaitsForItsEnd)
{
    build();
    window->showCentered();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    {
        FlowGuard upgrade("firmwareUpgrde");
        ASSERT_TRUE(upgrade.acquired());
        QCloseEvent byWindowManager;
        QCoreApplication::sendEvent(window.get(), &byWindowManager);
        EXPECT_FALSE(byWindowManager.isAccepted());
        QTest::qWait(300);
        EXPECT_EQ(quits, 0);   // still running: the program stays
    }
    EXPECT_TRUE(TestEnv::waitFor([&] { return quits == 1; }, 3000));
}

// The window keeps its design size where it fits and shrinks as a whole (both ways by the same
// factor) to a smaller available area, e.g. a 1366 x 768 screen with a 32-pixel panel.
TEST(MainWindowFit, TheWindowScalesDownToTheAvailableArea)
{
    const struct {
        QSize available;
        QSize expected;
    } cases[] = {
        {{1920, 1080}, {1198, 750}}, // room to spare
        {{1198, 750}, {1198, 750}},  // exactly the design size
        {{1366, 736}, {1175, 736}},  // 1366 x 768 less a panel: the height limits
        {{1024, 576}, {920, 576}},   // 0.768 by height; 1024 / 1198 would leave it too tall
        {{1100, 900}, {1100, 688}},  // the width limits: 1100 / 1198
        {{400, 300}, {599, 375}},    // never below half the design size
        {{0, 0}, {1198, 750}},       // no screen known
    };
    for (const auto& c : cases) {
        const QSize size = MainWindow::fittedSize(c.available);
        EXPECT_EQ(size, c.expected) << c.available.width() << "x" << c.available.height();
        if (c.available.width() >= 599 && c.available.height() >= 375) {
            EXPECT_LE(size.width(), std::max(c.available.width(), 1198 / 2));
            EXPECT_LE(size.height(), c.available.height());
        }
    }
}
