/*
 * Runs the sweep measurement of one output in a tool window, and keeps at most one such window
 * open. openFor checks that an output is selected and a device exists, then raises the open dialog
 * or replaces it. Measure builds a MeasurementSession from the boxes when there is none or the
 * last one is complete, and plays one position per press. The session's progress, positionFinished
 * and completed signals drive the progress bar, the status line and the hand-over to
 * MeasurementFlows::takeMeasurement. Any setting change drops an idle session, so positions taken
 * under one sweep are not mixed with another.
 */
#include "ui/eq/measuredialog.h"

#include "audio/measurementsession.h"
#include "audio/sweepmeasurement.h"
#include "core/configmanger.h"
#include "core/userprompt.h"
#include "model/datamanager.h"
#include "model/measurementstore.h"
#include "model/outputchannel.h"
#include "scenes/measurementflows.h"
#include "widgets/appmetrics.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Holds the one dialog that may be open. QPointer turns null by itself once the dialog is deleted,
// which WA_DeleteOnClose does when it closes, so current() returns null rather than a deleted
// dialog.
QPointer<MeasureDialog>& openMeasureDialog()
{
    static QPointer<MeasureDialog> dialog;
    return dialog;
}

// Sets the resolution of the progress bar. A session fraction f is shown as lround(f × 1000), so
// 0.4567 becomes 457.
constexpr int kMeasureProgressSteps = 1000;

QString measureDialogTitle() { return MeasureDialog::tr("Measure"); }

// Lists each device by its description and selects the one whose id matches the preferred device.
// A null preferred device selects nothing here, and neither does a preferred device that is not
// listed; in both cases the combo box stays on its first item.
void fillAudioDevices(QComboBox* box, const QList<QAudioDevice>& devices, const QAudioDevice& preferred)
{
    for (const QAudioDevice& d : devices) {
        box->addItem(d.description());
        if (d.id() == preferred.id() && !preferred.isNull())
            box->setCurrentIndex(box->count() - 1);
    }
}
} // namespace

MeasureDialog* MeasureDialog::current() { return openMeasureDialog(); }

// Takes the devices from AudioDevices::list(); the other overload lets a caller supply its own
// lists.
MeasureDialog* MeasureDialog::openFor(QWidget* parent) { return openFor(parent, AudioDevices::list()); }

