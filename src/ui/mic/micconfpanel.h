#pragma once

#include <QFrame>

class DoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;

// The microphone's switch and its four levels (volume, echo, treble, bass). Each level has
// a slider in half-dB steps and a dB field; every edit goes to the current device at once.
class MicConfPanel : public QFrame
{
    Q_OBJECT
public:
    enum Row { Volume, Echo, Treble, Bass, RowCount };

    explicit MicConfPanel(QWidget* parent = nullptr);

    QPushButton* muteButton() const { return m_pMuteBtn; }
    QSlider* slider(int row) const;
    DoubleSpinBox* spinBox(int row) const;
    QLabel* label(int row) const;

    void resizeContents();

public slots:
    void syncDisplay();

private slots:
    void _onMuteBtnClicked();
    void _onMicVolSliderChanged(int v);
    void _onMicSpinBoxChanged(double x);
    void _onEchoSliderChanged(int v);
    void _onEchoSpinBoxChanged(double x);
    void _onTerbleSliderChanged(int v);
    void _onTerbleSpinBoxChanged(double x);
    void _onBassSliderChanged(int v);
    void _onBassSpinBoxChanged(double x);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void setLevel(int row, double dB);

    QPushButton* m_pMuteBtn = nullptr;
    QLabel* m_labels[RowCount] = {};
    QSlider* m_sliders[RowCount] = {};
    DoubleSpinBox* m_spins[RowCount] = {};
    QVBoxLayout* m_pLayout = nullptr;
};
