/*
 * Lays out the home page: a grid of volume, frequency, crossover, read/write, wave controller and
 * gain/delay cells above a row holding the wave switcher and the EQ column (shared scroll bar,
 * measurement bar, curve view, band panel). Every cell is recorded in m_cells under its object
 * name, which resizeContents and the overlay cover use to find it. The input, delay and mic pages
 * float over the grid; locateInputCfgPage places them and showPage picks which one is visible. An
 * event filter on those pages recomputes a cover frame over the cells they cut. One horizontal
 * scroll bar drives the column scrolling of the input page, both gain panels and the delay page.
 */
#include "ui/shell/homepage.h"

#include "device/devmanager.h"
#include "model/datamanager.h"
#include "ui/eq/eqconfigpanel.h"
#include "ui/eq/eqwavecontroler.h"
#include "ui/eq/eqwin.h"
#include "ui/eq/measurementbar.h"
#include "ui/inputs/inputcfgpage.h"
#include "ui/mic/micmainpanel.h"
#include "ui/outputs/crossoverbox.h"
#include "ui/outputs/delaygrouppage.h"
#include "ui/outputs/distancesdialog.h"
#include "ui/outputs/frequencyconfigbox.h"
#include "ui/outputs/gainconfigpanel.h"
#include "ui/outputs/volumebox.h"
#include "ui/scenes/readwriteoptionbox.h"
#include "ui/eq/waveswitchbox.h"
#include "widgets/appmetrics.h"
#include "widgets/scrollhint.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

