// The eleven sound effects, made from nothing but arithmetic.
#pragma once

#include <cstdint>
#include <vector>

namespace gubbos::forge {

// The plain (unscrambled) bytes of the sample for slot 1..11: unsigned 8-bit, 8000 per second.
// Laid out for the mixer's chunks: see LaidOutForTicks.
std::vector<std::uint8_t> MakeEffectSample(int slot);

}  // namespace gubbos::forge
