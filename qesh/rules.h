// Rules of the file that both the reader and the writer enforce, with the reader's texts, so
// that the writer refuses exactly what the reader would.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qesh::detail {

// Side `side`'s edges (indices into `edges`, which holds a, b per edge) must touch exactly
// as many distinct corners as it has edges, and each edge must share exactly one corner with
// the next around the cycle. The reader's §4.3.8 text, or none.
std::optional<std::string> side_shape_problem(std::span<const std::uint16_t> edges,
                                              std::span<const std::uint16_t> side_edges, std::size_t side);

// §4.3.V2: a channel's default mode above CONSTANT.
std::string default_mode_message(std::size_t track, std::string_view channel, std::uint8_t mode);
// §4.3.V1: a key's stored mode byte whose effective mode is above CONSTANT.
std::string key_mode_message(std::size_t track, std::string_view channel, std::size_t key, std::uint8_t stored,
                             std::uint8_t effective);
// §4.3.B5: value number `k` of "Bone Indices" at or above the bone count.
std::string bone_index_message(std::size_t k, double value, std::size_t bone_count);
// §4.3.B6: one skinning attribute without the other.
std::string skinning_pair_message(bool weights_present);

}  // namespace qesh::detail
