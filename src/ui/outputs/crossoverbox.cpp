/*
 * Shows and edits the crossover of the selected output: an exclusive group of four mode buttons
 * (HP, LP, OFF, BP) and a characteristic box for each of the high-pass and low-pass bands. The
 * data manager's enable value and Q for those two bands are the shared state. syncDisplay reads
 * them into the widgets with signals blocked, and user clicks and box changes write them back
 * through doBtnClicked and doEqModeChanged. doDevTypeChanged rebuilds the box items when the
 * product switches between offering one characteristic and three, then resyncs.
 */
#include "ui/outputs/crossoverbox.h"

#include "device/devmanager.h"
#include "model/datamanager.h"
#include "model/outputchannel.h"
#include "widgets/appmetrics.h"
#include "widgets/combobox.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <cmath>

CrossOverBox::CrossOverBox(QWidget* parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);

    m_pTitleLabel = new QLabel(this);
    m_pTitleLabel->setObjectName(QStringLiteral("CrossoverLabel"));
    m_pHPLabel = new QLabel(this);
    m_pLPLabel = new QLabel(this);
    m_pHPTypeBox = new ComboBox(this);
    m_pLPTypeBox = new ComboBox(this);
    auto button = [this] {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("CrossOverModeBtn"));
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    m_pHPBtn = button();
    m_pLPBtn = button();
    m_pOffBtn = button();
    m_pBPBtn = button();

    m_pModeGroup = new QButtonGroup(this);
    m_pModeGroup->setExclusive(true);
    m_pModeGroup->addButton(m_pHPBtn);
    m_pModeGroup->addButton(m_pLPBtn);
    m_pModeGroup->addButton(m_pOffBtn);
    m_pModeGroup->addButton(m_pBPBtn);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_pTitleLabel, 0, 0);
    auto* modes = new QHBoxLayout();
    modes->setSpacing(2);
    modes->addWidget(m_pHPBtn);
    modes->addWidget(m_pLPBtn);
    modes->addWidget(m_pOffBtn);
    modes->addWidget(m_pBPBtn);
    grid->addLayout(modes, 0, 1, 1, 3);
    grid->addWidget(m_pHPLabel, 1, 0, Qt::AlignRight);
    grid->addWidget(m_pHPTypeBox, 1, 1);
    grid->addWidget(m_pLPLabel, 1, 2, Qt::AlignRight);
    grid->addWidget(m_pLPTypeBox, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // doDevTypeChanged only refills when the product kind differs from m_singleItem, so starting
    // from the opposite value makes the first call fill both boxes.
    m_singleItem = !butterworthOnly();  // forces the first fill
    doDevTypeChanged();
    retranslateUi();
    syncDisplay();
    resizeContents();

    // The slots are connected only after the first fill and sync, so nothing set while building
    // the widget is written back to the data manager.
    for (QAbstractButton* b : m_pModeGroup->buttons())
        connect(b, &QAbstractButton::toggled, this, [this, b] { doBtnClicked(b); });
    connect(m_pHPTypeBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { doEqModeChanged(DataManager::kHighPassBand, index); });
    connect(m_pLPTypeBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { doEqModeChanged(DataManager::kLowPassBand, index); });
    if (DataManager* dm = DataManager::instance()) {
        connect(dm, &DataManager::eqChannelChanged, this, &CrossOverBox::syncDisplay);
        connect(dm, &DataManager::eqParamChanged, this, &CrossOverBox::syncDisplay);
        connect(dm, &DataManager::dspParamLoaded, this, &CrossOverBox::doDevTypeChanged);
    }
    connect(DevManager::instance(), &DevManager::DspDevChanged, this, &CrossOverBox::doDevTypeChanged);
}

// Compares against the displayed text, which retranslateUi sets through tr, and returns nullptr
// when no button shows that text.
QPushButton* CrossOverBox::modeButton(const QString& text) const
{
    for (QPushButton* b : {m_pHPBtn, m_pLPBtn, m_pOffBtn, m_pBPBtn})
        if (b->text() == text)
            return b;
    return nullptr;
}

int CrossOverBox::characteristicOfQ(double q)
{
    // The Q is mapped to a step count above kQBase and the fraction is dropped; a Q of kQBase +
    // 1.5 * kQStep gives 1.
    const double v = std::trunc((q - kQBase) / kQStep);
    // A Q at or below kQBase, and a NaN (every comparison with it is false), falls to
    // characteristic 0.
    if (!(v > 0))  // also NaN
        return 0;
    return v > 2 ? 2 : int(v);
}

double CrossOverBox::qOfCharacteristic(int index)
{
    // Rounding through float and widening back gives the same double as a float holding this Q, so
    // it converts back to the same characteristic.
    return double(float(index * kQStep + kQBase));
}

QString CrossOverBox::characteristicText(int index)
{
    switch (index) {
    case 0:
        return tr("BUTTERWOTH");
    case 1:
        return QStringLiteral("BESSEL");
    default:
        return QStringLiteral("LINKWITZ");
    }
}

bool CrossOverBox::butterworthOnly() const
{
    DataManager* dm = DataManager::instance();
    return dm && dm->productCode() == kButterworthOnlyCode;
}

