#pragma once

#include "eq/eqsum.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class DataManager;
class MeasurementStore;
class OutputChannelBands;

// The sum preview of the curve view: the predicted acoustic sum of the shown outputs that
// have measurements, through each one's EQ, crossover, delay, gain and polarity as the
// amplifier holds them, beside each one's own prediction. It names the largest dip in the
// crossover region and offers the polarity or delay change that removes most of it, applied
// as one undoable step.
class SumPreview : public QObject
{
    Q_OBJECT
public:
    enum State {
        Off,       // not asked for
        TooFew,    // fewer than two shown outputs with measurements
        NeedsPhase, // a measurement without phase
        Ready,
    };

    SumPreview(DataManager* dm, MeasurementStore* store, QObject* parent = nullptr);
    ~SumPreview() override;

    bool isShown() const { return m_shown; }
    void setShown(bool shown);

    // Works the sum out again at these frequencies for the outputs whose curves are shown
    // (ids 0..15); muted outputs add nothing. Cheap while only bands or settings changed.
    void update(const std::vector<double>& freq, const QList<int>& shownOutputs);

    State state() const { return m_state; }
    const EQSum& sum() const { return m_sum; }
    // The outputs in the sum, in the order of the sum's outputs.
    const QList<int>& outputs() const { return m_outputs; }
    // The output without phase when the state is NeedsPhase.
    int withoutPhase() const { return m_withoutPhase; }

    // What the preview shows, for the user: the dip ("-8.7 dB at 2.2 kHz") or why there is no sum.
    QString statusText() const;
    // The change that removes most of the dip (worked out when asked) and its button text.
    EQSumFix fix() const;
    static QString fixText(const EQSumFix& fix);
    // Applies fix() to the amplifier as one undo step; false when there is none.
    bool applyFix();

signals:
    // The sum was worked out again (state, levels or dip may differ).
    void updated();
    void shownChanged(bool shown);

private:
    DataManager* m_dm;
    MeasurementStore* m_store;
    bool m_shown = false;
    State m_state = Off;
    EQSum m_sum;
    QList<int> m_outputs;
    int m_withoutPhase = -1;
    std::vector<std::unique_ptr<OutputChannelBands>> m_bands; // per output id
    mutable bool m_fixKnown = false;
    mutable EQSumFix m_fix;
};