MeasureDialog* MeasureDialog::openFor(QWidget* parent, const AudioDevices& devices)
{
    DataManager* dm = DataManager::instance();
    OutputChannel* sel = dm ? dm->selectedChannel() : nullptr;
    if (!sel) {
        showNotice(tr("Select an output first."), measureDialogTitle(), true);
        return nullptr;
    }
    const QString missing = devices.missingText();
    if (!missing.isEmpty()) {
        showNotice(missing, measureDialogTitle(), true);
        return nullptr;
    }
    // A dialog already open for this output, or one still playing a sweep for any output, is
    // brought to the front instead, so selecting another output never interrupts a running
    // measurement; the caller then gets that dialog back. An idle dialog for another output is
    // closed, and so deleted, before the new one is made.
    if (MeasureDialog* open = openMeasureDialog()) {
        if (open->channel() == sel->id() || open->running()) {
            open->raise();
            open->activateWindow();
            return open;
        }
        open->close();
    }
    auto* dialog = new MeasureDialog(sel->id(), devices, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    openMeasureDialog() = dialog;
    dialog->show();
    return dialog;
}

MeasureDialog::MeasureDialog(int chn, const AudioDevices& devices, QWidget* parent)
    : QDialog(parent, Qt::Tool)
    , m_chn(chn)
    , m_devices(std::make_unique<AudioDevices>(devices))
{
    setObjectName(QStringLiteral("MeasureDialog"));
    setWindowTitle(tr("Measure %1").arg(DataManager::chnName(chn)));
    setFont(AppMetrics::font(12));

    m_warning = new QLabel(tr("Turn the amplifier down before the first sweep: it plays at the level set here."), this);
    m_warning->setObjectName(QStringLiteral("MeasureWarning"));
    m_warning->setStyleSheet(QStringLiteral("color: #e0a000; font-weight: bold;"));
    ConfigManger* config = ConfigManger::instance();
    // The warning stays visible until a Measure press records in the configuration that it was
    // seen; without a configuration it is always shown.
    m_warning->setVisible(!config || !config->measureWarned());

    m_output = new QComboBox(this);
    m_output->setObjectName(QStringLiteral("MeasureOutput"));
    fillAudioDevices(m_output, devices.outputs, devices.defaultOutput);
    m_input = new QComboBox(this);
    m_input->setObjectName(QStringLiteral("MeasureInput"));
    fillAudioDevices(m_input, devices.inputs, devices.defaultInput);

    m_length = new QComboBox(this);
    m_length->setObjectName(QStringLiteral("MeasureLength"));
    for (double s : SweepSettings::kOfferedLengths)
        m_length->addItem(tr("%1 s").arg(s), s);
    // Preselects the second of SweepSettings::kOfferedLengths. Each item carries its length in
    // seconds as item data, and sweepSettings() reads that data back instead of the translated
    // text.
    m_length->setCurrentIndex(1);
    m_level = new QDoubleSpinBox(this);
    m_level->setObjectName(QStringLiteral("MeasureLevel"));
    m_level->setRange(SweepSettings::kMinLevelDbfs, SweepSettings::kMaxLevelDbfs);
    m_level->setDecimals(1);
    m_level->setValue(SweepSettings::kDefaultLevelDbfs);
    m_level->setSuffix(QStringLiteral(" dBFS"));
    auto hz = [this](const char* name, int value) {
        auto* b = new QSpinBox(this);
        b->setObjectName(QLatin1String(name));
        // Lets frequencies run from the lowest start that SweepSettings allows up to half the
        // sample rate, which is the highest frequency that sample rate can carry.
        b->setRange(int(SweepSettings::kMinStartHz), SweepSettings::kSampleRate / 2);
        b->setValue(value);
        b->setSuffix(QStringLiteral(" Hz"));
        return b;
    };
    const SweepSettings defaults;
    m_start = hz("MeasureStart", int(defaults.startHz));
    m_end = hz("MeasureEnd", int(defaults.endHz));
    m_positions = new QSpinBox(this);
    m_positions->setObjectName(QStringLiteral("MeasurePositions"));
    m_positions->setRange(MeasurementSession::kMinPositions, MeasurementSession::kMaxPositions);
    m_positions->setValue(1);

    m_calibrationName = new QLabel(tr("none"), this);
    m_calibrationName->setObjectName(QStringLiteral("MeasureCalibrationName"));
    m_chooseCalibration = new QPushButton(tr("Choose ..."), this);
    m_clearCalibration = new QPushButton(tr("None"), this);
    auto* calibrationRow = new QHBoxLayout;
    calibrationRow->addWidget(m_calibrationName, 1);
    calibrationRow->addWidget(m_chooseCalibration);
    calibrationRow->addWidget(m_clearCalibration);

    auto* form = new QFormLayout;
    form->addRow(tr("Playback"), m_output);
    form->addRow(tr("Recording"), m_input);
    form->addRow(tr("Sweep length"), m_length);
    form->addRow(tr("Level"), m_level);
    form->addRow(tr("From"), m_start);
    form->addRow(tr("To"), m_end);
    form->addRow(tr("Microphone positions"), m_positions);
    form->addRow(tr("Microphone calibration"), calibrationRow);

    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("MeasurePrompt"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("MeasureProgress"));
    m_progress->setRange(0, kMeasureProgressSteps);
    m_progress->setValue(0);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("MeasureStatus"));
    m_status->setWordWrap(true);

    m_measure = new QPushButton(this);
    m_measure->setObjectName(QStringLiteral("MeasureButton"));
    m_measure->setDefault(true);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("MeasureCancel"));
    m_export = new QPushButton(tr("Export REW Text ..."), this);
    m_export->setObjectName(QStringLiteral("MeasureExport"));
    m_close = new QPushButton(tr("Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_export);
    buttons->addStretch(1);
    buttons->addWidget(m_measure);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_close);

    auto* column = new QVBoxLayout(this);
    column->addWidget(m_warning);
    column->addLayout(form);
    column->addWidget(m_prompt);
    column->addWidget(m_progress);
    column->addWidget(m_status);
    column->addLayout(buttons);

    // Every box already holds its value before these connections are made, so filling the boxes
    // during construction triggers no dropSession.
    connect(m_measure, &QPushButton::clicked, this, &MeasureDialog::measure);
    connect(m_cancel, &QPushButton::clicked, this, &MeasureDialog::cancel);
    connect(m_close, &QPushButton::clicked, this, &MeasureDialog::close);
    connect(m_export, &QPushButton::clicked, this, [] { MeasurementFlows::exportMeasurement(); });
    connect(m_chooseCalibration, &QPushButton::clicked, this, [this] {
        const QString path = UserPrompt::instance()
                                 ? UserPrompt::instance()->openFileName(tr("Microphone Calibration ..."), QString(),
                                                                         tr("Calibration files (*.txt *.cal *.frd);;All files (*)"))
                                 : QString();
        // A cancelled file prompt, or a missing prompt service, gives an empty path and leaves the
        // calibration unchanged.
        if (!path.isEmpty())
            loadCalibration(path);
    });
    // Clearing the calibration also drops an idle session, so the next Measure starts over from
    // its first position.
    connect(m_clearCalibration, &QPushButton::clicked, this, [this] {
        m_calibration = MicCalibration();
        m_calibrationName->setText(tr("none"));
        dropSession();
    });
    // A change of the sweep starts the positions over.
    for (QComboBox* b : {m_output, m_input, m_length})
        connect(b, &QComboBox::currentIndexChanged, this, &MeasureDialog::dropSession);
    connect(m_level, &QDoubleSpinBox::valueChanged, this, &MeasureDialog::dropSession);
    for (QSpinBox* b : {m_start, m_end, m_positions})
        connect(b, &QSpinBox::valueChanged, this, &MeasureDialog::dropSession);
    // Resyncs on every store change, so the Measure Again label and the export button follow
    // measurements that are taken or cleared elsewhere.
    if (DataManager* dm = DataManager::instance())
        connect(dm->measurements(), &MeasurementStore::changed, this, &MeasureDialog::syncControls);
    syncControls();
}

