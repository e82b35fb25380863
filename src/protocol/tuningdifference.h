#pragma once

#include "protocol/paramtable.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What differs between two tunings of one family: the one comparison behind the compare
// window, the command line's difference list and a restore's dry run. It compares bytes,
// not getters, so an output whose EQ is bypassed still shows the bands it keeps.
//
//     const TuningDifference d = TuningDifference::between(layout, tool, amp, toolSub, ampSub,
//                                                          {outputs, inputs}, names);
//     for (const TuningLine& line : d.lines)      // live parameters, in the table's order
//         print(line.label() + ": " + line.from + " -> " + line.to);
//     for (const TuningApart& a : d.apart)       // bytes no live command sets
//         print(a.what + ": " + a.how);
//
// Lines are the table's fields within the given counts; every other byte that differs is
// listed apart, with what would set it.

// One live parameter whose values differ.
struct TuningLine
{
    ParamValue value;       // the offset is in the image, or in the sub-mix block (inSubMix)
    bool inSubMix = false;
    QString from, to;       // shown values, with as many more decimals as tell them apart

    // The output the parameter belongs to, -1 for the device block and the sub-mix block.
    int output() const;
    // "CH03 gain", "CH01 EQ band 12 frequency", "Microphone volume".
    QString label() const { return value.label(); }
    // The command line's path ("out3.gain", "out1.eq.12.freq", "out5.hp.slope"), or the
    // label where the command line has no path for the parameter.
    QString path() const;
};

// Bytes that differ where no live command reaches.
struct TuningApart
{
    int output = -1;    // the output whose record holds them, -1 elsewhere
    QString what;       // "Default scene position", "CH03 bytes no live command sets"
    QString how;        // what would set them, e.g. "write a scene"
};

struct TuningDifference
{
    QList<TuningLine> lines;
    QList<TuningApart> apart;

    bool isEmpty() const { return lines.isEmpty() && apart.isEmpty(); }

    // Compares `from` with `to` (whole images of the layout; sub-mix blocks of their size,
    // or empty to leave the block out). Images of another size give one apart entry.
    static TuningDifference between(const ImageLayout& l, const QByteArray& from, const QByteArray& to,
                                    const QByteArray& fromSubMix, const QByteArray& toSubMix,
                                    ParamTable::Counts counts, SourceNames names = {});

    // Copies the chosen lines' values from `source` into `image` and `subMix` (the other
    // values stay), so that a move to the result changes only those parameters.
    static void copyLines(const QList<TuningLine>& lines, const QByteArray& source, const QByteArray& sourceSubMix,
                          QByteArray* image, QByteArray* subMix);
};
