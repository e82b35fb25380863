#pragma once

#include "widgets/combobox.h"

#include <QFrame>

class DoubleSpinBox;
class Slider;
class threeSwitchBtn;

// The filter type box of one EQ band: items "PEAK", "APF1", "APF2" for the filter types 0,
// 9 and 8. It paints its whole area as one filled rectangle with the current text centred:
// light grey with black text, purple with white text while highlighted (an all-pass type).
class BgCComboBox : public ComboBox
{
    Q_OBJECT
public:
    explicit BgCComboBox(int band, QWidget* parent = nullptr);

    int band() const { return m_band; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on);
    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_band;
    bool m_highlighted = false;
};

// The strip of one EQ band (0..30): enable switch, filter type, gain box, gain slider,
// frequency box and Q box. User edits leave as signals (gain, frequency, Q, for the panel)
// or go straight to the data manager (type, enable); the display setters show model values
// with the target control's signals blocked.
class EQSlider : public QFrame
{
    Q_OBJECT
public:
    explicit EQSlider(int band, QWidget* parent = nullptr);

    int band() const { return m_band; }

    void showFrequency(int freq);
    void showQ(double q);
    void showGain(double gain);
    void showFilterType(int type);
    // Checked when enabled; red when off, white when on and flat (|gain| < 0.1 dB), green
    // otherwise. The gain is the band's own, not the box's text rounded to one decimal.
    void showEnabled(bool enabled, double gain);
    // Frequency and Q boxes are fixed in graphic EQ mode.
    void setFrequencyEditable(bool editable);

    threeSwitchBtn* enableButton() const { return m_pEnableBtn; }
    BgCComboBox* typeBox() const { return m_pTypeBox; }
    DoubleSpinBox* gainBox() const { return m_pGainEdit; }
    DoubleSpinBox* frequencyBox() const { return m_pFreqEdit; }
    DoubleSpinBox* qBox() const { return m_pQEdit; }
    Slider* gainSlider() const { return m_pGainSlider; }

    void resizeContents();

signals:
    void frequencyChanged(int v);
    void gainValueChanged(qreal v);
    void qValueChanged(qreal v);

public slots:
    void doEnableBtnClicked();
    void doSliderValueChanged(qreal v);
    // One of the band's value edits (gain, frequency or Q) changed.
    void doEditVlaueChanged(DoubleSpinBox* from);
    void doCurrIndexChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    threeSwitchBtn* m_pEnableBtn;
    BgCComboBox* m_pTypeBox;
    DoubleSpinBox* m_pGainEdit;
    DoubleSpinBox* m_pFreqEdit;
    DoubleSpinBox* m_pQEdit;
    Slider* m_pGainSlider;
    int m_band;
};
