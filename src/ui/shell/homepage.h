#pragma once

#include <QFrame>
#include <QMap>

#include "ui/outputs/delaygrouppage.h"
#include "ui/inputs/inputcfgpage.h"
#include "ui/mic/micmainpanel.h"

class EQConfigPanel;
class EQWaveControler;

class CrossOverBox;
class FrequencyConfigBox;
class GainConfigPanel;
class VolumeBox;
class QGridLayout;
class WaveSwitchBox;
class eqwin;
class MeasurementBar;
class QScrollArea;
class QScrollBar;

// The home page: every per-output editing box in one form, plus the three overlay pages
// (Input, Delay, MIC) raised over it. The object names of the form's cells are what the
// style sheet addresses; each cell is a styled frame that its box fills.
class HomePage : public QFrame
{
    Q_OBJECT
public:
    explicit HomePage(QWidget* parent = nullptr);

    // Places the overlays, then shows the Input page for type 3, the Delay page for 5 and
    // the MIC page for 6; every other type hides all three.
    void showPage(int pageType);
    void syncDisplay();
    void resizeContents();
    // The shared scroll bar also moves this area's columns, and shows whenever the area has
    // more columns than it can show.
    void followColumns(QScrollArea* area);

    // A cell of the form by its object name ("m_pInVolBox", "EQConfigFrame", ...).
    QFrame* cell(const QString& objectName) const { return m_cells.value(objectName); }
    InputCfgPage* inputCfgPage() const { return m_inputPage; }
    DelayGroupPage* delayGroupPage() const { return m_delayPage; }
    MicMainPanel* micMainPanel() const { return m_micPanel; }
    // What lies under the shown overlay page beside it (hidden when nothing needs covering).
    QFrame* overlayCover() const { return m_overlayCover; }
    QScrollBar* horizontalScrollBar() const { return m_scrollBar; }
    eqwin* eqView() const { return m_eqView; }
    MeasurementBar* measurementBar() const { return m_measurementBar; }
    EQConfigPanel* eqConfigPanel() const { return m_eqPanel; }
    EQWaveControler* eqWaveControler() const { return m_waveCtrler; }
    WaveSwitchBox* waveSwitcher() const { return m_waveSwitcher; }
    FrequencyConfigBox* lpCfgBox() const { return m_pLPCfgBox; }
    FrequencyConfigBox* hpCfgBox() const { return m_pHPCfgBox; }
    CrossOverBox* crossOverBox() const { return m_pCrossOverBox; }
    GainConfigPanel* gainMutePanel() const { return m_pGainMutePanel; }
    GainConfigPanel* delayPhasePanel() const { return m_pDelayPhasePanel; }
    VolumeBox* inVolBox() const { return m_pInVolBox; }
    VolumeBox* outVolBox() const { return m_pOutVolBox; }

signals:
    void horizontalScrollBarChanged(int value);

public slots:
    void doWaveSwitchChanged();
    void locateInputCfgPage();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFrame* addBox(const QString& objectName, QGridLayout* grid, int row, int col, int rowSpan,
                   int colSpan);
    QFrame* box(const QString& objectName);
    void placeBox(QFrame* f, const QString& objectName, QGridLayout* grid, int row, int col,
                  int rowSpan, int colSpan);
    void retranslate();
    void updateScrollBar();
    // Covers, under the shown overlay page, every cell the page covers only in part, so no
    // cut piece of the home page shows beside the page.
    void updateOverlayCover();

    QMap<QString, QFrame*> m_cells;
    QList<QScrollArea*> m_columnAreas;
    QScrollBar* m_scrollBar = nullptr;
    InputCfgPage* m_inputPage = nullptr;
    QFrame* m_overlayCover = nullptr;
    DelayGroupPage* m_delayPage = nullptr;
    eqwin* m_eqView = nullptr;
    MeasurementBar* m_measurementBar = nullptr;
    EQConfigPanel* m_eqPanel = nullptr;
    EQWaveControler* m_waveCtrler = nullptr;
    WaveSwitchBox* m_waveSwitcher = nullptr;
    MicMainPanel* m_micPanel = nullptr;
    int m_pageType = 2;
    bool m_overlaysShown = false;
    FrequencyConfigBox* m_pLPCfgBox = nullptr;
    FrequencyConfigBox* m_pHPCfgBox = nullptr;
    CrossOverBox* m_pCrossOverBox = nullptr;
    GainConfigPanel* m_pGainMutePanel = nullptr;
    GainConfigPanel* m_pDelayPhasePanel = nullptr;
    VolumeBox* m_pInVolBox = nullptr;
    VolumeBox* m_pOutVolBox = nullptr;
};
