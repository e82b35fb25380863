#pragma once

// Keeps Ctrl+C and termination (SIGINT, SIGTERM, SIGHUP, SIGQUIT) from ending the program
// while it does something that must not stop half way, such as a firmware upgrade with the
// amplifier in its boot loader. The first such signal prints `message` on stderr (once);
// the work goes on and ends as it would have. The signals' earlier handling comes back when
// the shield is destroyed. One shield at a time; the main thread creates it.
class SignalShield
{
public:
    // fd: where the message goes (stderr's descriptor).
    SignalShield(const char* message, int fd);
    ~SignalShield();
    SignalShield(const SignalShield&) = delete;
    SignalShield& operator=(const SignalShield&) = delete;

    // How many signals were held off since this shield was raised.
    int heldOff() const;
};
