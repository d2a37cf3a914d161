// Reading HUBO files: every byte is checked and the first problem is the message.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "hubo/model.h"

namespace hubo {

Result<HuboFile> read_hubo(std::span<const uint8_t> bytes);

// Zigzag LEB128 deltas to `count` indices.
Result<std::vector<uint32_t>> decode_indices(std::span<const uint8_t> data, uint32_t count);

// None when bit 7 is set or a wrap field is 3.
std::optional<ImageSampler> decode_sampler(uint8_t byte);

}  // namespace hubo
