/*
 * Draws a frameless model picker. With no device open it shows a two-column gallery of the model
 * table, paged by two with the previous and next pictures; with a device open it shows only the
 * selected model's picture, drawn large. Clicking a slot selects a model, and its description
 * (name, input and output counts taken from the code, sample rate) and the OK button then appear.
 * OK passes a product code to the device manager. One panel is kept in a guarded global pointer,
 * and device changes or data errors close it.
 */
#include "ui/shell/startpanel.h"

#include "device/devmanager.h"
#include "device/dspdevice.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QWindow>

namespace {

// A QPointer, so it reads null once the panel is destroyed and instance() builds a new one.
QPointer<StartPanel> g_startPanel;

struct Model
{
    // The description takes bits 28-31 as the input count and bits 24-27 as the output count, and
    // sampleRate() uses the whole code.
    quint32 code;
    const char* name;
    const char* picture;
};

// The supported models, in the order the panel shows them. Several share a picture.
const Model kModels[] = {
    {0x4600A101u, "TARN-1", ":/src/Qrcs/selDevImg/TARN_1.png"},
    {0x6A00A101u, "TARN-2", ":/src/Qrcs/selDevImg/TARN_2.png"},
    {0x8CEDA102u, "TARN-5 D", ":/src/Qrcs/selDevImg/TARN_4.png"},
    {0x8C00A101u, "TARN 10-D", ":/src/Qrcs/selDevImg/TARN_10.png"},
    {0x6800A102u, "TARN-7", ":/src/Qrcs/selDevImg/TARN_7.png"},
    {0x4800A101u, "CIRA-1", ":/src/Qrcs/selDevImg/CIRA_1.png"},
    {0x8CEDA101u, "TARN-4", ":/src/Qrcs/selDevImg/TARN_4.png"},
    {0x6800A105u, "TARN-9", ":/src/Qrcs/selDevImg/TARN_7.png"},
    {0x6800A104u, "TARN-8", ":/src/Qrcs/selDevImg/TARN_7.png"},
    {0x8C00A102u, "TARN-11", ":/src/Qrcs/selDevImg/TARN_10.png"},
};
// Every index into kModels is checked against this count.
constexpr int kModelCount = int(sizeof(kModels) / sizeof(kModels[0]));

const char* const kBackground = ":/src/Qrcs/selDevImg/chooseBg2.jpg";
const char* const kPreviousPicture = ":/src/Qrcs/selDevImg/comboBoxBg1.png";
const char* const kNextPicture = ":/src/Qrcs/selDevImg/comboBoxBg.png";

// The corner points are inclusive, so corners(0,0,9,9) is 10 by 10 pixels.
QRect corners(int x1, int y1, int x2, int y2)
{
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

QFont panelFont(int pixelSize)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Bold);
    return f;
}

} // namespace

StartPanel* StartPanel::instance()
{
    // Creates and centres the panel on the primary screen's available area only when none exists;
    // an existing panel is shown again without being moved.
    if (!g_startPanel) {
        g_startPanel = new StartPanel;
        // A new panel opens in the middle of the screen it will appear on.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            g_startPanel->move(screen->availableGeometry().center() - g_startPanel->rect().center());
    }
    g_startPanel->show();
    return g_startPanel;
}

StartPanel* StartPanel::current()
{
    return g_startPanel;
}

StartPanel::StartPanel(QWidget* parent)
    : QWidget(parent)
{
    // A panel built directly, not through instance(), becomes the current one only when none
    // exists.
    if (!g_startPanel)
        g_startPanel = this;

    m_close = new QPushButton(this);
    m_ok = new QPushButton(this);
    m_desc = new QLabel(this);

    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setStyleSheet(QStringLiteral(
        "QPushButton{background-color: none;border-image: url(:/images/window-close.png);}"
        "QPushButton:hover{background-color: rgb(175, 10, 10);}"));
    // Uses pressed rather than clicked, so the application quits as soon as the button goes down.
    connect(m_close, &QPushButton::pressed, this, &StartPanel::doCloseBtnClicked);

    // Closing only hides the panel, so the guarded pointer keeps it and instance() can show it
    // again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(1024, 768);
    setMouseTracking(true);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);

    m_desc->setAlignment(Qt::AlignCenter);
    m_desc->setFont(panelFont(22));
    m_desc->hide();

    m_ok->hide();
    m_ok->raise();
    m_ok->setCursor(Qt::PointingHandCursor);
    m_ok->setObjectName(QStringLiteral("okBtn"));
    m_ok->setFont(m_desc->font());
    connect(m_ok, &QPushButton::clicked, this, &StartPanel::doOkBtnClicked);
    retranslate();

    DevManager* manager = DevManager::instance();
    // Any change of device, or a data error, closes (hides) the panel.
    connect(manager, &DevManager::DspDevChanged, this, &QWidget::close);
    connect(manager, &DevManager::DspDevDataError, this, &QWidget::close);
    // An amplifier that opens (or goes away) switches between the gallery and the
    // open-device view at once.
    for (int family = 0; family < 2; ++family) {
        if (DSPDevice* dev = manager->device(family))
            connect(dev, &DSPDevice::connectStateChanged, this, &StartPanel::refreshDescription);
    }
}

