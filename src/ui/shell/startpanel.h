#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// The first window the user sees. While no amplifier has identified itself it offers the
// supported models, six at a time, as pictures with names; a click selects one and shows its
// description, "OK" hands its product code to the device manager, and the tool then works
// with that model's capabilities. The panel closes by itself as soon as the device manager
// reports a device (or a data error).
class StartPanel : public QWidget
{
    Q_OBJECT
public:
    // The panel of the process: created when none exists, then shown.
    static StartPanel* instance();
    // The panel if one exists, without creating or showing it.
    static StartPanel* current();

    explicit StartPanel(QWidget* parent = nullptr);
    ~StartPanel() override;

    // The model list.
    static int modelCount();
    static quint32 modelCode(int index);
    static QString modelName(int index);
    static QString modelPicture(int index);
    // Sample rate in kHz of a product code.
    static int sampleRate(quint32 code);
    // The web address the link area opens.
    static QString makerUrl();

    int selectedModel() const { return m_selected; }
    int firstShownModel() const { return m_firstShown; }
    bool isDragging() const { return m_dragging; }
    QLabel* descriptionLabel() const { return m_desc; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* closeButton() const { return m_close; }

    // Areas, in panel pixels (slot 0..5).
    QRect slotPictureRect(int slot) const;
    QRect slotNameRect(int slot) const;
    QRect previousButtonRect() const { return m_prevRect; }
    QRect nextButtonRect() const { return m_nextRect; }
    QRect titleRect() const { return m_titleRect; }
    QRect linkRect() const { return m_linkRect; }
    QRect largePictureRect() const { return m_largeRect; }

public slots:
    void doCloseBtnClicked();
    void doOkBtnClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static constexpr int kSlots = 6;

    bool deviceOpen() const;
    void refreshDescription();
    void retranslate();
    bool overActiveArea(const QPoint& pos) const;

    QPushButton* m_close = nullptr;
    QPushButton* m_ok = nullptr;
    QLabel* m_desc = nullptr;

    int m_selected = -1;
    int m_firstShown = 0;
    bool m_dragging = false;
    QPoint m_pressGlobal;
    QPoint m_dragOffset;

    QRect m_titleRect;
    QRect m_slotPicture[kSlots];
    QRect m_slotName[kSlots];
    QRect m_largeRect;
    QRect m_prevRect;
    QRect m_nextRect;
    QRect m_linkRect;
};
