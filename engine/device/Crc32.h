// CRC-32 (IEEE 802.3, the one zlib and PNG use). Detects every error burst up
// to 32 bits, so any single damaged byte of a settings file is caught.
#pragma once

#include <cstdint>
#include <span>

namespace engine {

class Crc32 {
  public:
    // Continues a running checksum: Compute(b, Compute(a)) == Compute(a + b).
    static uint32_t Compute(std::span<const uint8_t> bytes, uint32_t crc = 0);
};

}  // namespace engine
