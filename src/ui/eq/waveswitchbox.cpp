/*
 * Builds a column of checkable per-output switches under a two-part title and keeps their checks
 * in step with the data model's EQ link group and with the connected device's output count. Each
 * switch paints a bar in its channel colour while checked. Clicks and resets both come out as the
 * box's single stateChanged signal, which owners read through states(), one flag per button in
 * channel order. The model resets the checks whenever its EQ channel set changes, and the device
 * manager hides switches past the device's output count.
 */
#include "ui/eq/waveswitchbox.h"

#include "device/devmanager.h"
#include "model/datamanager.h"
#include "model/outputchannel.h"
#include "ui/eq/eqwin.h"
#include "widgets/appmetrics.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

// ---- WaveSwitchButton -------------------------------------------------------------------------

WaveSwitchButton::WaveSwitchButton(const QColor& color, QWidget* parent)
    : QPushButton(parent)
    , m_color(color)
{
    setObjectName(QStringLiteral("WaveSwitchButton"));
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
}

// Empty rect when unchecked; otherwise a strip five scaled pixels wide on the right edge, one
// scaled pixel shorter than the button and never negative in height: at a scale of one, a 60×30
// button gives QRect(55, 0, 5, 29).
QRect WaveSwitchButton::barRect() const
{
    if (!isChecked())
        return {};
    const int w = AppMetrics::sx(5);
    const int h = height() - AppMetrics::sy(1);
    return QRect(width() - w, 0, w, std::max(0, h));
}

void WaveSwitchButton::paintEvent(QPaintEvent* event)
{
    // The normal button is drawn first so the bar lands on top of it.
    QPushButton::paintEvent(event);
    if (!isChecked())
        return;
    QPainter painter(this);
    painter.fillRect(barRect(), m_color);
}

// ---- WaveSwitchBox ----------------------------------------------------------------------------

WaveSwitchBox::WaveSwitchBox(QWidget* parent)
    : QFrame(parent)
    , m_dm(DataManager::instance())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(3, 3, 3, 3);
    column->setSpacing(2);
    auto* title = new QHBoxLayout();
    title->setSpacing(2);
    m_pTitleCh = new QLabel(this);
    m_pTitleDisplay = new QLabel(this);
    m_pTitleCh->setObjectName(QStringLiteral("WaveSwitchTitle"));
    m_pTitleDisplay->setObjectName(QStringLiteral("WaveSwitchTitle"));
    m_pTitleCh->setAlignment(Qt::AlignCenter);
    m_pTitleDisplay->setAlignment(Qt::AlignCenter);
    title->addWidget(m_pTitleCh);
    title->addWidget(m_pTitleDisplay, 1);
    column->addLayout(title);
    // The button index equals the channel number, which states(), button() and the id lookup in
    // doEQChnChanged all rely on.
    for (int chn = 0; chn < DataManager::kChannelCount; ++chn) {
        auto* b = new WaveSwitchButton(eqwin::channelColor(chn), this);
        // The Ignored vertical policy plus equal stretch makes the buttons share the column height
        // evenly instead of keeping their size hints.
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        column->addWidget(b, 1);
        connect(b, &QPushButton::clicked, this, &WaveSwitchBox::stateChanged);
        m_buttons.append(b);
    }
    // Text, checks and visibility are set before the model and device signals are connected; the
    // stateChanged emitted here cannot reach any outside receiver yet.
    retranslate();
    doEQChnChanged();
    doDevTypeChanged();
    if (m_dm)
        connect(m_dm, &DataManager::eqChannelChanged, this, &WaveSwitchBox::doEQChnChanged);
    if (DevManager* manager = DevManager::existingInstance())
        connect(manager, &DevManager::DspDevChanged, this, &WaveSwitchBox::doDevTypeChanged);
    resizeContents();
}

QList<bool> WaveSwitchBox::states() const
{
    QList<bool> flags;
    flags.reserve(m_buttons.size());
    for (WaveSwitchButton* b : m_buttons)
        flags.append(b->isChecked());
    return flags;
}

void WaveSwitchBox::resizeContents()
{
    const QFont font = AppMetrics::font(11);
    m_pTitleCh->setFont(font);
    m_pTitleDisplay->setFont(font);
    for (WaveSwitchButton* b : std::as_const(m_buttons))
        b->setFont(font);
}

void WaveSwitchBox::doEQChnChanged()
{
    // Every button is cleared first so channels that left the link group lose their check;
    // blocking each button keeps its own signals quiet and leaves one stateChanged at the end.
    for (WaveSwitchButton* b : std::as_const(m_buttons)) {
        const QSignalBlocker block(b);
        b->setChecked(false);
    }
    if (m_dm) {
        for (OutputChannel* c : m_dm->eqChannels()) {
            // value() gives null for an id outside the button list, so such channels are skipped.
            if (WaveSwitchButton* b = m_buttons.value(c->id())) {
                const QSignalBlocker block(b);
                b->setChecked(true);
            }
        }
    }
    emit stateChanged();
}

void WaveSwitchBox::doDevTypeChanged()
{
    DevManager* manager = DevManager::existingInstance();
    // Without a device manager every channel stays visible.
    const int count = manager ? manager->outputCount() : DataManager::kChannelCount;
    for (int chn = 0; chn < m_buttons.size(); ++chn)
        m_buttons[chn]->setVisible(chn < count);
}

void WaveSwitchBox::retranslate()
{
    m_pTitleCh->setText(tr("CH"));
    m_pTitleDisplay->setText(tr("DISPLAY"));
    for (int chn = 0; chn < m_buttons.size(); ++chn)
        m_buttons[chn]->setText(tr("CH%1").arg(chn + 1));
}

void WaveSwitchBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}