HomePage::HomePage(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("HomePage_Style20"));

    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setSpacing(2);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* inner = new QGridLayout();
    inner->setObjectName(QStringLiteral("gridLayout"));
    inner->setSpacing(2);
    inner->setContentsMargins(0, 0, 0, 0);
    m_pInVolBox = new VolumeBox(this);
    placeBox(m_pInVolBox, QStringLiteral("m_pInVolBox"), inner, 0, 0, 1, 1);
    m_pOutVolBox = new VolumeBox(this);
    placeBox(m_pOutVolBox, QStringLiteral("m_pOutVolBox"), inner, 0, 1, 1, 1);
    m_pLPCfgBox = new FrequencyConfigBox(this);
    placeBox(m_pLPCfgBox, QStringLiteral("m_pLPCfgBox"), inner, 1, 0, 1, 1);
    m_pHPCfgBox = new FrequencyConfigBox(this);
    placeBox(m_pHPCfgBox, QStringLiteral("m_pHPCfgBox"), inner, 1, 1, 1, 1);
    m_pCrossOverBox = new CrossOverBox(this);
    placeBox(m_pCrossOverBox, QStringLiteral("m_pCrossOverBox"), inner, 2, 0, 1, 2);
    // These two boxes are registered by hand rather than through placeBox, so their object names
    // are set here.
    auto* rwOptionBox = new ReadWriteOptionBox(this);
    rwOptionBox->setObjectName(QStringLiteral("m_pRwOptionBox"));
    m_cells.insert(rwOptionBox->objectName(), rwOptionBox);
    inner->addWidget(rwOptionBox, 2, 2, 1, 1);
    m_waveCtrler = new EQWaveControler(this);
    m_waveCtrler->setObjectName(QStringLiteral("m_pEQWaveCtrler"));
    m_cells.insert(m_waveCtrler->objectName(), m_waveCtrler);
    inner->addWidget(m_waveCtrler, 2, 3, 1, 1);
    m_pGainMutePanel = new GainConfigPanel(this);
    placeBox(m_pGainMutePanel, QStringLiteral("m_pGainMutePanel"), inner, 0, 2, 2, 1);
    m_pDelayPhasePanel = new GainConfigPanel(this);
    placeBox(m_pDelayPhasePanel, QStringLiteral("m_pDelayPhasePanel"), inner, 0, 3, 2, 1);
    // Spare height goes to the frequency row and spare width to the gain and delay columns.
    inner->setRowStretch(1, 1);
    inner->setColumnStretch(2, 1);
    inner->setColumnStretch(3, 1);
    outer->addLayout(inner, 0, 1, 1, 1);

    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(2);
    m_waveSwitcher = new WaveSwitchBox(this);
    m_waveSwitcher->setObjectName(QStringLiteral("m_pWaveSwitcher"));
    m_cells.insert(m_waveSwitcher->objectName(), m_waveSwitcher);
    row->addWidget(m_waveSwitcher);
    QFrame* eqFrame = box(QStringLiteral("EQConfigFrame"));
    eqFrame->setMinimumWidth(100);
    row->addWidget(eqFrame, 1);
    auto* eqColumn = new QVBoxLayout(eqFrame);
    eqColumn->setSpacing(0);
    eqColumn->setContentsMargins(0, 0, 0, 0);
    m_scrollBar = new QScrollBar(Qt::Horizontal, eqFrame);
    m_scrollBar->setObjectName(QStringLiteral("horizontalScrollBar"));
    m_scrollBar->setRange(0, 100);
    eqColumn->addWidget(m_scrollBar);
    m_measurementBar = new MeasurementBar(eqFrame);
    eqColumn->addWidget(m_measurementBar);
    m_eqView = new eqwin(eqFrame);
    m_eqView->setObjectName(QStringLiteral("m_pEQDispPanel"));
    // The measurement bar is given the curve view's sum preview.
    m_measurementBar->setSumPreview(m_eqView->sumPreview());
    eqColumn->addWidget(m_eqView, 1);
    m_eqPanel = new EQConfigPanel(eqFrame);
    m_eqPanel->setObjectName(QStringLiteral("m_pEQCfgPanel"));
    m_cells.insert(m_eqPanel->objectName(), m_eqPanel);
    eqColumn->addWidget(m_eqPanel);
    outer->addLayout(row, 1, 0, 1, 2);
    outer->setRowStretch(1, 2);
    outer->setColumnStretch(1, 1);

    // Both frequency boxes share one look.
    m_cells.value(QStringLiteral("m_pLPCfgBox"))->setObjectName(QStringLiteral("LPConfigBox"));
    m_cells.value(QStringLiteral("m_pHPCfgBox"))->setObjectName(QStringLiteral("LPConfigBox"));
    m_pLPCfgBox->setup(0, 0);
    m_pHPCfgBox->setup(1, 0);
    m_pGainMutePanel->setPanelType(GainPanelType::GainMute);
    m_pDelayPhasePanel->setPanelType(GainPanelType::DelayPhase);
    m_pInVolBox->setVolumeKind(0);
    m_pOutVolBox->setVolumeKind(1);

    auto overlay = [this](const char* name) {
        auto* f = new QFrame(this);
        f->setObjectName(QLatin1String(name));
        f->setFrameShape(QFrame::StyledPanel);
        f->setFrameShadow(QFrame::Raised);
        f->hide();
        return f;
    };
    // The Input and MIC pages are laid out with the home page's first show (so the keyboard
    // controller built at start-up finds their controls in place) and hidden right after
    // it, unless their page was chosen before.
    m_inputPage = new InputCfgPage(this);
    m_delayPage = new DelayGroupPage(this);
    m_delayPage->hide();
    m_micPanel = new MicMainPanel(this);
    m_overlayCover = new QFrame(this);
    m_overlayCover->setObjectName(QStringLiteral("OverlayCover"));
    m_overlayCover->hide();
    // The filter lets every show, hide, move or resize of a page recompute the cover.
    for (QWidget* page : {static_cast<QWidget*>(m_inputPage), static_cast<QWidget*>(m_delayPage),
                          static_cast<QWidget*>(m_micPanel)})
        page->installEventFilter(this);

    connect(m_scrollBar, &QScrollBar::valueChanged, this, &HomePage::horizontalScrollBarChanged);
    connect(m_waveSwitcher, &WaveSwitchBox::stateChanged, this, &HomePage::doWaveSwitchChanged);
    // Called once so the curve view matches the switcher's first state.
    doWaveSwitchChanged();
    connect(m_scrollBar, &QScrollBar::valueChanged, m_inputPage,
            &InputCfgPage::doHorizontalScrollBarChanged);
    connect(m_scrollBar, &QScrollBar::valueChanged, m_pGainMutePanel, &GainConfigPanel::doHorizontalScrollBarChanged);
    connect(m_scrollBar, &QScrollBar::valueChanged, m_pDelayPhasePanel, &GainConfigPanel::doHorizontalScrollBarChanged);
    connect(m_scrollBar, &QScrollBar::valueChanged, m_delayPage, &DelayGroupPage::doHorizontalScrollBarChanged);
    followColumns(m_pGainMutePanel->scrollArea());
    followColumns(m_pDelayPhasePanel->scrollArea());
    followColumns(m_delayPage->buttonsArea());
    followColumns(m_inputPage->gridArea());
    connect(m_delayPage, &DelayGroupPage::distancesRequested, this,
            [this] { DistancesContent::run(window(), m_pDelayPhasePanel); });
    DevManager* manager = DevManager::instance();
    // The input page's height depends on the device's input counts and the source, so either
    // change places it again.
    connect(manager, &DevManager::DspDevChanged, this, &HomePage::locateInputCfgPage);
    if (DataManager* dm = DataManager::instance())
        connect(dm, &DataManager::sourceChanged, this, &HomePage::locateInputCfgPage);

    retranslate();
    // resizeContents ends by placing the overlay pages.
    resizeContents();
}

