#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <functional>

#include "ui/inputs/submixpanel.h"

class DSPDevice;
class EditMenu;
class KeepOpenMenu;
class QButtonGroup;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;

// The strip of controls inside the window title bar: the page buttons, "File" with its
// menu, "Help", the source-priority selector (or the sub-mix panel on models that have a
// sub mix) and the connection indicator. Its enable state follows the main window's model
// check: disabled, only "File" stays usable and its menu is shortened.
class TitleBar : public QFrame
{
    Q_OBJECT
public:
    explicit TitleBar(QWidget* parent = nullptr);

    void setControlsEnabled(bool enabled);
    void showConnectState(bool connected);
    void updateRemoteChecks();
    // The checked page button's id, or 2 (Home) when none is checked.
    int currentPageType() const;
    void resizeContents();

    // Builds the File menu as a click on "File" shows it (the caller owns the menu).
    QMenu* buildFileMenu(QWidget* parent = nullptr);
    bool isMenuLimited() const { return m_menuLimited; }
    // The Edit menu (undo/redo, A/B, compare) and its keys.
    EditMenu* editMenu() const { return m_editMenu; }

    QButtonGroup* pageGroup() const { return m_pageGroup; }
    QComboBox* priorityCombo() const { return m_priorityCombo; }
    SubMixPanel* subMixPanel() const { return m_subMixPanel; }

    // Switches the interface language (0 English, 1 Chinese): stores it and reloads the
    // translation. The application installs its own; without one only the setting is
    // stored.
    static void setLanguageSwitcher(std::function<void(int)> switcher);

    static const QList<quint32>& subMixProductCodes();
    // The device object whose amplifier is open (at most one is), or null.
    static DSPDevice* openDevice();

signals:
    void currentPageChanged(int pageType);

public slots:
    void doFileBtnClicked();
    void doPageBtnClicked();
    void switchToEnglish();
    void switchToChinese();
    void firmwareUpgrade();
    void remoteFirmwareUpgrade();
    // "Reload": the open amplifier's values are read again.
    void reloadParams();
    void factoryReset();
    void loadDefaultScene();
    void saveAsDefaultScene();
    void delDefaultScene();
    void importScene();
    void exportScene();
    void importAllScene();
    void exportAllScene();
    void updateConnectState();
    void updatePriortyText();
    void doCurrentIndexChanged(const QString& text);
    void doDspParamLoaded();
    // An entry of the remote-time menu ("OFF", "1s" .. "10s").
    void _onRemoutMsClicked(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The indicator's text for the connection alone (connected, no permission, in use,
    // disconnected).
    void showConnectionText(bool connected);
    void retranslate();
    void fitWidths();
    void switchLanguage(int lang);
    static int remoteMsOf(const QString& text);

    QButtonGroup* m_pageGroup = nullptr;
    QPushButton* m_home = nullptr;
    QPushButton* m_input = nullptr;
    QPushButton* m_rta = nullptr;
    QPushButton* m_delay = nullptr;
    QPushButton* m_mic = nullptr;
    QPushButton* m_file = nullptr;
    QPushButton* m_help = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_abSwitch = nullptr;
    EditMenu* m_editMenu = nullptr;
    QLabel* m_priorityLabel = nullptr;
    QComboBox* m_priorityCombo = nullptr;
    SubMixPanel* m_subMixPanel = nullptr;
    QPushButton* m_deviceState = nullptr;
    QPointer<QWidget> m_unconfirmedList;   // the list of unconfirmed values, while open
    QPointer<KeepOpenMenu> m_remoutMenu;
    bool m_menuLimited = false;
};
