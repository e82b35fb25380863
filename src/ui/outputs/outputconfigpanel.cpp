/*
 * Builds the strip of output buttons that chooses which output the other pages edit and which
 * outputs are edited together, plus the checklist dialog used to copy one output's settings to
 * others. Each OutputConfigBox wraps one OutputChannel and draws its caption and link icon.
 * Presses on the link icon emit linkStateChanged, and the right-click menu emits copyRequested.
 * OutputConfigPanel owns the boxes in an exclusive button group and keeps m_linkGroups, one group
 * id per output. On a click it hands the data manager the selected channel and all channels
 * sharing its group. syncDisplay redraws the boxes from the data manager with their signals
 * blocked, so the sync does not feed back into it.
 */
#include "ui/outputs/outputconfigpanel.h"

#include "device/devmanager.h"
#include "model/datamanager.h"
#include "model/outputchannel.h"
#include "widgets/appmetrics.h"
#include "widgets/dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

// ---- OutputConfigBox --------------------------------------------------------------------

OutputConfigBox::OutputConfigBox(OutputChannel* channel, QWidget* parent)
    : QPushButton(parent)
    , m_channel(channel)
{
    // The box is itself a checkable button, and the exclusive group in the panel keeps one box
    // checked as the selected output.
    setObjectName(QStringLiteral("OutputConfigBox"));
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_pSelBtn = new QPushButton(this);
    m_pSelBtn->setObjectName(QStringLiteral("SelSpeakerBtn"));
    m_pSelBtn->setCheckable(true);
    m_pSelBtn->setFocusPolicy(Qt::NoFocus);
    // The layout must exist before applyLayout, which sets margins through layout(). The stretch
    // pushes the role switch to the bottom of the box.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(m_pSelBtn);
    retranslateUi();
    // Sizes and fonts are first set for the current device's output count. The panel calls
    // applyLayout again when the device changes.
    applyLayout(DevManager::instance()->outputCount());
    doSpeakerTypeChanged();

    // Either signal re-reads the role, so the switch follows edits and freshly loaded parameters.
    if (DataManager* dm = DataManager::instance()) {
        connect(dm, &DataManager::speakerTypeChanged, this, &OutputConfigBox::doSpeakerTypeChanged);
        connect(dm, &DataManager::dspParamLoaded, this, &OutputConfigBox::doSpeakerTypeChanged);
    }
    connect(m_pSelBtn, &QPushButton::clicked, this, &OutputConfigBox::doSelBtnClicked);
}

// An output without a channel reports -1, which the panel's range checks reject.
int OutputConfigBox::channelId() const { return m_channel ? m_channel->index() : -1; }

QString OutputConfigBox::caption() const
{
    const int id = channelId();
    // Two-digit padding up to id 8: id 8 gives "CH09", and id 9 gives "CH10".
    return id < 9 ? tr("CH0%1").arg(id + 1) : tr("CH%1").arg(id + 1);
}

QString OutputConfigBox::roleName(int code)
{
    static const char* const names[] = {
        "NOTUSED", "FL FULL", "FR FULL", "FL TW", "FR TW", "FL MR", "FR MR", "FL WF", "FR WF",
        "CENTER2", "CENTER1", "RL TW", "RR TW", "RL MR", "RR MR", "RL WF", "RR WF", "SUB1",
        "SUB2", "RL FULL", "RR FULL",
    };
    // A negative or out-of-range code falls back to index 0, so roleName(21) and roleName(-1) both
    // give "NOTUSED".
    if (code < 0 || code >= int(sizeof(names) / sizeof(names[0])))
        code = 0;
    return QLatin1String(names[code]);
}

void OutputConfigBox::setLinked(bool linked)
{
    // Returning on an unchanged value avoids emitting linkStateChanged when nothing changed.
    if (linked == m_linked)
        return;
    m_linked = linked;
    emit linkStateChanged();
    // Only the icon area is repainted, because the link state changes nothing else drawn.
    update(m_linkRect);
}

void OutputConfigBox::doSpeakerTypeChanged()
{
    const int role = m_channel ? m_channel->getSpeakerType() : 0;
    // Keeps the switch's signals quiet while it is set from the model. doSelBtnClicked listens to
    // clicked only, so a user press alone writes a role.
    const QSignalBlocker block(m_pSelBtn);
    // Either SUB role shows as on, so a channel set to SUB2 also lights the switch.
    m_pSelBtn->setChecked(role == kRoleSub1 || role == kRoleSub2);
    m_pSelBtn->setToolTip(roleName(role));
}

void OutputConfigBox::doSelBtnClicked()
{
    DataManager* dm = DataManager::instance();
    if (!dm || !m_channel)
        return;
    // The switch writes only two roles: on gives SUB1 (17) and off gives NOTUSED (0), whatever
    // role the channel had before.
    dm->setSwControl(m_channel->index(), m_pSelBtn->isChecked() ? kRoleSub1 : kRoleNotUsed);
}

