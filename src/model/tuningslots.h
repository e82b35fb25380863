#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class DSPDevice;
class EditHistory;

// The A/B slots of the tool, as tuners know them from plugins: two sets of values (parameter
// image and sub-mix block) of one amplifier, one of them shown, that is held by the
// amplifier. Edits go to the shown slot: switching keeps them there and moves the amplifier
// to the other slot with the fewest live commands, as one history step. "Copy A to B" and
// "Copy B to A" copy one slot over the other (the amplifier follows when the copy lands on
// the shown slot).
//
// The slots belong to one amplifier, named by its identity: the product code with a
// fingerprint of its stored scenes (which positions hold a scene, the default position). They
// are kept per identity in the settings store, so they survive replugs and restarts; the
// slots of another identity are never shown for this one. Slots read back from the store
// (another session may have had another unit of the same identity) are sent to the amplifier
// only after the user agreed.
class TuningSlots : public QObject
{
    Q_OBJECT
public:
    enum Slot { A = 0, B = 1 };

    explicit TuningSlots(EditHistory* history, QObject* parent = nullptr);

    // Keeps the current device's values in the slot, which becomes the shown one.
    bool store(Slot slot);
    bool has(Slot slot) const { return !m_slots[slot].image.isEmpty(); }
    // The slot the amplifier holds, -1 when none.
    int active() const { return m_shown; }
    // Whether the amplifier's values differ from what the shown slot last stored.
    bool shownDiffers() const;
    // Keeps the current values in the shown slot, then moves the amplifier to `slot`; false
    // when the slot is empty, there is no device, or the user declined a slot read back from
    // the settings store.
    bool recall(Slot slot);
    // Switches to the other slot (to A when none is shown); false when it is empty.
    bool toggle();
    // `to` takes `from`'s values (the current ones when `from` is shown); when `to` is shown,
    // the amplifier moves there as one step. False when `from` is empty.
    bool copy(Slot from, Slot to);
    void clear();
    // Clears the slots and drops what the settings store keeps for this amplifier.
    void forget();
    // A new connection: the next load tells whether the same amplifier came back.
    void connectionChanged() { m_identityChecked = false; }
    // After a load: the slots of the device's identity (read from the settings store when
    // the identity changed; none for an amplifier never seen).
    void checkIdentity(DSPDevice* dev);
    // The identity the slots belong to, empty when none.
    QString identity() const { return m_identity; }
    // The identity of a device: product code and a fingerprint of its stored scenes.
    static QString identityOf(DSPDevice* dev);

signals:
    void changed();
    // A recall moved the device's values; the surface must redraw.
    void valuesMoved();

private:
    struct Memory
    {
        QByteArray image;
        QByteArray subMix;
    };
    void keepShown();
    bool moveTo(const Memory& m, const QString& stepName);
    // The amplifier holds the slot whose values it shows after an undo or redo.
    void followHistory();
    void save() const;
    void restore();

    EditHistory* m_history;
    Memory m_slots[2];
    int m_shown = -1;
    QString m_identity;
    bool m_identityChecked = false;
    bool m_fromStore = false;   // read back from the settings store, not yet agreed to send
};
