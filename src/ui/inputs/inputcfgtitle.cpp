/*
 * Draws the title cell of one row of the input grid for whichever source the data manager reports,
 * using source 0 when there is no data manager. texts picks the pair of strings, and paintEvent
 * lays them out: two stacked lines for digital sources, or a big number beside a group name for
 * analogue ones. Nothing is cached, so calling update after a row or source change is enough to
 * redraw.
 */
#include "ui/inputs/inputcfgtitle.h"

#include "device/devmanager.h"
#include "model/datamanager.h"
#include "widgets/appmetrics.h"

#include <QFontMetrics>
#include <QPainter>

InputCfgTitle::InputCfgTitle(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("InputCfgTitle"));
    resizeContents();
}

void InputCfgTitle::setRowIndex(int row)
{
    m_row = row;
    update();
}

void InputCfgTitle::resizeContents()
{
    setFixedSize(AppMetrics::sx(100), AppMetrics::sy(52));
}

QPair<QString, QString> InputCfgTitle::texts() const
{
    const DataManager* dm = DataManager::instance();
    const DevManager* manager = DevManager::instance();
    const int source = dm ? dm->getSource() : 0;
    // Rows alternate channels: row 0 is L, row 1 is R, row 2 is L again.
    const QString side = (m_row % 2 == 0) ? tr("L") : tr("R");
    switch (source) {
    case 2: return {tr("BT IN"), side};
    case 3: return {tr("SPDIF IN"), side};
    case 4: return {manager->hasUsb() ? tr("USB IN") : tr("DSD IN"), side};
    case 1: return {QString::number(m_row + 1), manager->hasAux() ? tr("AUX") : tr("LOW IN")};
    default: return {QString::number(m_row + 1), tr("HIGH IN")};
    }
}

void InputCfgTitle::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    const DataManager* dm = DataManager::instance();
    const int source = dm ? dm->getSource() : 0;
    const auto [first, second] = texts();

    QPainter painter(this);
    painter.setPen(Qt::white);
    const QRect r = rect();
    // Sources 2 and up get two centred lines, and the lower half takes the odd pixel, so a height
    // of 53 splits into 26 over 27.
    if (source >= 2) {
        painter.setFont(AppMetrics::font(14));
        const QRect upper(r.left(), r.top(), r.width(), r.height() / 2);
        const QRect lower(r.left(), r.top() + r.height() / 2, r.width(), r.height() - r.height() / 2);
        painter.drawText(upper, Qt::AlignCenter, first);
        painter.drawText(lower, Qt::AlignCenter, second);
        return;
    }
    QFont number = AppMetrics::applicationFont();
    number.setPixelSize(32);
    const int third = r.width() / 3;
    // Two-digit numbers at the full size would run into the group name: they shrink until
    // a gap of a few pixels stays on both sides.
    const int room = third - 2 * AppMetrics::sx(3);
    // Example: a width of 100 gives a third of 33, and a 3-pixel gap leaves a room of 27. A wide
    // "16" then drops one pixel size per pass until it fits, never going below 8.
    while (number.pixelSize() > 8 && QFontMetrics(number).horizontalAdvance(first) > room)
        number.setPixelSize(number.pixelSize() - 1);
    painter.setFont(number);
    painter.drawText(QRect(r.left(), r.top(), third, r.height()), Qt::AlignCenter, first);
    painter.setFont(AppMetrics::font(16));
    painter.drawText(QRect(r.left() + third, r.top(), r.width() - third, r.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, second);
}
