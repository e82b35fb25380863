#pragma once

#include <cstdint>

// Tag words of the upgrade information record (word 0 of the verify and finish records).
// The amplifier's boot loader and the remote unit's boot loader each accept only their own
// tag. The program and the stand-in amplifier must use the same values: include this
// header rather than repeating the numbers.
namespace BootLoaderTags {

// Local upgrade: the amplifier's own application.
constexpr std::uint32_t kLocalUpgradeTag = 0x5AA5C33Cu;
// Remote upgrade: the remote unit attached to the amplifier.
constexpr std::uint32_t kRemoteUpgradeTag = 0xA55A3CC3u;

} // namespace BootLoaderTags
