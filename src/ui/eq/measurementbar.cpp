/*
 * Shows and edits, in one row, the measurement settings of the selected output, and hides the row
 * whenever that output has no measurement. The band, shift and target boxes write straight into
 * the MeasurementStore. Every store change and every output selection calls syncDisplay, which
 * writes the store's values back with the boxes' signals blocked, so the two directions do not
 * feed each other. Measure, Auto EQ and Clear hand off to their dialogs and flows. The sum
 * controls stay disabled until setSumPreview supplies a SumPreview, whose updates show its status
 * and, after a short pause, a suggested fix.
 */
#include "ui/eq/measurementbar.h"

#include "model/datamanager.h"
#include "model/measurementstore.h"
#include "model/outputchannel.h"
#include "model/sumpreview.h"
#include "scenes/measurementflows.h"
#include "ui/eq/autoeqdialog.h"
#include "ui/eq/measuredialog.h"
#include "widgets/appmetrics.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>

// m_dm and m_store stay null without a data manager, and the handlers below check them before use.
MeasurementBar::MeasurementBar(QWidget* parent)
    : QFrame(parent)
    , m_dm(DataManager::instance())
    , m_store(m_dm ? m_dm->measurements() : nullptr)
{
    setObjectName(QStringLiteral("MeasurementBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppMetrics::sx(6), 1, AppMetrics::sx(6), 1);
    row->setSpacing(AppMetrics::sx(6));
    const QFont font = AppMetrics::font(11);
    auto label = [&](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setFont(font);
        return l;
    };
    m_title = label("MeasurementTitle");
    m_name = label("MeasurementName");
    m_levelLabel = label("MeasurementLevelLabel");
    m_hzLabel = label("MeasurementHzLabel");
    m_shiftLabel = label("MeasurementShiftLabel");
    m_targetLabel = label("MeasurementTargetLabel");
    auto spin = [&](const char* name, int value) {
        auto* b = new QSpinBox(this);
        b->setObjectName(QLatin1String(name));
        b->setFont(font);
        b->setRange(20, 20000);
        b->setValue(value);
        // With keyboard tracking off, a typed frequency is sent once, when editing ends, so typing
        // 1000 does not set a band edge of 100 Hz on the way.
        b->setKeyboardTracking(false);
        return b;
    };
    m_bandLow = spin("MeasurementBandLow", int(MeasurementStore::kDefaultBandLow));
    m_bandHigh = spin("MeasurementBandHigh", int(MeasurementStore::kDefaultBandHigh));
    m_shift = new QDoubleSpinBox(this);
    m_shift->setObjectName(QStringLiteral("MeasurementShift"));
    m_shift->setFont(font);
    m_shift->setRange(-MeasurementStore::kShiftLimit, MeasurementStore::kShiftLimit);
    m_shift->setSingleStep(0.5);
    m_shift->setDecimals(1);
    m_shift->setSuffix(QStringLiteral(" dB"));
    m_target = new QComboBox(this);
    m_target->setObjectName(QStringLiteral("MeasurementTarget"));
    m_target->setFont(font);
    m_autoEQ = new QPushButton(this);
    m_autoEQ->setObjectName(QStringLiteral("MeasurementAutoEQ"));
    m_autoEQ->setFont(font);
    m_clear = new QPushButton(this);
    m_clear->setObjectName(QStringLiteral("MeasurementClear"));
    m_clear->setFont(font);
    m_sumToggle = new QPushButton(this);
    m_sumToggle->setObjectName(QStringLiteral("MeasurementSum"));
    m_sumToggle->setFont(font);
    m_sumToggle->setCheckable(true);
    // The toggle stays disabled until setSumPreview passes a preview.
    m_sumToggle->setEnabled(false);
    m_sumStatus = label("MeasurementSumStatus");
    m_sumStatus->hide();
    m_sumFix = new QPushButton(this);
    m_sumFix->setObjectName(QStringLiteral("MeasurementSumFix"));
    m_sumFix->setFont(font);
    m_sumFix->hide();
    // Debounces the fix button. showSum restarts this single-shot timer on every update that
    // reaches Ready, so the fix is fetched only after updates have paused for 150 ms.
    m_sumFixTimer = new QTimer(this);
    m_sumFixTimer->setSingleShot(true);
    m_sumFixTimer->setInterval(150);
    m_measure = new QPushButton(this);
    m_measure->setObjectName(QStringLiteral("MeasurementMeasure"));
    m_measure->setFont(font);

    row->addWidget(m_title);
    row->addWidget(m_name, 1);
    row->addWidget(m_levelLabel);
    row->addWidget(m_bandLow);
    row->addWidget(m_bandHigh);
    row->addWidget(m_hzLabel);
    row->addWidget(m_shiftLabel);
    row->addWidget(m_shift);
    row->addWidget(m_targetLabel);
    row->addWidget(m_target);
    row->addWidget(m_measure);
    row->addWidget(m_autoEQ);
    row->addWidget(m_clear);
    row->addWidget(m_sumToggle);
    row->addWidget(m_sumStatus);
    row->addWidget(m_sumFix);
    // retranslate runs before the connections below exist, so the first fill of texts and values
    // sends nothing to the store.
    retranslate();

    connect(m_bandLow, &QSpinBox::valueChanged, this, &MeasurementBar::doBandEdited);
    connect(m_bandHigh, &QSpinBox::valueChanged, this, &MeasurementBar::doBandEdited);
    connect(m_shift, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        // Stores the shift per output, for the output selected at the moment of the edit.
        if (m_store)
            m_store->setShift(selected(), v);
    });
    connect(m_target, &QComboBox::activated, this, &MeasurementBar::doTargetChosen);
    connect(m_autoEQ, &QPushButton::clicked, this, [this] { AutoEQDialog::openFor(window()); });
    connect(m_measure, &QPushButton::clicked, this, [this] { MeasureDialog::openFor(window()); });
    connect(m_clear, &QPushButton::clicked, this, [] { MeasurementFlows::clearMeasurement(); });
    connect(m_sumToggle, &QPushButton::toggled, this, [this](bool on) {
        if (m_sum)
            m_sum->setShown(on);
    });
    connect(m_sumFix, &QPushButton::clicked, this, [this] {
        if (m_sum)
            m_sum->applyFix();
    });
    connect(m_sumFixTimer, &QTimer::timeout, this, &MeasurementBar::showSumFix);
    if (m_dm) {
        connect(m_dm, &DataManager::selectedChannelChanged, this, &MeasurementBar::syncDisplay);
        connect(m_store, &MeasurementStore::changed, this, &MeasurementBar::syncDisplay);
    }
    syncDisplay();
}

int MeasurementBar::selected() const
{
    // Gives -1 when there is no data manager or no output is selected.
    OutputChannel* chn = m_dm ? m_dm->selectedChannel() : nullptr;
    return chn ? chn->id() : -1;
}

void MeasurementBar::retranslate()
{
    m_title->setText(tr("Measurement:"));
    m_levelLabel->setText(tr("0 dB at the mean of"));
    m_hzLabel->setText(tr("Hz"));
    m_shiftLabel->setText(tr("Shift"));
    m_targetLabel->setText(tr("Target"));
    m_autoEQ->setText(tr("Auto EQ ..."));
    m_clear->setText(tr("Clear"));
    m_sumToggle->setText(tr("Sum"));
    m_sumToggle->setToolTip(tr("The predicted sum of the shown outputs with measurements"));
    const QSignalBlocker block(m_target);
    m_target->clear();
    // Each item's index equals its EQTarget::Kind value, which syncDisplay and doTargetChosen rely
    // on. The File item reads "Target File ..." until syncDisplay puts the loaded file's name
    // there.
    for (int k = 0; k < EQTarget::KindCount; ++k)
        m_target->addItem(k == EQTarget::File ? tr("Target File ...") : EQTarget::presetName(EQTarget::Kind(k)));
    syncDisplay();
}

void MeasurementBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void MeasurementBar::syncDisplay()
{
    const int chn = selected();
    const EQMeasurement* m = m_store ? m_store->measurement(chn) : nullptr;
    // The whole bar hides when there is no selected output or it has no measurement, and the boxes
    // keep their last values.
    setVisible(m != nullptr);
    if (!m)
        return;
    m_name->setText(m->name);
    double low = 0.0, high = 0.0;
    // The bounds that fitBand returns are not used here; only whether it succeeds for this output
    // selects Measure Again.
    m_measure->setText(m_store->fitBand(chn, &low, &high) ? tr("Measure Again") : tr("Measure ..."));
    m_name->setToolTip(m_store->path(chn));
    // Blocks the signals so that writing the store's values back does not call setBand or setShift
    // again.
    const QSignalBlocker b1(m_bandLow), b2(m_bandHigh), b3(m_shift), b4(m_target);
    // The band is read without a channel, so all outputs share one band, while the shift is read
    // per output.
    m_bandLow->setValue(int(m_store->bandLow()));
    m_bandHigh->setValue(int(m_store->bandHigh()));
    m_shift->setValue(m_store->shift(chn));
    const EQTarget& t = m_store->target();
    m_target->setCurrentIndex(t.kind());
    if (t.kind() == EQTarget::File)
        m_target->setItemText(EQTarget::File, t.name());
    else
        m_target->setItemText(EQTarget::File, tr("Target File ..."));
}

void MeasurementBar::doBandEdited()
{
    if (!m_store)
        return;
    // A band that is not wide enough is not taken; the boxes show the one in use.
    m_store->setBand(m_bandLow->value(), m_bandHigh->value());
    syncDisplay();
}

void MeasurementBar::doTargetChosen(int index)
{
    if (!m_store)
        return;
    // An index outside the kinds, such as -1, changes nothing.
    if (index == EQTarget::File)
        MeasurementFlows::chooseTargetFile();  // a failure or a cancel keeps the target
    else if (index >= 0 && index < EQTarget::KindCount)
        m_store->setTarget(EQTarget(EQTarget::Kind(index)));
    // After a cancelled or failed file choice, this puts the combo back on the target in use,
    // because the user's pick has already moved it to the File item.
    syncDisplay();
}

void MeasurementBar::setSumPreview(SumPreview* preview)
{
    m_sum = preview;
    // A null preview disables the toggle and leaves the sum status and the fix button as they are.
    m_sumToggle->setEnabled(preview != nullptr);
    if (!preview)
        return;
    m_sumToggle->setChecked(preview->isShown());
    connect(preview, &SumPreview::updated, this, &MeasurementBar::showSum);
    // setChecked with the state already shown emits no toggled, so this link and the toggled link
    // in the constructor do not loop.
    connect(preview, &SumPreview::shownChanged, m_sumToggle, &QPushButton::setChecked);
    showSum();
}

void MeasurementBar::showSum()
{
    const QString text = m_sum ? m_sum->statusText() : QString();
    m_sumStatus->setText(text);
    m_sumStatus->setVisible(!text.isEmpty());
    // Any state but Ready stops a pending fix fetch and hides the button. Ready restarts the 150
    // ms timer, so quick successive updates lead to a single showSumFix.
    if (!m_sum || m_sum->state() != SumPreview::Ready) {
        m_sumFixTimer->stop();
        m_sumFix->hide();
        return;
    }
    m_sumFixTimer->start();
}

void MeasurementBar::showSumFix()
{
    // Without a preview, a default-built EQSumFix is used. The button shows only when the fix's
    // kind is not None, and its tooltip gives the remaining dip to one decimal.
    const EQSumFix fix = m_sum ? m_sum->fix() : EQSumFix{};
    m_sumFix->setText(SumPreview::fixText(fix));
    m_sumFix->setToolTip(fix.kind == EQSumFix::None
                             ? QString()
                             : tr("Largest dip in the crossover region afterwards: %1 dB").arg(fix.dipAfter, 0, 'f', 1));
    m_sumFix->setVisible(fix.kind != EQSumFix::None);
}
