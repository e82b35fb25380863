/*
 * Lays out two labels and a checkable button in fixed proportions and keeps their look in step
 * with the button. A click runs doBtnClicked(), which emits stateChanged() before showState() dims
 * a label and sets the "State" property. uncheck() reaches showState() the same way, with the
 * button's signals blocked while it changes.
 */
#include "widgets/linkswitcher.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>

LinkSwitcher::LinkSwitcher(QWidget* parent)
    : QFrame(parent)
{
    m_pLeftLabel = new QLabel(this);
    m_pLeftLabel->setObjectName(QStringLiteral("LinkLeftLabel"));
    m_pLeftLabel->setAlignment(Qt::AlignCenter);
    m_pButton = new QPushButton(this);
    m_pButton->setObjectName(QStringLiteral("LinkButton"));
    m_pButton->setCheckable(true);
    m_pButton->setFocusPolicy(Qt::NoFocus);
    m_pRightLabel = new QLabel(this);
    m_pRightLabel->setObjectName(QStringLiteral("LinkRightLabel"));
    m_pRightLabel->setAlignment(Qt::AlignCenter);
    showState();
    connect(m_pButton, &QPushButton::clicked, this, &LinkSwitcher::doBtnClicked);
}

void LinkSwitcher::setTexts(const QString& left, const QString& right)
{
    m_pLeftLabel->setText(left);
    m_pRightLabel->setText(right);
    updateGeometry();
}

bool LinkSwitcher::isChecked() const { return m_pButton->isChecked(); }

void LinkSwitcher::uncheck()
{
    {
        const QSignalBlocker block(m_pButton);
        m_pButton->setChecked(false);
    }
    showState();
}

void LinkSwitcher::doBtnClicked()
{
    emit stateChanged();
    showState();
}

void LinkSwitcher::showState()
{
    const bool on = m_pButton->isChecked();
    m_pLeftLabel->setEnabled(!on);
    m_pRightLabel->setEnabled(on);
    const QString state = on ? QStringLiteral("1") : QStringLiteral("0");
    for (QWidget* w : std::initializer_list<QWidget*>{this, m_pButton}) {
        w->setProperty("State", state);
        // Unpolishing and polishing again makes the style re-evaluate its sheet, so selectors on
        // the changed "State" property take effect.
        w->style()->unpolish(w);
        w->style()->polish(w);
    }
    update();
}

QSize LinkSwitcher::sizeHint() const
{
    const QSize label = m_pLeftLabel->sizeHint();
    return QSize(3 * label.width(), label.height());
}

void LinkSwitcher::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    const int w = width();
    const int h = height();
    // With a 300 x 50 frame: margin 17, a 100 x 38 button at (100, 6), a left label spanning x
    // 17..99 and a right label spanning x 200..282, each 83 wide. The button is never narrower
    // than it is tall.
    const int margin = int(0.058 * w);
    const int bh = int(0.76 * h);
    const int bw = qMax(bh, w / 3);
    const int bx = (w - bw) / 2;
    m_pButton->setGeometry(bx, int(0.12 * h), bw, bh);
    m_pLeftLabel->setGeometry(margin, 0, qMax(0, bx - margin), h);
    m_pRightLabel->setGeometry(bx + bw, 0, qMax(0, w - margin - bx - bw), h);
}