// A styled frame registered in m_cells but not placed in any layout.
QFrame* HomePage::box(const QString& objectName)
{
    auto* f = new QFrame(this);
    f->setObjectName(objectName);
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Raised);
    m_cells.insert(objectName, f);
    return f;
}

void HomePage::placeBox(QFrame* f, const QString& objectName, QGridLayout* grid, int row, int col,
                        int rowSpan, int colSpan)
{
    f->setObjectName(objectName);
    m_cells.insert(objectName, f);
    grid->addWidget(f, row, col, rowSpan, colSpan);
}

// Like box, but also placed in the grid.
QFrame* HomePage::addBox(const QString& objectName, QGridLayout* grid, int row, int col,
                         int rowSpan, int colSpan)
{
    QFrame* f = box(objectName);
    grid->addWidget(f, row, col, rowSpan, colSpan);
    return f;
}

void HomePage::retranslate()
{
    // The form's boxes carry their own texts; they re-apply them on the same event.
}

void HomePage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

// Runs its body once; showPage also sets the flag, so a page chosen before the first show is not
// overridden here.
void HomePage::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    if (m_overlaysShown)
        return;
    m_overlaysShown = true;
    m_inputPage->setVisible(m_pageType == 3);
    m_micPanel->setVisible(m_pageType == 6);
}

// Types 3, 5 and 6 show the input, delay and mic pages; any other value hides all three. The pages
// are placed before they are shown.
void HomePage::showPage(int pageType)
{
    m_pageType = pageType;
    m_overlaysShown = true;
    locateInputCfgPage();
    m_inputPage->setVisible(pageType == 3);
    m_delayPage->setVisible(pageType == 5);
    m_micPanel->setVisible(pageType == 6);
}

void HomePage::syncDisplay()
{
    // The boxes redraw themselves from the data manager's signals; the main panel's
    // refresh after a load reaches the boxes that keep no connection of their own.
    m_eqPanel->syncDisplay();
    m_pGainMutePanel->syncDisplay();
    m_pDelayPhasePanel->syncDisplay();
    m_pInVolBox->syncDisplay();
    m_pOutVolBox->syncDisplay();
}

void HomePage::doWaveSwitchChanged()
{
    m_eqView->setVisibleCurve(m_waveSwitcher->states());
}

void HomePage::resizeContents()
{
    // Design sizes of the cells until their boxes size themselves.
    auto minSize = [this](const char* name, int w, int h) {
        if (QFrame* f = m_cells.value(QLatin1String(name)))
            f->setMinimumSize(AppMetrics::sx(w), AppMetrics::sy(h));
    };
    m_pGainMutePanel->resizeContents();
    m_pDelayPhasePanel->resizeContents();
    m_pInVolBox->resizeContents();
    m_pOutVolBox->resizeContents();
    m_pLPCfgBox->resizeContents();
    m_pHPCfgBox->resizeContents();
    m_pCrossOverBox->resizeContents();
    if (auto* rw = qobject_cast<ReadWriteOptionBox*>(m_cells.value(QStringLiteral("m_pRwOptionBox"))))
        rw->resizeContents();
    m_eqPanel->resizeContents();
    m_waveCtrler->resizeContents();
    m_waveSwitcher->resizeContents();
    minSize("m_pEQWaveCtrler", 180, 56);
    minSize("m_pWaveSwitcher", 118, 200);
    // The band strips take the height their gain sliders need to be dragged with a mouse;
    // the curve view keeps the rest and no less than its scales need.
    m_eqView->setMinimumSize(AppMetrics::sx(200), AppMetrics::sy(200));
    minSize("m_pEQCfgPanel", 200, 175);
    locateInputCfgPage();
}

void HomePage::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    locateInputCfgPage();
}

