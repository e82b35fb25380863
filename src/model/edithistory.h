#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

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
// A load of the amplifier's values (a reload, a replug, a scene recall or import, a factory
// reset, taking the amplifier's values) is a step too when it changes anything: undo sends
// the values the tool had before. A load that changes nothing keeps the history as it is;
// only another amplifier (another product or image size) starts afresh. Undo and redo do
// nothing while no amplifier is open.
//
// A step whose changes are one parameter (on one output or, alike, on several) is named by
// it, with its values: "CH03 gain -7.5 → -3.0 dB", "CH01+CH02 gain 0.0 → -0.3 dB"; other
// steps keep the action's name ("Copy Settings").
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

    // Starts afresh from the device's current values (after a device change).
    void reset();
    // The device's values were loaded from the amplifier: what differs from the values the
    // tool last knew becomes a step (named by expectLoad, else "Reconnect"), and the history
    // is kept. An amplifier of another product or image size starts a fresh history.
    void loaded();
    // Names the step the next load makes and closes the open step first (its edits are
    // still the tool's own). A name already waiting is kept unless `replace`.
    void expectLoad(const QString& name, bool replace = true);
    // The amplifier is open and its values are loaded: undo and redo can move it.
    bool deviceReady() const;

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
    // The sub-mix block was loaded from the amplifier: the baseline takes it over (after a
    // load, its changes join the load's step).
    void rebaseSubMix();
    // The device opened or went away: the open step closes and the actions follow.
    void deviceStateChanged();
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

    // The names of all steps, oldest first: the first position() are done, the rest can be
    // redone.
    QStringList stepNames() const;
    int position() const { return int(m_undo.size()); }
    // Moves the amplifier to the state after the first `pos` steps (0: before any) with one
    // move, however many steps lie between; false when out of range, nothing to do or no
    // device.
    bool goTo(int pos);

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
        QString action;  // the action's own name, for a follow-up that reopens the step
        QList<Run> image;
        QList<Run> subMix;
    };
    static QList<Run> runs(const QByteArray& before, const QByteArray& after);
    // The step's name from the values it changed, or `fallback`.
    QString valueName(const QByteArray& image, const QByteArray& subMix, const QString& fallback) const;
    void push(Step step);
    static QByteArray patched(QByteArray base, const QList<Run>& runs, bool useBefore);
    // Takes the last step back into the open one (its changes stay on the device).
    void reopenLast();
    void takeBaseline();

    QPointer<DSPDevice> m_dev;
    // The baseline holds values loaded from the amplifier (not the defaults before a load).
    bool m_baseKnown = false;
    quint32 m_baseProductCode = 0;
    QString m_loadName;
    QString m_awaitName;
    // A load made the last step (or found no change) and the sub-mix block has not come yet.
    bool m_awaitSubMix = false;
    bool m_lastIsLoad = false;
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