void OutputConfigBox::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    QFont font = AppMetrics::font(12);
    font.setBold(true);
    painter.setFont(font);
    // The caption is drawn black on the checked box and white on the others, against their
    // different backgrounds.
    painter.setPen(isChecked() ? Qt::black : Qt::white);
    painter.drawText(AppMetrics::sx(2), AppMetrics::sy(28), caption());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The lit icon also marks the selected box, because the selected box always belongs to the
    // edited group.
    const QPixmap link(isLinkedOrSelected() ? QStringLiteral("://images/switch-linker-on.png")
                                            : QStringLiteral("://images/switch-linker.png"));
    painter.drawPixmap(m_linkRect, link);
}

void OutputConfigBox::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    // The link icon is a square half the box height, in the top-right corner with an sx(6) inset.
    // For example, a 42-pixel-high box gets a 21-pixel icon.
    const int side = height() / 2;
    m_linkRect = QRect(width() - AppMetrics::sx(6) - side, 0, side, side);
}

void OutputConfigBox::mousePressEvent(QMouseEvent* event)
{
    m_pressInLink = false;
    // Link presses count only on unselected boxes and only for the left button. The selected box's
    // icon stays lit and inert.
    if (!isChecked() && event->button() == Qt::LeftButton && m_linkRect.contains(event->position().toPoint())) {
        // The flag tells the matching release to be swallowed too, so the base button sees neither
        // half of the press and the box does not toggle.
        m_pressInLink = true;
        setLinked(!m_linked);
        event->accept();
        return;
    }
    QPushButton::mousePressEvent(event);
}

void OutputConfigBox::mouseReleaseEvent(QMouseEvent* event)
{
    // Clears the flag on the release that ends a link press, so the next ordinary press and
    // release reach the button again.
    if (m_pressInLink) {
        m_pressInLink = false;
        event->accept();
        return;
    }
    QPushButton::mouseReleaseEvent(event);
}

void OutputConfigBox::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* copy = menu.addAction(tr("Copy settings to ..."));
    // The copy dialog opens once the menu is gone.
    if (menu.exec(event->globalPos()) == copy)
        emit copyRequested();
    event->accept();
}

void OutputConfigBox::applyLayout(int outputCount)
{
    m_outputCount = outputCount;
    setFixedWidth(AppMetrics::sx(78));
    int left = AppMetrics::sx(40);
    int right = 0;
    // Only 6 and 8 outputs get a right margin, which narrows the switch inside the fixed-width
    // box.
    if (outputCount == 6 || outputCount == 8)
        right = AppMetrics::sx(5);
    // Fewer outputs leave the boxes as narrow as ever: the switch keeps the width it has
    // with ten or more, so its text is not squeezed away.
    layout()->setContentsMargins(left, 0, right, AppMetrics::sy(6));
    // A 5-point switch font for 12 or more outputs, otherwise 7.
    QFont font = AppMetrics::font(outputCount >= 12 ? 5 : 7);
    font.setBold(true);
    m_pSelBtn->setFont(font);
}

void OutputConfigBox::retranslateUi()
{
    m_pSelBtn->setText(tr("SW CONTROL"));
}

void OutputConfigBox::changeEvent(QEvent* event)
{
    // Relabels the switch when the language changes, before the base class handles the event.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QPushButton::changeEvent(event);
}

// ---- OutputConfigPanel ------------------------------------------------------------------

