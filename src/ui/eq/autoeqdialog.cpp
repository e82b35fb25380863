/*
 * Runs the Auto EQ dialog for one output channel and keeps at most one such dialog open, through a
 * function-local QPointer that openFor fills and closeEvent clears. The boxes, band count,
 * change-set box and smoothing combo feed options(), which preview() passes to
 * MeasurementFlows::fitAutoEQ. A successful fit is kept in m_result and drawn through the
 * measurement store's preview. Editing an option, or a change to the channel's measurement or its
 * bands, calls dropResult, so a stale fit is not sent. apply() fits first when no result is kept,
 * sends it with m_applying set and closes on success; closing or destroying the dialog clears the
 * preview if it belongs to this channel.
 */
#include "ui/eq/autoeqdialog.h"

#include "core/userprompt.h"
#include "model/datamanager.h"
#include "model/measurementstore.h"
#include "model/outputchannel.h"
#include "scenes/measurementflows.h"
#include "widgets/appmetrics.h"

#include "model/outputchannelbands.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Holds the one open dialog. The QPointer becomes null by itself once the dialog is deleted, so a
// deleted dialog is never returned.
QPointer<AutoEQDialog>& openDialog()
{
    static QPointer<AutoEQDialog> dialog;
    return dialog;
}
// Smoothing choices: 1/N octave, 0 = none.
const int kSmoothing[] = {0, 3, 6, 12, 24};
// Index 2 of kSmoothing, that is 1/6 octave, is the smoothing chosen at first.
constexpr int kDefaultSmoothingIndex = 2;
} // namespace

AutoEQDialog* AutoEQDialog::current() { return openDialog(); }

AutoEQDialog* AutoEQDialog::openFor(QWidget* parent)
{
    DataManager* dm = DataManager::instance();
    OutputChannel* sel = dm ? dm->selectedChannel() : nullptr;
    if (!sel) {
        showNotice(tr("Select an output first."), tr("Auto EQ"), true);
        return nullptr;
    }
    // The measurement is checked before the open dialog, so when it is missing an open dialog for
    // another channel is left as it is.
    if (!dm->measurements()->has(sel->id())) {
        showNotice(tr("Import a measurement for %1 first (File menu, \"Import Measurement ...\").")
                       .arg(QStringLiteral("CH%1").arg(sel->id() + 1)),
                   tr("Auto EQ"), true);
        return nullptr;
    }
    // A dialog already open for the same channel is brought forward and reused. One open for
    // another channel is closed first, and its closeEvent empties the slot and clears its preview.
    if (AutoEQDialog* open = openDialog()) {
        if (open->channel() == sel->id()) {
            open->raise();
            open->activateWindow();
            return open;
        }
        open->close();
    }
    auto* dialog = new AutoEQDialog(sel->id(), parent);
    // The dialog is deleted once closed, so the destructor runs and the QPointer slot turns null.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    openDialog() = dialog;
    dialog->show();
    return dialog;
}

