// The band strips, the bypass bar and the display switches, checked at the stand-in.
#include "eqviewfixture.h"

#include "widgets/doublespinbox.h"
#include "widgets/slider.h"
#include "widgets/threeswitchbtn.h"

#include <QComboBox>
#include <QLineEdit>

TEST_F(EQViewTest, ChoosingAPF1MarksTheBandOnEveryLinkedOutputAndLeavesItOutOfTheTotal)
{
    show();
    for (int c : {2, 4})
        setAmpBand(c, 4, 1.0f, 250.0f, 6.0f, 2.0f, 0.0f);
    ASSERT_TRUE(reload());
    dm->selectChannel(4);
    dm->setEQChannels({dm->channel(2), dm->channel(4)});
    ASSERT_TRUE(settle());
    amp->resetCounters();
    EQCurve* curve = view()->curve(4);
    const EQPlotGeometry& g = view()->plotGeometry();
    const int at250 = int(std::lround(g.freqToX(250)));
    view()->grab();  // paints, so the dirty slots are recomputed
    ASSERT_GT(curve->total()[at250].y(), int(g.dbToY(5.0f)));

    BgCComboBox* type = panel()->slider(4)->typeBox();
    EXPECT_FALSE(type->isHighlighted());
    type->setFocus();
    QTest::keyClick(type, Qt::Key_Down);  // PEAK -> APF1
    ASSERT_TRUE(settle());
    EXPECT_EQ(type->currentText(), QStringLiteral("APF1"));
    EXPECT_TRUE(type->isHighlighted());
    EXPECT_EQ(type->fillColor(), QColor(152, 62, 188));
    const std::vector<SentBand> sent = sentBands();
    ASSERT_EQ(sent.size(), 2u);
    for (const SentBand& b : sent) {
        EXPECT_EQ(b.slot, 4);
        EXPECT_EQ(b.type, 9.0f);
    }
    EXPECT_EQ(ampBand(2, 4, 4), 9.0f);
    EXPECT_EQ(ampBand(4, 4, 4), 9.0f);
    view()->grab();
    EXPECT_EQ(curve->total()[at250].y(), 0);

    QTest::keyClick(type, Qt::Key_Up);  // back to PEAK
    ASSERT_TRUE(settle());
    EXPECT_FALSE(type->isHighlighted());
    EXPECT_EQ(ampBand(2, 4, 4), 0.0f);
}

TEST_F(EQViewTest, EnableCircleShowsOffFlatAndBent)
{
    show();
    struct Case { int band; float enable; float gain; int state; bool checked; };
    const Case cases[] = {
        {0, 1.0f, 0.05f, 0, true},   // on and flat: white
        {1, 1.0f, -0.05f, 0, true},
        {2, 1.0f, 0.1f, 1, true},    // on and bent: green
        {3, 1.0f, -0.1f, 1, true},
        {4, 0.0f, 6.0f, 2, false},   // off: red whatever the gain
        {5, 0.0f, 0.0f, 2, false},
    };
    for (const Case& c : cases)
        setAmpBand(0, c.band, c.enable, 1000.0f, c.gain, 2.0f, 0.0f);
    ASSERT_TRUE(reload());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "band " << c.band);
        threeSwitchBtn* b = panel()->slider(c.band)->enableButton();
        EXPECT_EQ(b->state(), c.state);
        EXPECT_EQ(b->isChecked(), c.checked);
    }

    // A click switches the band off on the stand-in, and the circle turns red.
    amp->resetCounters();
    threeSwitchBtn* b = panel()->slider(2)->enableButton();
    QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampBand(0, 2, 0), 0.0f);
    EXPECT_EQ(b->state(), 2);
}

TEST_F(EQViewTest, StripEditsReachTheLinkGroup)
{
    show();
    dm->selectChannel(1);
    dm->setEQChannels({dm->channel(1), dm->channel(3)});
    ASSERT_TRUE(settle());
    EQSlider* s = panel()->slider(10);
    // Typed into the boxes, as a user would (Enter takes the value).
    auto type = [](DoubleSpinBox* box, const QString& text) {
        box->setFocus();
        box->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    };
    type(s->frequencyBox(), QStringLiteral("1K2"));
    type(s->gainBox(), QStringLiteral("4.5"));
    type(s->qBox(), QStringLiteral("6.2"));
    ASSERT_TRUE(settle());
    for (int c : {1, 3}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(ampBand(c, 10, 1), 1200.0f);
        EXPECT_EQ(ampBand(c, 10, 2), 4.5f);
        EXPECT_NEAR(ampBand(c, 10, 3), 6.2f, 1e-5);
    }
    EXPECT_EQ(s->gainSlider()->value(), 4.5);

    // In GEQ mode the frequency and Q boxes are fixed.
    dm->setEQType(EqMode::GEQ);
    EXPECT_FALSE(s->frequencyBox()->isEnabled());
    EXPECT_FALSE(s->qBox()->isEnabled());
    EXPECT_TRUE(s->gainBox()->isEnabled());
    dm->setEQType(EqMode::PEQ);
    EXPECT_TRUE(s->frequencyBox()->isEnabled());
}

