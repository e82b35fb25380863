#pragma once

#include "widgets/dialogcontent.h"

class QLabel;
class QPushButton;

// The "About" dialog of the "Help" button: the logo, the firmware version text of the
// current device, the tool's own version and build time, and the brand line. At most one
// exists at a time.
class AboutDialog : public DialogContent
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    // The open dialog's content, or null.
    static AboutDialog* instance();
    // Opens the dialog (not blocking; it is deleted when closed) unless one is open.
    static void open();

    // "V" and the project version: "V3.0.13"
    static QString toolVersion();
    // When this program was built: "Mmm dd yyyy hh:mm:ss", the day padded with a blank.
    static QString buildTime();

    QSize preferredSize() override;

    QLabel* logoLabel() const { return m_logo; }
    QLabel* versionLabel() const { return m_version; }
    QLabel* toolVersionLabel() const { return m_toolVersion; }
    QLabel* buildLabel() const { return m_build; }
    QLabel* brandLabel() const { return m_brand; }
    QPushButton* okButton() const { return m_ok; }
    // The resource path of the logo shown.
    QString logoPath() const { return m_logoPath; }

public slots:
    void doOkBtnClicked();
    void updateVersion();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* m_logo = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_toolVersion = nullptr;
    QLabel* m_build = nullptr;
    QLabel* m_brand = nullptr;
    QPushButton* m_ok = nullptr;
    QString m_logoPath;
};