AutoEQDialog::AutoEQDialog(int chn, QWidget* parent)
    : QDialog(parent, Qt::Tool)
    , m_chn(chn)
{
    setObjectName(QStringLiteral("AutoEQDialog"));
    setWindowTitle(tr("Auto EQ %1").arg(QStringLiteral("CH%1").arg(chn + 1)));
    setFont(AppMetrics::font(12));
    DataManager* dm = DataManager::instance();
    // The defaults supply both the starting values and the allowed ranges of the boxes.
    const EQAutoOptions o = MeasurementFlows::defaultAutoOptions(chn);

    // Builds one double box over lo..hi. Every value change drops a kept fit, so any kept result
    // matches the options shown.
    auto dspin = [this](double lo, double hi, double value, int decimals, const QString& suffix) {
        auto* b = new QDoubleSpinBox(this);
        b->setRange(lo, hi);
        b->setDecimals(decimals);
        b->setValue(value);
        b->setSuffix(suffix);
        connect(b, &QDoubleSpinBox::valueChanged, this, &AutoEQDialog::dropResult);
        return b;
    };
    m_from = dspin(o.ranges.freqMin, o.ranges.freqMax, o.fMin, 0, QStringLiteral(" Hz"));
    m_to = dspin(o.ranges.freqMin, o.ranges.freqMax, o.fMax, 0, QStringLiteral(" Hz"));
    m_boost = dspin(0.0, o.ranges.gainMax, o.maxBoost, 1, QStringLiteral(" dB"));
    // The cut box runs from the gain minimum up to 0 dB, and the boost box from 0 dB up to the
    // gain maximum.
    m_cut = dspin(o.ranges.gainMin, 0.0, o.maxCut, 1, QStringLiteral(" dB"));
    m_from->setObjectName(QStringLiteral("AutoEQFrom"));
    m_to->setObjectName(QStringLiteral("AutoEQTo"));
    m_boost->setObjectName(QStringLiteral("AutoEQBoost"));
    m_cut->setObjectName(QStringLiteral("AutoEQCut"));
    m_bands = new QSpinBox(this);
    m_bands->setObjectName(QStringLiteral("AutoEQBands"));
    // The count is capped at EQSlot::BandCount. In PEQ mode the constructor replaces the value at
    // its end.
    m_bands->setRange(1, EQSlot::BandCount);
    m_bands->setValue(o.bands);
    connect(m_bands, &QSpinBox::valueChanged, this, &AutoEQDialog::dropResult);
    m_changeSet = new QCheckBox(tr("Also change the bands already set"), this);
    m_changeSet->setObjectName(QStringLiteral("AutoEQChangeSet"));
    // Ticking the box changes which bands count as free, so the list is redrawn and the kept fit
    // dropped.
    connect(m_changeSet, &QCheckBox::toggled, this, [this] {
        showFreeBands();
        dropResult();
    });
    m_free = new QLabel(this);
    m_free->setObjectName(QStringLiteral("AutoEQFreeBands"));
    m_free->setWordWrap(true);
    m_smoothing = new QComboBox(this);
    m_smoothing->setObjectName(QStringLiteral("AutoEQSmoothing"));
    // Each item stores N as its data, and options() reads it as the smoothing; 0 is shown as None.
    for (int n : kSmoothing)
        m_smoothing->addItem(n == 0 ? tr("None") : tr("1/%1 octave").arg(n), n);
    m_smoothing->setCurrentIndex(kDefaultSmoothingIndex);
    connect(m_smoothing, &QComboBox::currentIndexChanged, this, &AutoEQDialog::dropResult);
    m_target = new QLabel(dm ? dm->measurements()->target().name() : QString(), this);

    auto* form = new QFormLayout();
    form->addRow(tr("From"), m_from);
    form->addRow(tr("To"), m_to);
    form->addRow(tr("Largest boost"), m_boost);
    form->addRow(tr("Largest cut"), m_cut);
    // The band count box is hidden rather than left out, so options() can still read its value.
    if (o.graphic)
        m_bands->hide();  // GEQ: every band keeps its place, only gains are fitted
    else
        form->addRow(tr("Most bands to use"), m_bands);
    form->addRow(m_changeSet);
    form->addRow(m_free);
    form->addRow(tr("Smoothing"), m_smoothing);
    form->addRow(tr("Target"), m_target);

    // Why the range is what it is.
    QStringList notes;
    if (o.graphic)
        notes << tr("GEQ mode: only the gains are fitted.");
    const EQUsableBand usable = MeasurementFlows::usableBand(chn);
    // A side is passed as 0 when the measurement does not fall off there, so only a bounded side
    // gets a note.
    notes << eqFallsOffNotes(usable.fallsBelow ? usable.low : 0.0, usable.fallsAbove ? usable.high : 0.0);
    m_status = new QLabel(notes.join(QLatin1Char('\n')), this);
    m_status->setObjectName(QStringLiteral("AutoEQStatus"));
    m_status->setWordWrap(true);
    m_preview = new QPushButton(tr("Preview"), this);
    m_apply = new QPushButton(tr("Apply"), this);
    auto* closeButton = new QPushButton(tr("Close"), this);
    m_preview->setObjectName(QStringLiteral("AutoEQPreview"));
    m_apply->setObjectName(QStringLiteral("AutoEQApply"));
    connect(m_preview, &QPushButton::clicked, this, &AutoEQDialog::preview);
    connect(m_apply, &QPushButton::clicked, this, &AutoEQDialog::apply);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(m_preview);
    buttons->addWidget(m_apply);
    buttons->addWidget(closeButton);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(m_status);
    column->addLayout(buttons);

    // The fit belongs to one output, one measurement and the bands as they were.
    if (dm) {
        // Selecting another output, or none at all, closes the dialog.
        connect(dm, &DataManager::selectedChannelChanged, this, [this](OutputChannel* c) {
            if (!c || c->id() != m_chn)
                close();
        });
        // When this channel's measurement is removed, the dialog closes. A change to this channel,
        // or a negative channel number (all channels), only drops the kept fit. The target label
        // is refreshed on every change.
        connect(dm->measurements(), &MeasurementStore::changed, this, [this](int c) {
            DataManager* d = DataManager::instance();
            if (c == m_chn && d && !d->measurements()->has(m_chn))
                close();
            else if (c == m_chn || c < 0)
                dropResult();
            if (d)
                m_target->setText(d->measurements()->target().name());
        });
        // A band change may free or take a band as well.
        auto bandsChanged = [this] {
            dropResult();
            showFreeBands();
        };
        // Reloaded parameters, a changed band or a changed channel EQ can each make the kept fit
        // and the free band list out of date.
        connect(dm, &DataManager::dspParamLoaded, this, bandsChanged);
        connect(dm, &DataManager::eqParamChanged, this, bandsChanged);
        connect(dm, &DataManager::chnEQChanged, this, bandsChanged);
    }
    showFreeBands();
    // In PEQ mode the band count starts at the number of free bands, at least 1: for example, 4
    // free bands give 4, and none gives 1. The dropResult this triggers returns at once, because
    // no fit is kept yet.
    if (!o.graphic)
        m_bands->setValue(std::max(1, int(freeBands().size())));
}

