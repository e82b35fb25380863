// A drag on the EQ graph undone with Ctrl+Z: the amplifier, the tool's copy and the drawn
// curve are flat again; Ctrl+Y brings the bend back.
#include "eqviewfixture.h"

#include "core/timing.h"
#include "eq/eqcurve.h"
#include "model/edithistory.h"

#include <QTest>

TEST_F(EQViewTest, CtrlZAfterADragMakesTheCurveFlatAgain)
{
    show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    dm->selectChannel(0);
    dm->setEQChannels({dm->channel(0)});
    ASSERT_TRUE(settle());
    const QList<QPoint> flatCurve = view()->currentCurve()->total();
    const QByteArray flatImage = amp->image();

    const int slot = 9;
    const QPointF start = view()->handlePos(slot);
    press(start);
    for (int i = 1; i <= 20; ++i) {
        dragTo(start + QPointF(i, -3.0 * i));
        now += 20;
        if (i == 10)  // the tuner holds still for a moment, listening, and drags on
            QTest::qWait(Timing::ms(EditHistory::kQuietMs) * 3);
    }
    release(start + QPointF(20, -60));
    ASSERT_TRUE(settle());
    ASSERT_GT(ampBand(0, slot, 2), 1.0f) << "the drag raised the band";
    const QList<QPoint> bentCurve = view()->currentCurve()->total();
    ASSERT_NE(bentCurve, flatCurve);
    EXPECT_EQ(dm->history()->undoName(), QStringLiteral("EQ Band 10 CH01"));

    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(settle());
    EXPECT_EQ(amp->image(), flatImage);
    EXPECT_EQ(dm->getEQGain(0, slot), 0.0);
    EXPECT_EQ(view()->currentCurve()->total(), flatCurve);
    EXPECT_EQ(view()->handlePos(slot), start);

    QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
    ASSERT_TRUE(settle());
    EXPECT_EQ(view()->currentCurve()->total(), bentCurve);
}
