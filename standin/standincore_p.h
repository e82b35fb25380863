#pragma once

#include <memory>

class HidConnection;
struct StandinCore;

// Internal entry points for the backend, which holds amplifiers only weakly.

// A connection when the amplifier is plugged and has these IDs, else null.
std::unique_ptr<HidConnection> standinOpen(const std::shared_ptr<StandinCore>& core, unsigned short vendorId,
                                           unsigned short productId);
void standinRemoveListener(const std::shared_ptr<StandinCore>& core, int id);
// Whether the amplifier is on the bus, with its IDs.
bool standinPlugged(const std::shared_ptr<StandinCore>& core, unsigned short* vendorId, unsigned short* productId);
