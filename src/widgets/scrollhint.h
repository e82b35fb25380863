#pragma once

#include <QToolButton>

class QScrollArea;
class QScrollBar;

// An arrow over one end of a scroll area that shows while there is more to see beyond that
// end, so a user sees that columns (or rows) exist past the edge even where the area shows
// no scroll bar. It follows the area's bar of that direction (range and value) and the
// area's size; a click asks for a step that way (the owner decides what moves):
//
//     auto* more = new ScrollHint(area, ScrollHint::Side::Right);
//     connect(more, &ScrollHint::stepRequested, this, [bar](int way) { bar->setValue(...); });
class ScrollHint : public QToolButton
{
    Q_OBJECT
public:
    enum class Side { Left, Right, Top, Bottom };
    ScrollHint(QScrollArea* area, Side side);

    Side side() const { return m_side; }

signals:
    // -1 for a step to the left (or up), +1 to the right (or down).
    void stepRequested(int direction);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    bool towardsStart() const { return m_side == Side::Left || m_side == Side::Top; }

    QScrollArea* m_area;
    QScrollBar* m_bar;
    Side m_side;
};
