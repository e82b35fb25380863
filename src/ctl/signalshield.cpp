/*
 * Replaces the handlers of SIGINT, SIGTERM, SIGHUP and SIGQUIT with one shared handler that counts
 * each signal instead of ending the process, and writes the message only for the first. The
 * destructor puts back the handlers saved at construction. On Windows the class does nothing and
 * heldOff always returns 0.
 */
#include "ctl/signalshield.h"

#include <QtGlobal>

#include <csignal>
#include <cstring>

#ifdef Q_OS_WIN
SignalShield::SignalShield(const char*, int) {}
SignalShield::~SignalShield() = default;
int SignalShield::heldOff() const { return 0; }
#else
#include <unistd.h>

namespace {
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction g_previous[sizeof kSignals / sizeof kSignals[0]];
const char* volatile g_message = nullptr;
volatile int g_fd = 2;
volatile sig_atomic_t g_count = 0;

void holdOff(int)
{
    // Only async-signal-safe calls here: write(2).
    if (g_count++ == 0 && g_message) {
        const char* m = g_message;
        ssize_t ignored = ::write(g_fd, m, std::strlen(m));
        (void)ignored;
    }
}
} // namespace

SignalShield::SignalShield(const char* message, int fd)
{
    g_message = message;
    g_fd = fd;
    g_count = 0;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = holdOff;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART lets the blocking reads and writes of the shielded work resume after the handler
    // runs, rather than failing with EINTR.
    sa.sa_flags = SA_RESTART;
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
        sigaction(kSignals[i], &sa, &g_previous[i]);
}

SignalShield::~SignalShield()
{
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    g_message = nullptr;
}

int SignalShield::heldOff() const { return g_count; }
#endif
