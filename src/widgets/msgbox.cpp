/*
 * Keeps at most one notice box alive, reached through g_box, and reuses it for every notice shown
 * while it is open. showNotice() builds the box and its Dialog on demand, then refreshes the
 * title, text and OK button. Closing goes through closeRequest(1), which the OK button, the
 * single-shot timer or closeNotice() emits. canClose() reports true only while OK is visible.
 */
#include "widgets/msgbox.h"

#include "core/timing.h"
#include "widgets/appmetrics.h"
#include "widgets/dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The open notice box. It is cleared as soon as the box's dialog ends (not only when the
// box is deleted later), so a notice shown right after a close builds a new box instead
// of reviving the one about to be disposed of.
QPointer<MsgBox> g_box;
} // namespace

MsgBox::MsgBox(QWidget* parent)
    : DialogContent(parent)
{
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("DialogText"));
    m_label->setFont(AppMetrics::font(12));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);

    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("DialogOk"));
    m_ok->setFont(AppMetrics::font(13));
    m_ok->setFixedSize(AppMetrics::sx(90), AppMetrics::sy(25));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addStretch();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(AppMetrics::sx(9), 0, AppMetrics::sx(9), AppMetrics::sy(16));
    column->addWidget(m_label, 1);
    column->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &MsgBox::closeBox);
    connect(m_timer, &QTimer::timeout, this, &MsgBox::closeBox);
}

MsgBox::~MsgBox()
{
    if (g_box == this)
        g_box = nullptr;
}

// The OK button's visibility doubles as the closable flag, so a status line shown with withOk
// false cannot be dismissed.
bool MsgBox::canClose() { return m_ok->isVisible(); }

QSize MsgBox::preferredSize() { return QSize(360, 190); }

QString MsgBox::text() const { return m_label->text(); }

void MsgBox::closeBox() { emit closeRequest(1); }

MsgBox* MsgBox::current() { return g_box; }

void MsgBox::showNotice(const QString& text, const QString& title, bool withOk)
{
    if (!g_box) {
        auto* box = new MsgBox(nullptr);
        g_box = box;
        box->m_dialog = new Dialog(box, title, nullptr);
        connect(box->m_dialog, &QDialog::finished, box, [box] {
            if (g_box == box)
                g_box = nullptr;
        });
    }
    MsgBox* box = g_box;
    box->m_dialog->setTitle(title.isEmpty() ? tr("Notice") : title);
    box->m_label->setText(text);
    box->m_ok->setVisible(withOk);
    emit box->stateChanged();
    // A delay that closeNoticeAfter() set for the previous notice is cancelled, so it cannot close
    // the notice shown now.
    box->m_timer->stop();
    box->m_dialog->show();
}

void MsgBox::closeNotice()
{
    if (g_box)
        emit g_box->closeRequest(1);
}

void MsgBox::closeNoticeAfter(int ms)
{
    if (g_box)
        g_box->m_timer->start(Timing::ms(qMax(0, ms)));
}
