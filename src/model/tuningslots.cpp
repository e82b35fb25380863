/*
 * Keeps two A/B slots, each a parameter image and a sub-mix block, for the amplifier that the edit
 * history holds, and moves the amplifier between them as single history steps. Storing, recalling
 * and copying write both slots to the settings file under a key built from the amplifier's
 * identity. checkIdentity, once the amplifier's values are loaded, decides whether the slots still
 * belong to the connected amplifier and reads the stored ones back when the identity changed.
 * m_shown names the slot whose values the amplifier holds, and followHistory keeps it right after
 * undo or redo.
 */
#include "model/tuningslots.h"

#include "core/configmanger.h"
#include "core/userprompt.h"
#include "device/dspdevice.h"
#include "model/edithistory.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>
#include <QSettings>

namespace {
// The format of the slots in the settings store.
constexpr qint32 kStoreVersion = 1;

// The key of an amplifier's slots in the settings store.
QString storeKey(const QString& identity) { return QStringLiteral("ABSlots/") + identity; }

// The settings store's file, as the configuration keeps it; empty without one.
QString storeFile()
{
    ConfigManger* config = ConfigManger::instance();
    return config ? config->settingsFileName() : QString();
}
} // namespace

TuningSlots::TuningSlots(EditHistory* history, QObject* parent)
    : QObject(parent)
    , m_history(history)
{
    // Undo and redo can move the amplifier onto the other slot's values; followHistory relabels
    // the shown slot when that happens.
    connect(m_history, &EditHistory::valuesMoved, this, &TuningSlots::followHistory);
}

QString TuningSlots::identityOf(DSPDevice* dev)
{
    if (!dev || !dev->isOpen())
        return QString();
    // One '1' or '0' per scene position, then the default position as decimal text; the first 12
    // hex digits of its SHA-1 form the fingerprint, so units with the same stored scenes share an
    // identity.
    QByteArray scenes;
    for (bool present : dev->scenePresence())
        scenes.append(present ? '1' : '0');
    scenes.append(QByteArray::number(dev->getDefaultScene()));
    const QByteArray print = QCryptographicHash::hash(scenes, QCryptographicHash::Sha1).toHex().left(12);
    // Product id as 4 hex digits and product code as 8, both zero-padded, then the fingerprint.
    return QStringLiteral("%1-%2-%3")
        .arg(dev->productId(), 4, 16, QLatin1Char('0'))
        .arg(dev->productCode(), 8, 16, QLatin1Char('0'))
        .arg(QString::fromLatin1(print));
}

bool TuningSlots::store(Slot slot)
{
    DSPDevice* dev = m_history->device();
    if (!dev || dev->paramImage().isEmpty())
        return false;
    m_history->commit();
    m_slots[slot] = Memory{dev->paramImage(), dev->subMixBlock()};
    m_shown = slot;
    // An identity already set by checkIdentity is kept; otherwise one is taken here so that save()
    // has a key.
    if (m_identity.isEmpty())
        m_identity = identityOf(dev);
    // Slots the user stored are their own, so recalling them later asks no question.
    m_fromStore = false;
    save();
    emit changed();
    return true;
}

bool TuningSlots::shownDiffers() const
{
    DSPDevice* dev = m_history->device();
    if (!dev || m_shown < 0)
        return false;
    // m_shown is 0 or 1 here, so it indexes m_slots directly.
    const Memory& m = m_slots[m_shown];
    return m.image != dev->paramImage() || m.subMix != dev->subMixBlock();
}

void TuningSlots::keepShown()
{
    DSPDevice* dev = m_history->device();
    if (dev && m_shown >= 0)
        m_slots[m_shown] = Memory{dev->paramImage(), dev->subMixBlock()};
}

bool TuningSlots::moveTo(const Memory& m, const QString& stepName)
{
    DSPDevice* dev = m_history->device();
    // An image of another size does not fit this amplifier's layout and is never sent.
    if (!dev || m.image.size() != dev->paramImage().size())
        return false;
    // The question is asked once: after a yes the flag drops and later moves go through; after a
    // no nothing moves and the flag stays.
    if (m_fromStore) {
        if (!askQuestion(tr("The A/B slots were kept for an amplifier of this model with the same stored scenes. "
                            "Send them to the amplifier now connected?")))
            return false;
        m_fromStore = false;
    }
    m_history->commit();
    // Both moves sit inside one step, so a single undo returns image and sub-mix together.
    m_history->beginStep(stepName);
    dev->moveToImage(m.image);
    dev->moveSubMixTo(m.subMix);
    m_history->endStep();
    return true;
}

bool TuningSlots::recall(Slot slot)
{
    if (!has(slot) || !m_history->device())
        return false;
    m_history->commit();
    // The edits made while the other slot was shown stay in it.
    if (m_shown != slot)
        keepShown();
    if (!moveTo(m_slots[slot], slot == A ? tr("Switch to A") : tr("Switch to B")))
        return false;
    // The label changes only after the move succeeded.
    m_shown = slot;
    save();
    emit changed();
    emit valuesMoved();
    return true;
}

