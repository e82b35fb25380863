// The EQ graph at 1200 x 400 painted into an image: one full paint with all 16 curves, their
// handles and labels (with the curves already computed, and with every slot dirty), and one
// drag step on a link group of four visible outputs, from the mouse-move event to the
// repainted image (the data manager's setEQBand, the dirty-slot recompute, the paint).
// The drag step is measured once more with a measurement shown for the dragged output: its
// curve, the prediction that follows the drag, the target and a pending Auto EQ preview; and
// both are measured with all of that and the sum preview of four measured outputs (each
// one's prediction and their sum, recomputed on every paint).
// The program's objects run over the stand-in amplifier on the offscreen platform.
#include "benchmain.h"

#include "device/devmanager.h"
#include "device/i16o16param.h"
#include "device/i8o12param.h"
#include "eq/eqcurve.h"
#include "model/datamanager.h"
#include "model/measurementstore.h"
#include "model/sumpreview.h"
#include "standin/standinamp.h"
#include "standin/standinbackend.h"
#include "ui/eq/eqwin.h"
#include "usb/hidwatcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

struct Rig {
    StandinAmp amp{StandinConfig::for16x16()};
    StandinBackend backend;
    std::unique_ptr<DevManager> manager;
    std::unique_ptr<HidWatcher> watcher;
    std::unique_ptr<I8O12Param> dev8;
    std::unique_ptr<I16O16Param> dev16;
    std::unique_ptr<DataManager> dm;
    std::unique_ptr<eqwin> view;
    QImage image{1200, 400, QImage::Format_ARGB32_Premultiplied};
    bool ready = false;

    Rig()
    {
        // Every band of every output bent, both crossovers on: no slot takes the flat path.
        const StandinLayout& L = amp.layout();
        for (int c = 0; c < 16; ++c) {
            for (int s = 0; s < 31; ++s) {
                const int o = L.bandOffset(c, s);
                amp.setF32At(o + 8, float(((s + c) % 7) - 3) * 1.5f + 0.5f);
                amp.setF32At(o + 12, 1.0f + float(s % 5));
            }
            amp.setF32At(L.bandOffset(c, 31), 4.0f);
            amp.setF32At(L.bandOffset(c, 31) + 4, float(60 + c));
            amp.setF32At(L.bandOffset(c, 32), 8.0f);
            amp.setF32At(L.bandOffset(c, 32) + 4, float(12000 - c));
        }
        backend.addAmp(&amp);
        HidBackend::install(&backend);
        manager = std::make_unique<DevManager>();
        watcher = std::make_unique<HidWatcher>(0x2018);
        watcher->attachBackend(&backend);
        dev8 = std::make_unique<I8O12Param>(watcher.get());
        dev16 = std::make_unique<I16O16Param>(watcher.get());
        dm.reset(DataManager::createInstance(nullptr));
        bool loaded = false;
        QObject::connect(dm.get(), &DataManager::dspParamLoaded, [&] { loaded = true; });
        QElapsedTimer t;
        t.start();
        while (!loaded && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!loaded)
            return;
        view = std::make_unique<eqwin>();
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->setStyleSheet(QStringLiteral("background-color: #101010;"));
        view->resize(1200, 400);
        view->show();
        QCoreApplication::processEvents();
        view->setVisibleCurve(QList<bool>(16, true));
        ready = view->geometry().size() == QSize(1200, 400);
    }
    ~Rig()
    {
        view.reset();
        dm.reset();
        dev16.reset();
        dev8.reset();
        watcher.reset();
        manager.reset();
        HidBackend::install(nullptr);
        backend.removeAmp(&amp);
    }
    void paint()
    {
        QPainter painter(&image);
        view->render(&painter);
    }
};

Rig* rig()
{
    static Rig* r = new Rig;
    return r;
}

void BM_PaintAll16Curves(benchmark::State& state)
{
    Rig* r = rig();
    if (!r->ready) {
        state.SkipWithError("the stand-in's image did not load");
        return;
    }
    r->dm->selectChannel(0);
    r->paint();  // curves computed once
    for (auto _ : state) {
        r->paint();
        benchmark::DoNotOptimize(r->image.constBits());
    }
}

void BM_PaintAll16CurvesAllDirty(benchmark::State& state)
{
    Rig* r = rig();
    if (!r->ready) {
        state.SkipWithError("the stand-in's image did not load");
        return;
    }
    for (auto _ : state) {
        r->view->allCurveInit();
        r->paint();
        benchmark::DoNotOptimize(r->image.constBits());
    }
}