void CrossOverBox::doDevTypeChanged()
{
    const bool single = butterworthOnly();
    // Only a change of product kind rebuilds the items; a reload for the same kind keeps the boxes
    // and just resyncs.
    if (single != m_singleItem) {
        m_singleItem = single;
        for (ComboBox* box : {m_pHPTypeBox, m_pLPTypeBox}) {
            // Clearing and refilling would otherwise emit currentIndexChanged and write a Q for
            // the band through doEqModeChanged.
            const QSignalBlocker block(box);
            box->clear();
            if (single) {
                box->addItem(characteristicText(0));
                box->setObjectName(QStringLiteral("TypeNonSelCom"));
            } else {
                box->addItems({characteristicText(0), characteristicText(1), characteristicText(2)});
                box->setObjectName(QStringLiteral("TypeSelCom"));
            }
            // The style sheet tells the two looks apart by object name.
            box->style()->unpolish(box);
            box->style()->polish(box);
        }
    }
    // Runs in both cases, so the shown mode and characteristic follow the parameters whenever they
    // load.
    syncDisplay();
}

void CrossOverBox::syncDisplay()
{
    DataManager* dm = DataManager::instance();
    OutputChannel* chn = dm ? dm->selectedChannel() : nullptr;
    // Without a selected channel the widgets keep whatever they last showed.
    if (!chn)
        return;
    // Blocked so that setting the widgets from the model does not echo back as edits.
    const QSignalBlocker b1(m_pHPBtn), b2(m_pLPBtn), b3(m_pOffBtn), b4(m_pBPBtn);
    const QSignalBlocker b5(m_pHPTypeBox), b6(m_pLPTypeBox);
    const bool hpOn = chn->getEQEnabled(DataManager::kHighPassBand) != 0;
    const bool lpOn = chn->getEQEnabled(DataManager::kLowPassBand) != 0;
    // Both bands on shows BP, only high-pass shows HP, only low-pass shows LP, neither shows OFF.
    QPushButton* checked = hpOn && lpOn ? m_pBPBtn : hpOn ? m_pHPBtn : lpOn ? m_pLPBtn : m_pOffBtn;
    checked->setChecked(true);
    auto show = [](ComboBox* box, double q) {
        const int index = characteristicOfQ(q);
        // A box holding only the Butterworth item shows entry 0 even for a Q meaning Bessel or
        // Linkwitz, because the index is clamped to the last item.
        box->setCurrentIndex(qMin(index, box->count() - 1));
    };
    show(m_pHPTypeBox, chn->getEQQValue(DataManager::kHighPassBand));
    show(m_pLPTypeBox, chn->getEQQValue(DataManager::kLowPassBand));
}

void CrossOverBox::doBtnClicked(QAbstractButton* btn)
{
    DataManager* dm = DataManager::instance();
    if (!btn || !btn->isChecked() || !dm)
        return;
    // The enable value is also the slope code; it matches the 6 dB/oct slope button in
    // FrequencyConfigBox, and 2 the 12 dB/oct one, for the single-characteristic model.
    const qreal v = butterworthOnly() ? 2 : 1;
    qreal hp = 0, lp = 0;
    if (btn == m_pHPBtn)
        hp = v;
    else if (btn == m_pLPBtn)
        lp = v;
    else if (btn == m_pBPBtn)
        hp = lp = v;
    // OFF leaves both values at 0, and BP sets both bands to v.
    dm->setEQEnabled(DataManager::kHighPassBand, hp);
    dm->setEQEnabled(DataManager::kLowPassBand, lp);
}

void CrossOverBox::doEqModeChanged(int band, int index)
{
    DataManager* dm = DataManager::instance();
    // An index of -1 (an empty box) sends no Q.
    if (!dm || index < 0)
        return;
    dm->setEQQValue(band, qOfCharacteristic(index));
}

void CrossOverBox::retranslateUi()
{
    m_pTitleLabel->setText(tr("Crossover"));
    m_pHPLabel->setText(tr("HP"));
    m_pLPLabel->setText(tr("LP"));
    m_pHPBtn->setText(tr("HP"));
    m_pLPBtn->setText(tr("LP"));
    m_pOffBtn->setText(tr("OFF"));
    m_pBPBtn->setText(tr("BP"));
    for (ComboBox* box : {m_pHPTypeBox, m_pLPTypeBox})
        for (int i = 0; i < box->count(); ++i)
            box->setItemText(i, characteristicText(i));
}

void CrossOverBox::changeEvent(QEvent* event)
{
    // Item texts are rewritten for however many items the box holds, so this works for both the
    // one-item and three-item fill.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QFrame::changeEvent(event);
}

void CrossOverBox::resizeContents()
{
    // Fonts and sizes come from AppMetrics scaling; the grid spacing is only updated if the layout
    // is still the grid built in the constructor.
    const QFont font = AppMetrics::font(11);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pTitleLabel, m_pHPLabel, m_pLPLabel, m_pHPTypeBox,
                                                       m_pLPTypeBox, m_pHPBtn, m_pLPBtn, m_pOffBtn, m_pBPBtn})
        w->setFont(font);
    for (QPushButton* b : {m_pHPBtn, m_pLPBtn, m_pOffBtn, m_pBPBtn})
        b->setFixedSize(AppMetrics::sx(34), AppMetrics::sy(20));
    for (ComboBox* c : {m_pHPTypeBox, m_pLPTypeBox})
        c->setFixedHeight(AppMetrics::sy(20));
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        grid->setContentsMargins(AppMetrics::sx(6), AppMetrics::sy(4), AppMetrics::sx(6), AppMetrics::sy(4));
        grid->setHorizontalSpacing(AppMetrics::sx(4));
        grid->setVerticalSpacing(AppMetrics::sy(4));
    }
}
