#pragma once

#include "eq/eqautoeq.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

// "Auto EQ ..." for the selected output: the fit range (the crossover pass band at first),
// the largest boost and cut, in PEQ mode the number of bands, and the smoothing. "Preview"
// fits and draws where the bands would lead on the curve view; "Apply" sends the bands
// that change, as one undo step. Not modal, so the curve stays in sight; it closes when
// the selected output or its measurement changes.
class AutoEQDialog : public QDialog
{
    Q_OBJECT
public:
    // Opens the dialog for the selected output (or raises the open one). Without a
    // measurement for that output the user is told and nothing opens.
    static AutoEQDialog* openFor(QWidget* parent);
    // The open dialog, or null.
    static AutoEQDialog* current();

    explicit AutoEQDialog(int chn, QWidget* parent = nullptr);
    ~AutoEQDialog() override;

    int channel() const { return m_chn; }
    EQAutoOptions options() const;
    // Fits with the shown options and shows the result on the curve view; false (and the
    // reason shown) when the fit cannot run.
    bool preview();
    // Sends the previewed fit (fitting first when the options changed); closes on success.
    bool apply();
    const std::optional<EQAutoResult>& result() const { return m_result; }

    QSpinBox* bandsBox() const { return m_bands; }
    QDoubleSpinBox* fromBox() const { return m_from; }
    QDoubleSpinBox* toBox() const { return m_to; }
    QDoubleSpinBox* boostBox() const { return m_boost; }
    QDoubleSpinBox* cutBox() const { return m_cut; }
    QComboBox* smoothingBox() const { return m_smoothing; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void dropResult();

    int m_chn;
    bool m_applying = false;
    QDoubleSpinBox* m_from = nullptr;
    QDoubleSpinBox* m_to = nullptr;
    QDoubleSpinBox* m_boost = nullptr;
    QDoubleSpinBox* m_cut = nullptr;
    QSpinBox* m_bands = nullptr;
    QComboBox* m_smoothing = nullptr;
    QLabel* m_target = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_preview = nullptr;
    QPushButton* m_apply = nullptr;
    std::optional<EQAutoResult> m_result;
};
