/*
 * Keeps the undo and redo history of one device as byte differences between a baseline copy of its
 * parameter image and sub-mix block and their current contents. Pages report edits through
 * noteEdit, beginStep/endStep, beginGesture/endGesture and beginAction/endAction. These open a
 * step that commit closes by diffing the baseline against the device, pushing the runs and taking
 * the device's bytes as the new baseline. Loads are recorded the same way through expectLoad,
 * loaded and rebaseSubMix. goTo rebuilds a target image from the stored runs and moves the device
 * there in one call.
 */
#include "model/edithistory.h"

#include "core/timing.h"
#include "device/devmanager.h"
#include "device/dspdevice.h"
#include "protocol/imagelayout.h"
#include "protocol/paramtable.h"

#include <QTimer>

#include <cstring>

namespace {
// Runs closer than this are stored as one (a record's neighbouring values change together).
constexpr int kJoinGap = 8;
// The oldest steps are dropped beyond this many.
constexpr int kMaxSteps = 2000;
} // namespace

EditHistory::EditHistory(QObject* parent)
    : QObject(parent)
    , m_quiet(new QTimer(this))
{
    m_quiet->setSingleShot(true);
    // Fires after a quiet pause following a non-gesture edit. An explicit step ignores it, since
    // only endStep closes that.
    connect(m_quiet, &QTimer::timeout, this, [this] {
        if (m_explicit)
            return;
        // Compared after commit to tell whether a step was actually pushed; only then may a
        // follow-up action reopen it.
        const quint64 closed = m_stepsClosed;
        commit();
        // Only the quiet moment closed it: a follow-up may still join it.
        m_reopenable = m_stepsClosed != closed;
    });
}

EditHistory::~EditHistory() = default;

void EditHistory::setDevice(DSPDevice* dev)
{
    if (dev == m_dev)
        return;
    m_dev = dev;
    // Any device change, even to null, drops both stacks and rebases on the new device.
    reset();
}

void EditHistory::reset()
{
    m_quiet->stop();
    m_open = false;
    m_explicit = false;
    m_gesture = false;
    m_actionNamed = false;
    m_reopenable = false;
    m_openName.clear();
    m_loadName.clear();
    m_awaitSubMix = false;
    m_lastIsLoad = false;
    m_undo.clear();
    m_redo.clear();
    takeBaseline();
    emit changed();
}

void EditHistory::takeBaseline()
{
    // Without a device the baselines are empty, so runs finds nothing until a later baseline is
    // taken.
    m_baseImage = m_dev ? m_dev->paramImage() : QByteArray();
    m_baseSubMix = m_dev ? m_dev->subMixBlock() : QByteArray();
    m_baseKnown = m_dev && m_dev->isParamLoaded();
    m_baseProductCode = m_dev ? m_dev->productCode() : 0;
}

bool EditHistory::deviceReady() const { return m_dev && m_dev->isOpen() && m_dev->isParamLoaded(); }

// Commits pending edits first so they do not merge into the load's step. Unless replace is set,
// the first name given before a load wins.
void EditHistory::expectLoad(const QString& name, bool replace)
{
    commit();
    if (replace || m_loadName.isEmpty())
        m_loadName = name;
}

void EditHistory::loaded()
{
    if (!m_dev)
        return;
    const QByteArray image = m_dev->paramImage();
    // A baseline taken before the parameters were loaded, a different image size or another
    // product code cannot be diffed byte for byte, so the history starts over.
    if (!m_baseKnown || image.size() != m_baseImage.size() || m_dev->productCode() != m_baseProductCode) {
        reset();
        return;
    }
    // Edits still open were overwritten by the load: what differs now is the load's.
    m_quiet->stop();
    m_open = false;
    m_explicit = false;
    m_reopenable = false;
    m_openName.clear();
    // A load nobody announced through expectLoad is named as a reconnect.
    m_awaitName = m_loadName.isEmpty() ? tr("Reconnect") : m_loadName;
    m_loadName.clear();
    const QList<Run> changedRuns = runs(m_baseImage, image);
    m_baseImage = image;
    if (!changedRuns.isEmpty())
        push({m_awaitName, m_awaitName, changedRuns, {}});
    // Set after push, which clears it, so rebaseSubMix can add the sub-mix changes to this same
    // step.
    m_lastIsLoad = !changedRuns.isEmpty();
    m_awaitSubMix = true;
    emit changed();
}

