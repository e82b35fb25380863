#pragma once

#include <QFrame>
#include <QList>

class InputCfgBox;
class InputCfgTitle;
class QGridLayout;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

// The Input page (page type 3): the mix of the current source's inputs into every output,
// one row per input and one column per output, each cell an InputCfgBox, with a title
// column at the left. The grid is built once, for the largest counts the device manager
// knows at that time (16 x 16 at start-up); devices only show and hide rows and columns.
class InputCfgPage : public QFrame
{
    Q_OBJECT
public:
    explicit InputCfgPage(QWidget* parent = nullptr);

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    // The box at (row, column), or null.
    InputCfgBox* box(int row, int column) const;
    InputCfgTitle* title(int row) const;
    QScrollArea* titleArea() const { return m_pTitleArea; }
    QScrollArea* gridArea() const { return m_pGridArea; }

    // The enable mask of output `column` for the current source, from the switches.
    int inputMask(int column) const;

    // Sizes from the window ratios; called by the home page when it places the page.
    void resizeContents();

public slots:
    // 0-100: the share of the grid's horizontal scroll range.
    void doHorizontalScrollBarChanged(int value);
    // Edits of one cell of the grid.
    void doVolumeChanged(InputCfgBox* b, qreal vol);
    void doMuteStateChanged(InputCfgBox* b);
    void doSourceChanged();
    void syncDisplay();
    void doDspDevChanged();
    void onTitleScrollBarChanged(int value);
    void onInputCfgPageScrollBarChanged(int value);
    // Moves the rows a page up (-1) or down (+1), by whole rows.
    void stepRows(int direction);

private:
    int m_rows = 0;
    int m_columns = 0;
    QList<InputCfgTitle*> m_titles;
    QList<InputCfgBox*> m_boxes;   // row by row
    QScrollArea* m_pTitleArea = nullptr;
    QScrollArea* m_pGridArea = nullptr;
    QVBoxLayout* m_pTitleLayout = nullptr;
    QGridLayout* m_pGridLayout = nullptr;
    QHBoxLayout* m_pLayout = nullptr;
};
