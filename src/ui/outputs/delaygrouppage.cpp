/*
 * Shows the delay-group page: a grid of checkable GroupBtn cells, one row per group and one column
 * per output, beside a column of group labels, with a "Distances ..." button below that only emits
 * distancesRequested. Membership is kept in the settings store, one group or none per output.
 * Clicks write it through _onGroupBtnClicked, and device changes read it back in _onDspDevChanged.
 * When the data manager reports a delay change on an output, _onChnDelayDeltaChanged shifts the
 * other checked outputs of that output's group by the same amount. Both scroll areas hide their
 * bars; the horizontal position of the button grid is driven from outside through
 * doHorizontalScrollBarChanged.
 */
#include "ui/outputs/delaygrouppage.h"

#include "core/configmanger.h"
#include "device/devmanager.h"
#include "model/datamanager.h"
#include "widgets/appmetrics.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

GroupBtn::GroupBtn(int group, int channel, QWidget* parent)
    : QPushButton(parent)
    , m_group(group)
    , m_channel(channel)
{
    setObjectName(QStringLiteral("GroupBtn"));
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
}

namespace {

// Rows of 46 design pixels leave room for the tool row under the four groups.
constexpr int kRowHeight = 46;

QScrollArea* makeArea(QWidget* parent)
{
    // Both scroll bars are hidden; the page scrolls the buttons only through
    // doHorizontalScrollBarChanged.
    auto* area = new QScrollArea(parent);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* contents = new QWidget();
    contents->setObjectName(QStringLiteral("areaWidget"));
    area->setWidget(contents);
    return area;
}

} // namespace

DelayGroupPage::DelayGroupPage(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("DelayGroupPage"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);

    m_pLabelsArea = makeArea(this);
    m_pButtonsArea = makeArea(this);
    auto* labels = new QVBoxLayout(m_pLabelsArea->widget());
    labels->setSpacing(2);
    labels->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout(m_pButtonsArea->widget());
    grid->setSpacing(2);
    grid->setContentsMargins(0, 0, 0, 0);

    // The number of columns is fixed here from the device present at construction, bounded to
    // 0..kChannelCount; later device changes only hide or show these buttons and never add any.
    m_columns = qBound(0, DevManager::instance()->outputCount(), DataManager::kChannelCount);
    for (int g = 0; g < kGroups; ++g) {
        auto* label = new QLabel(m_pLabelsArea->widget());
        label->setObjectName(QStringLiteral("GroupLabel"));
        label->setAlignment(Qt::AlignCenter);
        labels->addWidget(label);
        m_labels.append(label);
        for (int k = 0; k < m_columns; ++k) {
            // Buttons go into m_buttons row by row, which is the order button() indexes with group
            // * m_columns + channel.
            auto* b = new GroupBtn(g, k, m_pButtonsArea->widget());
            grid->addWidget(b, g, k);
            m_buttons.append(b);
            // clicked, not toggled, so the setChecked calls in _onDspDevChanged do not write to
            // the settings store.
            connect(b, &QPushButton::clicked, this, [this, b] { _onGroupBtnClicked(b); });
        }
    }
    auto* column = new QVBoxLayout(this);
    column->setSpacing(2);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout();
    row->setSpacing(2);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_pLabelsArea);
    row->addWidget(m_pButtonsArea, 1);
    column->addLayout(row, 1);
    auto* tools = new QHBoxLayout();
    tools->setContentsMargins(0, 0, 0, 0);
    m_pDistancesBtn = new QPushButton(this);
    m_pDistancesBtn->setObjectName(QStringLiteral("DistancesBtn"));
    tools->addWidget(m_pDistancesBtn);
    tools->addStretch(1);
    column->addLayout(tools);
    connect(m_pDistancesBtn, &QPushButton::clicked, this, &DelayGroupPage::distancesRequested);

    // Sets the initial visibility and check marks from the store before the slots are connected.
    _onDspDevChanged();
    retranslateUi();
    resizeContents();

    connect(DevManager::instance(), &DevManager::DspDevChanged, this, &DelayGroupPage::_onDspDevChanged);
    if (DataManager* dm = DataManager::instance())
        connect(dm, &DataManager::chnDelayDeltaChanged, this, &DelayGroupPage::_onChnDelayDeltaChanged);
}

