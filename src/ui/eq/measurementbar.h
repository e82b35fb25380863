#pragma once

#include <QFrame>

class DataManager;
class MeasurementStore;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;
class SumPreview;

// The row above the curve view while the selected output has a measurement: its name, the
// band its mean level is normalised over, the shift of the shown curves, the target, and
// the Measure, Auto EQ and clear buttons; with a sum preview, its switch, the dip it names
// and the button of the change that removes most of it. Hidden while the selected output has
// none.
class MeasurementBar : public QFrame
{
    Q_OBJECT
public:
    explicit MeasurementBar(QWidget* parent = nullptr);

    QSpinBox* bandLowBox() const { return m_bandLow; }
    QSpinBox* bandHighBox() const { return m_bandHigh; }
    QDoubleSpinBox* shiftBox() const { return m_shift; }
    QComboBox* targetBox() const { return m_target; }
    QPushButton* autoEQButton() const { return m_autoEQ; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* sumButton() const { return m_sumToggle; }
    QLabel* sumStatus() const { return m_sumStatus; }
    QPushButton* sumFixButton() const { return m_sumFix; }

    // The sum preview the switch turns on and whose dip and change the row shows.
    void setSumPreview(SumPreview* preview);
    // "Measure ...", or "Measure Again" once an Auto EQ was applied to the output.
    QPushButton* measureButton() const { return m_measure; }

public slots:
    // Shows the selected output's values, or hides the row when it has no measurement.
    void syncDisplay();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void doTargetChosen(int index);
    void doBandEdited();
    void showSum();
    void showSumFix();
    int selected() const;

    DataManager* m_dm = nullptr;
    MeasurementStore* m_store = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_levelLabel = nullptr;
    QLabel* m_hzLabel = nullptr;
    QLabel* m_shiftLabel = nullptr;
    QLabel* m_targetLabel = nullptr;
    QSpinBox* m_bandLow = nullptr;
    QSpinBox* m_bandHigh = nullptr;
    QDoubleSpinBox* m_shift = nullptr;
    QComboBox* m_target = nullptr;
    QPushButton* m_autoEQ = nullptr;
    QPushButton* m_clear = nullptr;
    SumPreview* m_sum = nullptr;
    QPushButton* m_sumToggle = nullptr;
    QLabel* m_sumStatus = nullptr;
    QPushButton* m_sumFix = nullptr;
    // The change is worked out once the sum has been still for a moment, not on every
    // drag step.
    QTimer* m_sumFixTimer = nullptr;
    QPushButton* m_measure = nullptr;
};
