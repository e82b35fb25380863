#pragma once

#include "protocol/paramranges.h"

#include <QFrame>

class DoubleSpinBox;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class Slider;

// One cell of the Input page: the on/off switch, the level field and the level slider of
// one input (row) of the current source into one output (column).
//
// Turning an input off remembers its level and sends -40 dB; turning it on again sends the
// remembered level. The remembered levels are shared by every box of the program and kept
// per source, output and input (for a digital source per channel, left and right); they are
// not stored anywhere and are set up when the first box is made.
class InputCfgBox : public QFrame
{
    Q_OBJECT
public:
    static constexpr double kMinLevel = ParamRanges::MixLevel.min;
    static constexpr double kMaxLevel = ParamRanges::MixLevel.max;

    explicit InputCfgBox(QWidget* parent = nullptr);

    int inputRow() const { return m_row; }
    int outputColumn() const { return m_column; }
    void setPlace(int row, int column);

    QPushButton* volumeSwitch() const { return m_pVolSw; }
    DoubleSpinBox* volumeEdit() const { return m_pVolEdit; }
    Slider* volumeSlider() const { return m_pVolSlider; }

    bool isOn() const;
    double level() const;
    // Shows a level and a switch state from the amplifier, without sending anything.
    void showState(double level, bool on);

    void resizeContents();

    // The remembered level of input `in` (row, or channel 0/1 of a digital source) of
    // `source` into `output`; 0.0 outside the tables.
    static double rememberedLevel(int source, int output, int in);
    // Back to the start values (0.0 dB analogue, -15.0 dB digital). For tests.
    static void resetRememberedLevels();

signals:
    void muteStateChanged();
    void volumeChanged(qreal v);

public slots:
    void doMuteStateChanged();
    void doEditValueChanged(double val);
    void doSliderValueChanged(qreal val);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The row, or for a digital source the channel (0 left, 1 right) of the row.
    int memoryIndex(int source) const;
    static double* memorySlot(int source, int output, int in);
    void retranslateUi();

    int m_row = -1;
    int m_column = -1;
    QPushButton* m_pVolSw = nullptr;
    DoubleSpinBox* m_pVolEdit = nullptr;
    Slider* m_pVolSlider = nullptr;
    QVBoxLayout* top_v_layout = nullptr;
    QHBoxLayout* btn_h_layout = nullptr;
};
