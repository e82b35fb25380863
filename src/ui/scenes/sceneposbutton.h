#pragma once

#include <QPushButton>

// A scene position button of the position panel. Besides the normal button look it marks
// the device's default position with a red frame and, otherwise, the position whose
// contents the parameters hold (the loaded position) with a green frame.
class ScenePosButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ScenePosButton(QWidget* parent = nullptr);
    explicit ScenePosButton(const QString& text, QWidget* parent = nullptr);

    // The loaded and default marks; setting a new value repaints the button.
    void setSceneLoaded(bool on);
    bool isSceneLoaded() const { return m_loaded; }
    void setSceneDefault(bool on);
    bool isSceneDefault() const { return m_default; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_loaded = false;
    bool m_default = false;
};
