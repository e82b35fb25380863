#pragma once

#include "protocol/tuningdifference.h"

#include <QDialog>

class DataManager;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The result of "Compare with Amplifier": what differs between the tool and the amplifier,
// grouped as the window is (device, output by output, sub mix and microphone), with the
// table's names and units. Each line can be sent (the amplifier takes the tool's value) or
// taken (the tool takes the amplifier's), and so can all lines at once. What no live command
// sets is listed apart with what would set it, and no button moves it.
class CompareWindow : public QDialog
{
    Q_OBJECT
public:
    CompareWindow(const TuningDifference& difference, DataManager* model, QWidget* parent = nullptr);

    // Lines still shown (the tests and the title count them).
    int lineCount() const { return m_lines.size(); }

private:
    void addLine(QTreeWidgetItem* group, const TuningLine& line);
    QTreeWidgetItem* group(const QString& name);
    void settle(QTreeWidgetItem* item, bool send);
    void sendAll();
    void takeAll();
    void updateTitle();

    DataManager* m_model;
    QTreeWidget* m_tree;
    QPushButton* m_sendAll;
    QPushButton* m_takeAll;
    QHash<QTreeWidgetItem*, TuningLine> m_lines;
    int m_apart = 0;
};
