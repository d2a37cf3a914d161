// The JSON text of a glTF document read into its root object.
#include <string>

#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/common/json/json_reader.h"
#include "foundation/utf8.h"

namespace vantolin::core {

// Decodes the bytes to UTF-8, drops a leading byte order mark and parses the rest, then moves the
// root object out to the caller. Text that does not parse and a root that is no object fail with
// separate messages.
Result<JsonObject> parse_gltf_json(std::span<const std::uint8_t> text) {
  std::string decoded = lossy_utf8(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  std::string_view body = decoded;
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  Result<ParsedJson> parsed = parse_json(body);
  if (!parsed) return fail("The glTF JSON does not parse: " + parsed.error());
  JsonObject* root = parsed->value.if_object();
  if (!root) return fail("The glTF JSON is not an object.");
  return std::move(*root);
}

}  // namespace vantolin::core
