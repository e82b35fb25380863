/*
 * Lets the user pick the sub channel and its gain from two combo boxes and writes each pick
 * straight to the data manager. syncDisplay rebuilds both lists from the data manager's state with
 * signals blocked, so a refresh never writes back. It runs at construction, on a language change,
 * and when the data manager loads the mix or changes the sub channel. The source list depends on
 * the main source's family, and choices are recognised by their translated text.
 */
#include "ui/inputs/submixpanel.h"

#include "device/devmanager.h"
#include "model/datamanager.h"
#include "widgets/appmetrics.h"
#include "widgets/combobox.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

SubMixPanel::SubMixPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SubMixPanel"));
    setWindowTitle(QStringLiteral("Form"));
    resize(200, 62);

    horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    title = new QLabel(this);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    subSrc = new ComboBox(this);
    subSrc->setObjectName(QStringLiteral("subSrc"));
    subGain = new ComboBox(this);
    subGain->setObjectName(QStringLiteral("subGain"));
    horizontalLayout->addWidget(title);
    horizontalLayout->addWidget(subSrc);
    horizontalLayout->addWidget(subGain);

    // (Qt 6 has no currentIndexChanged(QString); the text signal is its equivalent.)
    connect(subSrc, &QComboBox::currentTextChanged, this, &SubMixPanel::doSrcIndexChanged);
    connect(subGain, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &SubMixPanel::doGainIndexChanged);
    if (DataManager* dm = DataManager::instance()) {
        connect(dm, &DataManager::mixChnLoad, this, &SubMixPanel::syncDisplay);
        connect(dm, &DataManager::subChnChanged, this, &SubMixPanel::syncDisplay);
    }

    resizeContents();
    syncDisplay();
}

void SubMixPanel::changeEvent(QEvent* event)
{
    // Both lists hold translated text, so a language change rebuilds them.
    if (event->type() == QEvent::LanguageChange)
        syncDisplay();
    QWidget::changeEvent(event);
}

void SubMixPanel::resizeContents()
{
    const QFont font = AppMetrics::font(12);
    subSrc->setFont(font);
    subSrc->view()->setFont(font);
    subGain->setFont(font);
    subGain->view()->setFont(font);
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    title->setFont(bold);
    title->setFixedHeight(AppMetrics::sy(24));
    subSrc->setFixedSize(AppMetrics::sx(65), AppMetrics::sy(24));
    subGain->setFixedSize(AppMetrics::sx(65), AppMetrics::sy(24));
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
}

QString SubMixPanel::sourceText(int src) const
{
    const DevManager* manager = DevManager::instance();
    // The same number can be named differently depending on the device's capabilities, so the
    // text, not the number, is what syncDisplay and doSrcIndexChanged match against.
    switch (src) {
    case 0: return tr("HIGH-IN");
    case 1: return manager->hasAux() ? tr("AUX") : tr("LOW-IN");
    case 2: return tr("BT");
    case 3: return tr("SPDIF");
    case 4: return manager->hasUsb() ? tr("USB") : tr("DSD");
    default: return QString();
    }
}

int SubMixPanel::gainIndex(bool enabled, float gain)
{
    if (!enabled)
        return 0;
    // Each bound sits just above a value that gainOfIndex sends, so a stored 0.3 reads back as
    // 30%. A gain between steps shows as the next one up, so 0.6 shows as 80%.
    if (gain < 0.31f)
        return 1;
    if (gain < 0.51f)
        return 2;
    if (gain < 0.81f)
        return 3;
    return 4;
}

float SubMixPanel::gainOfIndex(int index)
{
    switch (index) {
    case 1: return 0.3f;
    case 2: return 0.5f;
    case 3: return 0.8f;
    case 4: return 1.0f;
    default: return 0.0f;
    }
}

void SubMixPanel::syncDisplay()
{
    title->setText(tr("MIX SOURCE"));
    const DataManager* dm = DataManager::instance();
    const DevManager* manager = DevManager::instance();
    const int main = dm ? dm->getSource() : 0;
    const int sub = dm ? dm->getSubChn() : 2;
    {
        // The blocker stops clear and addItems from emitting currentTextChanged, which would
        // otherwise reach doSrcIndexChanged with an empty or partial list.
        const QSignalBlocker blocker(subSrc);
        subSrc->clear();
        QStringList items;
        // Sources 0 and 1 form one family and 2 to 4 the other. A digital main source offers the
        // analogue ones and the other way round, with SPDIF only when the device has it.
        if (main > 1) {
            items << sourceText(0) << sourceText(1);
        } else {
            items << sourceText(2);
            if (manager->hasSpdif())
                items << sourceText(3);
            items << sourceText(4);
        }
        subSrc->addItems(items);
        const QString current = sourceText(sub);
        // A sub number outside 0-4 gives empty text and index -1, as does a sub that is not in the
        // list; either way nothing is selected.
        subSrc->setCurrentIndex(current.isEmpty() ? -1 : items.indexOf(current));
    }
    {
        const QSignalBlocker blocker(subGain);
        subGain->clear();
        subGain->addItems({tr("OFF"), tr("30%"), tr("50%"), tr("80%"), tr("100%")});
        subGain->setCurrentIndex(dm ? gainIndex(dm->isSubEnabled(), dm->getSubGain()) : 0);
    }
    // A sub channel of the main source's own family is not offered: take the first entry.
    if (subSrc->currentIndex() < 0 && subSrc->count() > 0)
        subSrc->setCurrentIndex(0);
}

void SubMixPanel::doSrcIndexChanged(const QString& text)
{
    DataManager* dm = DataManager::instance();
    if (!dm)
        return;
    // Text that matches no entry keeps the current channel, so an empty text, such as the one from
    // clearing the list, writes back the same number.
    int chn = dm->getSubChn();
    if (text == tr("BT"))
        chn = 2;
    else if (text == tr("SPDIF"))
        chn = 3;
    else if (text == tr("DSD") || text == tr("USB"))
        chn = 4;
    else if (text == tr("HIGH-IN"))
        chn = 0;
    else if (text == tr("LOW-IN") || text == tr("AUX"))
        chn = 1;
    dm->setSubChn(chn);
}

void SubMixPanel::doGainIndexChanged(int index)
{
    // OFF sends a gain of 0.0, and the other entries send 0.3, 0.5, 0.8 and 1.0.
    if (DataManager* dm = DataManager::instance())
        dm->setSubGain(gainOfIndex(index));
}