void EditHistory::rebaseSubMix()
{
    if (!m_dev)
        return;
    const QByteArray block = m_dev->subMixBlock();
    if (m_awaitSubMix) {
        // The block that follows a load: its changes belong to the load's step.
        m_awaitSubMix = false;
        const QList<Run> changedRuns = runs(m_baseSubMix, block);
        // If the image part of the load changed nothing, the sub-mix changes become a step of
        // their own with the load's name.
        if (!changedRuns.isEmpty() && m_lastIsLoad && !m_undo.isEmpty()) {
            m_undo.last().subMix = changedRuns;
        } else if (!changedRuns.isEmpty()) {
            push({m_awaitName, m_awaitName, {}, changedRuns});
            m_lastIsLoad = true;
        }
    }
    m_baseSubMix = block;
}

void EditHistory::deviceStateChanged()
{
    // Going away: the edits so far are a step before the next load compares.
    commit();
    emit changed();
}

void EditHistory::beginStep(const QString& name)
{
    // An open step is closed first. A second beginStep without endStep therefore commits the first
    // one here.
    commit();
    m_open = true;
    m_explicit = true;
    m_openName = name;
}

void EditHistory::endStep()
{
    // endStep after a commit that already cleared m_explicit (undo, expectLoad) does nothing.
    if (m_explicit) {
        m_explicit = false;
        commit();
    }
}

void EditHistory::beginGesture()
{
    if (m_gesture)
        return;
    // During a gesture noteEdit opens a step without the quiet timer, so a slow drag stays one
    // step until endGesture.
    commit();
    m_gesture = true;
}

void EditHistory::endGesture()
{
    if (!m_gesture)
        return;
    m_gesture = false;
    if (!m_explicit)
        commit();
}

void EditHistory::beginAction(bool followUp)
{
    // Nested actions only count depth; only the outermost one decides about reopening and naming.
    if (m_actionDepth++ != 0)
        return;
    if (followUp && !m_open && m_reopenable && !m_undo.isEmpty())
        reopenLast();
    // A follow-up joining an open step keeps that step's name: its own noteEdit calls are then
    // ignored.
    m_actionNamed = followUp && m_open;
}

void EditHistory::reopenLast()
{
    const Step step = m_undo.takeLast();
    // Rolling the baseline back to the step's before bytes makes the next commit diff across both
    // the old step and the new edits, so they become one step.
    m_baseImage = patched(m_baseImage, step.image, true);
    m_baseSubMix = patched(m_baseSubMix, step.subMix, true);
    m_open = true;
    m_openName = step.action;
    m_reopenable = false;
    m_quiet->start(Timing::ms(kQuietMs));
    emit changed();
}

void EditHistory::endAction()
{
    if (m_actionDepth > 0)
        --m_actionDepth;
}

void EditHistory::noteEdit(const QString& name)
{
    if (m_explicit)
        return;
    if (m_actionDepth > 0) {
        // Within one action only the first edit names the step; later edits of the same action add
        // no name change and no commit.
        if (m_actionNamed && m_open)
            return;
        m_actionNamed = true;
    }
    m_reopenable = false;
    if (m_gesture) {
        if (!m_open) {
            m_open = true;
            m_openName = name;
            emit changed();
        }
        return;
    }
    // A different kind of edit closes the previous step, e.g. a gain edit followed by a frequency
    // edit gives two steps.
    if (m_open && name != m_openName)
        commit();
    const bool opened = !m_open;
    m_open = true;
    m_openName = name;
    m_quiet->start(Timing::ms(kQuietMs));
    if (opened)
        emit changed();
}

// Differences separated by up to kJoinGap equal bytes form one run. Example: bytes 10 and 19
// differ; the scan from 11 stops at 19 (19 - 11 = 8), so one run covers offsets 10..19. A
// difference at 20 would start a second run. Images of different sizes give no runs.
QList<EditHistory::Run> EditHistory::runs(const QByteArray& before, const QByteArray& after)
{
    QList<Run> out;
    if (before.size() != after.size())
        return out;
    const char* a = before.constData();
    const char* b = after.constData();
    const int n = int(before.size());
    int i = 0;
    while (i < n) {
        // skip equal 8-byte stretches quickly
        if (i + 8 <= n && std::memcmp(a + i, b + i, 8) == 0) {
            i += 8;
            continue;
        }
        if (a[i] == b[i]) {
            ++i;
            continue;
        }
        int start = i;
        int end = i + 1;
        int j = end;
        while (j < n && j - end < kJoinGap) {
            if (a[j] != b[j])
                end = j + 1;
            ++j;
        }
        out.append({start, before.mid(start, end - start), after.mid(start, end - start)});
        i = end;
    }
    return out;
}

