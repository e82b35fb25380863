#pragma once

#include "common/uifixture.h"

#include "device/dspdevice.h"
#include "ui/inputs/devsourceselector.h"
#include "ui/inputs/inputcfgbox.h"
#include "ui/inputs/inputcfgpage.h"
#include "ui/inputs/inputcfgtitle.h"
#include "ui/mic/micconfpanel.h"
#include "ui/mic/miceqpanel.h"
#include "ui/mic/micmainpanel.h"
#include "ui/inputs/submixpanel.h"
#include "widgets/combobox.h"
#include "widgets/doublespinbox.h"
#include "widgets/slider.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QtEndian>

#include <functional>

// The whole window over a stand-in amplifier, shown, with the sub-mix and microphone block
// loaded, and helpers that read what the amplifier holds.
class InputsTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        InputCfgBox::resetRememberedLevels();
    }

    // Puts the amplifier on the bus (prepare may change it first), builds the program's
    // objects, waits for the image and the sub-mix block and shows the window.
    void start(const StandinConfig& config = StandinConfig::for16x16(),
               const std::function<void()>& prepare = {})
    {
        amp = std::make_unique<StandinAmp>(config);
        if (prepare)
            prepare();
        backend.addAmp(amp.get());
        restart();
    }

    // Builds the program's objects again over the amplifier already on the bus: a new run
    // of the tool that reads back what the last one sent.
    void restart()
    {
        root.buildDevices();
        QSignalSpy mic8(dev8.get(), &DSPDevice::micLoaded);
        QSignalSpy mic16(dev16.get(), &DSPDevice::micLoaded);
        root.buildDataManager();
        window.reset(MainWindow::create());
        QObject::connect(window.get(), &MainWindow::windowRatioComputed,
                         [](double x, double y, double m) { AppMetrics::setRatios(x, y, m); });
        ASSERT_TRUE(TestEnv::waitFor([&] { return mic8.count() + mic16.count() > 0; }, 20000));
        window->showCentered();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Takes the program's objects down; the amplifier stays on the bus.
    void stop()
    {
        window.reset();
        root.dropObjects();
    }

    DSPDevice* dev() const { return manager->currentDevice(); }
    bool settleAll() { return TestEnv::waitFor([&] { return dev()->queuedCount() == 0; }, 20000); }

    InputCfgPage* inputPage() const { return home()->inputCfgPage(); }
    DevSourceSelector* selector() const { return window->mainPanel()->devSourceSelector(); }
    SubMixPanel* subMix() const { return titleBar()->subMixPanel(); }
    MicConfPanel* micConf() const { return home()->micMainPanel()->confPanel(); }
    MicEQPanel* micEQ() const { return home()->micMainPanel()->eqPanel(); }

    // Makes a source current through its button and lets the sub-channel rule run.
    void clickSource(int src)
    {
        QTest::mouseClick(selector()->button(src), Qt::LeftButton);
        QTest::qWait(20);
        ASSERT_TRUE(settleAll());
    }

    // What the amplifier holds.
    const StandinLayout& L() const { return amp->layout(); }
    float ampLevel(int out, int source, int in) const
    {
        if (source <= 1)
            return amp->f32At(L().mixOffset(out, source, in, false));
        return amp->f32At(L().pairOffset(out, source) + 4 * (in - (2 * source - 4)));
    }
    bool ampOn(int out, int source, int in) const
    {
        if (source <= 1)
            return amp->f32At(L().mixOffset(out, source, in, true)) != 0.0f;
        return amp->f32At(L().pairOffset(out, source) + 8 + 4 * (in - (2 * source - 4))) != 0.0f;
    }
    float blockF32(int word) const
    {
        return qFromLittleEndian<float>(amp->subMixBlock().constData() + 4 * word);
    }
    qint32 blockI32(int word) const
    {
        return qFromLittleEndian<qint32>(amp->subMixBlock().constData() + 4 * word);
    }
    void setBlockF32(int word, float v)
    {
        QByteArray b = amp->subMixBlock();
        qToLittleEndian<float>(v, b.data() + 4 * word);
        amp->setSubMixBlock(b);
    }
    void setBlockI32(int word, qint32 v)
    {
        QByteArray b = amp->subMixBlock();
        qToLittleEndian<qint32>(v, b.data() + 4 * word);
        amp->setSubMixBlock(b);
    }
    void setAmpSource(int src) { amp->setU32At(L().deviceField(L().dbSource), quint32(src)); }
    static qint32 payloadI32(const QByteArray& p, int word)
    {
        return qFromLittleEndian<qint32>(p.constData() + 4 * word);
    }
    static float payloadF32(const QByteArray& p, int word)
    {
        return qFromLittleEndian<float>(p.constData() + 4 * word);
    }
};
