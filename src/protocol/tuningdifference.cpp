/*
 * Compares two amplifier images, and their sub-mix blocks when both are whole, field by field
 * through the parameter table, turning each difference into a TuningLine with both sides' shown
 * texts. between walks every field instance within the counts, marks the four bytes each covers
 * and keeps a line only when the texts differ at some number of extra decimals. Bytes that differ
 * but no field covers become TuningApart entries saying what they are and what sets them.
 * copyLines then copies the words of chosen lines from one image and block into target buffers.
 */
#include "protocol/tuningdifference.h"

#include <QCoreApplication>
#include <QVector>

#include <algorithm>
#include <cstring>

namespace {

// The context of this file's texts in the translation files.
struct DiffTexts { Q_DECLARE_TR_FUNCTIONS(TuningDifference) };

// Decimals added to a shown number when two values that differ would read alike.
constexpr int kMostExtraDecimals = 6;

// Compares the four bytes at off; the caller checks that both arrays hold them.
bool sameWord(const QByteArray& a, const QByteArray& b, int off)
{
    return std::memcmp(a.constData() + off, b.constData() + off, 4) == 0;
}

// The line of one field instance, or false when both sides mean the same to the amplifier
// (equal bytes, or 0 and -0, two "on" flags).
bool lineOf(const ParamValue& v, bool inSubMix, const QByteArray& from, const QByteArray& to, SourceNames names,
            TuningLine* line)
{
    // Out-of-range offsets and identical words give no line without reading any value.
    if (v.offset < 0 || v.offset + 4 > from.size() || v.offset + 4 > to.size() || sameWord(from, to, v.offset))
        return false;
    const ParamField& f = *v.field;
    const double a = ParamTable::read(f, from, v.offset), b = ParamTable::read(f, to, v.offset);
    // Keeps the first precision at which the texts differ: gains -7.51 and -7.54 both read "-7.5
    // dB" at extra 0 but "-7.51 dB" and "-7.54 dB" at extra 1.
    for (int extra = 0; extra <= kMostExtraDecimals; ++extra) {
        const QString ta = ParamTable::show(f, a, names, extra), tb = ParamTable::show(f, b, names, extra);
        if (ta != tb) {
            *line = TuningLine{v, inSubMix, ta, tb};
            return true;
        }
    }
    // Texts equal at every precision, as for two nonzero switch words or 0 and -0, give no line.
    return false;
}

// Collects the apart entries, each once, in the order first met.
struct ApartList
{
    QList<TuningApart> list;

    // Deduplicates by the what text alone, keeping the output and how first seen with it, so many
    // bytes of one kind give one entry.
    void add(int output, const QString& what, const QString& how)
    {
        for (const TuningApart& a : list)
            if (a.what == what)
                return;
        list.append(TuningApart{output, what, how});
    }
};

QString outputName(int out) { return DiffTexts::tr("CH%1").arg(out + 1, 2, 10, QLatin1Char('0')); }

// What a byte of the image that no field within the counts covers is, and what sets it.
void classifyImageByte(const ImageLayout& l, int off, ApartList& apart)
{
    const QString writeScene = DiffTexts::tr("write a scene");
    // Bytes inside the channel records belong to output off / recordSize: with a record size of R,
    // byte 2R + 5 belongs to CH03.
    if (off < l.channels * l.recordSize) {
        const int out = off / l.recordSize;
        apart.add(out, DiffTexts::tr("%1 values no live command sets").arg(outputName(out)), writeScene);
        return;
    }
    if (off < l.sceneSize) {
        apart.add(-1, DiffTexts::tr("Scene reserved word"), writeScene);
        return;
    }
    // The rest is taken as the device block starting at sceneSize; in() tests whether the byte
    // falls in the four-byte word at a device-block offset.
    const int db = off - l.sceneSize;
    auto in = [db](int field) { return db >= field && db < field + 4; };
    if (in(l.dbDefaultScene))
        apart.add(-1, DiffTexts::tr("Default scene position"), DiffTexts::tr("set the default scene"));
    else if (in(l.dbPresence))
        apart.add(-1, DiffTexts::tr("Stored scenes"), DiffTexts::tr("write or delete a scene"));
    else if (in(l.dbProductCode))
        apart.add(-1, DiffTexts::tr("Product code"), DiffTexts::tr("set by the amplifier only"));
    else if (in(l.dbVersion))
        apart.add(-1, DiffTexts::tr("Firmware version"), DiffTexts::tr("a firmware upgrade"));
    else
        apart.add(-1, DiffTexts::tr("Device block values no live command sets"), DiffTexts::tr("set by the amplifier only"));
}

} // namespace

