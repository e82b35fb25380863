#pragma once

#include "measure/miccalibration.h"
#include "measure/sweep.h"

#include <QDialog>

#include <memory>

struct AudioDevices;
class MeasurementSession;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

// "Measure ..." for one output: the playback and capture devices, the sweep (length, level,
// start and end frequency), the number of microphone positions, the microphone's calibration
// file; Measure plays one position's sweep, prompting for the next, and when the last is in
// the average becomes the output's measurement (MeasurementFlows::takeMeasurement); after an
// Auto EQ the button reads "Measure Again" and the change in deviation is shown. The sound
// runs asynchronously: the window stays live, Cancel stops the sound at once.
class MeasureDialog : public QDialog
{
    Q_OBJECT
public:
    // Opens the dialog for the selected output, or tells the user why not (no output
    // selected, no sound device) and returns null.
    static MeasureDialog* openFor(QWidget* parent);
    // The same with the devices given (the sound server's own lists in openFor).
    static MeasureDialog* openFor(QWidget* parent, const AudioDevices& devices);
    static MeasureDialog* current();
    ~MeasureDialog() override;

    int channel() const { return m_chn; }
    QComboBox* outputBox() const { return m_output; }
    QComboBox* inputBox() const { return m_input; }
    QComboBox* lengthBox() const { return m_length; }
    QDoubleSpinBox* levelBox() const { return m_level; }
    QSpinBox* startBox() const { return m_start; }
    QSpinBox* endBox() const { return m_end; }
    QSpinBox* positionsBox() const { return m_positions; }
    QLabel* warningLabel() const { return m_warning; }
    QLabel* promptLabel() const { return m_prompt; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* calibrationLabel() const { return m_calibrationName; }
    QProgressBar* progressBar() const { return m_progress; }
    QPushButton* measureButton() const { return m_measure; }
    QPushButton* cancelButton() const { return m_cancel; }
    bool running() const;

    // The sweep the boxes describe.
    SweepSettings sweepSettings() const;
    // Reads a calibration file; a bad one is told in the status line with its line and the
    // calibration stays as it was.
    bool loadCalibration(const QString& path);
    // Starts the next position's sweep.
    void measure();
    // Stops the sound at once; the positions measured so far are dropped.
    void cancel();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MeasureDialog(int chn, const AudioDevices& devices, QWidget* parent);
    void positionFinished(int position, bool ok, const QString& text);
    void completed();
    void syncControls();
    void dropSession();

    int m_chn;
    std::unique_ptr<AudioDevices> m_devices;
    MicCalibration m_calibration;
    MeasurementSession* m_session = nullptr;
    QLabel* m_warning = nullptr;
    QComboBox* m_output = nullptr;
    QComboBox* m_input = nullptr;
    QComboBox* m_length = nullptr;
    QDoubleSpinBox* m_level = nullptr;
    QSpinBox* m_start = nullptr;
    QSpinBox* m_end = nullptr;
    QSpinBox* m_positions = nullptr;
    QLabel* m_calibrationName = nullptr;
    QPushButton* m_chooseCalibration = nullptr;
    QPushButton* m_clearCalibration = nullptr;
    QLabel* m_prompt = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_measure = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_close = nullptr;
};
