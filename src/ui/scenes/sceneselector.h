#pragma once

#include "widgets/dialogcontent.h"

class ComboBox;
class QPushButton;

// Dialog content that picks one scene position from a combo box. Mode 0 offers the
// positions that hold a scene, mode 1 (the save mode) all ten. Each entry reads "Scene n"
// and carries its position 0..9; when no position qualifies, the only entry is "None"
// (position -1). The entries are filled once, at construction, from the current device.
class SceneSelector : public DialogContent
{
    Q_OBJECT
public:
    explicit SceneSelector(int mode, QWidget* parent = nullptr);

    QSize preferredSize() override { return QSize(280, 150); }

    int mode() const { return m_mode; }
    // The position of the current entry; -1 for "None" or when there is no entry.
    int selectedPosition() const;
    ComboBox* comboBox() const { return m_pComboBox; }

    // Runs the selector in a modal dialog titled title; the chosen position, or -1 when the
    // dialog was cancelled or closed or "None" was chosen.
    static int choose(const QString& title, int mode);

public slots:
    void doOkBtnClicked();
    void doCancelBtnClicked();

private:
    int m_mode;
    ComboBox* m_pComboBox = nullptr;
    QPushButton* m_pOkBtn = nullptr;
    QPushButton* m_pCancelBtn = nullptr;
};
