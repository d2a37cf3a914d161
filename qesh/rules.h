// Rules of the file that both the reader and the writer enforce, with the reader's texts, so
// that the writer refuses exactly what the reader would.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qesh::detail {

// A side's edges (indices into `edges`, which holds a, b per edge; all in range) touch exactly
// as many distinct corners as there are edges, and each shares exactly one corner with the next
// around the cycle. Inline: the reader asks once per side.
inline bool side_is_closed_cycle(const std::uint16_t* edges, const std::uint16_t* side_edges, std::size_t kind) {
  std::uint16_t c[8];
  for (std::size_t j = 0; j < kind; ++j) {
    c[2 * j] = edges[2 * std::size_t(side_edges[j])];
    c[2 * j + 1] = edges[2 * std::size_t(side_edges[j]) + 1];
  }
  // Where each edge meets the one before it: exactly one shared corner, else no cycle.
  std::uint16_t meet[4];
  for (std::size_t j = 0; j < kind; ++j) {
    const std::uint16_t* p = &c[j == 0 ? 2 * kind - 2 : 2 * j - 2];
    const std::uint16_t* q = &c[2 * j];
    const bool first = p[0] == q[0] || p[0] == q[1], second = p[1] == q[0] || p[1] == q[1];
    if (first == second) return false;
    meet[j] = first ? p[0] : p[1];
  }
  // Distinct meeting corners make exactly kind distinct corners; otherwise count them.
  bool apart = true;
  for (std::size_t i = 1; i < kind; ++i)
    for (std::size_t k = 0; k < i; ++k) apart &= meet[i] != meet[k];
  if (apart) return true;
  std::size_t distinct = 0;
  for (std::size_t i = 0; i < 2 * kind; ++i) {
    bool seen = false;
    for (std::size_t k = 0; k < i; ++k) seen |= c[k] == c[i];
    distinct += !seen;
  }
  return distinct == kind;
}

// The reader's §4.3.8 text for side `side` when it is no closed cycle, or none.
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
