#include "model/edithistory.h"

#include "core/timing.h"
#include "device/dspdevice.h"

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
    connect(m_quiet, &QTimer::timeout, this, [this] {
        if (m_explicit)
            return;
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
    m_undo.clear();
    m_redo.clear();
    takeBaseline();
    emit changed();
}

void EditHistory::takeBaseline()
{
    m_baseImage = m_dev ? m_dev->paramImage() : QByteArray();
    m_baseSubMix = m_dev ? m_dev->subMixBlock() : QByteArray();
}

void EditHistory::rebaseSubMix()
{
    if (m_dev)
        m_baseSubMix = m_dev->subMixBlock();
}

void EditHistory::beginStep(const QString& name)
{
    commit();
    m_open = true;
    m_explicit = true;
    m_openName = name;
}

void EditHistory::endStep()
{
    if (m_explicit) {
        m_explicit = false;
        commit();
    }
}

void EditHistory::beginGesture()
{
    if (m_gesture)
        return;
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
    if (m_actionDepth++ != 0)
        return;
    if (followUp && !m_open && m_reopenable && !m_undo.isEmpty())
        reopenLast();
    m_actionNamed = followUp && m_open;
}

void EditHistory::reopenLast()
{
    const Step step = m_undo.takeLast();
    m_baseImage = patched(m_baseImage, step.image, true);
    m_baseSubMix = patched(m_baseSubMix, step.subMix, true);
    m_open = true;
    m_openName = step.name;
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
    if (m_open && name != m_openName)
        commit();
    const bool opened = !m_open;
    m_open = true;
    m_openName = name;
    m_quiet->start(Timing::ms(kQuietMs));
    if (opened)
        emit changed();
}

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
        if (r.offset < 0 || r.offset + bytes.size() > base.size())
            continue;
        std::memcpy(base.data() + r.offset, bytes.constData(), size_t(bytes.size()));
    }
    return base;
}

void EditHistory::commit()
{
    m_quiet->stop();
    m_reopenable = false;
    const bool wasOpen = m_open;
    const QString name = m_openName;
    m_open = false;
    m_explicit = false;
    m_openName.clear();
    if (!m_dev)
        return;
    const QByteArray image = m_dev->paramImage();
    const QByteArray subMix = m_dev->subMixBlock();
    Step step{name, runs(m_baseImage, image), runs(m_baseSubMix, subMix)};
    m_baseImage = image;
    m_baseSubMix = subMix;
    if (!wasOpen || (step.image.isEmpty() && step.subMix.isEmpty()))
        return;
    m_undo.append(step);
    ++m_stepsClosed;
    if (m_undo.size() > kMaxSteps)
        m_undo.removeFirst();
    m_redo.clear();
    emit changed();
}

bool EditHistory::canUndo() const { return !m_undo.isEmpty() || m_open; }
bool EditHistory::canRedo() const { return !m_redo.isEmpty() && !m_open; }

QString EditHistory::undoName() const
{
    if (m_open)
        return m_openName;
    return m_undo.isEmpty() ? QString() : m_undo.last().name;
}

QString EditHistory::redoName() const { return canRedo() ? m_redo.last().name : QString(); }

bool EditHistory::move(Step& step, bool back)
{
    const QByteArray image = patched(m_dev->paramImage(), step.image, back);
    const QByteArray subMix = patched(m_dev->subMixBlock(), step.subMix, back);
    m_dev->moveToImage(image);
    m_dev->moveSubMixTo(subMix);
    takeBaseline();
    return true;
}

bool EditHistory::undo()
{
    commit();
    if (!m_dev || m_undo.isEmpty())
        return false;
    Step step = m_undo.takeLast();
    move(step, true);
    m_redo.append(step);
    emit changed();
    emit valuesMoved();
    return true;
}

bool EditHistory::redo()
{
    commit();
    if (!m_dev || m_redo.isEmpty())
        return false;
    Step step = m_redo.takeLast();
    move(step, false);
    m_undo.append(step);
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
            total += qint64(sizeof(Step)) + kBlock + 2 * s.name.size();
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
