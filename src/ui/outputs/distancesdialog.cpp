/*
 * Builds the distances dialog: one distance field per output, a unit box and a temperature box,
 * and a preview label beside each field showing the delay OK would set. result() turns the typed
 * distances into metres and hands them, with the temperature, the current delays and the tie ids,
 * to TimeAlign::delaysFromDistances. updatePreview reruns it on every edit and enables OK only
 * when that result is usable. ties() merges delay groups and linked delay/phase pairs with a
 * union-find. run() gathers the current delays, shows the dialog and writes only the delays that
 * change in a single data-manager call.
 */
#include "ui/outputs/distancesdialog.h"

#include "device/devmanager.h"
#include "model/datamanager.h"
#include "ui/outputs/delaygrouppage.h"
#include "ui/outputs/delayunit.h"
#include "ui/outputs/gainconfigpanel.h"
#include "widgets/appmetrics.h"
#include "widgets/dialog.h"
#include "widgets/doublespinbox.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <numeric>

namespace {

// After 8 rows the next outputs start a new block of four grid columns: caption, field, preview,
// then a spacer column.
constexpr int kRowsPerColumn = 8;
constexpr double kMinCelsius = -30.0;
constexpr double kMaxCelsius = 60.0;
constexpr double kMaxDistance = 100000.0;

// Zero-padded to two digits: output 0 shows as "CH01".
QString chnCaption(int i) { return QStringLiteral("CH%1").arg(i + 1, 2, 10, QLatin1Char('0')); }

// The distance unit that goes with the delay unit the user shows delays in.
int distanceUnitFor(int delayUnit) { return delayUnit == DelayUnit::Inch ? TimeAlign::Inch : TimeAlign::Centimetre; }

} // namespace

DistancesContent::DistancesContent(const std::vector<double>& currentMs, const std::vector<int>& ties, QWidget* parent)
    : DialogContent(parent)
    , m_current(currentMs)
    , m_ties(ties)
{
    setObjectName(QStringLiteral("DistancesContent"));
    // The tie list is padded with -1, meaning no tie, so it has one entry per row even when a
    // shorter list is passed in.
    m_ties.resize(m_current.size(), -1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(AppMetrics::sx(16), AppMetrics::sy(10), AppMetrics::sx(16), AppMetrics::sy(12));
    const QFont font = AppMetrics::font(12);

    auto* hint = new QLabel(tr("Distance from each speaker to the listening position. The farthest speaker gets no "
                               "delay; an empty field keeps the delay (linked outputs move along)."),
                            this);
    hint->setWordWrap(true);
    hint->setFont(font);
    column->addWidget(hint);

    auto* settings = new QHBoxLayout();
    auto* unitLabel = new QLabel(tr("Unit"), this);
    unitLabel->setFont(font);
    m_pUnit = new QComboBox(this);
    m_pUnit->setFont(font);
    m_pUnit->addItem(tr("m"), int(TimeAlign::Metre));
    m_pUnit->addItem(tr("cm"), int(TimeAlign::Centimetre));
    m_pUnit->addItem(tr("inch"), int(TimeAlign::Inch));
    // Inches go with a stored inch delay unit; both ms and cm start the dialog in centimetres.
    m_pUnit->setCurrentIndex(m_pUnit->findData(distanceUnitFor(DelayUnit::stored())));
    auto* tempLabel = new QLabel(tr("Temperature"), this);
    tempLabel->setFont(font);
    m_pTemperature = new DoubleSpinBox(this);
    m_pTemperature->setAllFonts(font);
    m_pTemperature->setRange(kMinCelsius, kMaxCelsius);
    m_pTemperature->setDecimals(0);
    m_pTemperature->setSingleStep(1);
    m_pTemperature->setSuffix(QStringLiteral(" °C"));
    m_pTemperature->setValue(20);
    // With keyboard tracking off the value, and so the preview, changes only when typing ends, not
    // on each keystroke.
    m_pTemperature->setKeyboardTracking(false);
    settings->addWidget(unitLabel);
    settings->addWidget(m_pUnit);
    settings->addSpacing(AppMetrics::sx(20));
    settings->addWidget(tempLabel);
    settings->addWidget(m_pTemperature);
    settings->addStretch(1);
    column->addLayout(settings);

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(AppMetrics::sx(8));
    grid->setVerticalSpacing(AppMetrics::sy(3));
    for (int i = 0; i < int(m_current.size()); ++i) {
        const int row = i % kRowsPerColumn;
        // Output 10 lands in row 2 of the second block, grid columns 4..6; column 3 becomes the
        // spacer.
        const int col = (i / kRowsPerColumn) * 4;
        auto* caption = new QLabel(chnCaption(i), this);
        caption->setFont(font);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("DistanceEdit"));
        edit->setFont(font);
        edit->setFixedWidth(AppMetrics::sx(70));
        // The C locale makes the validator take the same '.' decimal point that result() parses
        // with QLocale::c().
        auto* validator = new QDoubleValidator(0.0, kMaxDistance, 2, edit);
        validator->setNotation(QDoubleValidator::StandardNotation);
        validator->setLocale(QLocale::c());
        edit->setValidator(validator);
        auto* delay = new QLabel(this);
        delay->setFont(font);
        delay->setMinimumWidth(AppMetrics::sx(110));
        grid->addWidget(caption, row, col);
        grid->addWidget(edit, row, col + 1);
        grid->addWidget(delay, row, col + 2);
        if (col > 0)
            grid->setColumnMinimumWidth(col - 1, AppMetrics::sx(16));
        m_edits.append(edit);
        m_delays.append(delay);
        connect(edit, &QLineEdit::textChanged, this, &DistancesContent::updatePreview);
    }
    column->addLayout(grid);
    column->addStretch(1);

    // OK stays disabled until a distance is given.
    column->addLayout(okCancelRow(&m_pOk, &m_pCancel));
    // qOverload picks the int overload of the signal for the function-pointer connect.
    connect(m_pUnit, qOverload<int>(&QComboBox::currentIndexChanged), this, &DistancesContent::updatePreview);
    connect(m_pTemperature, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &DistancesContent::updatePreview);
    updatePreview();
}

