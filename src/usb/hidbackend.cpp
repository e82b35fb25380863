/*
 * Keeps one installed backend in an atomic pointer; current() returns it, else hidapiBackend().
 */
#include "usb/hidbackend.h"

#include <atomic>

namespace {
std::atomic<HidBackend*> g_installed{nullptr};
}

HidBackend* HidBackend::current()
{
    HidBackend* b = g_installed.load();
    return b ? b : hidapiBackend();
}

void HidBackend::install(HidBackend* backend) { g_installed.store(backend); }
