#pragma once

#include "common/uifixture.h"

#include "model/outputchannel.h"
#include "widgets/dialog.h"
#include "widgets/dialogcontent.h"

#include <QHash>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

// The whole window over a 16x16 stand-in amplifier, shown, with helpers that read what the
// amplifier holds and that reload the tool's image from it.
class OutputSetupTest : public UiTest
{
protected:
    // Puts the amplifier on the bus (prepare may change its image first), builds the
    // program's objects, waits for the load and shows the window.
    void start(const StandinConfig& config = StandinConfig::for16x16(),
               const std::function<void()>& prepare = {})
    {
        amp = std::make_unique<StandinAmp>(config);
        if (prepare)
            prepare();
        backend.addAmp(amp.get());
        build(config, false);
        QSignalSpy loaded(dm.get(), &DataManager::dspParamLoaded);
        ASSERT_TRUE(TestEnv::waitFor([&] { return loaded.count() > 0; }, 20000));
        window->showCentered();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Takes everything down again, so that one case can start several amplifiers.
    void stop()
    {
        window.reset();
        root.dropObjects();
        if (amp)
            backend.removeAmp(amp.get());
        amp.reset();
    }

    // Asks the amplifier for its sub-mix and microphone block and waits for it.
    bool loadMic()
    {
        QSignalSpy mic(dev16.get(), &DSPDevice::micLoaded);
        dev16->loadSubChnMix();
        return TestEnv::waitFor([&] { return mic.count() > 0; }, 20000);
    }

    // Sends what is queued and reads the whole image back from the amplifier.
    bool reload()
    {
        if (!settle())
            return false;
        QSignalSpy loaded(dm.get(), &DataManager::dspParamLoaded);
        dm->loadDspConfigs();
        return TestEnv::waitFor([&] { return loaded.count() > 0; }, 20000);
    }

    const StandinLayout& L() const { return amp->layout(); }
    float ampEnable(int c, int band) const { return amp->f32At(L().bandOffset(c, band)); }
    float ampFreq(int c, int band) const { return amp->f32At(L().bandOffset(c, band) + 4); }
    float ampGain(int c, int band) const { return amp->f32At(L().bandOffset(c, band) + 8); }
    float ampQ(int c, int band) const { return amp->f32At(L().bandOffset(c, band) + 12); }
    float ampChn(int c, int field) const { return amp->f32At(L().channelOffset(c) + field); }
    float ampVolume(int c) const { return ampChn(c, L().volume); }
    float ampDelay(int c) const { return ampChn(c, L().delay); }
    float ampPhase(int c) const { return ampChn(c, L().phase); }
    float ampOn(int c) const { return ampChn(c, L().outputEnable); }
    quint32 ampRole(int c) const { return amp->u32At(L().channelOffset(c) + L().speakerType); }
    void setAmpBand(int c, int band, float enable, float freq, float gain, float q)
    {
        const int o = L().bandOffset(c, band);
        amp->setF32At(o, enable);
        amp->setF32At(o + 4, freq);
        amp->setF32At(o + 8, gain);
        amp->setF32At(o + 12, q);
    }
    void setAmpChn(int c, int field, float v) { amp->setF32At(L().channelOffset(c) + field, v); }

    OutputChannel* ch(int i) const { return dm->channel(i); }

    // Runs `act` on the window's dialog as soon as one shows: a dialog runs its own event
    // loop, so the caller arms this first and then opens it. The flag turns true then.
    std::shared_ptr<bool> whenDialogShows(std::function<void(Dialog*)> act)
    {
        auto seen = std::make_shared<bool>(false);
        auto* poll = new QTimer(window.get());
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, [this, poll, act, seen] {
            Dialog* dialog = nullptr;
            for (Dialog* d : window->findChildren<Dialog*>())
                if (d->isVisible())
                    dialog = d;
            if (!dialog)
                return;
            poll->stop();
            poll->deleteLater();
            *seen = true;
            act(dialog);
        });
        poll->start();
        return seen;
    }

    // Commands of these codes the amplifier received since its counters were reset; a
    // resend of the same command (after a reply that came too late under load) counts once,
    // also when other requests came between the two.
    int sentCommands(std::initializer_list<quint32> codes) const
    {
        int n = 0;
        QHash<quint32, QByteArray> last;
        for (const StandinAmp::Request& r : amp->requestLog()) {
            const auto previous = last.constFind(r.command);
            const bool repeat = previous != last.constEnd() && previous.value() == r.payload;
            last.insert(r.command, r.payload);
            if (!repeat && std::find(codes.begin(), codes.end(), r.command) != codes.end())
                ++n;
        }
        return n;
    }
};
