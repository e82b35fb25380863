#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "device/dspdevice.h"

class QTimer;

// Undo and redo of the edits that change the amplifier.
//
// The history keeps a baseline: the tool's parameter image and sub-mix block as they were
// when the last step closed. A step is whatever changed between two boundaries, stored as
// the changed byte runs only (before and after), so any edit reaching the device's copy is
// caught, whichever page made it. Boundaries are explicit (beginStep/endStep around a copy
// or an import), a gesture (beginGesture/endGesture around a mouse press: a drag is one step
// however long it pauses, named by its first edit) or implicit: noteEdit(name) before an
// edit opens a step of that name, and the step closes when an edit of another name comes,
// after a quiet moment (a wheel burst or a run of key presses is one step), or when undo,
// redo or a load needs the history.
//
// Undo builds the image the step started from, and the device moves the amplifier there
// with the fewest live commands (ImageDiff), so exactly the records that change go out.
// The data manager then makes the pages redraw.
//
//     history.noteEdit(tr("Gain %1").arg(chnName));   // before the edit
//     dev->setChnVolume(...);
//     ...
//     history.undo();                                  // the amplifier follows
class EditHistory : public QObject
{
    Q_OBJECT
public:
    // Quiet time after which an implicit step closes.
    static constexpr int kQuietMs = 700;

    explicit EditHistory(QObject* parent = nullptr);
    ~EditHistory() override;

    // The device whose copy is watched; a new device (or none) starts a fresh history.
    void setDevice(DSPDevice* dev);
    DSPDevice* device() const { return m_dev; }

    // Starts afresh from the device's current values (after a load or a device change).
    void reset();

    // Explicit boundaries; edits between them, of any name, are one step.
    void beginStep(const QString& name);
    void endStep();
    // A gesture: the edits from a press to its release are one step, named by the first.
    // A second begin before the end is ignored.
    void beginGesture();
    void endGesture();
    bool inGesture() const { return m_gesture; }
    // One user action that edits several things (a linked pair, a delay group, a follow-up
    // the program makes itself): between begin and end, the first noteEdit opens or goes on
    // with a step as usual and the later ones join it under that name. Actions nest; the step
    // stays open afterwards, so a key run of the same action is still one step. A follow-up
    // (a change the program makes a moment after the user's) joins the step still open,
    // whatever its name, or the last one when only the quiet moment has closed it since.
    void beginAction(bool followUp = false);
    void endAction();
    // The same for a scope.
    class Action
    {
    public:
        explicit Action(EditHistory* h, bool followUp = false) : m_h(h) { m_h->beginAction(followUp); }
        ~Action() { m_h->endAction(); }
        Action(const Action&) = delete;
        Action& operator=(const Action&) = delete;

    private:
        EditHistory* m_h;
    };
    // Implicit boundary before an edit named `name` (ignored inside an explicit step; inside a
    // gesture it only names the step).
    void noteEdit(const QString& name);
    // The sub-mix block was loaded from the amplifier: the baseline takes it over.
    void rebaseSubMix();
    // Closes the open step now, if any changed bytes are there.
    void commit();

    bool canUndo() const;
    bool canRedo() const;
    // Names of the steps undo and redo would take (empty when none).
    QString undoName() const;
    QString redoName() const;
    int undoCount() const { return int(m_undo.size()); }
    int redoCount() const { return int(m_redo.size()); }

    // Moves the amplifier back (forward) by one step; false when there is none or no device.
    bool undo();
    bool redo();

    // Bytes the stored steps hold (payload, names and bookkeeping), for the memory goal.
    qint64 memoryBytes() const;

signals:
    // The undo/redo names or availability changed.
    void changed();
    // An undo or redo moved the device's values; the surface must redraw from them.
    void valuesMoved();

private:
    struct Run
    {
        int offset;
        QByteArray before;
        QByteArray after;
    };
    struct Step
    {
        QString name;
        QList<Run> image;
        QList<Run> subMix;
    };
    static QList<Run> runs(const QByteArray& before, const QByteArray& after);
    static QByteArray patched(QByteArray base, const QList<Run>& runs, bool useBefore);
    bool move(Step& step, bool back);
    // Takes the last step back into the open one (its changes stay on the device).
    void reopenLast();
    void takeBaseline();

    QPointer<DSPDevice> m_dev;
    QByteArray m_baseImage;
    QByteArray m_baseSubMix;
    QString m_openName;
    bool m_open = false;
    bool m_explicit = false;
    bool m_gesture = false;
    int m_actionDepth = 0;
    bool m_actionNamed = false;
    // The last step was closed by the quiet moment alone and nothing happened since.
    bool m_reopenable = false;
    quint64 m_stepsClosed = 0;
    QTimer* m_quiet = nullptr;
    QList<Step> m_undo;
    QList<Step> m_redo;
};