MeasureDialog::~MeasureDialog() = default;

bool MeasureDialog::running() const { return m_session && m_session->running(); }

SweepSettings MeasureDialog::sweepSettings() const
{
    SweepSettings s;
    s.lengthSeconds = m_length->currentData().toDouble();
    s.levelDbfs = m_level->value();
    s.startHz = m_start->value();
    s.endHz = m_end->value();
    return s;
}

// On success the new calibration replaces the old one and an idle session is dropped, so every
// position of the next measurement uses it. On failure the calibration, its label and the session
// all stay as they were.
bool MeasureDialog::loadCalibration(const QString& path)
{
    const MicCalibrationResult r = loadMicCalibration(path);
    if (!r.ok) {
        m_status->setText(tr("The calibration file was not read. %1").arg(r.error));
        return false;
    }
    m_calibration = r.calibration;
    m_calibrationName->setText(r.calibration.name);
    m_status->clear();
    dropSession();
    return true;
}

// Does nothing while a sweep plays. Without a session it only refreshes the controls.
void MeasureDialog::dropSession()
{
    if (running())
        return;
    if (!m_session) {
        syncControls();
        return;
    }
    // It may be the session that is telling us something now.
    m_session->disconnect(this);
    // Uses deleteLater rather than delete because the call can come from inside the session's own
    // positionFinished signal, and the session must outlive that emit. Disconnecting first stops
    // any later signal of the session from reaching this dialog.
    m_session->deleteLater();
    m_session = nullptr;
    m_progress->setValue(0);
    syncControls();
}

void MeasureDialog::measure()
{
    if (running())
        return;
    // Builds a new session only when there is none or the last one is complete. Otherwise the
    // press goes on with the current session's next position, so with 3 positions the third press
    // plays position 3 of the same session.
    if (!m_session || m_session->complete()) {
        QString error;
        const SweepSettings s = sweepSettings();
        if (!s.isValid(&error)) {
            m_status->setText(error);
            return;
        }
        // An out-of-range index, such as -1 for an empty list, passes a null QAudioDevice to the
        // session.
        const int out = m_output->currentIndex();
        const int in = m_input->currentIndex();
        // Disconnects a completed session before replacing it, so it cannot write into the new
        // session's progress or status.
        if (m_session) {
            m_session->disconnect(this);
            m_session->deleteLater();
        }
        // Makes the session a child of the dialog, so the dialog's deletion also ends it.
        m_session = new MeasurementSession(out >= 0 && out < m_devices->outputs.size() ? m_devices->outputs[out] : QAudioDevice(),
                                           in >= 0 && in < m_devices->inputs.size() ? m_devices->inputs[in] : QAudioDevice(),
                                           s, m_positions->value(), m_calibration, this);
        connect(m_session, &MeasurementSession::progress, this,
                [this](double f) { m_progress->setValue(int(std::lround(f * kMeasureProgressSteps))); });
        connect(m_session, &MeasurementSession::positionFinished, this, &MeasureDialog::positionFinished);
        connect(m_session, &MeasurementSession::completed, this, &MeasureDialog::completed);
        m_progress->setValue(0);
    }
    // The first press marks the level warning as seen, so dialogs opened later start without it.
    if (ConfigManger* config = ConfigManger::instance())
        config->setMeasureWarned(true);
    m_warning->hide();
    // measured() + 1 names the position about to play: with 1 of 3 done, the status reads
    // "position 2 of 3".
    m_status->setText(tr("Measuring position %1 of %2 ...").arg(m_session->measured() + 1).arg(m_session->positions()));
    m_session->measureNext();
    syncControls();
}

