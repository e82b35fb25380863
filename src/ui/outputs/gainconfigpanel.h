#pragma once

#include <QFrame>
#include <QList>

#include "model/datamanager.h"

class DoubleSpinBox;
class LinkSwitcher;
class OutputChannel;
class QLabel;
class QPushButton;
class QScrollArea;
class Slider;

// What a gain panel and its pair boxes edit.
enum class GainPanelType {
    None = 0,
    GainMute = 1,     // gain edit, gain slider, on/off "Switch"
    DelayPhase = 2,   // delay edit, delay slider, "Phase" 0°/180°
};

// One pair of outputs (1+2, 3+4, ... 15+16) in the gain/mute panel or in the delay/phase
// panel. With the header's link switch checked, a change on one output
// of the pair moves the other by the same amount (a phase click toggles the other).
class GainConfigBox : public QFrame
{
    Q_OBJECT
public:
    static constexpr double kGainMin = DataManager::kChnVolumeMin;
    static constexpr double kGainMax = DataManager::kChnVolumeMax;
    static constexpr double kDelayMin = DataManager::kDelayMin;
    static constexpr double kDelayMax = DataManager::kDelayMax;

    explicit GainConfigBox(QWidget* parent = nullptr);

    void setChannels(OutputChannel* first, OutputChannel* second);
    OutputChannel* first() const { return m_first; }
    OutputChannel* second() const { return m_second; }
    void setBoxType(GainPanelType type);
    GainPanelType boxType() const { return m_type; }
    // The delay display of delay/phase boxes: DelayUnit::Ms, Cm or Inch.
    void setDelayUnit(int unit);
    int delayUnit() const { return m_delayUnit; }
    void resizeContents();

    bool isLinked() const;
    LinkSwitcher* linkSwitcher() const { return m_pHeader; }
    // i = 0 for the first channel, 1 for the second.
    DoubleSpinBox* gainEdit(int i) const { return i ? m_pGainEdit2 : m_pGainEdit1; }
    DoubleSpinBox* delayEdit(int i) const { return i ? m_pDelayEdit2 : m_pDelayEdit1; }
    Slider* slider(int i) const { return i ? m_pSlider2 : m_pSlider1; }
    QPushButton* switchButton(int i) const { return i ? m_pSwitch2 : m_pSwitch1; }
    QPushButton* phaseButton(int i) const { return i ? m_pPhase2 : m_pPhase1; }
    double lastFirst() const { return m_lastFirst; }
    double lastSecond() const { return m_lastSecond; }

public slots:
    void syncDisplay();
    void doDelayChanged(int nChnId);
    void doPhaseChanged(int nChnId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The user's edits; first tells which output of the pair the control belongs to.
    void doSwitchClicked(bool first);
    void doPhaseClicked(bool first);
    void doGainEdited(bool first, double val);
    void doDelayEdited(bool first, double val);
    void doSliderValueChanged(bool first, qreal val);
    void applyLinkedChange(bool fromFirst, double v);
    void apply(double a, double b, bool fromFirst);
    void showDelays(double a, double b);
    void refreshPhaseTexts();
    // Marks the controls of an output whose values the amplifier has not confirmed.
    void showUnconfirmedMarks();

    OutputChannel* m_first = nullptr;
    OutputChannel* m_second = nullptr;
    LinkSwitcher* m_pHeader = nullptr;
    DoubleSpinBox* m_pGainEdit1 = nullptr;
    DoubleSpinBox* m_pGainEdit2 = nullptr;
    DoubleSpinBox* m_pDelayEdit1 = nullptr;
    DoubleSpinBox* m_pDelayEdit2 = nullptr;
    Slider* m_pSlider1 = nullptr;
    Slider* m_pSlider2 = nullptr;
    QPushButton* m_pSwitch1 = nullptr;
    QPushButton* m_pSwitch2 = nullptr;
    QPushButton* m_pPhase1 = nullptr;
    QPushButton* m_pPhase2 = nullptr;
    double m_lastFirst = 0.0;
    double m_lastSecond = 0.0;
    GainPanelType m_type = GainPanelType::None;
    int m_delayUnit = 0;
};

// A scrollable row of the eight pair boxes with a head column ("PHASE" or "MUTE"). The
// delay/phase panel's context menu also switches the delay display between ms, cm and inch.
class GainConfigPanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kBoxes = 8;

    explicit GainConfigPanel(QWidget* parent = nullptr);

    void setPanelType(GainPanelType type);
    GainPanelType panelType() const { return m_type; }
    void syncDisplay();
    void resizeContents();

    QList<GainConfigBox*> boxes() const { return m_boxes; }
    GainConfigBox* box(int n) const { return m_boxes.value(n); }
    QScrollArea* scrollArea() const { return m_pScrollArea; }
    QLabel* muteLabel() const { return m_pMuteLabel; }
    QLabel* phaseLabel() const { return m_pPhaseLabel; }

    // The delay display unit of every box (delay/phase panel), stored in the settings.
    void setDelayUnit(int unit);

public slots:
    void doHorizontalScrollBarChanged(int value);
    void doDspDevChanged();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();

    QScrollArea* m_pScrollArea = nullptr;
    QWidget* m_pAreaWidget = nullptr;
    QLabel* m_pPhaseLabel = nullptr;
    QLabel* m_pMuteLabel = nullptr;
    QList<GainConfigBox*> m_boxes;
    GainPanelType m_type = GainPanelType::None;
};