int TuningLine::output() const
{
    // Only scopes inside a channel record report an output; device, relay, sub-mix and microphone
    // lines give -1.
    switch (value.field->scope) {
    case ParamScope::Output:
    case ParamScope::Band:
    case ParamScope::Crossover:
    case ParamScope::Mix:
        return value.index.out;
    default:
        return -1;
    }
}

QString TuningLine::path() const
{
    const ParamField& f = *value.field;
    const ParamIndex& i = value.index;
    // The mix paths name no source, and "mute" is the inverse of the output's switch.
    if (!*f.path || f.scope == ParamScope::Mix || std::strcmp(f.key, "enabled") == 0)
        return label();
    // QString::arg replaces the lowest-numbered marker left, so the first arg fills %1 and the
    // second %2.
    QString p = QLatin1String(f.path);
    // The output is 1-based: band.freq of output 2, slot 11, gives "out3.eq.12", then
    // "out3.eq.12.freq" with its part.
    if (p.contains(QLatin1String("%1")))
        p = p.arg(i.out + 1);
    if (p.contains(QLatin1String("%2"))) {
        // Crossover slots are named hp or lp rather than by number.
        if (f.scope == ParamScope::Crossover)
            p = p.arg(i.slot == BandRecord::HighPassSlot ? QStringLiteral("hp") : QStringLiteral("lp"));
        else
            p = p.arg(i.slot + 1);
    }
    if (*f.part)
        p += QLatin1Char('.') + QLatin1String(f.part);
    return p;
}

TuningDifference TuningDifference::between(const ImageLayout& l, const QByteArray& from, const QByteArray& to,
                                           const QByteArray& fromSubMix, const QByteArray& toSubMix,
                                           ParamTable::Counts counts, SourceNames names)
{
    TuningDifference d;
    // Images of another size cannot share the layout, so the result is a single apart entry and no
    // lines.
    if (from.size() != l.imageSize || to.size() != l.imageSize) {
        d.apart.append(TuningApart{-1, DiffTexts::tr("The tunings are of different amplifier families"), QString()});
        return d;
    }
    ApartList apart;
    // Marks each byte some field instance within the counts covers, so differing bytes left over
    // can be classified.
    QVector<bool> covered(l.imageSize, false);
    ParamTable::forEachValue(l, counts, [&](const ParamValue& v) {
        if (v.offset < 0 || v.offset + 4 > l.imageSize)
            return;
        std::fill(covered.begin() + v.offset, covered.begin() + v.offset + 4, true);
        TuningLine line;
        if (lineOf(v, false, from, to, names, &line))
            d.lines.append(line);
    });
    for (int off = 0; off < l.imageSize; ++off)
        if (!covered[off] && from[off] != to[off])
            classifyImageByte(l, off, apart);

    // The sub-mix blocks are compared only when both have the full size; otherwise they add
    // nothing.
    if (fromSubMix.size() == SubMixLayout::Size && toSubMix.size() == SubMixLayout::Size) {
        QVector<bool> subCovered(SubMixLayout::Size, false);
        ParamTable::forEachSubMixValue([&](const ParamValue& v) {
            if (v.offset < 0 || v.offset + 4 > SubMixLayout::Size)
                return;
            std::fill(subCovered.begin() + v.offset, subCovered.begin() + v.offset + 4, true);
            TuningLine line;
            if (lineOf(v, true, fromSubMix, toSubMix, names, &line))
                d.lines.append(line);
        });
        // Every uncovered difference in the block gives the same single entry.
        for (int off = 0; off < SubMixLayout::Size; ++off)
            if (!subCovered[off] && fromSubMix[off] != toSubMix[off])
                apart.add(-1, DiffTexts::tr("Sub-mix block values no live command sets"),
                          DiffTexts::tr("set by the amplifier only"));
    }
    d.apart = apart.list;
    return d;
}

void TuningDifference::copyLines(const QList<TuningLine>& lines, const QByteArray& source,
                                 const QByteArray& sourceSubMix, QByteArray* image, QByteArray* subMix)
{
    for (const TuningLine& line : lines) {
        // Each line copies from the side it came from, the image or the sub-mix block; passing
        // between's later side as the source makes the targets match it at those words.
        const QByteArray& src = line.inSubMix ? sourceSubMix : source;
        QByteArray* dst = line.inSubMix ? subMix : image;
        const int off = line.value.offset;
        // A null target, or an offset outside either buffer, skips the line.
        if (!dst || off < 0 || off + 4 > src.size() || off + 4 > dst->size())
            continue;
        std::memcpy(dst->data() + off, src.constData() + off, 4);
    }
}
