/*
 * Shows one volume level (input or output, chosen by setVolumeKind) as a 0–100 % value with an
 * on/off switch and a draggable bar. The value, the switch and the bar all feed the data manager
 * through doEditValueChanged. syncDisplay copies the data manager's values back with the widgets'
 * signals blocked. resizeEvent computes the bar geometry and the pixels-per-percent scale used by
 * painting and the mouse handlers.
 */
#include "ui/outputs/volumebox.h"

#include "model/datamanager.h"
#include "widgets/appmetrics.h"
#include "widgets/doublespinbox.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QWheelEvent>

VolumeBox::VolumeBox(QWidget* parent)
    : QFrame(parent)
{
    m_pTitle = new QLabel(this);
    m_pTitle->setObjectName(QStringLiteral("VolumeTitle"));
    m_pEdit = new DoubleSpinBox(this);
    m_pEdit->setObjectName(QStringLiteral("VolumeEdit"));
    m_pEdit->setKiloNotation(false);
    m_pEdit->setSuffix(QStringLiteral("%"));
    m_pEdit->setAlignment(Qt::AlignCenter);
    // The spin range also clamps values set from bar clicks and drags to 0–100.
    m_pEdit->setRange(0, 100);
    m_pEdit->setSingleStep(1);
    m_pEdit->setDecimals(0);
    m_pEdit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_pSwitch = new QPushButton(this);
    m_pSwitch->setObjectName(QStringLiteral("VolumeSwitch"));
    m_pSwitch->setCheckable(true);
    m_pSwitch->setFocusPolicy(Qt::NoFocus);
    resizeContents();
    setTitle();
    // The kind starts at -1, so this only returns. Values show once setVolumeKind picks a kind.
    syncDisplay();
    connect(m_pSwitch, &QPushButton::clicked, this, &VolumeBox::doSwBtnClicked);
    connect(m_pEdit, &QDoubleSpinBox::valueChanged, this, &VolumeBox::doEditValueChanged);
}

void VolumeBox::setVolumeKind(int kind)
{
    // Re-setting the same kind does not re-read the data manager.
    if (kind == m_kind)
        return;
    m_kind = kind;
    syncDisplay();
    setTitle();
}

void VolumeBox::setTitle()
{
    if (m_kind == 0)
        m_pTitle->setText(tr("IN VOL"));
    else if (m_kind == 1)
        m_pTitle->setText(tr("OUT VOL"));
    else
        m_pTitle->clear();
}

void VolumeBox::syncDisplay()
{
    DataManager* dm = DataManager::instance();
    if (!dm || (m_kind != 0 && m_kind != 1))
        return;
    const qreal percent = m_kind == 0 ? dm->getSourceVolumePercent() : dm->getMainVolumePercent();
    const bool flag = m_kind == 0 ? dm->getSourceSwitch() : dm->getMainSwitch();
    // A negative percent is treated as unavailable, and the displayed values stay as they are.
    if (percent < 0)
        return;
    {
        // Blocking both widgets keeps setValue from running doEditValueChanged and sending the
        // value back.
        const QSignalBlocker b1(m_pEdit), b2(m_pSwitch);
        m_pEdit->setValue(percent);
        // The switch is checked when the data manager's flag is off, and doEditValueChanged
        // inverts it back.
        m_pSwitch->setChecked(!flag);
    }
    setTitle();
    update();
}

void VolumeBox::doEditValueChanged(double val)
{
    DataManager* dm = DataManager::instance();
    if (!dm)
        return;
    const bool flag = !m_pSwitch->isChecked();
    // Value and switch flag always go together. For a kind other than 0 or 1, nothing is sent but
    // the bar still repaints.
    if (m_kind == 0)
        dm->setSourceVolumePercent(val, flag);
    else if (m_kind == 1)
        dm->setMainVolumePercent(val, flag);
    update();
}

void VolumeBox::doSwBtnClicked()
{
    // A switch press resends the current value along with the new flag.
    doEditValueChanged(m_pEdit->value());
    setTitle();
}

void VolumeBox::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    const QRect c = contentsRect();
    const int x = c.left() + AppMetrics::sx(6);
    m_pTitle->setGeometry(x, c.top(), AppMetrics::sx(80), AppMetrics::sy(18));
    m_pEdit->setGeometry(x, m_pTitle->geometry().bottom() + 1, qMax(AppMetrics::sx(40), m_pEdit->fittingWidth()),
                         AppMetrics::sy(18));
    m_pSwitch->setGeometry(x, m_pEdit->geometry().bottom() + 1 + AppMetrics::sy(2), AppMetrics::sx(16),
                           AppMetrics::sy(16));
    m_barLeft = AppMetrics::sx(29);
    m_barTop = 0;
    // The bar starts at sx(29) and is sx(122) wide over the full height. scale is pixels per
    // percent: for a width of 122, 1.22, so 50 % lies 61 pixels in.
    const int w = AppMetrics::sx(122);
    m_barRight = m_barLeft + w - 1;
    m_barBottom = c.height() - 1;
    m_scale = w / 100.0;
}

void VolumeBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const int x = m_barLeft + int(m_pEdit->value() * m_scale);
    // The dark fill covers the part of the bar above the current level. The background picture is
    // drawn over the whole widget afterwards.
    if (x <= m_barRight)
        painter.fillRect(QRect(QPoint(x, m_barTop), QPoint(m_barRight, m_barBottom)), QColor(45, 45, 45));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawPixmap(rect(), QPixmap(QStringLiteral("://images/main-volume-bg.png")));
}

void VolumeBox::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // A zero scale means no resize has happened yet and guards the division. For example, a press
    // 61 pixels into a 1.22-scale bar sets 50.
    if (m_scale != 0 && barRect().contains(p) && event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_pEdit->setValue((p.x() - m_barLeft) / m_scale);
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void VolumeBox::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && m_scale != 0) {
        const int w = m_barRight - m_barLeft + 1;
        // The offset is clamped to the bar, so dragging past either end gives 0 or 100.
        const int dx = qBound(0, int(event->position().x()) - m_barLeft, w);
        m_pEdit->setValue(dx / m_scale);
        event->accept();
        return;
    }
    QFrame::mouseMoveEvent(event);
}

void VolumeBox::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QFrame::mouseReleaseEvent(event);
}

void VolumeBox::wheelEvent(QWheelEvent* event)
{
    // One step per 120 units of wheel angle. Smaller deltas give zero steps, and the event is
    // still accepted.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        m_pEdit->stepBy(steps);
    event->accept();
}

void VolumeBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        setTitle();
    QFrame::changeEvent(event);
}

void VolumeBox::resizeContents()
{
    setMinimumSize(AppMetrics::sx(158), AppMetrics::sy(53));
    m_pTitle->setFont(AppMetrics::font(11));
    m_pSwitch->setFont(AppMetrics::font(11));
    m_pEdit->setAllFonts(AppMetrics::font(11));
}
