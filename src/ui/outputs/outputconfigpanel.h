#pragma once

#include <QFrame>
#include <QList>
#include <QPushButton>
#include <QVector>

#include "widgets/dialogcontent.h"

class OutputChannel;
class QButtonGroup;
class QCheckBox;
class QScrollArea;

// The button of one output in the strip at the top of the main panel: its caption
// (CH01..CH16), its link icon, and on the outputs kept for sub-woofers the "SW CONTROL"
// switch of the speaker role (SUB1 / NOTUSED). A press on the link icon of an output that
// is not the selected one links or unlinks it.
class OutputConfigBox : public QPushButton
{
    Q_OBJECT
public:
    static constexpr int kRoleNotUsed = 0;
    static constexpr int kRoleSub1 = 17;
    static constexpr int kRoleSub2 = 18;

    OutputConfigBox(OutputChannel* channel, QWidget* parent = nullptr);

    OutputChannel* channel() const { return m_channel; }
    int channelId() const;
    QPushButton* selSpeakerButton() const { return m_pSelBtn; }
    QRect linkRect() const { return m_linkRect; }
    // "CH01" .. "CH16".
    QString caption() const;

    bool isLinked() const { return m_linked; }
    void setLinked(bool linked);
    bool isLinkedOrSelected() const { return m_linked || isChecked(); }
    // Margins and fonts for the device's output count.
    void applyLayout(int outputCount);

    // The role names of the speaker codes 0..20 ("NOTUSED" for any other code).
    static QString roleName(int code);

signals:
    void linkStateChanged();
    void copyRequested();

public slots:
    void doSpeakerTypeChanged();
    void doSelBtnClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();

    OutputChannel* m_channel = nullptr;
    QPushButton* m_pSelBtn = nullptr;
    QRect m_linkRect;
    bool m_linked = false;
    bool m_pressInLink = false;
    int m_outputCount = 16;
};

// The strip of the 16 output buttons: selects the output every page edits and keeps the
// link groups. The group of each output is remembered (the link-group array), so selecting
// an output of an earlier group brings that group back as the link group.
class OutputConfigPanel : public QFrame
{
    Q_OBJECT
public:
    explicit OutputConfigPanel(QWidget* parent = nullptr);

    OutputConfigBox* box(int chn) const { return m_boxes.value(chn); }
    QList<OutputConfigBox*> boxes() const { return m_boxes; }
    QButtonGroup* group() const { return m_pGroup; }
    QScrollArea* scrollArea() const { return m_pScrollArea; }
    // The link-group value of each output.
    QVector<int> linkGroups() const { return m_linkGroups; }
    void resizeContents();

    // Copies the settings of output `from` onto the given outputs through the data manager.
    void copySettings(int from, const QList<int>& targets);

signals:
    // Values of outputs were changed by a copy (the boxes that show them refresh).
    void settingsCopied();

public slots:
    void doHorizontalScrollBarChanged(int value);
    void doBoxClicked(QAbstractButton* btn);
    void doLinkStateChanged(OutputConfigBox* s);
    void syncDisplay();
    void doDspDevChanged();
    void doCopyRequested(OutputConfigBox* box);

private:
    static int swControlStart(int outputs);

    QScrollArea* m_pScrollArea = nullptr;
    QWidget* m_pRow = nullptr;
    QButtonGroup* m_pGroup = nullptr;
    QList<OutputConfigBox*> m_boxes;
    QVector<int> m_linkGroups;
};

// The checklist of the outputs a copy goes to, in the program's dialog frame.
class CopyTargetsContent : public DialogContent
{
    Q_OBJECT
public:
    // All outputs below outputCount except `from`.
    CopyTargetsContent(int from, int outputCount, QWidget* parent = nullptr);

    QList<int> checkedOutputs() const;
    QCheckBox* checkBox(int chn) const;
    QPushButton* okButton() const { return m_pOk; }
    QSize preferredSize() override;

private:
    QList<QCheckBox*> m_checks;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
};
