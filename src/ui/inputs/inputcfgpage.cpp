/*
 * Lays out the Input page as a title column beside a grid of level cells, one row per possible
 * input and one column per output, both in scroll areas whose bars are hidden and kept at the same
 * position. Rows and columns are fixed from the device manager when the page is built; syncDisplay
 * later hides cells of rows the current source does not use and of columns past the current output
 * count, and reloads each cell's level and switch from the model. Cell signals come back through
 * lambdas that carry the cell, so one handler serves every cell: a switch change rebuilds that
 * column's enable mask, a level change writes that single input. Scroll hints step the grid by
 * whole rows.
 */
#include "ui/inputs/inputcfgpage.h"

#include "device/devmanager.h"
#include "device/dspdevice.h"
#include "model/datamanager.h"
#include "ui/inputs/inputcfgbox.h"
#include "ui/inputs/inputcfgtitle.h"
#include "widgets/appmetrics.h"
#include "widgets/scrollhint.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Models whose LOW-IN group shows at most six inputs.
bool sixLowInputs()
{
    const DSPDevice* dev = DevManager::instance()->currentDevice();
    const quint32 code = dev ? dev->productCode() : 0;
    // True only for these two product codes; with no device it is false.
    return code == 0x8C00A101u || code == 0x8A00A101u;
}

QScrollArea* makeArea(QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    // Both bars are hidden, so the areas move only through the scroll hints and the scroll-sync
    // handlers.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFrameShape(QFrame::NoFrame);
    auto* widget = new QWidget(area);
    widget->setObjectName(QStringLiteral("areaWidget"));
    area->setWidget(widget);
    return area;
}

} // namespace

InputCfgPage::InputCfgPage(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("InputCfgPage"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);

    const DevManager* manager = DevManager::instance();
    // Fixed at construction: a device that later reports more inputs or outputs still gets only
    // these cells.
    m_rows = manager->maxInputCount();
    m_columns = manager->outputCount();

    m_pTitleArea = makeArea(this);
    m_pTitleLayout = new QVBoxLayout(m_pTitleArea->widget());
    m_pTitleLayout->setSpacing(2);
    // The same height as the grid (its bottom margin too), so both scroll alike to the last row.
    m_pTitleLayout->setContentsMargins(0, 0, 0, 2);

    m_pGridArea = makeArea(this);
    m_pGridLayout = new QGridLayout(m_pGridArea->widget());
    m_pGridLayout->setContentsMargins(2, 0, 2, 2);
    m_pGridLayout->setHorizontalSpacing(2);
    m_pGridLayout->setVerticalSpacing(2);

    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->setSpacing(2);
    m_pLayout->addWidget(m_pTitleArea);
    m_pLayout->addWidget(m_pGridArea);

    for (int r = 0; r < m_rows; ++r) {
        auto* t = new InputCfgTitle(m_pTitleArea->widget());
        t->setRowIndex(r);
        m_titles.append(t);
        for (int c = 0; c < m_columns; ++c) {
            auto* b = new InputCfgBox(m_pGridArea->widget());
            b->setPlace(r, c);
            connect(b, &InputCfgBox::muteStateChanged, this, [this, b] { doMuteStateChanged(b); });
            connect(b, &InputCfgBox::volumeChanged, this, [this, b](qreal vol) { doVolumeChanged(b, vol); });
            m_pGridLayout->addWidget(b, r, c);
            // Boxes are stored row by row, the order box() relies on with row * m_columns +
            // column.
            m_boxes.append(b);
        }
    }
    for (InputCfgTitle* t : m_titles)
        m_pTitleLayout->addWidget(t);
    // Hidden rows leave no gap at the bottom.
    m_pTitleLayout->addStretch(1);
    m_pGridLayout->setRowStretch(m_rows, 1);

    // Rows below (or above) the page's edge are announced by an arrow there; a click moves
    // the rows by as many whole rows as the page shows, the title column with them.
    for (ScrollHint::Side side : {ScrollHint::Side::Top, ScrollHint::Side::Bottom}) {
        auto* hint = new ScrollHint(m_pGridArea, side);
        connect(hint, &ScrollHint::stepRequested, this, &InputCfgPage::stepRows);
    }

    connect(m_pTitleArea->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &InputCfgPage::onTitleScrollBarChanged);
    connect(m_pGridArea->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &InputCfgPage::onInputCfgPageScrollBarChanged);
    if (DataManager* dm = DataManager::instance()) {
        connect(dm, &DataManager::dspParamLoaded, this, &InputCfgPage::syncDisplay);
        connect(dm, &DataManager::sourceChanged, this, &InputCfgPage::doSourceChanged);
    }
    connect(DevManager::instance(), &DevManager::DspDevChanged, this,
            &InputCfgPage::doDspDevChanged);

    resizeContents();
    syncDisplay();
}

InputCfgBox* InputCfgPage::box(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return nullptr;
    return m_boxes.at(row * m_columns + column);
}

InputCfgTitle* InputCfgPage::title(int row) const
{
    return row >= 0 && row < m_titles.size() ? m_titles.at(row) : nullptr;
}

