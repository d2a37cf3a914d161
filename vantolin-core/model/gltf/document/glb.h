// The binary glTF container: a 12-byte header, a JSON chunk and an optional BIN chunk.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/json/json.h"

namespace vantolin::core {

// The two payloads of a .glb, as views of the file's bytes (they live as long as it does).
struct GlbChunks {
  std::span<const std::uint8_t> json;                // exactly the JSON chunk's length
  std::optional<std::span<const std::uint8_t>> bin;  // exactly the BIN chunk's length
};

// Splits a .glb; anything after the BIN chunk is ignored.
Result<GlbChunks> read_glb_container(std::span<const std::uint8_t> file);

// The root object of a glTF JSON text (a JSON chunk or a whole .gltf file): invalid UTF-8
// reads as U+FFFD and a leading byte-order mark is skipped.
Result<JsonObject> parse_gltf_json(std::span<const std::uint8_t> text);

// A .glb of the JSON text (padded with spaces) and, when it is not empty, the binary
// buffer (padded with zeros). Refuses a file of 4 GiB or more, which the 32-bit length
// fields cannot describe.
Result<std::vector<std::uint8_t>> pack_glb(std::span<const std::uint8_t> json, std::span<const std::uint8_t> bin);
// `pack_glb` made in the binary buffer's own storage: the header and JSON move in before it,
// so that a large buffer is not copied into a second one.
Result<std::vector<std::uint8_t>> pack_glb_around(std::span<const std::uint8_t> json, std::vector<std::uint8_t> bin);
// `pack_glb` of a binary buffer given as pieces laid one after another.
Result<std::vector<std::uint8_t>> pack_glb_pieces(std::span<const std::uint8_t> json,
                                                  std::span<const std::span<const std::uint8_t>> bin);

}  // namespace vantolin::core
