/*
 * Averages responses measured at several microphone positions, wraps phase angles, and turns a
 * response into the measurement type used by the EQ view.
 */
#include "measure/measuredresponse.h"

#include <QCoreApplication>

#include <cmath>

namespace {

struct ResponseTexts { Q_DECLARE_TR_FUNCTIONS(SweepMeasurement) };

} // namespace

double wrapPhaseDegrees(double deg)
{
    // std::remainder yields [-180, 180]; -180 is moved to 180. Example: 540 gives -180, which is
    // returned as 180.
    deg = std::remainder(deg, 360.0);
    return deg <= -180.0 ? deg + 360.0 : deg;
}

bool averagePositions(const std::vector<MeasuredResponse>& positions, MeasuredResponse& out, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (positions.empty() || positions.front().isEmpty())
        return fail(ResponseTexts::tr("There is no measurement to average."));
    const MeasuredResponse& first = positions.front();
    for (const MeasuredResponse& p : positions) {
        // Comparing whole frequency vectors rejects positions taken with different sweeps; the db
        // size check guards the indexing below.
        if (p.freq != first.freq || p.db.size() != p.freq.size())
            return fail(ResponseTexts::tr("The positions were measured with different sweeps and cannot be averaged."));
    }
    if (positions.size() == 1) {
        out = first;
        return true;
    }
    MeasuredResponse avg;
    avg.freq = first.freq;
    avg.db.assign(first.freq.size(), 0.0);
    for (size_t i = 0; i < avg.freq.size(); ++i) {
        double power = 0.0;
        for (const MeasuredResponse& p : positions)
            power += std::pow(10.0, p.db[i] / 10.0);
        // Example: 0 dB and -10 dB give powers 1 and 0.1, a mean of 0.55, about -2.6 dB.
        avg.db[i] = 10.0 * std::log10(power / double(positions.size()));
    }
    out = std::move(avg);
    return true;
}

EQMeasurement toEQMeasurement(const MeasuredResponse& response, const QString& name)
{
    EQMeasurement m;
    m.freq = response.freq;
    m.spl = response.db;
    // A phase whose length differs from the grid is dropped, so an averaged response is passed on
    // without phase.
    if (response.phaseDeg.size() == response.freq.size())
        m.phase = response.phaseDeg;
    m.name = name;
    return m;
}
