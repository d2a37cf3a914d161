// Writing HUBO files from float meshes, skin, images and clips.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "hubo/model.h"

namespace hubo {

// The file's bytes, or the first check that failed; never a partial file.
Result<std::vector<uint8_t>> write_hubo(const HuboModel& model);

// Each index as the zigzag LEB128 varint of its step from the one before (from 0).
std::vector<uint8_t> encode_indices(std::span<const uint32_t> indices);

// Four skin weights to four bytes that sum to 255; negative and non-finite weights count as
// 0, and a vertex without weight goes wholly to its first joint.
std::array<uint8_t, 4> weights_to_bytes(const std::array<float, 4>& weights);

}  // namespace hubo
