// Dragging and wheeling the handles of the EQ graph, checked at the stand-in amplifier.
#include "eqviewfixture.h"

TEST_F(EQViewTest, ADragSendsEveryFifteenthStepAndTheReleaseToTheWholeLinkGroup)
{
    show();
    dm->selectChannel(0);
    dm->setEQChannels({dm->channel(0), dm->channel(5)});
    ASSERT_TRUE(settle());
    amp->resetCounters();

    const int slot = 9;  // band 10, 160 Hz
    const QPointF start = view()->handlePos(slot);
    press(start);
    ASSERT_EQ(view()->selectedBand(), slot);
    std::vector<QPointF> steps;
    for (int i = 1; i <= 40; ++i) {
        steps.push_back(start + QPointF(2 * i, -0.5 * i));
        dragTo(steps.back());
        now += 5;  // a fast drag: 5 ms per step
    }
    const QPointF end = steps.back() + QPointF(3, 0);
    release(end);
    ASSERT_TRUE(settle());

    const std::vector<SentBand> sent = sentBands();
    ASSERT_EQ(sent.size(), 8u);  // steps 1, 16, 31 and the release, for both outputs
    const QPointF expectedAt[] = {steps[0], steps[15], steps[30], end};
    for (int k = 0; k < 4; ++k) {
        for (int j = 0; j < 2; ++j) {
            const SentBand& b = sent[2 * k + j];
            SCOPED_TRACE(testing::Message() << "send " << k << " output " << b.channel);
            EXPECT_EQ(b.command, quint32(CmdEQBand));
            EXPECT_EQ(b.slot, slot);
            EXPECT_EQ(b.channel, j == 0 ? 5 : 0);  // the selected output is last in the group
            EXPECT_EQ(b.freq, float(freqAt(expectedAt[k])));
        }
    }
    // The image of both outputs holds the final values; the gain went up with the drag.
    EXPECT_EQ(ampBand(0, slot, 1), float(freqAt(end)));
    EXPECT_EQ(ampBand(5, slot, 1), float(freqAt(end)));
    EXPECT_GT(ampBand(0, slot, 2), 0.5f);
    EXPECT_EQ(ampBand(0, slot, 2), ampBand(5, slot, 2));
    EXPECT_EQ(view()->selectedBand(), -1);
}

TEST_F(EQViewTest, APauseOfMoreThan300msSendsTheNextStep)
{
    show();
    const int slot = 20;
    const QPointF start = view()->handlePos(slot);
    press(start);
    dragTo(start + QPointF(4, 0));   // sent: first step
    now += 300;
    dragTo(start + QPointF(8, 0));   // 300 ms is no pause yet
    now += 301;
    dragTo(start + QPointF(12, 0));  // sent after the pause
    now += 10;
    dragTo(start + QPointF(16, 0));
    release(start + QPointF(16, 0)); // sent
    ASSERT_TRUE(settle());
    const std::vector<SentBand> sent = sentBands();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].freq, float(freqAt(start + QPointF(4, 0))));
    EXPECT_EQ(sent[1].freq, float(freqAt(start + QPointF(12, 0))));
    EXPECT_EQ(sent[2].freq, float(freqAt(start + QPointF(16, 0))));
}

TEST_F(EQViewTest, AHighPassHandleOnlyMovesInFrequency)
{
    show();
    setAmpBand(0, EQSlot::HighPass, 4.0f, 100.0f, -3.0f, 0.7331068f, 3.0f);
    ASSERT_TRUE(reload());
    amp->resetCounters();
    const QPointF start = view()->handlePos(EQSlot::HighPass);
    press(start);
    ASSERT_EQ(view()->selectedBand(), EQSlot::HighPass);
    dragTo(start + QPointF(40, -60));  // right and well up
    release(start + QPointF(44, -70));
    ASSERT_TRUE(settle());
    const std::vector<SentBand> sent = sentBands();
    ASSERT_EQ(sent.size(), 2u);
    for (const SentBand& b : sent) {
        EXPECT_EQ(b.command, quint32(CmdHighPass));
        EXPECT_EQ(b.gain, -3.0f);
        EXPECT_EQ(b.enable, 4.0f);
    }
    EXPECT_EQ(ampBand(0, EQSlot::HighPass, 2), -3.0f);
    EXPECT_GT(ampBand(0, EQSlot::HighPass, 1), 120.0f);
    // The handle followed along the -3 dB line.
    EXPECT_NEAR(view()->handlePos(EQSlot::HighPass).y(), start.y(), 0.5);
    EXPECT_GT(view()->handlePos(EQSlot::HighPass).x(), start.x() + 30);
}