void InputCfgPage::resizeContents()
{
    for (InputCfgTitle* t : m_titles)
        t->resizeContents();
    for (InputCfgBox* b : m_boxes)
        b->resizeContents();
    // The title column is as wide as its first title; the grid takes the rest.
    if (!m_titles.isEmpty())
        m_pTitleArea->setFixedWidth(m_titles.first()->width());
}

void InputCfgPage::syncDisplay()
{
    const DataManager* dm = DataManager::instance();
    const DevManager* manager = DevManager::instance();
    const int s = dm ? dm->getSource() : 0;
    const int first = manager->firstInputCount();
    const int second = manager->secondInputCount();
    const int outputs = manager->outputCount();
    const bool aux = manager->hasAux();
    const bool six = sixLowInputs();

    // Example: s = 3 shows rows 2 and 3 only; s = 1 on a device with AUX shows rows 0 and 1
    // whatever secondInputCount says, and on the six-input models it stops at row 5.
    auto rowShown = [&](int r) {
        bool shown = (s == 0 && r < first) || (s == 1 && r < second)
            || (s >= 2 && (r == 2 * s - 4 || r == 2 * s - 3));
        if (s == 1 && ((r >= 2 && aux) || (r >= 6 && six)))
            shown = false;
        return shown;
    };

    for (InputCfgBox* b : m_boxes) {
        const int r = b->inputRow();
        const int c = b->outputColumn();
        // Levels and switches are reloaded for hidden cells too, so a later source change finds
        // them current.
        const double level = dm ? dm->getInputVolume(c, r) : 0.0;
        const bool on = dm && dm->isInputEnabled(c, r);
        b->showState(level, on);
        b->setVisible(rowShown(r) && c < outputs);
    }
    for (InputCfgTitle* t : m_titles) {
        t->setVisible(rowShown(t->rowIndex()));
        t->update();
    }
}

void InputCfgPage::doDspDevChanged() { syncDisplay(); }

void InputCfgPage::doSourceChanged()
{
    for (InputCfgTitle* t : m_titles)
        t->update();
    syncDisplay();
}

int InputCfgPage::inputMask(int column) const
{
    const DataManager* dm = DataManager::instance();
    const DevManager* manager = DevManager::instance();
    const int s = dm ? dm->getSource() : 0;
    int mask = 0;
    if (s <= 1) {
        // For an analogue source, bit r is set for each switched-on row below that source's input
        // count, capped at the rows built.
        const int rows = qMin(m_rows, s == 0 ? manager->firstInputCount() : manager->secondInputCount());
        for (int r = 0; r < rows; ++r) {
            const InputCfgBox* b = box(r, column);
            if (b && b->isOn())
                mask |= 1 << r;
        }
        return mask;
    }
    // A digital source uses its two rows and two higher bits: s = 2 reads rows 0 and 1 into bits 4
    // and 5, s = 4 reads rows 4 and 5 into bits 8 and 9.
    const InputCfgBox* left = box(2 * s - 4, column);
    const InputCfgBox* right = box(2 * s - 3, column);
    if (left && left->isOn())
        mask |= 1 << (2 * s);
    if (right && right->isOn())
        mask |= 1 << (2 * s + 1);
    return mask;
}

void InputCfgPage::doMuteStateChanged(InputCfgBox* b)
{
    DataManager* dm = DataManager::instance();
    if (!b || !dm)
        return;
    const int c = b->outputColumn();
    // The whole column's mask is rebuilt from its cells rather than toggled for one cell, so it
    // follows every switch the page holds for that column.
    dm->setInputEnableMask(c, inputMask(c));
}

void InputCfgPage::doVolumeChanged(InputCfgBox* b, qreal vol)
{
    DataManager* dm = DataManager::instance();
    if (!b || !dm)
        return;
    dm->setInputVolume(b->outputColumn(), b->inputRow(), vol);
}

void InputCfgPage::onTitleScrollBarChanged(int value)
{
    // setValue emits nothing when the value is unchanged, so this mirrored pair stops after one
    // round.
    m_pGridArea->verticalScrollBar()->setValue(value);
}

void InputCfgPage::onInputCfgPageScrollBarChanged(int value)
{
    m_pTitleArea->verticalScrollBar()->setValue(value);
}

void InputCfgPage::stepRows(int direction)
{
    QScrollBar* bar = m_pGridArea->verticalScrollBar();
    // One row's pitch is a cell's height plus the spacing between rows.
    const int pitch = m_boxes.isEmpty() ? 0 : m_boxes.first()->height() + m_pGridLayout->verticalSpacing();
    const int shown = m_pGridArea->viewport()->height();
    // Example: cells 52 high with spacing 2 give a pitch of 54; a 200-pixel viewport fits 3 rows,
    // so one step is 162. With no cells, or a viewport shorter than one row, the scroll bar's page
    // step (at least 1) is used.
    const int step = pitch > 0 && shown >= pitch ? shown / pitch * pitch : std::max(1, bar->pageStep());
    bar->setValue(bar->value() + direction * step);
}

void InputCfgPage::doHorizontalScrollBarChanged(int value)
{
    QScrollBar* bar = m_pGridArea->horizontalScrollBar();
    // The value is a percentage: 25 with a maximum of 400 scrolls to 100; the 64-bit product keeps
    // the multiplication from overflowing before the division.
    bar->setValue(value == 0 ? 0 : int(qint64(bar->maximum()) * value / 100));
}