QList<int> AutoEQDialog::freeBands() const
{
    DataManager* dm = DataManager::instance();
    // With no data manager or no such channel the list is empty, and showFreeBands then shows the
    // every-band-is-set text.
    if (!dm || !dm->channel(m_chn))
        return {};
    return eqFreeBands(OutputChannelBands(dm->channel(m_chn)), m_changeSet->isChecked());
}

void AutoEQDialog::showFreeBands()
{
    const QList<int> free = freeBands();
    m_free->setText(free.isEmpty() ? tr("Every band is set: tick the box above to let the fit change them.")
                                   : tr("Bands the fit may set: %1").arg(eqBandListText(free)));
}

AutoEQDialog::~AutoEQDialog()
{
    // The preview is cleared only while it still belongs to this channel, so a preview shown for
    // another channel stays.
    if (DataManager* dm = DataManager::instance()) {
        if (dm->measurements()->previewChannel() == m_chn)
            dm->measurements()->clearPreview();
    }
}

EQAutoOptions AutoEQDialog::options() const
{
    // Starts from the defaults, so fields that no control sets, such as the graphic flag, keep
    // their default values.
    EQAutoOptions o = MeasurementFlows::defaultAutoOptions(m_chn);
    o.fMin = m_from->value();
    o.fMax = m_to->value();
    o.maxBoost = m_boost->value();
    o.maxCut = m_cut->value();
    o.bands = m_bands->value();
    o.changeSetBands = m_changeSet->isChecked();
    o.smoothing = m_smoothing->currentData().toDouble();
    return o;
}

void AutoEQDialog::dropResult()
{
    // Does nothing while apply() is sending, because band changes signalled during the send would
    // otherwise reset the result being sent. It also does nothing when no fit is kept, which
    // leaves an error or note text in place.
    if (m_applying || !m_result)
        return;
    m_result.reset();
    if (DataManager* dm = DataManager::instance())
        dm->measurements()->clearPreview();
    m_status->setText(tr("The settings changed: preview again to see the fit."));
}

bool AutoEQDialog::preview()
{
    DataManager* dm = DataManager::instance();
    if (!dm)
        return false;
    // The fit reads the options as the controls stand at this moment.
    EQAutoResult r = MeasurementFlows::fitAutoEQ(m_chn, options());
    // A failed fit drops any earlier result and preview, and shows the error text as the status.
    if (!r.ok) {
        m_result.reset();
        dm->measurements()->clearPreview();
        m_status->setText(r.error);
        return false;
    }
    QStringList lines;
    lines << tr("RMS %1").arg(eqDeviationText(r.fitLow, r.fitHigh, r.rmsBefore, r.rmsAfter));
    // The second deviation line appears only when the fit reports a mid range, that is when
    // midHigh is above 0.
    if (r.midHigh > 0.0)
        lines << tr("RMS %1").arg(eqDeviationText(r.midLow, r.midHigh, r.midBefore, r.midAfter));
    lines << (r.changed.isEmpty() ? tr("No band changes.")
                                  : tr("%n bands change: %1.", nullptr, int(r.changed.size()))
                                        .arg(eqBandListText(r.changed)));
    lines << eqLeftOutNotes(r);
    m_status->setText(lines.join(QLatin1Char('\n')));
    dm->measurements()->setPreview(m_chn, r.bands);
    // The result is kept only on success, and apply() sends exactly this result until an option
    // changes.
    m_result = std::move(r);
    return true;
}

bool AutoEQDialog::apply()
{
    // With no kept fit, a preview runs first. If it fails, its error stays shown and nothing is
    // sent.
    if (!m_result && !preview())
        return false;
    // m_applying stops dropResult from resetting m_result while applyAutoEQ still reads it.
    m_applying = true;
    const bool ok = MeasurementFlows::applyAutoEQ(m_chn, *m_result);
    m_applying = false;
    // On failure the dialog stays open and keeps the fit.
    if (ok)
        close();
    return ok;
}

void AutoEQDialog::closeEvent(QCloseEvent* event)
{
    // The slot is emptied only if it still names this dialog, so a newer dialog stored there is
    // left alone.
    if (openDialog() == this)
        openDialog() = nullptr;
    if (DataManager* dm = DataManager::instance()) {
        if (dm->measurements()->previewChannel() == m_chn)
            dm->measurements()->clearPreview();
    }
    QDialog::closeEvent(event);
}
