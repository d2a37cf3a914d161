// The glTF binary container as the animation reader takes it apart: JSON document and BIN chunk.
#include "vantolin-core/model/anim/glb.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "vantolin-core/model/anim/js_value.h"
#include "vantolin-core/common/json/json_reader.h"
#include "foundation/utf8.h"

namespace vantolin::core {
namespace {

// Splits a GLB into its parsed root object and a copy of its BIN payload. parse_glb_container
// checks the magic, walks the chunks with read_u32 while only noting where the BIN lies, and
// copies it once the walk is over, so the result does not refer to the input.
constexpr std::uint32_t kChunkJson = 0x4E4F534A;
constexpr std::uint32_t kChunkBin = 0x004E4942;

std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::uint64_t at) {
  return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
         std::uint32_t{bytes[at + 3]} << 24;
}

}  // namespace

Result<GlbParts> parse_glb_container(std::span<const std::uint8_t> bytes) {
  // 20 bytes are the 12-byte header and one 8-byte chunk header, so the length read at offset 8 is
  // in range.
  if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0) return fail("not a GLB");
  const std::uint64_t size = bytes.size();
  std::uint64_t limit = read_u32(bytes, 8);
  // A declared length of 0 or beyond the input gives way to the real size.
  if (limit == 0 || limit > size) limit = size;

  std::optional<JsonValue> document;
  std::span<const std::uint8_t> bin;
  std::uint64_t pos = 12;
  while (pos + 8 <= limit) {
    const std::uint64_t length = read_u32(bytes, pos);
    const std::uint32_t type = read_u32(bytes, pos + 4);
    const std::uint64_t payload = pos + 8;
    // A chunk cut short ends the walk without an error; what was found before it still counts.
    if (payload + length > size) break;
    if (type == kChunkBin) {
      bin = bytes.subspan(payload, length);
    } else if (type == kChunkJson && !(document && json_truthy(*document))) {
      std::string text = lossy_utf8(std::string_view(reinterpret_cast<const char*>(bytes.data() + payload), length));
      std::string_view body = text;
      if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
      auto parsed = parse_json(body);
      if (!parsed) return fail(parsed.error());
      document = std::move(parsed->value);
    }
    // Chunks start on multiples of 4: a payload at 20 of 5 bytes puts the next header at 28.
    pos = (payload + length + 3) / 4 * 4;
  }
  if (!document || !document->if_object()) return fail("no JSON chunk");
  GlbParts parts;
  parts.root = std::move(*document->if_object());
  parts.bin.assign(bin.begin(), bin.end());
  parts.glb_length = size;
  return parts;
}

}  // namespace vantolin::core
