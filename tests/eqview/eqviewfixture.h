#pragma once

#include "common/uifixture.h"

#include "eq/eqcurve.h"
#include "eq/eqplotgeometry.h"
#include "model/outputchannel.h"
#include "ui/eq/eqconfigpanel.h"
#include "ui/eq/eqslider.h"
#include "ui/eq/eqwavecontroler.h"
#include "ui/eq/eqwin.h"
#include "ui/eq/waveswitchbox.h"
#include "protocol/cmdcode.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <cstring>
#include <vector>

// One band command as the stand-in received it.
struct SentBand {
    quint32 command;
    int channel;
    int slot;
    float enable, freq, gain, q, type;
};

// The whole program's window over a stand-in amplifier, shown, with a clock for the drag
// throttle that the test steps by hand.
class EQViewTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        eqwin::setDragClock([this] { return now; });
    }
    void TearDown() override
    {
        eqwin::setDragClock(nullptr);
        UiTest::TearDown();
    }

    void show(const StandinConfig& config = StandinConfig::for16x16())
    {
        build(config);
        window->showCentered();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(settle());
        amp->resetCounters();
    }

    eqwin* view() const { return home()->eqView(); }
    EQConfigPanel* panel() const { return home()->eqConfigPanel(); }
    EQWaveControler* bar() const { return home()->eqWaveControler(); }
    WaveSwitchBox* switches() const { return home()->waveSwitcher(); }

    const StandinLayout& L() const { return amp->layout(); }
    // Sets one band slot in the stand-in's image (before build, or followed by a reload).
    void setAmpBand(int c, int slot, float enable, float freq, float gain, float q, float type = -1)
    {
        const int o = L().bandOffset(c, slot);
        amp->setF32At(o, enable);
        amp->setF32At(o + 4, freq);
        amp->setF32At(o + 8, gain);
        amp->setF32At(o + 12, q);
        if (type >= 0)
            amp->setF32At(o + 16, type);
    }
    float ampBand(int c, int slot, int field) const { return amp->f32At(L().bandOffset(c, slot) + 4 * field); }
    // Reads the image again after the stand-in's was changed. The suite's shortened waits give
    // a whole-image read 50 ms; on a loaded machine that can run out, so a read that gave up
    // is asked for again (at most three times).
    bool reload()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            QSignalSpy loaded(dm.get(), &DataManager::dspParamLoaded);
            dm->loadDspConfigs();
            if (TestEnv::waitFor([&] { return loaded.count() > 0; }, 20000) && settle())
                return true;
        }
        return false;
    }

    // The band commands (EQ band, high-pass, low-pass) received since the last reset. The
    // suite's shortened waits make the link resend a command whose reply is late; a resend
    // repeats the previous request exactly and is counted once.
    std::vector<SentBand> sentBands() const
    {
        std::vector<SentBand> out;
        QByteArray previous;
        for (const StandinAmp::Request& r : amp->requestLog()) {
            if (r.command != CmdEQBand && r.command != CmdHighPass && r.command != CmdLowPass)
                continue;
            const QByteArray key = QByteArray::number(r.command) + r.payload;
            if (key == previous)
                continue;
            previous = key;
            auto i32 = [&](int o) { qint32 v; std::memcpy(&v, r.payload.constData() + o, 4); return int(v); };
            auto f32 = [&](int o) { float v; std::memcpy(&v, r.payload.constData() + o, 4); return v; };
            out.push_back({r.command, i32(0), i32(4), f32(16), f32(20), f32(24), f32(28), f32(32)});
        }
        return out;
    }

    // Real input events, delivered the way the application delivers them.
    void mouse(QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, pos, view()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view(), &e);
    }
    void press(QPointF pos) { mouse(QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton); }
    void dragTo(QPointF pos) { mouse(QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton); }
    void release(QPointF pos) { mouse(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton); }
    void wheel(QPointF pos, int delta)
    {
        QWheelEvent e(pos, view()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(view(), &e);
    }

    // The frequency a drag to a widget position sends.
    int freqAt(QPointF pos) const
    {
        const EQPlotGeometry& g = view()->plotGeometry();
        return int(std::clamp(g.xToFreq(float(g.toPlot(pos).x())), 20.0f, 20000.0f));
    }

    qint64 now = 1000000;
};
