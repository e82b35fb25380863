#pragma once

#include <QByteArray>
#include <QStringList>

class ParamImage;

// What differs between two parameter images of one family (and their sub-mix blocks, when
// both are given), in the command line's words: "out3.gain: -6.0 dB -> -3.0 dB" for each
// live parameter within the image's outputs and inputs (the EQ an output keeps while its
// bypass is on included), then "Default scene position: set the default scene" and the like
// for bytes no live command sets (left out with `liveOnly`).
QStringList tuningDifferences(const ParamImage& from, const ParamImage& to, const QByteArray& fromSubMix = {},
                              const QByteArray& toSubMix = {}, bool liveOnly = false);
