#pragma once

#include "app/demooption.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QString>
#include <memory>


class AppRoot;

// The application manager: one per process (the first instance only), created by the
// program entry with the application as parent. It applies the style sheets, the
// application font and the interface language and builds the process-wide objects in a
// fixed order (see the constructor). Every widget sizes itself from the window ratios and
// copies of the application font kept here (AppMetrics holds the values, so widgets reach
// them without this class).
class SysManager : public QObject
{
    Q_OBJECT
public:
    explicit SysManager(QObject* parent = nullptr);
    ~SysManager() override;

    // The single object, or null when none exists.
    static SysManager* instance();

    // Demo mode, chosen by the program entry before the manager is built.
    static void setDemo(const DemoOptions& demo);
    static void setDemoFamily(DemoFamily family) { setDemo({family, 0, 0}); }
    static DemoFamily demoFamily();

    // The application font: family "微软雅黑", pixel size 14.
    QFont font() const;

    double ratioX() const;
    double ratioY() const;
    double ratioMin() const;
    // Stores the three ratios and emits windowRatioChanged(), unless all three equal the
    // stored ones.
    void setWindowRatio(double x, double y, double min);

    // 0 English, 1 Chinese: stores the choice in the settings and reloads the translator.
    void setLanguage(int lang);
    // Installs the translator for the stored language.
    void loadTranslator();

    // The main window, once the window code has registered it.
    void setMainWindow(QWidget* window);
    QWidget* mainWindow() const { return m_mainWindow; }
    // Whether the main window has been built yet (it follows the start panel's first
    // paint).
    bool mainWindowBuilt() const { return m_windowBuilt; }

    // The style sheet the application was given (both sheets, in order).
    static QString loadStyleSheets();

signals:
    void windowRatioChanged();

public slots:
    void showMainWindows();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Builds the main window (once): after the start panel's first paint, when it is
    // asked for, or kMainWindowLatestMs after start-up at the latest.
    void buildMainWindow();
    static constexpr int kMainWindowLatestMs = 1000;
    bool m_showRequested = false;
    bool m_windowBuilt = false;

    QPointer<QWidget> m_mainWindow;
    // The main window this manager built (and deletes); m_mainWindow is whichever window
    // is registered to be shown.
    QPointer<QWidget> m_ownWindow;
    // Devices, watcher, data manager, prompt and the demo amplifier.
    std::unique_ptr<AppRoot> m_root;
};