StartPanel::~StartPanel()
{
    if (g_startPanel == this)
        g_startPanel = nullptr;
}

int StartPanel::modelCount()
{
    return kModelCount;
}

quint32 StartPanel::modelCode(int index)
{
    // An index outside the table gives 0; modelName and modelPicture give a null string in that
    // case.
    return index >= 0 && index < kModelCount ? kModels[index].code : 0;
}

QString StartPanel::modelName(int index)
{
    return index >= 0 && index < kModelCount ? QString::fromLatin1(kModels[index].name) : QString();
}

QString StartPanel::modelPicture(int index)
{
    return index >= 0 && index < kModelCount ? QString::fromLatin1(kModels[index].picture) : QString();
}

int StartPanel::sampleRate(quint32 code)
{
    // The listed codes give 96; every other code, including an unknown one, gives 48.
    switch (code) {
    case 0x8CEDA101u:
    case 0x8CEDA102u:
    case 0x8C00A101u:
    case 0x6800A104u:
    case 0x6800A102u:
    case 0x6800A105u:
        return 96;
    default:
        return 48;
    }
}

QString StartPanel::makerUrl()
{
    return QStringLiteral("https://www.norvik-audio.example/");
}

QRect StartPanel::slotPictureRect(int slot) const
{
    return slot >= 0 && slot < kSlots ? m_slotPicture[slot] : QRect();
}

QRect StartPanel::slotNameRect(int slot) const
{
    return slot >= 0 && slot < kSlots ? m_slotName[slot] : QRect();
}

bool StartPanel::deviceOpen() const
{
    DSPDevice* dev = DevManager::instance()->currentDevice();
    return dev && dev->isOpen();
}

void StartPanel::retranslate()
{
    m_ok->setText(tr("OK"));
    refreshDescription();
}

void StartPanel::refreshDescription()
{
    // A selected model takes priority, and the permission message shows only when nothing is
    // selected. Once shown, the OK button is not hidden again here.
    if (m_selected >= 0 && m_selected < kModelCount) {
        const quint32 code = kModels[m_selected].code;
        DSPDevice* dev = DevManager::instance()->currentDevice();
        QString name = dev ? dev->productModel(code) : QString();
        // The 16x16 object knows only the name its amplifier reported; the panel's own
        // name stands in, so the description never starts with an empty line.
        if (name.isEmpty())
            name = modelName(m_selected);
        // For example, 0x8C00A101 prints IN 8 and OUT 12, and sampleRate() gives 96 for it.
        m_desc->setText(tr("%1\nIN: %2 Channels OUT: %3 Cannels\n32Bit Resolution %4KHz samping")
                            .arg(name)
                            .arg((code >> 28) & 0xF)
                            .arg((code >> 24) & 0xF)
                            .arg(sampleRate(code)));
        m_desc->show();
        m_ok->show();
    } else if (DSPDevice::accessDeniedAnywhere()) {
        // An amplifier is plugged in that this user may not open: said here, the notice
        // explains the fix.
        m_desc->setText(tr("Amplifier found, but no permission\nto open it: install the udev rule,\nthen plug it in again."));
        m_desc->show();
    } else {
        m_desc->hide();
    }
    update();
}

void StartPanel::doCloseBtnClicked()
{
    QApplication::quit();
}

void StartPanel::doOkBtnClicked()
{
    DevManager* manager = DevManager::instance();
    DSPDevice* dev = manager->currentDevice();
    // The open device's reported code comes first. The selected model's code is used only when the
    // device reports 0 or no device exists, and 0 is passed when neither exists.
    quint32 code = dev ? dev->productCode() : 0;
    if (code == 0 && m_selected >= 0 && m_selected < kModelCount)
        code = kModels[m_selected].code;
    manager->setProductCode(code);
}

void StartPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // All positions are fixed pixels for the 1024x768 size set in the constructor; only the title
    // strip and the close button follow the width.
    m_titleRect = corners(0, 0, width() - 1, 29);
    const int xs[2][2] = {{623, 810}, {814, 1001}};
    const int rows[3][4] = {{71, 208, 209, 228}, {296, 433, 436, 455}, {496, 633, 634, 653}};
    // Slot i sits in column i%2 and row i/2; for example, slot 3 uses x 814-1001, with y 296-433
    // for its picture and 436-455 for its name.
    for (int i = 0; i < kSlots; ++i) {
        const int* x = xs[i % 2];
        const int* y = rows[i / 2];
        m_slotPicture[i] = corners(x[0], y[0], x[1], y[1]);
        m_slotName[i] = corners(x[0], y[2], x[1], y[3]);
    }
    m_largeRect = corners(620, 225, 1009, 514);
    m_prevRect = corners(623, 715, 810, 744);
    m_nextRect = corners(814, 715, 1001, 744);
    m_linkRect = corners(630, 675, 969, 704);

    m_close->setGeometry(width() - 50, 2, 25, 25);
    m_ok->setGeometry(232, 600, 120, 40);
    m_desc->setGeometry(61, 117, 451, 87);
}

void StartPanel::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::white);
    painter.setFont(panelFont(20));

    // The background and every picture are loaded from resources again on each paint.
    const QPixmap background(QString::fromLatin1(kBackground));
    painter.drawPixmap(0, 0, background);

    // With a device open, only the selected model's large picture is drawn, and nothing when no
    // model is selected.
    if (deviceOpen()) {
        if (m_selected >= 0 && m_selected < kModelCount)
            painter.drawPixmap(m_largeRect, QPixmap(modelPicture(m_selected)));
    } else {
        for (int i = 0; i < kSlots; ++i) {
            const int index = m_firstShown + i;
            // The last page can be partly filled; slots past the end of the table stay blank.
            if (index >= kModelCount)
                break;
            painter.drawPixmap(m_slotPicture[i], QPixmap(modelPicture(index)));
            painter.drawText(m_slotName[i], Qt::AlignCenter, modelName(index));
        }
        painter.drawPixmap(m_prevRect, QPixmap(QString::fromLatin1(kPreviousPicture)));
        painter.drawPixmap(m_nextRect, QPixmap(QString::fromLatin1(kNextPicture)));
    }

    painter.fillRect(m_titleRect, QColor(15, 15, 15));
}

void StartPanel::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (!deviceOpen()) {
        for (int i = 0; i < kSlots; ++i) {
            // Only a slot with a model behind it selects; a click on a blank slot keeps the old
            // selection.
            if (m_slotPicture[i].contains(pos) && m_firstShown + i < kModelCount) {
                m_selected = m_firstShown + i;
                break;
            }
        }
        if (m_nextRect.contains(pos)) {
            // Pages by one row of two. Next moves only while models remain past the shown slots,
            // and Previous only while at least two lie before them.
            if (m_firstShown + kSlots < kModelCount)
                m_firstShown += 2;
        } else if (m_prevRect.contains(pos)) {
            if (m_firstShown - 2 >= 0)
                m_firstShown -= 2;
        }
    }
    if (m_titleRect.contains(pos)) {
        // A frameless window is moved by the window system where it offers that (Wayland
        // and most X11 window managers ignore a plain move of a frameless window while the
        // pointer is grabbed); otherwise the panel follows the pointer itself.
        QWindow* window = windowHandle();
        // startSystemMove() returns false where the platform cannot move the window; in that case
        // the offset is stored and mouseMoveEvent moves the panel.
        if (!(window && window->startSystemMove())) {
            m_dragging = true;
            m_pressGlobal = event->globalPosition().toPoint();
            // The offset from the pointer to the frame's top-left corner, kept constant during the
            // drag.
            m_dragOffset = frameGeometry().topLeft() - m_pressGlobal;
        }
    }
    // The address from makerUrl() is opened with the desktop's default handler.
    if (m_linkRect.contains(pos))
        QDesktopServices::openUrl(QUrl(makerUrl()));
    // Refreshes after every press, so a new selection shows its description at once.
    refreshDescription();
}

bool StartPanel::overActiveArea(const QPoint& pos) const
{
    // The link stays active with a device open; the gallery areas are active only without one.
    if (m_linkRect.contains(pos))
        return true;
    if (deviceOpen())
        return false;
    if (m_prevRect.contains(pos) || m_nextRect.contains(pos))
        return true;
    for (int i = 0; i < kSlots; ++i) {
        if (m_slotPicture[i].contains(pos))
            return true;
    }
    return false;
}

void StartPanel::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking, set in the constructor, makes this run with no button held, so the hand
    // cursor follows whatever is clickable.
    setCursor(overActiveArea(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (m_dragging)
        move(event->globalPosition().toPoint() + m_dragOffset);
}

void StartPanel::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    // Ends a manual drag; a system move never set these values.
    m_dragging = false;
    m_pressGlobal = QPoint();
    m_dragOffset = QPoint();
}

void StartPanel::changeEvent(QEvent* event)
{
    // A language change rewrites the OK label and the description text.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