TEST_F(EQViewTest, BypassOfALinkedPairAndTheBypassButton)
{
    show();
    dm->selectChannel(2);
    dm->setEQChannels({dm->channel(2), dm->channel(4)});
    ASSERT_TRUE(settle());
    auto ampBypass = [&](int c) { return amp->f32At(L().channelOffset(c) + L().bypass) != 0.0f; };

    QTest::mouseClick(bar()->channelButton(2), Qt::LeftButton);  // CH3, linked with CH5
    ASSERT_TRUE(settle());
    for (int c = 0; c < 16; ++c) {
        SCOPED_TRACE(c);
        const bool expected = c == 2 || c == 4;
        EXPECT_EQ(ampBypass(c), expected);
        EXPECT_EQ(bar()->channelButton(c)->isChecked(), expected);
    }
    // An output outside the link group is bypassed alone.
    QTest::mouseClick(bar()->channelButton(9), Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(ampBypass(9));
    EXPECT_FALSE(ampBypass(8));
    EXPECT_FALSE(bar()->bypassButton()->isChecked());

    // Bypass sets all sixteen; un-bypassing one keeps it checked until none is bypassed.
    QTest::mouseClick(bar()->bypassButton(), Qt::LeftButton);
    ASSERT_TRUE(settle());
    for (int c = 0; c < 16; ++c)
        EXPECT_TRUE(ampBypass(c)) << c;
    EXPECT_TRUE(bar()->bypassButton()->isChecked());
    QTest::mouseClick(bar()->channelButton(0), Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(ampBypass(0));
    EXPECT_TRUE(bar()->bypassButton()->isChecked());
    QTest::mouseClick(bar()->bypassButton(), Qt::LeftButton);
    ASSERT_TRUE(settle());
    for (int c = 0; c < 16; ++c)
        EXPECT_FALSE(ampBypass(c)) << c;
    EXPECT_FALSE(bar()->bypassButton()->isChecked());
}

TEST_F(EQViewTest, ResetFlattensTheLinkGroupAndKeepsTheCrossovers)
{
    show();
    for (int c : {0, 1})
        setAmpBand(c, 7, 1.0f, 123.0f, 5.0f, 7.0f);
    setAmpBand(0, EQSlot::HighPass, 2.0f, 90.0f, -3.0f, 0.7071068f, 3.0f);
    ASSERT_TRUE(reload());
    dm->setEQChannels({dm->channel(0), dm->channel(1)});
    QTest::mouseClick(bar()->resetButton(), Qt::LeftButton);
    ASSERT_TRUE(settle());
    for (int c : {0, 1}) {
        EXPECT_EQ(ampBand(c, 7, 1), 100.0f);
        EXPECT_EQ(ampBand(c, 7, 2), 0.0f);
        EXPECT_EQ(ampBand(c, 7, 3), 3.0f);
    }
    EXPECT_EQ(ampBand(0, EQSlot::HighPass, 1), 90.0f);
    EXPECT_EQ(panel()->slider(7)->gainBox()->value(), 0.0);
}

TEST_F(EQViewTest, DisplaySwitchesFollowTheLinkGroupAndDecideWhatIsDrawn)
{
    show();
    auto checked = [&] {
        QList<int> on;
        for (int c = 0; c < 16; ++c)
            if (switches()->button(c)->isChecked())
                on << c;
        return on;
    };
    auto visible = [&] {
        QList<int> on;
        for (int c = 0; c < 16; ++c)
            if (view()->curve(c)->isVisible())
                on << c;
        return on;
    };
    EXPECT_EQ(checked(), QList<int>({0}));
    EXPECT_EQ(visible(), QList<int>({0}));

    dm->selectChannel(6);
    dm->setEQChannels({dm->channel(3), dm->channel(6), dm->channel(11)});
    EXPECT_EQ(checked(), QList<int>({3, 6, 11}));
    EXPECT_EQ(visible(), QList<int>({3, 6, 11}));
    EXPECT_TRUE(view()->curve(6)->isCurrent());
    EXPECT_FALSE(view()->curve(3)->isCurrent());
    EXPECT_EQ(view()->currentChannel(), 6);

    // A click shows another output's curve as well.
    QTest::mouseClick(switches()->button(14), Qt::LeftButton);
    EXPECT_EQ(visible(), QList<int>({3, 6, 11, 14}));
    EXPECT_FALSE(switches()->button(14)->barRect().isEmpty());
    EXPECT_TRUE(switches()->button(13)->barRect().isEmpty());

    // Selecting an output without links leaves only its switch on.
    dm->selectChannel(9);
    EXPECT_EQ(checked(), QList<int>({9}));
    EXPECT_EQ(visible(), QList<int>({9}));
}

TEST_F(EQViewTest, ATwelveOutputDeviceHidesCH13ToCH16)
{
    StandinConfig config = StandinConfig::for16x16();
    config.outputs = 12;
    show(config);
    for (int c = 0; c < 16; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(bar()->channelButton(c)->isHidden(), c >= 12);
        EXPECT_EQ(switches()->button(c)->isHidden(), c >= 12);
    }
}

TEST_F(EQViewTest, TheGraphDrawsTheVisibleCurvesInTheirColours)
{
    show();
    setAmpBand(0, 15, 1.0f, 500.0f, 9.0f, 1.0f);
    setAmpBand(3, 15, 1.0f, 500.0f, -9.0f, 1.0f);
    ASSERT_TRUE(reload());
    dm->setEQChannels({dm->channel(0), dm->channel(3)});
    // Pixels of a curve's colour, also where antialiasing blended it with the dark
    // background: same direction in RGB, at least a third of its brightness.
    auto countColour = [](const QImage& img, const QColor& c) {
        const double cr = c.red(), cg = c.green(), cb = c.blue();
        const double cn = std::sqrt(cr * cr + cg * cg + cb * cb);
        int n = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const QColor p = img.pixelColor(x, y);
                const double pn = std::sqrt(double(p.red() * p.red() + p.green() * p.green() + p.blue() * p.blue()));
                if (pn < cn / 3)
                    continue;
                if ((p.red() * cr + p.green() * cg + p.blue() * cb) / (pn * cn) > 0.985)
                    ++n;
            }
        }
        return n;
    };
    view()->setStyleSheet(QStringLiteral("background-color: black;"));  // as the program's sheet
    QImage both = view()->grab().toImage();
    const int blue = countColour(both, eqwin::channelColor(0));
    const int green = countColour(both, eqwin::channelColor(3));
    EXPECT_GT(blue, 200);   // the selected output: a 3 pixel wide line and its handles
    EXPECT_GT(green, 100);
    EXPECT_GT(blue, green);
    // Across the line beside the bent band's handle, where the two curves are apart: three
    // pixels of the selected output's colour (the centre and one to each side), one or two
    // of the other's.
    auto across = [&](const QImage& img, const QColor& c) {
        const int x = int(view()->handlePos(15).x()) + 9;
        return countColour(img.copy(x, 0, 1, img.height()), c);
    };
    EXPECT_GE(across(both, eqwin::channelColor(0)), 3);
    EXPECT_LE(across(both, eqwin::channelColor(3)), 2);
    dm->selectChannel(3);
    ASSERT_TRUE(settle());
    const QImage swapped = view()->grab().toImage();
    EXPECT_GE(across(swapped, eqwin::channelColor(3)), 3);
    EXPECT_LE(across(swapped, eqwin::channelColor(0)), 2);
    dm->selectChannel(0);
    ASSERT_TRUE(settle());

    // An output that is off is drawn dotted: far fewer pixels of its colour.
    dm->setChnVolume(3, dm->getChnVolume(3), false);
    ASSERT_TRUE(settle());
    ASSERT_FALSE(dm->isOutputEnabled(3));
    const int dotted = countColour(view()->grab().toImage(), eqwin::channelColor(3));
    EXPECT_LT(dotted, green * 3 / 4);
    EXPECT_GT(dotted, 10);

    // Switched off, the curve is gone.
    QTest::mouseClick(switches()->button(3), Qt::LeftButton);
    EXPECT_EQ(countColour(view()->grab().toImage(), eqwin::channelColor(3)), 0);
}

