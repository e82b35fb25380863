#pragma once

#include <QFrame>

#include "ui/inputs/devsourceselector.h"

class HomePage;
class OutputConfigPanel;
class QStackedWidget;

// Everything under the window title bar: the source selector, the strip of output channel
// buttons and the stacked pages (the home page with its overlays). One per process.
class MainPanel : public QFrame
{
    Q_OBJECT
public:
    explicit MainPanel(QWidget* parent = nullptr);
    ~MainPanel() override;

    // The process's main panel, or null (cleared when it is destroyed).
    static MainPanel* instance();

    HomePage* homePage() const { return m_homePage; }
    QStackedWidget* stack() const { return m_stack; }
    OutputConfigPanel* outputConfigPanel() const { return m_outputPanel; }
    DevSourceSelector* devSourceSelector() const { return m_sourceSelector; }

public slots:
    void resizeContents();
    void syncDisplay();
    void doCurrentPageChanged(int pageType);

private:
    OutputConfigPanel* m_outputPanel = nullptr;
    DevSourceSelector* m_sourceSelector = nullptr;
    HomePage* m_homePage = nullptr;
    QStackedWidget* m_stack = nullptr;
};