TimeAlign::Result DistancesContent::result() const
{
    const int unit = m_pUnit->currentData().toInt();
    // -1 marks an output with no usable distance; empty, unparseable, infinite and negative
    // entries all stay -1.
    std::vector<double> metres(m_current.size(), -1.0);
    for (size_t i = 0; i < metres.size(); ++i) {
        bool ok = false;
        const double v = QLocale::c().toDouble(m_edits.at(int(i))->text().trimmed(), &ok);
        if (ok && std::isfinite(v) && v >= 0.0)
            metres[i] = TimeAlign::toMetres(v, unit);
    }
    return TimeAlign::delaysFromDistances(metres, m_pTemperature->value(), m_current, m_ties);
}

void DistancesContent::updatePreview()
{
    const TimeAlign::Result r = result();
    const int unit = DelayUnit::stored();
    for (int i = 0; i < m_delays.size(); ++i) {
        // Preview delays are shown in the stored delay unit, not in the distance unit chosen in
        // the dialog.
        const double ms = r.delayMs.at(size_t(i));
        QString text = QStringLiteral("%1 %2")
                           .arg(DelayUnit::fromMs(ms, unit), 0, 'f', DelayUnit::decimals(unit))
                           .arg(DelayUnit::name(unit));
        // Marks an output whose delay the result flags as clamped.
        if (r.clamped.at(size_t(i)))
            text = tr("%1 (limit)").arg(text);
        m_delays.at(i)->setText(text);
        // Rows whose delay would change stand out.
        m_delays.at(i)->setEnabled(std::abs(ms - m_current.at(size_t(i))) >= TimeAlign::kStepMs / 2);
    }
    // OK follows the result's ok flag, so it is disabled while no distance is given.
    m_pOk->setEnabled(r.ok);
}

QSize DistancesContent::preferredSize()
{
    const int rows = std::min<int>(int(m_current.size()), kRowsPerColumn);
    // Over 8 outputs the dialog widens for a second block; the height grows by 27 per row, so 8
    // rows give 170 + 216 = 386.
    return QSize(m_current.size() > size_t(kRowsPerColumn) ? 560 : 320, 170 + rows * 27);
}

std::vector<int> DistancesContent::ties(int outputCount, GainConfigPanel* delayPanel)
{
    const int n = qBound(0, outputCount, DataManager::kChannelCount);
    std::vector<int> root(static_cast<size_t>(n));
    std::iota(root.begin(), root.end(), 0);
    auto find = [&](int i) {
        // Path halving: each step points i at its grandparent, which keeps the chains short.
        while (root[size_t(i)] != i)
            i = root[size_t(i)] = root[size_t(root[size_t(i)])];
        return i;
    };
    // Points the root of a's set at the root of b's; joining two outputs already in one set
    // changes nothing.
    auto join = [&](int a, int b) { root[size_t(find(a))] = find(b); };
    std::vector<int> firstOfGroup(DelayGroupPage::kGroups, -1);
    for (int i = 0; i < n; ++i) {
        const int g = DelayGroupPage::storedGroup(i);
        if (g < 0)
            continue;
        // Each output of a group is joined to the first output seen in it, so the whole group ends
        // up in one set.
        if (firstOfGroup[size_t(g)] < 0)
            firstOfGroup[size_t(g)] = i;
        else
            join(i, firstOfGroup[size_t(g)]);
    }
    // Delay/phase box b links outputs 2b and 2b+1; pairs with an output beyond n, and a null
    // panel, are skipped.
    for (int b = 0; delayPanel && 2 * b + 1 < n; ++b)
        if (GainConfigBox* box = delayPanel->box(b); box && box->isLinked())
            join(2 * b, 2 * b + 1);
    std::vector<int> members(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        ++members[size_t(find(i))];
    std::vector<int> out(static_cast<size_t>(n), -1);
    // Only sets with more than one member get an id, their root. With outputs 0 and 3 in one group
    // and box 1 linked (outputs 2 and 3), outputs 0, 2 and 3 all get 0 and output 1 gets -1.
    for (int i = 0; i < n; ++i)
        if (members[size_t(find(i))] > 1)
            out[size_t(i)] = find(i);
    return out;
}

void DistancesContent::run(QWidget* parent, GainConfigPanel* delayPanel)
{
    DataManager* dm = DataManager::instance();
    if (!dm)
        return;
    const int n = qBound(0, DevManager::instance()->outputCount(), DataManager::kChannelCount);
    std::vector<double> current(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        current[size_t(i)] = dm->getChnDelay(i);
    auto* content = new DistancesContent(current, ties(n, delayPanel));
    Dialog dialog(content, tr("Time Alignment from Distances"), parent);
    // The dialog lives on the stack, so it must not delete itself when it closes.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    if (dialog.exec() != 0)
        return;
    const TimeAlign::Result r = content->result();
    if (!r.ok)
        return;
    QMap<int, double> delays;
    for (int i = 0; i < n; ++i)
        if (std::abs(r.delayMs[size_t(i)] - dm->getChnDelay(i)) >= TimeAlign::kStepMs / 2)
            delays.insert(i, r.delayMs[size_t(i)]);
    dm->setChnDelays(delays, tr("Time Alignment"));
}