OutputConfigPanel::OutputConfigPanel(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("OutputConfigPanel"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pScrollArea = new QScrollArea(this);
    // Both scroll bars are hidden. Horizontal scrolling comes from outside through
    // doHorizontalScrollBarChanged.
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setWidgetResizable(true);
    m_pScrollArea->setFrameShape(QFrame::NoFrame);
    m_pScrollArea->viewport()->setObjectName(QStringLiteral("OutputViewport"));
    m_pScrollArea->viewport()->setStyleSheet(
        QStringLiteral("QWidget#OutputViewport{background-color:transparent;border: none;}"));
    outer->addWidget(m_pScrollArea);
    // The row has no parent until setWidget gives it to the scroll area.
    m_pRow = new QWidget();
    m_pRow->setObjectName(QStringLiteral("OutputRow"));
    auto* row = new QHBoxLayout(m_pRow);
    row->setSpacing(2);
    row->setContentsMargins(0, 0, 0, 0);

    m_pGroup = new QButtonGroup(this);
    m_pGroup->setExclusive(true);
    DataManager* dm = DataManager::instance();
    // One box per channel the data manager defines, whether or not the device has that many
    // outputs. doDspDevChanged hides the surplus.
    for (int i = 0; i < DataManager::kChannelCount; ++i) {
        auto* box = new OutputConfigBox(dm ? dm->channel(i) : nullptr, m_pRow);
        m_pGroup->addButton(box, i);
        row->addWidget(box);
        m_boxes.append(box);
        // Each output starts as its own link group, with the group id equal to its index.
        m_linkGroups.append(i);
    }
    row->addStretch(1);
    m_pScrollArea->setWidget(m_pRow);

    const int s = swControlStart(DevManager::instance()->outputCount());
    for (int i = 0; i < s; ++i)
        m_boxes.at(i)->selSpeakerButton()->hide();

    for (OutputConfigBox* box : m_boxes) {
        // The lambdas capture the box so the handlers know which output sent the signal.
        connect(box, &OutputConfigBox::linkStateChanged, this, [this, box] { doLinkStateChanged(box); });
        connect(box, &OutputConfigBox::copyRequested, this, [this, box] { doCopyRequested(box); });
    }
    connect(m_pGroup, &QButtonGroup::buttonClicked, this, &OutputConfigPanel::doBoxClicked);
    if (dm) {
        connect(dm, &DataManager::eqChannelChanged, this, &OutputConfigPanel::syncDisplay);
        connect(dm, &DataManager::selectedChannelChanged, this, &OutputConfigPanel::syncDisplay);
    }
    connect(DevManager::instance(), &DevManager::DspDevChanged, this, &OutputConfigPanel::doDspDevChanged);
    // Sets visibility for the current device before the first selection.
    doDspDevChanged();
    // The click goes through the group's buttonClicked, so doBoxClicked selects output 0 and its
    // group in the data manager. For that reason it comes after the connections.
    m_boxes.first()->click();
}

// Gives the first output index that shows the role switch. 6 gives 4, 12 gives 6, other even
// counts of 8 or more give n-4 (8 gives 4, 16 gives 12), and any other count gives 0.
int OutputConfigPanel::swControlStart(int n)
{
    if (n == 6)
        return 4;
    if (n == 12)
        return 6;
    if (n >= 8 && n % 2 == 0)
        return n - 4;
    return 0;
}

void OutputConfigPanel::doBoxClicked(QAbstractButton* btn)
{
    auto* box = qobject_cast<OutputConfigBox*>(btn);
    DataManager* dm = DataManager::instance();
    if (!box || !dm)
        return;
    // If the clicked box ends up unchecked, selection falls back to channel 0 and the edited group
    // is left as it was.
    if (!box->isChecked()) {
        dm->selectChannel(0);
        return;
    }
    const int id = box->channelId();
    if (id < 0 || id >= m_linkGroups.size())
        return;
    QList<OutputChannel*> list;
    // Gathers every output with the clicked one's group id. For example, with groups
    // [0,0,2,0,...], clicking box 1 edits channels 0, 1 and 3.
    for (int i = 0; i < m_linkGroups.size(); ++i)
        if (m_linkGroups.at(i) == m_linkGroups.at(id))
            list.append(dm->channel(i));
    dm->setSelectedChannel(box->channel());
    dm->setEQChannels(list);
}

void OutputConfigPanel::doLinkStateChanged(OutputConfigBox* s)
{
    DataManager* dm = DataManager::instance();
    if (!s || !dm)
        return;
    QList<OutputChannel*> list;
    // Linking joins every linked or selected box into the group named after the box that changed.
    if (s->isLinkedOrSelected()) {
        for (int i = 0; i < m_boxes.size(); ++i) {
            if (m_boxes.at(i)->isLinkedOrSelected()) {
                list.append(m_boxes.at(i)->channel());
                // For example, when box 5 is linked while box 2 is selected, both get group 5.
                m_linkGroups[i] = s->channelId();
            }
        }
    } else {
        // Unlinking regroups the remaining linked boxes under the lowest index among them, then
        // puts the unlinked box back into a group of its own.
        int first = -1;
        for (int i = 0; i < m_boxes.size(); ++i) {
            if (m_boxes.at(i)->isLinkedOrSelected()) {
                if (first < 0)
                    first = i;
                list.append(m_boxes.at(i)->channel());
                m_linkGroups[i] = first;
            }
        }
        m_linkGroups[s->channelId()] = s->channelId();
    }
    // The data manager receives the new set of edited channels, which includes the selected
    // channel.
    dm->setEQChannels(list);
}

void OutputConfigPanel::syncDisplay()
{
    DataManager* dm = DataManager::instance();
    if (!dm)
        return;
    if (OutputChannel* sel = dm->selectedChannel()) {
        // Checking the box from the model must not run doBoxClicked, which would write the
        // selection back.
        const QSignalBlocker block(m_pGroup);
        if (OutputConfigBox* box = m_boxes.value(sel->index()))
            box->setChecked(true);
    }
    // Each box is blocked while its link flag changes. Otherwise linkStateChanged would run
    // doLinkStateChanged, rewriting the groups and the edited channels during the sync.
    for (OutputConfigBox* box : m_boxes) {
        const QSignalBlocker block(box);
        box->setLinked(false);
    }
    for (OutputChannel* chn : dm->eqChannels()) {
        // value() returns null for a channel index without a box, so such channels are skipped.
        if (OutputConfigBox* box = m_boxes.value(chn->index())) {
            const QSignalBlocker block(box);
            box->setLinked(true);
        }
    }
    // A full repaint is needed, because setChecked above also changes each caption's colour.
    for (OutputConfigBox* box : m_boxes)
        box->update();
}

void OutputConfigPanel::doDspDevChanged()
{
    const int n = DevManager::instance()->outputCount();
    const int s = swControlStart(n);
    for (int i = 0; i < m_boxes.size(); ++i) {
        OutputConfigBox* box = m_boxes.at(i);
        // The switch shows only on visible boxes from swControlStart up. For example, with 8
        // outputs, boxes 4 to 7 get switches and boxes 8 and up are hidden.
        box->selSpeakerButton()->setVisible(i >= s && i < n);
        box->setVisible(i < n);
        box->applyLayout(n);
    }
    setFixedHeight(AppMetrics::sy(42));
}

void OutputConfigPanel::resizeContents()
{
    doDspDevChanged();
}

void OutputConfigPanel::doHorizontalScrollBarChanged(int value)
{
    QScrollBar* bar = m_pScrollArea->horizontalScrollBar();
    // The value is a percentage of the scroll range. For example, 25 with a maximum of 400 gives
    // 100. The 64-bit product guards against overflow.
    bar->setValue(value == 0 ? 0 : int(qint64(bar->maximum()) * value / 100));
}

void OutputConfigPanel::doCopyRequested(OutputConfigBox* box)
{
    auto* content = new CopyTargetsContent(box->channelId(), DevManager::instance()->outputCount());
    Dialog dialog(content, tr("Copy settings of %1 to ...").arg(box->caption()), window());
    // The dialog lives on the stack and content is read after exec, so it must not delete itself
    // on close.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    // Copies only when exec returns 0, using the outputs checked at that moment.
    if (dialog.exec() == 0)
        copySettings(box->channelId(), content->checkedOutputs());
}

void OutputConfigPanel::copySettings(int from, const QList<int>& targets)
{
    DataManager* dm = DataManager::instance();
    // Without targets nothing is sent. settingsCopied is emitted only when the data manager
    // reports at least one output copied.
    if (!dm || targets.isEmpty())
        return;
    if (dm->copyOutputSettings(from, targets) > 0)
        emit settingsCopied();
}

// ---- CopyTargetsContent -----------------------------------------------------------------

CopyTargetsContent::CopyTargetsContent(int from, int outputCount, QWidget* parent)
    : DialogContent(parent)
{
    setObjectName(QStringLiteral("CopyTargetsContent"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(AppMetrics::sx(16), AppMetrics::sy(10), AppMetrics::sx(16), AppMetrics::sy(12));
    auto* hint = new QLabel(tr("Copies EQ, crossover, bypass, gain, mute, phase and delay. The speaker role stays."), this);
    hint->setWordWrap(true);
    hint->setFont(AppMetrics::font(12));
    column->addWidget(hint);
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(AppMetrics::sx(14));
    for (int i = 0; i < DataManager::kChannelCount; ++i) {
        // Same captions as OutputConfigBox::caption, so the checklist names match the strip.
        auto* check = new QCheckBox(i < 9 ? tr("CH0%1").arg(i + 1) : tr("CH%1").arg(i + 1), this);
        check->setFont(AppMetrics::font(12));
        // The source output is hidden and disabled, and outputs the device lacks are hidden.
        check->setVisible(i < outputCount && i != from);
        check->setEnabled(i != from);
        // Four per row: output 6 goes to row 1, column 2.
        grid->addWidget(check, i / 4, i % 4);
        m_checks.append(check);
    }
    column->addLayout(grid);
    column->addLayout(okCancelRow(&m_pOk, &m_pCancel));
}

QList<int> CopyTargetsContent::checkedOutputs() const
{
    QList<int> list;
    for (int i = 0; i < m_checks.size(); ++i)
        if (m_checks.at(i)->isChecked() && m_checks.at(i)->isEnabled() && !m_checks.at(i)->isHidden())
            list.append(i);
    return list;
}

// Returns null for an index outside the list.
QCheckBox* CopyTargetsContent::checkBox(int chn) const { return m_checks.value(chn); }

// A fixed size, not scaled through AppMetrics.
QSize CopyTargetsContent::preferredSize() { return QSize(380, 240); }
