#pragma once

#include "eq/eqautoeq.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

// "Auto EQ ..." for the selected output: the fit range (the measurement's usable band at
// first, with why it ends where it does), the largest boost and cut, in PEQ mode the most
// bands to use, whether the bands already set may change (the free bands are listed), and
// the smoothing. After "Preview" the deviation before and after is shown. "Preview"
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
    QCheckBox* changeSetBox() const { return m_changeSet; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* freeBandsLabel() const { return m_free; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void dropResult();
    // The bands the fit may set, as the box stands, and their list in the dialog.
    QList<int> freeBands() const;
    void showFreeBands();

    int m_chn;
    bool m_applying = false;
    QDoubleSpinBox* m_from = nullptr;
    QDoubleSpinBox* m_to = nullptr;
    QDoubleSpinBox* m_boost = nullptr;
    QDoubleSpinBox* m_cut = nullptr;
    QSpinBox* m_bands = nullptr;
    QComboBox* m_smoothing = nullptr;
    QCheckBox* m_changeSet = nullptr;
    QLabel* m_free = nullptr;
    QLabel* m_target = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_preview = nullptr;
    QPushButton* m_apply = nullptr;
    std::optional<EQAutoResult> m_result;
};
