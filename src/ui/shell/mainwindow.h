#pragma once

#include <QFrame>
#include <QString>
#include <functional>

class MainPanel;
class WndTitleBar;

// The one top-level window: a frameless frame with its own title bar over the main panel.
// It computes the window ratios on every resize, runs the model check, watches the typed
// letters for the debug mode and asks about an unsaved scene before the program ends.
class MainWindow : public QFrame
{
    Q_OBJECT
public:
    // With no panel given, the window makes its own.
    explicit MainWindow(MainPanel* panel, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Creates the main panel (when none exists) and the window around it, connects the
    // page changes and gives the window its fixed size: 1198 x 750, or that size scaled down
    // as a whole to the primary screen's available area (fittedSize). The window is not
    // shown yet: showCentered() does that once the caller has made its connections.
    static MainWindow* create();
    // The window size for a screen whose available area (without panels) is `available`:
    // the design size 1198 x 750 when it fits (or the area is unknown), otherwise the design
    // size times the largest factor that fits both ways, truncated, but never below half.
    static QSize fittedSize(const QSize& available);
    // The window made by create(), or null.
    static MainWindow* instance();
    // Centres the window on its parent (or the screen), top-left clamped to 0, and shows it.
    void showCentered();

    WndTitleBar* wndTitleBar() const { return m_titleBar; }
    MainPanel* mainPanel() const { return m_panel; }
    int currentPageType() const;
    QString typedLetters() const { return m_typed; }

    // True when the program may end now; asks about an unsaved scene first (see .cpp).
    bool confirmClose();
    // What ends the program after a confirmed close (the application's quit by default).
    static void setQuitFunction(std::function<void()> quit);
    // With a path set (the command line's --screenshot), the window writes a picture of
    // itself there a moment after the first parameter load and ends the program.
    static void setScreenshotPath(const QString& path);

    // What the user sees, in one line for end-to-end checks:
    // "indicator=<text>; surface=<enabled|disabled>; notice=<text of the open notice box|none>".
    QString stateReport() const;

signals:
    void currentPageChanged(int pageType);
    // Ratios of the new size (width / 1169, height / 750, the smaller); the application
    // manager stores them and tells every widget when they changed.
    void windowRatioComputed(double ratioX, double ratioY, double ratioMin);

public slots:
    void doDspParamLoaded();
    void doDspDevDataError();
    void updateVersion();
    // The device manager's DspDevChanged(): the model check, waiting for the parameter
    // image when an amplifier that has not reported its model yet is connected.
    void doDspDevChanged();
    // A device opened, closed or failed a load: the surface goes off while an open
    // amplifier's values are not loaded.
    void doLoadStateChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setSurfaceEnabled(bool enabled);
    void scheduleScreenshot();

    MainPanel* m_panel = nullptr;
    WndTitleBar* m_titleBar = nullptr;
    QString m_typed;
    bool m_screenshotDone = false;
    // A close asked for while another long flow runs, carried out when that flow ends.
    bool m_closePending = false;
    bool m_modelPending = false;
};