GroupBtn* DelayGroupPage::button(int group, int channel) const
{
    // Out-of-range group or channel returns nullptr; with 8 columns, group 2 channel 3 is entry
    // 19.
    if (group < 0 || group >= kGroups || channel < 0 || channel >= m_columns)
        return nullptr;
    return m_buttons.value(group * m_columns + channel);
}

// A stored value outside 0..3 (a settings file edited by hand) counts as no group.
int DelayGroupPage::storedGroup(int chn)
{
    ConfigManger* config = ConfigManger::instance();
    const int g = config ? config->delayGroup(chn) : -1;
    return g >= 0 && g < kGroups ? g : -1;
}

void DelayGroupPage::_onDspDevChanged()
{
    const int n = DevManager::instance()->outputCount();
    for (GroupBtn* b : m_buttons) {
        // Columns beyond the current device's output count are hidden rather than removed.
        b->setVisible(b->channel() < n);
        // A button is checked only if its own group is the stored group of its channel.
        b->setChecked(storedGroup(b->channel()) == b->group());
    }
}

void DelayGroupPage::_onGroupBtnClicked(GroupBtn* clicked)
{
    const int k = clicked->channel();
    // The buttons are not exclusive by group, so the other rows of the same column are unchecked
    // by hand to keep an output in at most one group.
    for (int g = 0; g < kGroups; ++g)
        if (GroupBtn* other = button(g, k); other && other != clicked)
            other->setChecked(false);
    if (ConfigManger* config = ConfigManger::instance())
        config->setDelayGroup(k, clicked->isChecked() ? clicked->group() : -1);
}

void DelayGroupPage::_onChnDelayDeltaChanged(int nChnId, qreal delta)
{
    // An output in no group, or with no data manager, moves nobody else.
    const int g = storedGroup(nChnId);
    DataManager* dm = DataManager::instance();
    if (g < 0 || !dm)
        return;
    QList<int> members;
    // Members come from the check marks, which match the store because every click writes both;
    // every row is checked for each k because k stays below m_columns.
    for (int k = 0; k < m_columns; ++k)
        if (button(g, k)->isChecked())
            members.append(k);
    // The changed output has already moved, so it is left out of the shift.
    members.removeAll(nChnId);
    if (!members.isEmpty())
        dm->shiftChnDelays(members, float(delta));
}

void DelayGroupPage::doHorizontalScrollBarChanged(int value)
{
    QScrollBar* bar = m_pButtonsArea->horizontalScrollBar();
    // value is read as a percentage of the scroll range, 0..100; with a maximum of 400, a value of
    // 25 scrolls to 100. The product is taken in 64 bits so it cannot overflow.
    bar->setValue(value == 0 ? 0 : int(qint64(bar->maximum()) * value / 100));
}

void DelayGroupPage::retranslateUi()
{
    for (int g = 0; g < m_labels.size(); ++g)
        m_labels.at(g)->setText(tr("GROUP %1").arg(g + 1));
    m_pDistancesBtn->setText(tr("Distances ..."));
}

void DelayGroupPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QFrame::changeEvent(event);
}

void DelayGroupPage::resizeContents()
{
    QFont font = AppMetrics::font(14);
    font.setWeight(QFont::Bold);
    for (QLabel* l : m_labels) {
        l->setFont(font);
        l->setFixedSize(AppMetrics::sx(100), AppMetrics::sy(kRowHeight));
    }
    for (GroupBtn* b : m_buttons) {
        b->setFont(font);
        b->setMinimumWidth(AppMetrics::sx(78));
        b->setFixedHeight(AppMetrics::sy(kRowHeight));
    }
    m_pDistancesBtn->setFont(AppMetrics::font(12));
    m_pDistancesBtn->setFixedSize(AppMetrics::sx(100), AppMetrics::sy(24));
    // The label column is held at one label's width so the button area takes the remaining space.
    if (!m_labels.isEmpty())
        m_pLabelsArea->setFixedWidth(m_labels.first()->width());
}
