#pragma once

#include "core/userprompt.h"
#include "widgets/dialogcontent.h"

#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;

// Dialog content that picks one scene file per position: ten lines "POS1" .. "POS10", each
// with a path field and a "Look up ..." button. For one position (0..9) only that line
// shows; for all positions (-1) every line shows, and "Select sence files ..." fills the
// lines from several files at once, each into the line of the position its header names.
// Files are checked when chosen and again when the result is taken.
class SceneFileSelctor : public DialogContent
{
    Q_OBJECT
public:
    static constexpr int kLines = 10;

    explicit SceneFileSelctor(int position, QWidget* parent = nullptr);

    QSize preferredSize() override;

    int position() const { return m_position; }
    // For each line, in order, whose path is not empty and names a valid scene file of the
    // current family: the line's position and the file's scene bytes.
    QList<ChosenSceneFile> selectedScenes() const;

    QLineEdit* pathEdit(int line) const;
    QPushButton* lookupButton(int line) const;
    QPushButton* selectButton() const { return m_pSelBtn; }

    // Runs the selector in a modal dialog titled title; the valid files chosen, empty when
    // the dialog was cancelled or closed.
    static QList<ChosenSceneFile> choose(const QString& title, int position);

public slots:
    void doSelBtnClicked();
    void doOkBtnClicked();
    void doCancelBtnClicked();
    // The "Look up ..." button of line n.
    void doLookupBtnClicked(int n);

private:
    struct Line {
        QLabel* label = nullptr;
        QLineEdit* path = nullptr;
        QPushButton* lookup = nullptr;
    };
    int m_position;
    QList<Line> m_lines;
    QPushButton* m_pSelBtn = nullptr;
    QPushButton* m_pOkBtn = nullptr;
    QPushButton* m_pCancelBtn = nullptr;
};