void MeasureDialog::cancel()
{
    // When idle, Cancel works as a close button. While a sweep plays, it only asks the session to
    // stop and the dialog stays open.
    if (!running()) {
        close();
        return;
    }
    m_session->cancel();
}

void MeasureDialog::positionFinished(int position, bool ok, const QString& text)
{
    // A failure with no text is taken as a cancel: the session is dropped along with its
    // positions. A failure with an error text shows that text and keeps the session. After a good
    // position that is not the last, the signal-to-noise ratio is shown with no decimals. Once the
    // session is complete or all positions are in, this method writes no status, and completed()
    // writes the result instead.
    if (!ok) {
        m_status->setText(text.isEmpty() ? tr("Cancelled: the sweep was stopped.") : text);
        if (text.isEmpty())
            dropSession();
    } else if (!m_session->complete() && m_session->measured() < m_session->positions()) {
        m_status->setText(tr("Position %1 measured; signal-to-noise %2 dB.")
                              .arg(position)
                              .arg(m_session->snrDb(), 0, 'f', 0));
    }
    syncControls();
}

void MeasureDialog::completed()
{
    // Names the measurement after the output and the time of day. An output named Out 1 measured
    // at 14:05 gives "Out 1 measured 14:05".
    const QString name = tr("%1 measured %2")
                             .arg(DataManager::chnName(m_chn), QDateTime::currentDateTime().toString(QStringLiteral("HH:mm")));
    QString again;
    // takeMeasurement reports whether the output took the measurement, and it may fill again with
    // a further line, which is shown under the result.
    const bool taken = MeasurementFlows::takeMeasurement(m_chn, toEQMeasurement(m_session->result(), name), &again);
    QString text = taken ? tr("Measured: signal-to-noise %1 dB.").arg(m_session->snrDb(), 0, 'f', 0)
                         : tr("The measurement could not be given to %1.").arg(DataManager::chnName(m_chn));
    if (!again.isEmpty())
        text += QLatin1Char('\n') + again;
    m_status->setText(text);
    syncControls();
}

void MeasureDialog::syncControls()
{
    const bool busy = running();
    // A change of these between positions starts the positions over (dropSession).
    for (QWidget* w : std::initializer_list<QWidget*>{m_output, m_input, m_length, m_level, m_start, m_end,
                                                      m_positions, m_chooseCalibration, m_clearCalibration})
        w->setEnabled(!busy);
    // Cancel is left enabled here, so a playing sweep can always be stopped.
    m_measure->setEnabled(!busy);
    m_close->setEnabled(!busy);
    DataManager* dm = DataManager::instance();
    double low = 0.0, high = 0.0;
    // The bounds that fitBand returns are not used here; only whether it succeeds for this output
    // turns the button into Measure Again.
    const bool again = dm && dm->measurements()->fitBand(m_chn, &low, &high);
    m_measure->setText(again ? tr("Measure Again") : tr("Measure"));
    m_export->setEnabled(!busy && dm && dm->measurements()->has(m_chn));
    // Chooses the prompt in this order: while playing, the quiet prompt; in the middle of a
    // session, the session's own prompt for the next position; otherwise the first position's
    // prompt, which names the count when more than one position is set.
    if (busy)
        m_prompt->setText(tr("Measuring ... keep quiet."));
    else if (m_session && !m_session->complete())
        m_prompt->setText(m_session->promptText());
    else if (m_positions->value() > 1)
        m_prompt->setText(SweepMeasurement::tr("Move the microphone to position %1 of %2, then press Measure")
                              .arg(1)
                              .arg(m_positions->value()));
    else
        m_prompt->setText(SweepMeasurement::tr("Place the microphone at the listening position, then press Measure"));
}

void MeasureDialog::closeEvent(QCloseEvent* event)
{
    // Closing, including through Cancel while idle, stops any sweep; the session is a child of the
    // dialog and is deleted with it.
    if (m_session)
        m_session->cancel();
    QDialog::closeEvent(event);
}