TEST_F(EQViewTest, PressAwayFromAnActiveHandleSelectsNothingAndSendsNothing)
{
    show();
    setAmpBand(0, 4, 0.0f, 50.0f, 0.0f, 2.0f);  // band 5 off: not drawn, not hit
    ASSERT_TRUE(reload());
    amp->resetCounters();
    const QPointF at = view()->handlePos(4);
    press(at);
    EXPECT_EQ(view()->selectedBand(), -1);
    dragTo(at + QPointF(10, -30));
    release(at + QPointF(10, -30));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(sentBands().empty());
}

TEST_F(EQViewTest, WheelActsOncePerWholeNotchInItsDirection)
{
    show();
    setAmpBand(0, 6, 1.0f, 80.0f, 3.0f, 2.0f);
    setAmpBand(0, 12, 1.0f, 315.0f, 3.0f, 8.95f);
    setAmpBand(0, EQSlot::LowPass, 4.0f, 8000.0f, -3.0f, 0.7071068f, 4.0f);
    ASSERT_TRUE(reload());
    amp->resetCounters();
    const QPointF band7 = view()->handlePos(6);
    const QPointF lowPass = view()->handlePos(EQSlot::LowPass);

    struct Step { QPointF at; int delta; int slot; float q; float slope; int sends; };
    const Step steps[] = {
        {band7, 30, 6, 2.0f, 4.0f, 0},    // a quarter notch: nothing
        {band7, 30, 6, 2.0f, 4.0f, 0},
        {band7, 30, 6, 2.0f, 4.0f, 0},
        {band7, 30, 6, 2.1f, 4.0f, 1},    // the fourth quarter completes a notch: Q + 0.1
        {band7, -60, 6, 2.1f, 4.0f, 1},   // half a notch down: nothing
        {band7, -120, 6, 2.0f, 4.0f, 2},  // one and a half down: one notch acted on
        {lowPass, 60, 32, 2.0f, 4.0f, 2}, // finer than a notch: the slope stays
        {lowPass, 60, 32, 2.0f, 3.0f, 3}, // a whole notch up: flatter
        {lowPass, -120, 32, 2.0f, 4.0f, 4}, // a classic notch down: steeper
        {lowPass, -240, 32, 2.0f, 6.0f, 5}, // two notches in one event
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << i++);
        wheel(s.at, s.delta);
        ASSERT_TRUE(settle());
        EXPECT_EQ(view()->selectedBand(), s.slot);
        EXPECT_NEAR(ampBand(0, 6, 3), s.q, 1e-5);
        EXPECT_EQ(ampBand(0, EQSlot::LowPass, 0), s.slope);
        EXPECT_EQ(int(sentBands().size()), s.sends);
    }

    // A notch up at Q 8.95 ends at the upper limit 9.0; the slope stops at 8 and 1.
    wheel(view()->handlePos(12), 120);
    ASSERT_TRUE(settle());
    EXPECT_NEAR(ampBand(0, 12, 3), 9.0f, 1e-5);
    for (int k = 0; k < 4; ++k)
        wheel(lowPass, -120);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampBand(0, EQSlot::LowPass, 0), 8.0f);
    for (int k = 0; k < 10; ++k)
        wheel(lowPass, 120);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ampBand(0, EQSlot::LowPass, 0), 1.0f);
}
