/*
 * Stacks the microphone level panel above the microphone EQ panel in one framed page and passes
 * resize requests on to both.
 */
#include "ui/mic/micmainpanel.h"

#include "ui/mic/micconfpanel.h"
#include "ui/mic/miceqpanel.h"

#include <QVBoxLayout>

MicMainPanel::MicMainPanel(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("MicMainPanel"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    m_pConfPanel = new MicConfPanel(this);
    m_pEQPanel = new MicEQPanel(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pConfPanel);
    layout->addWidget(m_pEQPanel);
    // Both panels keep their own height; what is left stays at the bottom.
    layout->addStretch(1);
}

// Each child recomputes its own fixed sizes; the page only forwards the call.
void MicMainPanel::resizeContents()
{
    m_pConfPanel->resizeContents();
    m_pEQPanel->resizeContents();
}
