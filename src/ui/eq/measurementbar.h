#pragma once

#include <QFrame>

class DataManager;
class MeasurementStore;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The row above the curve view while the selected output has a measurement: its name, the
// band its mean level is normalised over, the shift of the shown curves, the target, and
// the Measure, Auto EQ and clear buttons. Hidden while the selected output has none.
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
    QPushButton* m_measure = nullptr;
};
