#pragma once
#include <cstdint>
#include <vector>

namespace eng {
// The engine's byte buffer: owns its memory; empty means "nothing read".
using Bytes = std::vector<uint8_t>;
} // namespace eng
