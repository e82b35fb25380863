#pragma once

// Every wait of the device and scene flows (identification delay, load delays, resend
// time-outs, watchdogs, local waits) goes through here. The product runs with scale 1.0,
// so the protocol's waits stay exact; the test suite shortens all of them at once.
namespace Timing {

// The factor applied to every wait; 1.0 unless changed. Read once from the environment
// variable TAVO_TIME_SCALE (a positive number) on first use.
double scale();
void setScale(double factor);

// A wait of ms milliseconds as the program runs it now: ms times the scale, at least 1 ms
// for a positive ms. Zero and negative values are returned unchanged.
int ms(int ms);

} // namespace Timing
