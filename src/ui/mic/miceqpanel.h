#pragma once

#include <QList>
#include <QWidget>

class DoubleSpinBox;
class FrequencyConfigBox;
class QHBoxLayout;
class QLabel;
class QSlider;
class QVBoxLayout;

// The microphone EQ: five peaking bands (frequency, gain slider and field, Q), then the
// microphone's high-pass and low-pass filters (frequency and slope). Every edit goes to the current device at once.
class MicEQPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBands = 5;

    explicit MicEQPanel(QWidget* parent = nullptr);

    DoubleSpinBox* freqBox(int band) const { return valid(band) ? m_freqBoxes.at(band) : nullptr; }
    DoubleSpinBox* gainBox(int band) const { return valid(band) ? m_gainBoxes.at(band) : nullptr; }
    DoubleSpinBox* qBox(int band) const { return valid(band) ? m_qBoxes.at(band) : nullptr; }
    QSlider* gainSlider(int band) const { return valid(band) ? m_gainSliders.at(band) : nullptr; }
    FrequencyConfigBox* highPassBox() const { return m_pHPBox; }
    FrequencyConfigBox* lowPassBox() const { return m_pLPBox; }

    // Gain in dB to slider tenths: rounded to the nearest, halves up.
    static int gainToSlider(double dB);

    void resizeContents();

public slots:
    void syncFilter(int filter);
    void syncDisplay();

private slots:
    // Edits of one band's controls (band 0-based).
    void _onFreqSpinBoxChanged(int band, double x);
    void _onGainSpinBoxChanged(int band, double x);
    void _onGainSliderChanged(int band, int v);
    void _onQsSpinBoxChanged(int band, double x);

protected:
    void changeEvent(QEvent* event) override;

private:
    static bool valid(int band) { return band >= 0 && band < kBands; }
    void retranslateUi();

    QLabel* m_pTitle = nullptr;
    QLabel* m_pFreqLabel = nullptr;
    QLabel* m_pGainLabel = nullptr;
    QLabel* m_pQsLabel = nullptr;
    QList<DoubleSpinBox*> m_freqBoxes;
    QList<QSlider*> m_gainSliders;
    QList<DoubleSpinBox*> m_gainBoxes;
    QList<DoubleSpinBox*> m_qBoxes;
    QVBoxLayout* m_pLayout = nullptr;
    QHBoxLayout* m_pBandLayout = nullptr;
    QHBoxLayout* m_pFilterLayout = nullptr;
    FrequencyConfigBox* m_pHPBox = nullptr;
    FrequencyConfigBox* m_pLPBox = nullptr;
};