// The input and delay pages start 120 design pixels from the left and reach past the right edge by
// 3 scaled pixels. With source 0, 4 inputs and ratioY 1, the input page is 224 pixels tall;
// another source gets 112 design pixels.
void HomePage::locateInputCfgPage()
{
    DevManager* manager = DevManager::instance();
    const int left = AppMetrics::sx(120);
    const int right = width() - 1;
    const int w = int((right - left) + 3 * AppMetrics::ratioX());

    int inputHeight;
    DataManager* dm = DataManager::instance();
    const int source = dm ? dm->getSource() : -1;
    if (source == 0)
        inputHeight = int(manager->firstInputCount() * 56 * AppMetrics::ratioY());
    else if (source == 1)
        inputHeight = int(manager->secondInputCount() * 56 * AppMetrics::ratioY());
    else
        inputHeight = AppMetrics::sy(112);
    // No taller than the home page: rows past its edge are reached by scrolling the page.
    inputHeight = qMin(inputHeight, qMin(AppMetrics::sy(650), height()));

    // Before the first layout the width can be zero or less; the page sizes are then left as they
    // were.
    if (w > 0) {
        m_inputPage->setFixedSize(w, qMax(0, inputHeight));
        m_delayPage->setFixedSize(w, AppMetrics::sy(224));
    }
    m_inputPage->move(left, 0);
    m_inputPage->resizeContents();
    m_inputPage->raise();
    m_delayPage->move(left, 0);
    m_delayPage->resizeContents();
    m_delayPage->raise();

    QFrame* crossOver = m_cells.value(QStringLiteral("m_pCrossOverBox"));
    // The mic panel's left edge sits on the crossover cell's right edge; that cell is registered
    // in the constructor.
    m_micPanel->move(crossOver->geometry().right(), 0);
    // The page ends where the home page ends: 620 design pixels are more than the home page
    // has below the output strip, and the rest would be cut off.
    m_micPanel->setFixedSize(AppMetrics::sx(600), qMin(AppMetrics::sy(620), height()));
    m_micPanel->resizeContents();
    m_micPanel->raise();

    updateScrollBar();
}

bool HomePage::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        if (watched == m_inputPage || watched == m_delayPage || watched == m_micPanel)
            updateOverlayCover();
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

// Collects the visible overlay pages, then grows a cover over every cell they cut, so no cell
// shows half-covered.
void HomePage::updateOverlayCover()
{
    QList<QWidget*> pages;
    for (QWidget* page : {static_cast<QWidget*>(m_inputPage), static_cast<QWidget*>(m_delayPage),
                          static_cast<QWidget*>(m_micPanel)})
        if (page->isVisibleTo(this))
            pages << page;
    // Grows until no cell is cut by the pages and the cover together.
    QRect cover;
    // The loop runs only if a page is visible. A cell cut by a page, or partly under the cover,
    // joins the cover; this repeats until a pass adds nothing. For example, a page over half of
    // the crossover cell adds that cell, and any neighbour the widened cover now cuts joins on the
    // next pass.
    for (bool grown = !pages.isEmpty(); grown;) {
        grown = false;
        for (QFrame* cell : std::as_const(m_cells)) {
            if (!cell->isVisibleTo(this))
                continue;
            const QRect g = cell->geometry();
            if (cover.contains(g))
                continue;
            bool cut = cover.intersects(g);
            for (QWidget* page : std::as_const(pages))
                cut = cut || (page->geometry().intersects(g) && !page->geometry().contains(g));
            if (cut) {
                cover |= g;
                grown = true;
            }
        }
    }
    if (cover.isEmpty()) {
        m_overlayCover->hide();
        return;
    }
    m_overlayCover->setGeometry(cover);
    m_overlayCover->show();
    m_overlayCover->raise();
    // The cover is raised above the cells, then the pages above the cover.
    for (QWidget* page : std::as_const(pages))
        page->raise();
}

// Each followed area rechecks the bar whenever its own range changes.
void HomePage::followColumns(QScrollArea* area)
{
    m_columnAreas.append(area);
    connect(area->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &HomePage::updateScrollBar);
    updateScrollBar();
    // Arrows at the area's ends say that more columns lie beyond them; a click moves every
    // area a page that way, as the shared bar does.
    for (ScrollHint::Side side : {ScrollHint::Side::Left, ScrollHint::Side::Right}) {
        auto* hint = new ScrollHint(area, side);
        connect(hint, &ScrollHint::stepRequested, this,
                [this](int direction) { m_scrollBar->setValue(m_scrollBar->value() + direction * m_scrollBar->pageStep()); });
    }
}

// More than twelve outputs never fit; fewer may not either, when the boxes are wide (long
// values, a larger font): then the bar is the only way to the last columns.
void HomePage::updateScrollBar()
{
    bool overflow = DevManager::instance()->outputCount() > 12;
    for (QScrollArea* area : std::as_const(m_columnAreas))
        overflow = overflow || area->horizontalScrollBar()->maximum() > 0;
    m_scrollBar->setVisible(overflow);
}
