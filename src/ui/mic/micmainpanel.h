#pragma once

#include <QFrame>

class MicConfPanel;
class MicEQPanel;

// The MIC page (page type 6): the microphone's switch and levels above its EQ.
class MicMainPanel : public QFrame
{
    Q_OBJECT
public:
    explicit MicMainPanel(QWidget* parent = nullptr);

    MicConfPanel* confPanel() const { return m_pConfPanel; }
    MicEQPanel* eqPanel() const { return m_pEQPanel; }

    // Called by the home page when it places the page.
    void resizeContents();

private:
    MicConfPanel* m_pConfPanel = nullptr;
    MicEQPanel* m_pEQPanel = nullptr;
};
