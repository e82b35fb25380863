#pragma once

#include <QFrame>

// The title of one row of the Input page: the input number and its group ("HIGH IN",
// "AUX", "LOW IN") for the analogue sources, the source name and the side ("L", "R") for a
// digital one. It paints itself for the current source.
class InputCfgTitle : public QFrame
{
    Q_OBJECT
public:
    explicit InputCfgTitle(QWidget* parent = nullptr);

    int rowIndex() const { return m_row; }
    void setRowIndex(int row);

    // What the title shows for the current source: {big text, small text}. Analogue:
    // {row number, group name}; digital: {source name, "L" or "R"}.
    QPair<QString, QString> texts() const;

    void resizeContents();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_row = -1;
};
