#pragma once

#include <QFrame>
#include <QList>
#include <QPushButton>

class QLabel;
class QScrollArea;

// One cell of the delay-group grid: group g (row), output k (column).
class GroupBtn : public QPushButton
{
    Q_OBJECT
public:
    GroupBtn(int group, int channel, QWidget* parent = nullptr);
    int group() const { return m_group; }
    int channel() const { return m_channel; }

private:
    int m_group;
    int m_channel;
};

// The Delay page: four groups of outputs whose delays move together. When the delay of a
// member changes by some amount, every other member of its group moves by the same amount
// (clamped to 0..15 ms, without moving further groups). A channel is in at most one group;
// the membership lives in the settings store ("Delay/Group/CH<n>"), not on the amplifier.
// Below the grid, "Distances ..." asks for the time alignment of all outputs at once.
class DelayGroupPage : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kGroups = 4;

    explicit DelayGroupPage(QWidget* parent = nullptr);

    GroupBtn* button(int group, int channel) const;
    int columnCount() const { return m_columns; }
    QLabel* groupLabel(int group) const { return m_labels.value(group); }
    QScrollArea* buttonsArea() const { return m_pButtonsArea; }
    QPushButton* distancesButton() const { return m_pDistancesBtn; }
    void resizeContents();
    // The stored group of an output, -1 for none (also for a value outside 0..3).
    static int storedGroup(int chn);

signals:
    // "Distances ..." was clicked.
    void distancesRequested();

public slots:
    void _onDspDevChanged();
    void _onGroupBtnClicked(GroupBtn* clicked);
    void _onChnDelayDeltaChanged(int nChnId, qreal delta);
    void doHorizontalScrollBarChanged(int value);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();

    QScrollArea* m_pLabelsArea = nullptr;
    QScrollArea* m_pButtonsArea = nullptr;
    QPushButton* m_pDistancesBtn = nullptr;
    QList<QLabel*> m_labels;
    QList<GroupBtn*> m_buttons;  // row by row
    int m_columns = 0;
};