QByteArray EditHistory::patched(QByteArray base, const QList<Run>& list, bool useBefore)
{
    for (const Run& r : list) {
        const QByteArray& bytes = useBefore ? r.before : r.after;
        // Runs that do not fit the base are skipped instead of writing past it.
        if (r.offset < 0 || r.offset + bytes.size() > base.size())
            continue;
        std::memcpy(base.data() + r.offset, bytes.constData(), size_t(bytes.size()));
    }
    return base;
}

// Always rebases on the device's current bytes. Changes made while no step was open are absorbed
// into the baseline and never become undoable.
void EditHistory::commit()
{
    m_quiet->stop();
    m_reopenable = false;
    const bool wasOpen = m_open;
    const QString name = m_openName;
    m_open = false;
    m_explicit = false;
    m_openName.clear();
    // Without a device the baseline is kept, so nothing is lost and nothing is pushed.
    if (!m_dev)
        return;
    const QByteArray image = m_dev->paramImage();
    const QByteArray subMix = m_dev->subMixBlock();
    Step step{name, name, runs(m_baseImage, image), runs(m_baseSubMix, subMix)};
    const bool empty = step.image.isEmpty() && step.subMix.isEmpty();
    if (wasOpen && !empty)
        step.name = valueName(image, subMix, name);
    m_baseImage = image;
    m_baseSubMix = subMix;
    if (!wasOpen || empty)
        return;
    push(step);
}

void EditHistory::push(Step step)
{
    m_undo.append(step);
    ++m_stepsClosed;
    // Beyond kMaxSteps the oldest step is dropped. Any new step empties the redo stack.
    if (m_undo.size() > kMaxSteps)
        m_undo.removeFirst();
    m_redo.clear();
    m_lastIsLoad = false;
    emit changed();
}

namespace {
// Whether two instances are the same parameter, on the same or another output.
bool sameParameter(const ParamValue& a, const ParamValue& b)
{
    return a.field == b.field && a.index.slot == b.index.slot && a.index.src == b.index.src
        && a.index.in == b.index.in;
}
} // namespace

// Names a step by its value when exactly one parameter changed, or the same parameter on several
// outputs with identical before and after text. Otherwise, or when a non-output value changes
// twice, the fallback name is used. Only 4-byte values whose shown text differs count.
QString EditHistory::valueName(const QByteArray& image, const QByteArray& subMix, const QString& fallback) const
{
    if (!m_dev)
        return fallback;
    // Device type 1 uses the 16-in/16-out layout; every other type uses the 8-in/12-out one.
    const ImageLayout& l = m_dev->devType() == 1 ? ImageLayout::i16o16() : ImageLayout::i8o12();
    SourceNames names;
    if (const DevManager* manager = DevManager::instance())
        names = SourceNames{manager->hasAux(), manager->hasUsb()};
    QList<ParamValue> changedValues;
    QString before, after;
    bool several = false;
    auto look = [&](const QByteArray& from, const QByteArray& to, const ParamValue& v) {
        const int off = v.offset;
        if (several || off < 0 || off + 4 > from.size() || off + 4 > to.size()
            || std::memcmp(from.constData() + off, to.constData() + off, 4) == 0)
            return;
        const ParamField& f = *v.field;
        const QString b = ParamTable::show(f, ParamTable::read(f, from, off), names);
        const QString a = ParamTable::show(f, ParamTable::read(f, to, off), names);
        if (a == b)  // the same to the amplifier (0 and -0)
            return;
        if (changedValues.isEmpty()) {
            before = b;
            after = a;
        } else if (v.index.out < 0 || !sameParameter(changedValues.first(), v) || b != before || a != after) {
            several = true;
            return;
        }
        changedValues.append(v);
    };
    if (image.size() == l.imageSize && m_baseImage.size() == l.imageSize)
        ParamTable::forEachValue(l, {}, [&](const ParamValue& v) { look(m_baseImage, image, v); });
    if (subMix.size() == SubMixLayout::Size && m_baseSubMix.size() == SubMixLayout::Size)
        ParamTable::forEachSubMixValue([&](const ParamValue& v) { look(m_baseSubMix, subMix, v); });
    if (several || changedValues.isEmpty())
        return fallback;
    QString label = changedValues.first().label();
    if (changedValues.size() > 1) {
        // "CH01 gain" on outputs 1 and 2: "CH01+CH02 gain"
        QStringList outputs;
        for (const ParamValue& v : changedValues)
            outputs << ParamValue{v.field, {v.index.out, -1, -1, -1}, 0}.label().section(QLatin1Char(' '), 0, 0);
        const int at = label.indexOf(outputs.first());
        if (at < 0)
            return fallback;
        label.replace(at, outputs.first().size(), outputs.join(QLatin1Char('+')));
    }
    // The unit once, after the new value: "-7.5 → -3.0 dB".
    const int space = after.lastIndexOf(QLatin1Char(' '));
    // Example: before "-7.5 dB", after "-3.0 dB"; the space is at 4, so " dB" (3 characters) is
    // chopped from before, giving "-7.5 → -3.0 dB".
    if (space > 0 && before.endsWith(after.mid(space)))
        before.chop(after.size() - space);
    return tr("%1 %2 → %3").arg(label, before, after);
}