// With no slot shown (-1) the target is A.
bool TuningSlots::toggle() { return recall(m_shown == A ? B : A); }

bool TuningSlots::copy(Slot from, Slot to)
{
    if (from == to || !m_history->device())
        return false;
    // Keeping first means a copy of the shown slot carries its latest edits.
    if (m_shown == from)
        keepShown();
    if (!has(from))
        return false;
    // When the target is shown the amplifier must take the values too, so the slot is overwritten
    // only after moveTo succeeded.
    if (m_shown == to) {
        if (!moveTo(m_slots[from], from == A ? tr("Copy A to B") : tr("Copy B to A")))
            return false;
        m_slots[to] = m_slots[from];
        save();
        emit changed();
        emit valuesMoved();
        return true;
    }
    m_slots[to] = m_slots[from];
    save();
    emit changed();
    return true;
}

void TuningSlots::clear()
{
    // Only the memory is cleared; the settings store keeps its entry until forget() removes it.
    m_slots[A] = Memory();
    m_slots[B] = Memory();
    m_shown = -1;
    m_fromStore = false;
    emit changed();
}

void TuningSlots::followHistory()
{
    DSPDevice* dev = m_history->device();
    if (!dev || m_shown < 0)
        return;
    const int other = m_shown == A ? B : A;
    const Memory& o = m_slots[other];
    // Relabels only when the amplifier has left the shown slot's values and now matches the other
    // slot exactly, as after undoing a switch.
    if (!shownDiffers() || o.image != dev->paramImage() || o.subMix != dev->subMixBlock())
        return;
    m_shown = other;
    emit changed();
}

void TuningSlots::checkIdentity(DSPDevice* dev)
{
    // The stored scenes are known once the amplifier's values are.
    if (!dev || !dev->isParamLoaded())
        return;
    const QString id = identityOf(dev);
    if (id.isEmpty())
        return;
    if (m_identityChecked && !m_identity.isEmpty()) {
        // The same connection: stored scenes may have changed, the amplifier has not.
        if (id != m_identity) {
            m_identity = id;
            save();
        }
        return;
    }
    // First load since connectionChanged: the same identity keeps the slots, another one clears
    // them and reads what the store keeps for it.
    m_identityChecked = true;
    if (id == m_identity)
        return;
    clear();
    m_identity = id;
    restore();
    emit changed();
}

void TuningSlots::save() const
{
    const QString file = storeFile();
    if (file.isEmpty() || m_identity.isEmpty())
        return;
    QByteArray blob;
    QDataStream out(&blob, QIODevice::WriteOnly);
    // Version first, then A's and B's image and sub-mix; restore reads them in this order.
    out << kStoreVersion << m_slots[A].image << m_slots[A].subMix << m_slots[B].image
        << m_slots[B].subMix;
    QSettings store(file, QSettings::IniFormat);
    store.setValue(storeKey(m_identity), blob);
}

void TuningSlots::restore()
{
    const QString file = storeFile();
    DSPDevice* dev = m_history->device();
    if (file.isEmpty() || !dev)
        return;
    // A missing key yields an empty blob; reading it fails the stream status check and nothing is
    // restored.
    QByteArray blob = QSettings(file, QSettings::IniFormat).value(storeKey(m_identity)).toByteArray();
    QDataStream in(&blob, QIODevice::ReadOnly);
    qint32 version = 0;
    Memory a, b;
    in >> version >> a.image >> a.subMix >> b.image >> b.subMix;
    // What the store holds is checked before it is used: a slot of another size is dropped.
    if (in.status() != QDataStream::Ok || version != kStoreVersion)
        return;
    const int imageSize = int(dev->paramImage().size());
    const int subSize = int(dev->subMixBlock().size());
    auto fits = [&](const Memory& m) { return m.image.size() == imageSize && m.subMix.size() == subSize; };
    if (fits(a))
        m_slots[A] = a;
    if (fits(b))
        m_slots[B] = b;
    // The label names what the amplifier holds: the slot whose values it has, if any.
    m_shown = -1;
    // B is checked first, so A is named when both slots match the amplifier.
    for (Slot s : {B, A})
        if (has(s) && m_slots[s].image == dev->paramImage() && m_slots[s].subMix == dev->subMixBlock())
            m_shown = s;
    // Any restored slot needs the user's consent before moveTo sends it.
    m_fromStore = has(A) || has(B);
}

void TuningSlots::forget()
{
    const QString file = storeFile();
    if (!file.isEmpty() && !m_identity.isEmpty())
        QSettings(file, QSettings::IniFormat).remove(storeKey(m_identity));
    clear();
}
