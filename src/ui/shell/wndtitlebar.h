#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class TitleBar;

// The main window's own title bar: logo, the title bar controls, the debug mark and the
// three window buttons. Dragging it moves the frameless window.
class WndTitleBar : public QFrame
{
    Q_OBJECT
public:
    explicit WndTitleBar(QWidget* parent = nullptr);

    TitleBar* titleBar() const { return m_titleBar; }
    void showDebugMark(bool on);
    QString debugMark() const;

signals:
    void currentPageChanged(int pageType);

public slots:
    void resizeContents();
    void closeWindow();
    void maximizeWindow();
    void minimizeWindow();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QLabel* m_logo = nullptr;
    TitleBar* m_titleBar = nullptr;
    QLabel* m_debugLabel = nullptr;
    QPushButton* m_minimize = nullptr;
    QPushButton* m_maximize = nullptr;
    QPushButton* m_close = nullptr;
    int m_pressX = 0;
    int m_pressY = 0;
};
