#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

class DSPDevice;
class EditHistory;
struct ImageLayout;
struct SourceNames;

// The A/B memory slots of the tool: two stored sets of values (parameter image and sub-mix
// block) of the current amplifier. Storing never writes the amplifier; recalling moves the
// amplifier there with the fewest live commands, as one history step. The slots survive page
// changes and reloads of the same amplifier, not another amplifier.
class TuningSlots : public QObject
{
    Q_OBJECT
public:
    enum Slot { A = 0, B = 1 };

    explicit TuningSlots(EditHistory* history, QObject* parent = nullptr);

    // Keeps the current device's values in the slot.
    bool store(Slot slot);
    bool has(Slot slot) const { return !m_slots[slot].image.isEmpty(); }
    // The slot the amplifier was last switched to or stored from, -1 when none.
    int active() const { return m_active; }
    // Moves the amplifier to the slot's values; false when the slot is empty or belongs to
    // another amplifier.
    bool recall(Slot slot);
    // Switches to the other slot (to A when none is active); false when it is empty.
    bool toggle();
    void clear();
    // Drops the slots when the device is not the amplifier they were stored from.
    void checkIdentity(DSPDevice* dev);

signals:
    void changed();
    // A recall moved the device's values; the surface must redraw.
    void valuesMoved();

private:
    struct Memory
    {
        QByteArray image;
        QByteArray subMix;
        DSPDevice* device = nullptr;
        quint32 productCode = 0;
        int productId = 0;
    };
    EditHistory* m_history;
    Memory m_slots[2];
    int m_active = -1;
};

// The parameters whose values differ between the tool's copy and the amplifier's, one line
// each in words a tuner reads ("CH03 gain: tool -7.5 dB, amplifier 0.0 dB", "CH02 speaker
// role: tool RR FULL, amplifier SUB1"), in the parameter table's order: the device block,
// then output by output, then the sub mix and microphone. Two values that differ below the
// shown precision are shown with as many more decimals as tell them apart. Channels and
// inputs beyond the counts and bytes no command reaches are not compared.
QStringList describeDifferences(const ImageLayout& layout, const QByteArray& tool, const QByteArray& amp,
                                const QByteArray& toolSubMix, const QByteArray& ampSubMix, int outputs,
                                int inputs, const SourceNames& names);
