#pragma once

// Every wait of the device and scene flows goes through here, in two kinds: the program's
// own pauses (identification delay, load delays, local waits) and waits for the amplifier's
// answer (resend time-outs, the window for a late answer, the upgrade watchdog). The product
// runs with both scales at 1.0, so the protocol's waits stay exact; the test suite shortens
// them, the answers less: on a loaded machine a stand-in's answer can take tens of
// milliseconds, and a time-out shorter than that would turn a slow answer into a lost one.
namespace Timing {

// The factor applied to every wait; 1.0 unless changed by setScale (only the test suite's
// main does; nothing in the program reads it from outside).
double scale();
void setScale(double factor);

// A wait of ms milliseconds as the program runs it now: ms times the scale, at least 1 ms
// for a positive ms. Zero and negative values are returned unchanged.
int ms(int ms);

// The factor applied to waits for an answer; 1.0 unless changed by setAnswerScale.
double answerScale();
void setAnswerScale(double factor);

// A wait for the amplifier's answer of ms milliseconds as the program runs it now (rounded
// as ms() does).
int answerMs(int ms);

} // namespace Timing
