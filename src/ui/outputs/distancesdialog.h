#pragma once

#include "eq/timealign.h"
#include "widgets/dialogcontent.h"

#include <QList>
#include <vector>

class DoubleSpinBox;
class GainConfigPanel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Time alignment from distances: the user types the distance from each output's speaker to
// the listening position; every output gets (farthest - its distance) / speed of sound as
// its delay, in 0.01 ms steps within 0..15 ms. Outputs left empty keep their delay, unless
// they are tied to an output with a distance (a delay group or a linked pair of the
// delay/phase boxes): then they move by the same amount, as a delay edit moves them.
//
//     DistancesContent::run(window(), homePage->delayPhasePanel());   // one undo step
class DistancesContent : public DialogContent
{
    Q_OBJECT
public:
    // currentMs: the outputs' delays now (its size is the number of rows); ties: per output
    // the id of the outputs it moves with, -1 for none.
    DistancesContent(const std::vector<double>& currentMs, const std::vector<int>& ties,
                     QWidget* parent = nullptr);

    // Opens the dialog over `parent` for the current device's outputs and, on OK, sets the
    // delays through the data manager as one history step. Blocks in the dialog's loop.
    static void run(QWidget* parent, GainConfigPanel* delayPanel);
    // Per output the id of its tie: outputs of one delay group and the two outputs of a
    // linked delay/phase box share one; -1 for an output tied to none.
    static std::vector<int> ties(int outputCount, GainConfigPanel* delayPanel);

    // The delays OK would set (what the preview shows).
    TimeAlign::Result result() const;

    QLineEdit* distanceEdit(int output) const { return m_edits.value(output); }
    QLabel* delayLabel(int output) const { return m_delays.value(output); }
    QComboBox* unitBox() const { return m_pUnit; }
    DoubleSpinBox* temperatureBox() const { return m_pTemperature; }
    QPushButton* okButton() const { return m_pOk; }
    QSize preferredSize() override;

private:
    void updatePreview();

    std::vector<double> m_current;
    std::vector<int> m_ties;
    QList<QLineEdit*> m_edits;
    QList<QLabel*> m_delays;
    QComboBox* m_pUnit = nullptr;
    DoubleSpinBox* m_pTemperature = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
};
