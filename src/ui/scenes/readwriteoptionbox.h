#pragma once

#include <QFrame>
#include <QList>

class QAbstractButton;
class QBoxLayout;
class QButtonGroup;
class QLabel;
class QPushButton;
class ScenePosButton;
enum class SceneOperation;

// The scene position panel of the home page: ten position buttons and Write, Read and
// Delete, which save the current settings into the checked position, recall it and delete
// it. The buttons follow the device: positions without a scene are drawn flat, the default
// and the loaded position are marked, Write is offered only on the next free position
// (positions are filled from the front), Delete only while two or more positions hold a
// scene, and only as many position buttons show as the model has positions.
class ReadWriteOptionBox : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kPositions = 10;

    explicit ReadWriteOptionBox(QWidget* parent = nullptr);

    // Applies the window ratios to every size of the panel.
    void resizeContents();

    ScenePosButton* posButton(int pos) const;
    QPushButton* writeButton() const { return m_pWriteBtn; }
    QPushButton* readButton() const { return m_pReadBtn; }
    QPushButton* deleteButton() const { return m_pDelBtn; }
    QButtonGroup* buttonGroup() const { return m_pGroup; }

public slots:
    void syncDisplay();
    // Write, Read or Delete on the checked position.
    void doBtnClicked(SceneOperation op);
    void doPosBtnClicked();
    void updateSceneCount();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void writeScene(int pos);
    void readScene(int pos);
    void deleteScene(int pos);

    QLabel* m_pPosLabel = nullptr;
    QPushButton* m_pWriteBtn = nullptr;
    QPushButton* m_pReadBtn = nullptr;
    QPushButton* m_pDelBtn = nullptr;
    QList<ScenePosButton*> m_posBtns;
    QButtonGroup* m_pGroup = nullptr;
    QBoxLayout* top_layout = nullptr;
    QBoxLayout* rw_h_layout = nullptr;
    QBoxLayout* pos_btn_layout = nullptr;
};
