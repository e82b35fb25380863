#pragma once

#include <QWidget>

class ComboBox;
class QHBoxLayout;
class QLabel;

// The sub mix in the title bar (models with the sub-mix capability): the sub source, which
// is always one of the other family than the main source, and the sub gain.
class SubMixPanel : public QWidget
{
    Q_OBJECT
public:
    explicit SubMixPanel(QWidget* parent = nullptr);

    ComboBox* sourceCombo() const { return subSrc; }
    ComboBox* gainCombo() const { return subGain; }
    QLabel* titleLabel() const { return title; }

    // OFF, 30 %, 50 %, 80 %, 100 %: the entry a sub gain is shown as (0 when disabled).
    static int gainIndex(bool enabled, float gain);
    // The sub gain an entry sends.
    static float gainOfIndex(int index);

    void resizeContents();

public slots:
    void syncDisplay();
    void doSrcIndexChanged(const QString& text);
    void doGainIndexChanged(int index);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The text a source number is listed with on the current device.
    QString sourceText(int src) const;

    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* title = nullptr;
    ComboBox* subSrc = nullptr;
    ComboBox* subGain = nullptr;
};
