#pragma once

#include <QStringList>

class ParamImage;

// What differs between two parameter images of one family, parameter by parameter, in the
// command line's paths: "out3.gain: -6.0 -> -3.0". Outputs, inputs and bands of the whole
// family are compared; scene bytes that differ outside every named parameter are reported
// once as "other scene bytes". Device block values (levels, relays, source, priority,
// remote time) are compared as well; scene positions are not.
QStringList tuningDifferences(const ParamImage& from, const ParamImage& to);