// Outputs changed outside the link group's band edits are redrawn from their new values at
// once: a copy target, an output whose bypass is switched, the outputs of a new link group.
TEST_F(EQViewTest, CurvesOfCopiedBypassedAndNewlyLinkedOutputsFollowAtOnce)
{
    show();
    setAmpBand(0, 4, 1.0f, 250.0f, 6.0f, 2.0f, 0.0f);
    ASSERT_TRUE(reload());
    dm->selectChannel(2);
    dm->setEQChannels({dm->channel(2)});
    view()->setVisibleCurve(QList<bool>(16, true));
    const EQPlotGeometry& g = view()->plotGeometry();
    const int at250 = int(std::lround(g.freqToX(250)));
    auto lifted = [&](int chn) {
        view()->grab();  // paints, so the dirty slots are recomputed
        return view()->curve(chn)->total()[at250].y() > int(g.dbToY(5.0f));
    };
    ASSERT_TRUE(lifted(0));
    ASSERT_FALSE(lifted(5));

    dm->copyOutputSettings(0, {5});
    ASSERT_TRUE(settle());
    EXPECT_TRUE(lifted(5)) << "copy target";

    dm->setChnBypass(5, true);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(lifted(5)) << "bypassed";
    dm->setChnBypass(5, false);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(lifted(5)) << "bypass off";

    // A value changed without any change signal (set on the device object directly):
    // linking the output draws it from what it holds.
    dev16->setEQBand(7, 4, 250, 6.0, 2.0, 1, false);
    EXPECT_FALSE(lifted(7));
    dm->setEQChannels({dm->channel(7), dm->channel(2)});
    EXPECT_TRUE(lifted(7)) << "newly linked";
}
