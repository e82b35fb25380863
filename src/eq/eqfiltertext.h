#pragma once

#include "eq/eqtypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The plain-text filter lists that room measurement tools write, in their two common forms:
//   Filter  1: ON  PK       Fc   274 Hz  Gain  -9.6 dB  Q  5.000
//   Filter: ON PK Fc 274 Hz Gain -9.6 dB Q 5.000
// (Q may also be given as "BW Oct 0.50"), plus a "Preamp: -6 dB" line. Case, tabs and runs
// of blanks do not matter. Numbers take a point as decimal mark; a number written with a
// comma is refused, since "1,000" could mean 1 or 1000.

// One switched-on filter line.
struct EQTextFilter {
    int line = 0;       // 1-based
    QString type;       // upper case, as written: "PK", "LS", "HSC", ...
    bool peaking = false;
    double freq = 0.0;  // Hz
    double gain = 0.0;  // dB
    double q = 0.0;
};

struct EQFilterText {
    QList<EQTextFilter> filters;  // switched-on filters in file order, of every type
    QList<int> unreadable;        // filter lines that could not be read (1-based)
    bool hasPreamp = false;
    double preamp = 0.0;
    int preampLine = 0;
};

EQFilterText parseEQFilterText(const QByteArray& text);

// Limits of the amplifier's EQ bands.
struct EQImportLimits {
    int bands = EQSlot::BandCount;
    double freqMin = 20.0, freqMax = 20000.0;
    double gainMin = -12.0, gainMax = 12.0;
    double qMin = 0.7, qMax = 9.0;
};

// What an import does: the peaking filters in order, clamped to the limits, one per band
// from band 1 on; the bands after them are set flat. Everything left out or changed is
// listed in the report, which is shown once the amplifier has taken the bands.
struct EQImportPlan {
    QList<EQBandValues> bands;  // at most limits.bands, type PEAK, enabled
    int skipped = 0;            // filters of another type and unreadable lines
    int leftOver = 0;           // peaking filters beyond the last band
    QString report;             // empty when nothing can be imported
};

EQImportPlan planEQImport(const EQFilterText& text, const EQImportLimits& limits = EQImportLimits());

// The first form, one line per band, numbered from 1, with a short header.
QByteArray formatEQFilterText(const QList<EQBandValues>& bands, const QString& title);
