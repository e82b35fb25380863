#pragma once

#include <QFrame>

#include "eq/eqtypes.h"

class ComboBox;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;

// Which crossover filters of the selected output are on (HP, LP, BP = both, OFF) and the
// characteristic of each (Butterworth, Bessel, Linkwitz). Edits go to the data manager and
// so reach the whole link group: the mode to the slope codes of slots 31 (high-pass) and
// 32 (low-pass), the characteristic to their Q.
class CrossOverBox : public QFrame
{
    Q_OBJECT
public:
    // The model that offers only the Butterworth characteristic and starts filters at
    // 12 dB/oct.
    static constexpr quint32 kButterworthOnlyCode = 0x4600a101;
    static constexpr double kQBase = CrossoverQ::Base;
    static constexpr double kQStep = CrossoverQ::Step;

    explicit CrossOverBox(QWidget* parent = nullptr);

    // "HP", "LP", "OFF", "BP".
    QPushButton* modeButton(const QString& text) const;
    QButtonGroup* modeGroup() const { return m_pModeGroup; }
    ComboBox* hpTypeBox() const { return m_pHPTypeBox; }
    ComboBox* lpTypeBox() const { return m_pLPTypeBox; }

    // The characteristic code a Q stands for (0..2).
    static int characteristicOfQ(double q);
    // The Q of a characteristic code, in single precision as the amplifier keeps it.
    static double qOfCharacteristic(int index);
    // The name shown for a characteristic (0 BUTTERWOTH, 1 BESSEL, 2 LINKWITZ), translated.
    static QString characteristicText(int index);

    void resizeContents();

public slots:
    void syncDisplay();
    // A filter button (HP, LP, BP or off) was toggled.
    void doBtnClicked(QAbstractButton* btn);
    // The characteristic box of the high-pass or low-pass band (DataManager::kHighPassBand
    // or kLowPassBand) chose another entry.
    void doEqModeChanged(int band, int index);
    // The characteristic items follow the model: refilled when the device or its
    // parameters change.
    void doDevTypeChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    bool butterworthOnly() const;

    QLabel* m_pTitleLabel = nullptr;
    QLabel* m_pHPLabel = nullptr;
    QLabel* m_pLPLabel = nullptr;
    ComboBox* m_pHPTypeBox = nullptr;
    ComboBox* m_pLPTypeBox = nullptr;
    QPushButton* m_pHPBtn = nullptr;
    QPushButton* m_pLPBtn = nullptr;
    QPushButton* m_pOffBtn = nullptr;
    QPushButton* m_pBPBtn = nullptr;
    QButtonGroup* m_pModeGroup = nullptr;
    bool m_singleItem = false;
};
