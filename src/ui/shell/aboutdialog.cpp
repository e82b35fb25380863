/*
 * Shows one non-modal "About" dialog with the logo, the current device's version text, the tool's
 * version, the build time and a brand line. A file-level pointer tracks the live instance: the
 * constructor sets it, the destructor clears it only when it still points to itself, and open
 * refuses to make a second dialog while it is set. updateVersion refreshes the version text and
 * picks the logo from the current device's product code. It runs at construction, whenever either
 * device family connects, disconnects or loads parameters, and on a language change.
 */
#include "ui/shell/aboutdialog.h"

#include "device/devmanager.h"
#include "device/dspdevice.h"
#include "widgets/appmetrics.h"
#include "widgets/dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

AboutDialog* g_about = nullptr;

const char* const kLogo = "://images/about-logo.png";
const char* const kSpecialLogo = "://images/about-logo-special.png";
// A product code equal to this picks the special logo.
constexpr quint32 kSpecialLogoCode = 0x6800A104u;

} // namespace

AboutDialog::AboutDialog(QWidget* parent)
    : DialogContent(parent)
{
    g_about = this;

    m_logo = new QLabel(this);
    m_logo->setScaledContents(true);
    m_version = new QLabel(this);
    m_toolVersion = new QLabel(this);
    m_build = new QLabel(this);
    m_brand = new QLabel(this);
    m_ok = new QPushButton(this);
    // retranslate fills the fixed texts before the fonts and layout are set, so the labels exist
    // with text when the grid sizes them.
    retranslate();

    const QFont labelFont = AppMetrics::font(12);
    for (QLabel* label : {m_version, m_toolVersion, m_build, m_brand})
        label->setFont(labelFont);
    m_ok->setFont(AppMetrics::font(13));

    m_logo->setFixedSize(AppMetrics::sx(100), AppMetrics::sx(120));
    m_ok->setFixedSize(AppMetrics::sx(90), AppMetrics::sy(25));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(AppMetrics::sx(9), 0, AppMetrics::sx(9), AppMetrics::sy(16));
    // The logo spans rows 0 to 4 on the left. Column 1 is only a gap, and the OK row under
    // everything spans all three columns.
    grid->addWidget(m_logo, 0, 0, 5, 1);
    grid->addWidget(m_version, 0, 2);
    grid->addWidget(m_toolVersion, 1, 2);
    grid->addWidget(m_build, 2, 2);
    grid->addWidget(m_brand, 3, 2);
    auto* okRow = new QHBoxLayout;
    okRow->addStretch();
    okRow->addWidget(m_ok);
    okRow->addStretch();
    grid->addLayout(okRow, 5, 0, 1, 3);
    grid->setColumnMinimumWidth(1, AppMetrics::sx(20));
    grid->setRowStretch(0, 1);
    grid->setRowStretch(2, 1);
    grid->setRowStretch(4, 1);

    updateVersion();
    connect(m_ok, &QPushButton::clicked, this, &AboutDialog::doOkBtnClicked);
    DevManager* manager = DevManager::instance();
    // Devices of family 0 and 1 are both watched, so the text follows whichever becomes current; a
    // family without a device is skipped.
    for (int family = 0; family < 2; ++family) {
        if (DSPDevice* dev = manager->device(family)) {
            connect(dev, &DSPDevice::connectStateChanged, this, &AboutDialog::updateVersion);
            connect(dev, &DSPDevice::dspParamLoaded, this, &AboutDialog::updateVersion);
        }
    }
}

AboutDialog::~AboutDialog()
{
    if (g_about == this)
        g_about = nullptr;
}

AboutDialog* AboutDialog::instance()
{
    return g_about;
}

void AboutDialog::open()
{
    if (g_about)
        return;
    // The Dialog has no parent and show does not block; the instance pointer set by the new
    // content makes later calls return at once.
    auto* dialog = new Dialog(new AboutDialog, tr("About"));
    dialog->show();
}

QString AboutDialog::toolVersion()
{
    // The macro is pasted by the preprocessor next to "V", so it must expand to a string literal.
    return QStringLiteral("V" TAVO_VERSION);
}

QString AboutDialog::buildTime()
{
    // Fixed when this file is compiled, not when the program runs.
    return QStringLiteral(__DATE__ " " __TIME__);
}

QSize AboutDialog::preferredSize()
{
    return QSize(400, 210);
}

void AboutDialog::doOkBtnClicked()
{
    emit closeRequest(0);
}

void AboutDialog::updateVersion()
{
    DSPDevice* dev = DevManager::instance()->currentDevice();
    // With no current device the version line is blank and the normal logo is shown.
    m_version->setText(dev ? dev->versionText() : QString());
    const bool special = dev && dev->productCode() == kSpecialLogoCode;
    m_logoPath = QString::fromLatin1(special ? kSpecialLogo : kLogo);
    m_logo->setPixmap(QPixmap(m_logoPath));
}

void AboutDialog::retranslate()
{
    m_toolVersion->setText(tr("PC SW Version: %1").arg(toolVersion()));
    m_build->setText(tr("Built in %1").arg(buildTime()));
    m_brand->setText(tr("Norvik DSP Audio"));
    m_ok->setText(tr("OK"));
}

void AboutDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // Besides the fixed texts, the device-dependent text and logo are refreshed as well.
        updateVersion();
    }
    DialogContent::changeEvent(event);
}
