// Rules of the file shared by the reader and the writer, with the reader's texts.
#include "qesh/rules.h"

#include <algorithm>

#include "foundation/number_text.h"

namespace qesh::detail {

// Words the refusals for broken rules. Only side_shape_problem tests its rule itself, returning
// nothing for a closed cycle; the other functions just format, so their callers must have found
// the fault first. Its edge indices must be in range and number three or four, as nothing here
// checks that.
std::optional<std::string> side_shape_problem(std::span<const std::uint16_t> edges,
                                              std::span<const std::uint16_t> side_edges, std::size_t side) {
  const std::size_t kind = side_edges.size();
  if (side_is_closed_cycle(edges.data(), side_edges.data(), kind)) return std::nullopt;
  // Room for two corners from each of four edges, the most a side can have.
  std::uint16_t distinct[8];
  std::size_t count = 0;
  for (std::uint16_t e : side_edges) {
    for (std::size_t end = 0; end < 2; ++end) {
      const std::uint16_t c = edges[2 * std::size_t(e) + end];
      if (std::find(distinct, distinct + count, c) == distinct + count) distinct[count++] = c;
    }
  }
  std::string list;
  for (std::size_t j = 0; j < kind; ++j) list += (j ? ", " : "") + std::to_string(side_edges[j]);
  const std::string head = "§4.3.8: side[" + std::to_string(side) + "] edges (" + list + ")";
  // A triangle of edges (0,1), (0,2), (0,3) touches 4 corners and is reported here. A quad listed
  // as (0,1), (2,3), (1,2), (0,3) touches the right 4, but its first two edges share none, so it
  // gets the text below.
  if (count != kind)
    return head + " touch " + std::to_string(count) + " corners; a " + (kind == 3 ? "triangle" : "quad") +
           " must touch " + std::to_string(kind);
  return head + " do not form a closed corner cycle";
}

std::string default_mode_message(std::size_t track, std::string_view channel, std::uint8_t mode) {
  return "§4.3.V2: tracks[" + std::to_string(track) + "]." + std::string(channel) +
         "_default_mode = " + std::to_string(mode) + " not in {LINEAR=0, BEZIER=1, CONSTANT=2}";
}

std::string key_mode_message(std::size_t track, std::string_view channel, std::size_t key, std::uint8_t stored,
                             std::uint8_t effective) {
  return "§4.3.V1: tracks[" + std::to_string(track) + "]." + std::string(channel) + "_keys[" + std::to_string(key) +
         "].mode = " + std::to_string(stored) + " (effective " + std::to_string(effective) +
         ") not in {LINEAR, BEZIER, CONSTANT}";
}

// Four values belong to each corner, so k = 6 is printed as [1][2].
std::string bone_index_message(std::size_t k, double value, std::size_t bone_count) {
  return "§4.3.B5: corner_attribute 'Bone Indices'.data[" + std::to_string(k / 4) + "][" + std::to_string(k % 4) +
         "] = " + vantolin::core::js_number_to_string(value) +
         " out of range (bone_count=" + std::to_string(bone_count) + ")";
}

std::string skinning_pair_message(bool weights_present) {
  const char* present = weights_present ? "Bone Weights" : "Bone Indices";
  const char* absent = weights_present ? "Bone Indices" : "Bone Weights";
  return std::string("§4.3.B6: corner_attribute '") + present + "' present but '" + absent +
         "' absent — skinning attributes must come together";
}

}  // namespace qesh::detail