// Drags band 16 of output 6 (linked with three others, all four visible) back and forth,
// one timed step per iteration.
void dragSteps(benchmark::State& state, Rig* r)
{
    DataManager* dm = r->dm.get();
    dm->selectChannel(5);
    dm->setEQChannels({dm->channel(2), dm->channel(5), dm->channel(9), dm->channel(13)});
    QList<bool> visible(16, false);
    for (int c : {2, 5, 9, 13})
        visible[c] = true;
    r->view->setVisibleCurve(visible);
    r->paint();
    const int slot = 15;
    const QPointF start = r->view->handlePos(slot);
    QMouseEvent press(QEvent::MouseButtonPress, start, r->view->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(r->view.get(), &press);
    if (r->view->selectedBand() != slot) {
        state.SkipWithError("the handle was not hit");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        // Back and forth over 40 pixels, so every step changes frequency and gain.
        const int k = i++ % 80;
        const QPointF at = start + QPointF(k < 40 ? k : 80 - k, (k < 40 ? -k : k - 80) * 0.5);
        QMouseEvent move(QEvent::MouseMove, at, r->view->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(r->view.get(), &move);
        r->paint();
        benchmark::DoNotOptimize(r->image.constBits());
        if (i % 15 == 0) {
            // Lets the command queue hand the sent step to the stand-in, outside the timing.
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    QMouseEvent release(QEvent::MouseButtonRelease, start, r->view->mapToGlobal(start), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(r->view.get(), &release);
}

void BM_DragStepLinkGroupOfFour(benchmark::State& state)
{
    Rig* r = rig();
    if (!r->ready) {
        state.SkipWithError("the stand-in's image did not load");
        return;
    }
    dragSteps(state, r);
}

// A measurement as dense as a sweep export: 48 points per octave with room ripple, and a
// phase (the driver 1 ms + chn x 0.1 ms away) so that it can be summed.
EQMeasurement benchMeasurement(int chn)
{
    EQMeasurement m;
    m.name = QStringLiteral("bench.txt");
    for (double f = 20.0; f <= 20000.0; f *= std::pow(2.0, 1.0 / 48.0)) {
        m.freq.push_back(f);
        m.spl.push_back(80.0 + 6.0 * std::sin(std::log(f) * (7.0 + chn)) + (f < 60.0 ? -10.0 : 0.0));
        const double deg = -360.0 * f * (1.0 + 0.1 * chn) / 1000.0;
        m.phase.push_back(deg - 360.0 * std::round(deg / 360.0));
    }
    return m;
}

// Output 6's measurement, the target and an Auto EQ preview; with sum, also measurements for
// outputs 3, 10 and 14 and the sum preview on.
void showMeasurements(Rig* r, bool sum)
{
    MeasurementStore* store = r->dm->measurements();
    store->set(5, benchMeasurement(5), QString());
    store->setTarget(EQTarget(EQTarget::BassShelfTilt));
    std::array<EQBandValues, EQSlot::BandCount> preview;
    for (int b = 0; b < EQSlot::BandCount; ++b)
        preview[b] = {1.0, DataManager::geqFrequencies().at(b), (b % 5) - 2.0, 2.0, EQ_PEAK};
    store->setPreview(5, preview);
    if (sum) {
        for (int c : {2, 9, 13})
            store->set(c, benchMeasurement(c), QString());
        r->view->sumPreview()->setShown(true);
    }
}

void hideMeasurements(Rig* r)
{
    r->view->sumPreview()->setShown(false);
    for (int c : {2, 5, 9, 13})
        r->dm->measurements()->clear(c);
    r->dm->measurements()->clearPreview();
}

void BM_DragStepWithMeasurement(benchmark::State& state)
{
    Rig* r = rig();
    if (!r->ready) {
        state.SkipWithError("the stand-in's image did not load");
        return;
    }
    showMeasurements(r, false);
    dragSteps(state, r);
    hideMeasurements(r);
}

void BM_DragStepWithMeasurementAndSum(benchmark::State& state)
{
    Rig* r = rig();
    if (!r->ready) {
        state.SkipWithError("the stand-in's image did not load");
        return;
    }
    showMeasurements(r, true);
    dragSteps(state, r);
    if (r->view->sumPreview()->state() != SumPreview::Ready || r->view->sumPreview()->outputs().size() != 4)
        state.SkipWithError("the sum of the four outputs was not drawn");
    hideMeasurements(r);
}

void BM_PaintAll16CurvesAllDirtyWithMeasurementAndSum(benchmark::State& state)
{
    Rig* r = rig();
    if (!r->ready) {
        state.SkipWithError("the stand-in's image did not load");
        return;
    }
    r->dm->selectChannel(5);
    r->view->setVisibleCurve(QList<bool>(16, true));
    showMeasurements(r, true);
    for (auto _ : state) {
        r->view->allCurveInit();
        r->paint();
        benchmark::DoNotOptimize(r->image.constBits());
    }
    if (r->view->sumPreview()->state() != SumPreview::Ready || r->view->sumPreview()->outputs().size() != 4)
        state.SkipWithError("the sum of the four outputs was not drawn");
    hideMeasurements(r);
}

BENCHMARK(BM_PaintAll16Curves)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PaintAll16CurvesAllDirty)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DragStepLinkGroupOfFour)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DragStepWithMeasurement)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DragStepWithMeasurementAndSum)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PaintAll16CurvesAllDirtyWithMeasurementAndSum)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
