/*
 * Lists the values a device has not confirmed and offers two ways to settle them: send them again,
 * or adopt what the amplifier holds as one undo step. The list is rebuilt from the device whenever
 * it signals a change. Every path that leaves nothing pending asks the hosting dialog to close
 * through closeRequest(0). open() wraps a new list in a Dialog and returns without waiting for it.
 */
#include "ui/shell/unconfirmedlist.h"

#include "core/userprompt.h"
#include "device/dspdevice.h"
#include "model/datamanager.h"
#include "model/edithistory.h"
#include "widgets/appmetrics.h"
#include "widgets/dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

UnconfirmedList::UnconfirmedList(DSPDevice* dev, QWidget* parent)
    : DialogContent(parent)
    , m_dev(dev)
{
    auto* label = new QLabel(tr("The amplifier has not confirmed these values:"), this);
    label->setObjectName(QStringLiteral("DialogText"));
    label->setWordWrap(true);
    label->setFont(AppMetrics::font(12));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("UnconfirmedValues"));
    m_list->setFont(AppMetrics::font(12));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);

    m_send = new QPushButton(tr("Send Again"), this);
    m_send->setObjectName(QStringLiteral("SendAgain"));
    m_take = new QPushButton(tr("Take the Amplifier's Values"), this);
    m_take->setObjectName(QStringLiteral("TakeAmplifierValues"));
    for (QPushButton* b : {m_send, m_take}) {
        b->setFont(AppMetrics::font(13));
        b->setMinimumSize(AppMetrics::sx(120), AppMetrics::sy(25));
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_send);
    buttons->addSpacing(AppMetrics::sx(20));
    buttons->addWidget(m_take);
    buttons->addStretch();

    auto* column = new QVBoxLayout(this);
    column->addWidget(label);
    column->addWidget(m_list, 1);
    column->addLayout(buttons);

    connect(m_send, &QPushButton::clicked, this, &UnconfirmedList::sendAgain);
    connect(m_take, &QPushButton::clicked, this, &UnconfirmedList::takeAmplifierValues);
    // This connection keeps the list current while it is open. With a null device nothing is
    // connected, the list stays empty, and the first refresh already asks to close.
    if (dev)
        connect(dev, &DSPDevice::unconfirmedChanged, this, &UnconfirmedList::refresh);
    refresh();
}

QSize UnconfirmedList::preferredSize() { return QSize(460, 300); }

QStringList UnconfirmedList::lines() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}

void UnconfirmedList::refresh()
{
    m_list->clear();
    // m_dev is a QPointer, so a device deleted while the list is open reads as null and gives an
    // empty list, which closes it.
    const QList<DSPDevice::UnconfirmedValue> values = m_dev ? m_dev->unconfirmedValues()
                                                            : QList<DSPDevice::UnconfirmedValue>();
    for (const DSPDevice::UnconfirmedValue& v : values)
        m_list->addItem(tr("%1: not confirmed").arg(v.text));
    // This also fires from the constructor's own refresh when nothing is pending at that moment.
    if (values.isEmpty())
        emit closeRequest(0);
}

void UnconfirmedList::sendAgain()
{
    if (m_dev)
        m_dev->sendUnconfirmedAgain();
    emit closeRequest(0);
}

void UnconfirmedList::takeAmplifierValues()
{
    if (!m_dev)
        return;
    // The values taken are one step of the history.
    EditHistory* history = DataManager::instance() ? DataManager::instance()->history() : nullptr;
    // The step is opened only when the history tracks this device. endStep repeats the same test,
    // so an opened step is always closed, even when taking fails.
    if (history && history->device() == m_dev)
        history->beginStep(DataManager::tr("Take Amplifier Values"));
    const bool taken = m_dev->takeAmplifierValuesForUnconfirmed();
    if (history && history->device() == m_dev)
        history->endStep();
    // On failure the list stays open, so the user can try again or send the values again.
    if (!taken) {
        if (UserPrompt* prompt = UserPrompt::instance())
            prompt->showNotice(tr("The amplifier could not be read: its values were not taken."), QString(), true);
        return;
    }
    emit closeRequest(0);
}

QWidget* UnconfirmedList::open(DSPDevice* dev)
{
    // A window of its own, as every dialog of the program (it deletes itself when it ends).
    auto* dialog = new Dialog(new UnconfirmedList(dev), tr("Not confirmed"));
    dialog->open();
    return dialog;
}
