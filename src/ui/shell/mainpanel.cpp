/*
 * Builds the panel's three parts directly under their final parents and lays them out in a two-row
 * grid: the source selector and the output strip on top, the stacked home page spanning both
 * columns below. Resize and sync requests are passed on to the parts. The first panel built
 * becomes the process-wide instance, and the home page's shared scroll bar drives the output
 * strip's columns.
 */
#include "ui/shell/mainpanel.h"

#include "ui/inputs/devsourceselector.h"
#include "ui/shell/homepage.h"
#include "ui/outputs/outputconfigpanel.h"
#include "widgets/appmetrics.h"

#include <QGridLayout>
#include <QStackedWidget>

namespace {
MainPanel* g_mainPanel = nullptr;
}

MainPanel* MainPanel::instance() { return g_mainPanel; }

MainPanel::MainPanel(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("MainPanel"));
    // Only the first panel registers; instance() never returns a later one.
    if (!g_mainPanel)
        g_mainPanel = this;

    m_outputPanel = new OutputConfigPanel(this);
    m_outputPanel->setFrameShape(QFrame::StyledPanel);
    m_outputPanel->setFrameShadow(QFrame::Raised);
    m_sourceSelector = new DevSourceSelector(this);
    // Every widget is made under its final parent: moving a built tree to another parent
    // makes the style sheet go over all of it again.
    m_stack = new QStackedWidget(this);
    m_homePage = new HomePage(m_stack);
    m_stack->addWidget(m_homePage);
    connect(m_homePage, &HomePage::horizontalScrollBarChanged, m_outputPanel,
            &OutputConfigPanel::doHorizontalScrollBarChanged);
    m_homePage->followColumns(m_outputPanel->scrollArea());
    connect(m_outputPanel, &OutputConfigPanel::settingsCopied, this, &MainPanel::syncDisplay);

    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(2);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_sourceSelector, 0, 0);
    grid->addWidget(m_outputPanel, 0, 1);
    grid->addWidget(m_stack, 1, 0, 1, 2);
    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    resizeContents();
}

MainPanel::~MainPanel()
{
    // Cleared only when this panel is the registered one, so destroying a second panel leaves the
    // first registered.
    if (g_mainPanel == this)
        g_mainPanel = nullptr;
}

void MainPanel::resizeContents()
{
    m_sourceSelector->resizeContents();
    m_outputPanel->resizeContents();
    m_homePage->resizeContents();
}

void MainPanel::syncDisplay() { m_homePage->syncDisplay(); }

void MainPanel::doCurrentPageChanged(int pageType)
{
    // Type 4 leaves the stack and the home page's overlays as they are.
    if (pageType == 4)
        return;
    m_stack->setCurrentWidget(m_homePage);
    m_homePage->showPage(pageType);
}
