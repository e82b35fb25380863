#pragma once

#include <QFrame>

class DoubleSpinBox;
class Knob;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;

// Corner frequency (knob on a log2 scale and a frequency box) and slope (eight buttons,
// 6 to 48 dB/oct) of one crossover filter. Kind 1 is the high-pass, kind 0 the low-pass.
// In output mode (0) the box edits slot 31 or 32 of the selected output through the data
// manager, so the whole link group follows; in microphone mode (1) it edits the
// microphone's high-pass (filter 5) or low-pass (filter 6) on the current device.
class FrequencyConfigBox : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kSlopeButtons = 8;
    static constexpr int kMicHighPassFilter = 5;
    static constexpr int kMicLowPassFilter = 6;

    explicit FrequencyConfigBox(QWidget* parent = nullptr);
    ~FrequencyConfigBox() override;

    // Called once by the owner after construction: kind 1 high-pass / 0 low-pass, mode 0
    // output crossover / 1 microphone filter.
    void setup(int kind, int mode);
    int kind() const { return m_kind; }
    int mode() const { return m_mode; }
    // Output mode: 31 (high-pass) or 32 (low-pass); microphone mode: 5 or 6.
    int slot() const;

    Knob* knob() const { return m_pKnob; }
    DoubleSpinBox* freqEdit() const { return m_pFreqEdit; }
    QButtonGroup* slopeGroup() const { return m_pSlopeGroup; }
    QPushButton* slopeButton(int id) const;
    QLabel* captionLabel() const { return m_pCaptionLabel; }

    void resizeContents();

public slots:
    void syncDisplay();
    void doSpeakerTypeChanged();
    void doEditValueChanged();
    void doKnobValueChanged(qreal v, bool isSend);
    void doBtnClicked(int id);
    void doDevTypeChanged();
    void _onRecvMicEQ(int filter);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void sendFrequency(int f, bool isSend);
    void showValues(double freq, double slopeCode);

    QLabel* m_pCaptionLabel = nullptr;
    Knob* m_pKnob = nullptr;
    DoubleSpinBox* m_pFreqEdit = nullptr;
    QLabel* m_pUnitLabel = nullptr;
    QLabel* m_pSlopeLabel = nullptr;
    QLabel* m_pSlopeUnitLabel = nullptr;
    QButtonGroup* m_pSlopeGroup = nullptr;
    int m_kind = 2;
    int m_mode = 0;
    bool m_knobConnected = false;
    double m_shownFreq = -1.0;
};
