/*
 * Builds a frameless, application-modal frame around one DialogContent: a title row with a close
 * button above the content, sized from the content's design size through AppMetrics. Every way of
 * ending it (close button, Escape, the content's closeRequest, a window-system close) goes through
 * the content's canClose(), and stateChanged keeps the close button's visibility in step with it.
 * The title band is painted as a gradient, and dragging on it moves the window.
 */
#include "widgets/dialog.h"

#include "widgets/appmetrics.h"
#include "widgets/dialogcontent.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QVBoxLayout>

Dialog::Dialog(DialogContent* content, const QString& title, QWidget* parent)
    : QDialog(parent)
    , m_content(content)
{
    setAttribute(Qt::WA_DeleteOnClose, true);
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow);
    setWindowModality(Qt::ApplicationModal);

    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("DialogTitle"));
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_title->setFixedHeight(AppMetrics::sy(32));
    m_title->setFont(AppMetrics::font(14));

    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("DialogClose"));
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setFixedSize(AppMetrics::sx(20), AppMetrics::sy(20));
    m_close->setIcon(QIcon(QStringLiteral("://images/window-close.png")));
    m_close->setIconSize(QSize(AppMetrics::sx(24), AppMetrics::sy(24)));

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(AppMetrics::sx(10), 0, AppMetrics::sx(10), 0);
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_close, 0);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(titleRow);
    if (m_content)
        column->addWidget(m_content, 1);

    // The design size is scaled per axis: 400 by 300 at ratios 1.5 and 1.2 becomes 600 by 360.
    const QSize design = m_content ? m_content->preferredSize() : QSize();
    setFixedSize(AppMetrics::sx(design.width()), AppMetrics::sy(design.height()));

    connect(m_close, &QPushButton::clicked, this, qOverload<>(&Dialog::closeDialog));
    if (m_content) {
        connect(m_content, &DialogContent::closeRequest, this, qOverload<int>(&Dialog::closeDialog));
        connect(m_content, &DialogContent::stateChanged, this, &Dialog::syncState);
    }
    // Sets the close button's first visibility; later changes arrive through stateChanged.
    syncState();
}

void Dialog::setTitle(const QString& text) { m_title->setText(text); }

void Dialog::closeDialog(int r)
{
    // A refusing content keeps the dialog open without notice; m_content is a QPointer, so a
    // deleted content counts as closable.
    if (m_content && !m_content->canClose())
        return;
    done(r);
}

void Dialog::syncState() { m_close->setVisible(!m_content || m_content->canClose()); }

void Dialog::reject() { closeDialog(1); }

void Dialog::closeEvent(QCloseEvent* event)
{
    // A close request of the window system ends the dialog like the close button; a
    // content that refuses keeps it open.
    if (isVisible() && m_content && !m_content->canClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void Dialog::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    // Draws the style sheet's background for this widget before the title band is laid over it.
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);

    const QRect t = m_title->geometry();
    QLinearGradient g(QPointF(0, t.top()), QPointF(0, t.bottom()));
    g.setColorAt(0.0, QColor(69, 69, 69));
    g.setColorAt(0.62, QColor(43, 42, 42));
    g.setColorAt(0.67, QColor(33, 33, 33));
    g.setColorAt(1.0, QColor(0, 0, 0));
    // The gradient spans from the window's top to the title label's bottom edge inclusive.
    p.fillRect(QRect(0, 0, width(), t.bottom() + 1), g);
    // The body is as black as the pages under it: an edge shows where the dialog ends, so
    // what it covers does not look unpainted.
    p.setPen(QColor(96, 96, 96));
    p.setBrush(Qt::NoBrush);
    // Shrunk by one pixel so the one-pixel pen stays inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Dialog::mousePressEvent(QMouseEvent* event)
{
    // Kept in widget coordinates: the cursor's offset from the window's top-left corner.
    m_pressPos = event->position().toPoint();
    QDialog::mousePressEvent(event);
}

void Dialog::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressPos.isNull() && m_title->geometry().contains(m_pressPos))
        move(event->globalPosition().toPoint() - m_pressPos);
    QDialog::mouseMoveEvent(event);
}

void Dialog::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared so a move without a pressed button does not drag.
    m_pressPos = QPoint();
    QDialog::mouseReleaseEvent(event);
}