// An open step counts as undoable because undo commits it first. Redo is refused while one is
// open, since committing it would clear the redo stack.
bool EditHistory::canUndo() const { return deviceReady() && (!m_undo.isEmpty() || m_open); }
bool EditHistory::canRedo() const { return deviceReady() && !m_redo.isEmpty() && !m_open; }

QString EditHistory::undoName() const
{
    if (m_open && m_dev)
        return valueName(m_dev->paramImage(), m_dev->subMixBlock(), m_openName);
    if (m_open)
        return m_openName;
    return m_undo.isEmpty() ? QString() : m_undo.last().name;
}

QString EditHistory::redoName() const { return canRedo() ? m_redo.last().name : QString(); }

bool EditHistory::undo()
{
    commit();
    return !m_undo.isEmpty() && goTo(position() - 1);
}

bool EditHistory::redo()
{
    commit();
    return !m_redo.isEmpty() && goTo(position() + 1);
}

QStringList EditHistory::stepNames() const
{
    QStringList names;
    names.reserve(m_undo.size() + m_redo.size());
    for (const Step& s : m_undo)
        names << s.name;
    for (auto it = m_redo.crbegin(); it != m_redo.crend(); ++it)
        names << it->name;
    return names;
}

bool EditHistory::goTo(int pos)
{
    commit();
    // pos is the number of steps to keep on the undo stack; the current count is no move.
    if (!deviceReady() || pos < 0 || pos > m_undo.size() + m_redo.size() || pos == m_undo.size())
        return false;
    m_awaitSubMix = false;
    m_lastIsLoad = false;
    // The target state from the steps between, then one move: only what differs goes out.
    QByteArray image = m_dev->paramImage();
    QByteArray subMix = m_dev->subMixBlock();
    while (m_undo.size() > pos) {
        Step step = m_undo.takeLast();
        image = patched(image, step.image, true);
        subMix = patched(subMix, step.subMix, true);
        m_redo.append(step);
    }
    while (m_undo.size() < pos) {
        Step step = m_redo.takeLast();
        image = patched(image, step.image, false);
        subMix = patched(subMix, step.subMix, false);
        m_undo.append(step);
    }
    m_dev->moveToImage(image);
    m_dev->moveSubMixTo(subMix);
    // The moved-to values become the baseline, so the move itself is never recorded as an edit.
    takeBaseline();
    emit changed();
    emit valuesMoved();
    return true;
}

qint64 EditHistory::memoryBytes() const
{
    // QByteArray and QString data blocks carry a header of about 16 bytes each.
    constexpr qint64 kBlock = 16;
    qint64 total = 0;
    auto count = [&](const QList<Step>& list) {
        for (const Step& s : list) {
            // Text is counted at 2 bytes per character, the UTF-16 storage of QString.
            total += qint64(sizeof(Step)) + kBlock + 2 * s.name.size();
            // When action shares its data with name, it adds no memory, so it is counted once.
            if (!s.action.isSharedWith(s.name))
                total += kBlock + 2 * s.action.size();
            for (const QList<Run>* runsOf : {&s.image, &s.subMix}) {
                total += kBlock;
                for (const Run& r : *runsOf)
                    total += qint64(sizeof(Run)) + 2 * kBlock + r.before.size() + r.after.size();
            }
        }
    };
    count(m_undo);
    count(m_redo);
    return total;
}
