/*
 * Lists the parameter differences between the tool and the amplifier and lets the user settle each
 * one by sending or taking it, or all at once. Each difference becomes a row under a bold group
 * per channel, with per-row Send and Take buttons; m_lines maps a row to its TuningLine.
 * Differences that live commands do not set go under a separate group and are only counted in
 * m_apart. settle hands one line to the model and removes the row when the model accepts it.
 * updateTitle keeps the count in the title and the Send All state current.
 */
#include "ui/shell/comparewindow.h"

#include "model/datamanager.h"
#include "widgets/appmetrics.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
enum Column { Name = 0, Tool = 1, Amplifier = 2, Actions = 3 };
}

CompareWindow::CompareWindow(const TuningDifference& d, DataManager* model, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
    , m_tree(new QTreeWidget(this))
    , m_sendAll(new QPushButton(tr("Send All"), this))
    , m_takeAll(new QPushButton(tr("Take All"), this))
{
    setObjectName(QStringLiteral("CompareWindow"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(tr("Send: the amplifier takes the tool's value. Take: the tool takes the amplifier's."), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_tree->setObjectName(QStringLiteral("CompareTree"));
    m_tree->setColumnCount(4);
    m_tree->setHeaderLabels({tr("Parameter"), tr("Tool"), tr("Amplifier"), QString()});
    m_tree->setRootIsDecorated(false);
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    m_tree->header()->setSectionResizeMode(Name, QHeaderView::Stretch);
    // With the last section not stretching, the Name column takes all spare width while the other
    // three fit their contents.
    m_tree->header()->setStretchLastSection(false);
    m_tree->setMinimumSize(AppMetrics::sx(640), AppMetrics::sy(320));
    layout->addWidget(m_tree);

    for (const TuningLine& line : d.lines) {
        // A sub-mix line is grouped as "Sub mix and microphone" before the output is looked at; a
        // negative output means a device-wide line, and any other output goes under its channel
        // name.
        const QString name = line.inSubMix   ? tr("Sub mix and microphone")
                           : line.output() < 0 ? tr("Device")
                                               : DataManager::chnName(line.output());
        // Lines with the same group name share one group, since group reuses an existing top-level
        // row.
        addLine(group(name), line);
    }
    if (!d.apart.isEmpty()) {
        QTreeWidgetItem* apart = group(tr("Not set by live commands"));
        for (const TuningApart& a : d.apart) {
            auto* item = new QTreeWidgetItem(apart, {a.what, a.how});
            // Unlike group headers, these rows show their text across the first columns: what
            // under Parameter, how under Tool.
            item->setFirstColumnSpanned(false);
            // These rows have no buttons and are never settled, so they stay in the title count
            // until the window closes.
            ++m_apart;
        }
    }
    m_tree->expandAll();
    for (int c = Tool; c <= Actions; ++c)
        m_tree->resizeColumnToContents(c);

    auto* buttons = new QDialogButtonBox(this);
    m_sendAll->setObjectName(QStringLiteral("SendAll"));
    m_takeAll->setObjectName(QStringLiteral("TakeAll"));
    buttons->addButton(m_sendAll, QDialogButtonBox::ActionRole);
    buttons->addButton(m_takeAll, QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close);
    layout->addWidget(buttons);
    connect(m_sendAll, &QPushButton::clicked, this, &CompareWindow::sendAll);
    connect(m_takeAll, &QPushButton::clicked, this, &CompareWindow::takeAll);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateTitle();
}

QTreeWidgetItem* CompareWindow::group(const QString& name)
{
    // Searches groups by their visible name; a new group is bold and spans all columns so it reads
    // as a heading.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (m_tree->topLevelItem(i)->text(Name) == name)
            return m_tree->topLevelItem(i);
    auto* item = new QTreeWidgetItem(m_tree, {name});
    QFont bold = item->font(Name);
    bold.setBold(true);
    item->setFont(Name, bold);
    item->setFirstColumnSpanned(true);
    return item;
}

void CompareWindow::addLine(QTreeWidgetItem* parent, const TuningLine& line)
{
    auto* item = new QTreeWidgetItem(parent, {line.label(), line.from, line.to});
    // The item pointer is the key settle uses later to find the line and to tell a row that was
    // already settled.
    m_lines.insert(item, line);
    auto* cell = new QWidget(m_tree);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    auto* send = new QToolButton(cell);
    send->setObjectName(QStringLiteral("SendLine"));
    send->setText(tr("Send"));
    auto* take = new QToolButton(cell);
    take->setObjectName(QStringLiteral("TakeLine"));
    take->setText(tr("Take"));
    row->addWidget(send);
    row->addWidget(take);
    m_tree->setItemWidget(item, Actions, cell);
    // Each button captures its own row, so clicks act on that line even after other rows are
    // deleted.
    connect(send, &QToolButton::clicked, this, [this, item] { settle(item, true); });
    connect(take, &QToolButton::clicked, this, [this, item] { settle(item, false); });
}

void CompareWindow::settle(QTreeWidgetItem* item, bool send)
{
    // A row already settled is no longer in the map, so a late click does nothing.
    if (!m_lines.contains(item))
        return;
    const QList<TuningLine> one{m_lines.value(item)};
    const bool done = send ? m_model->sendToolValues(one) : m_model->takeAmplifierValues(one);
    if (!done) {
        // The amplifier went away, or another compare replaced this one.
        setWindowTitle(tr("Compare with Amplifier: the values are no longer at hand"));
        // After a failure, every further action is blocked, but Close still works.
        m_tree->setEnabled(false);
        m_sendAll->setEnabled(false);
        m_takeAll->setEnabled(false);
        return;
    }
    m_lines.remove(item);
    QTreeWidgetItem* parent = item->parent();
    delete item;
    // The empty group is deleted too, so no bare heading stays behind.
    if (parent && parent->childCount() == 0)
        delete parent;
    updateTitle();
}

void CompareWindow::sendAll()
{
    // The model is called with no list, then the dialog is accepted, which closes it whatever the
    // result.
    m_model->sendToolValues();
    accept();
}

void CompareWindow::takeAll()
{
    m_model->takeAmplifierValues();
    accept();
}

void CompareWindow::updateTitle()
{
    // Send All is disabled once no settleable line is left. The title also counts the apart rows:
    // 3 lines and 2 apart give 5, and settling one line gives 4.
    m_sendAll->setEnabled(!m_lines.isEmpty());
    setWindowTitle(tr("Compare with Amplifier: %n difference(s)", nullptr, m_lines.size() + m_apart));
}
