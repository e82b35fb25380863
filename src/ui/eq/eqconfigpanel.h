#pragma once

#include <QFrame>
#include <QList>

class DataManager;
class EQSlider;

// The label column left of the band strips: "Type", "dB", "Freq" and "Q" on the strip rows,
// and the gain scale 12 .. -12 dB along the sliders.
class EQdBRule : public QFrame
{
    Q_OBJECT
public:
    explicit EQdBRule(QWidget* parent = nullptr);

    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    double step() const { return m_step; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_min = -12;
    double m_max = 12;
    double m_step = 6;
};

// The 31 band strips of the selected output, ruler first. Edits go to the data manager and
// so to the whole link group; the strips redraw from its signals.
class EQConfigPanel : public QFrame
{
    Q_OBJECT
public:
    explicit EQConfigPanel(QWidget* parent = nullptr);

    EQSlider* slider(int band) const { return m_sliders.value(band); }
    const QList<EQSlider*>& sliders() const { return m_sliders; }
    EQdBRule* rule() const { return m_pRule; }
    void resizeContents();

public slots:
    void syncDisplay();
    void doEQTypeChanged();
    // Edits of the strip of one band.
    void doGainValueChanged(int band, qreal gv);
    void doFrequencyChanged(int band, int f);
    void doQValueChanged(int band, qreal qv);

private:
    DataManager* m_dm;
    QList<EQSlider*> m_sliders;
    EQdBRule* m_pRule;
};
