// The light GLB reader: the chunk walk, the summary, the extension notes and the texture slots.
#include "vantolin-ui/models/glb.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace vantolin::ui {

namespace {

// Both chunk types are compared with values from u32_at, which takes the low byte first, so
// 0x4E4F534A matches the file bytes 4A 53 4F 4E, the letters JSON.
constexpr std::uint32_t kJsonChunk = 0x4E4F534A;
constexpr std::uint32_t kBinChunk = 0x004E4942;
constexpr int kMaxDepth = 128;

// Does no bounds check: the caller must know that at + 3 lies inside the span. parse_glb ensures
// this with its 20-byte minimum and its p + 8 <= limit loop condition. Each byte is widened before
// the shift, so the top byte does not land in a sign bit.
std::uint32_t u32_at(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}

// Deep nesting and a byte-order mark are refused before the tree is built.
bool nesting_within_limit(std::span<const std::uint8_t> text) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (std::uint8_t c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '[' || c == '{') {
      // The 128th open level still passes and the 129th is refused. Surplus closing brackets only
      // push the count below zero here; the parser is left to reject them.
      if (++depth > kMaxDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

std::optional<GlbJson> parse_json_chunk(std::span<const std::uint8_t> text) {
  // The mark has to be checked by hand because the JSON library would skip it and accept the text.
  if (text.size() >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF) return std::nullopt;
  if (!nesting_within_limit(text)) return std::nullopt;
  // With exceptions off, malformed text comes back as a discarded value, which the next line turns
  // into none.
  GlbJson json = GlbJson::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return std::nullopt;
  return json;
}

// Accepts null and non-objects and answers null for them, so lookups can be nested, as in
// member(member(x, "a"), "b"), without a check at each level. The pointer refers into the tree and
// lasts only as long as that tree is alive and unmodified.
const GlbJson* member(const GlbJson* object, const char* key) {
  if (!object || !object->is_object()) return nullptr;
  auto it = object->find(key);
  return it == object->end() ? nullptr : &*it;
}

// A member of another type counts as absent, so callers can iterate over the result after a single
// null check.
const GlbJson* array_member(const GlbJson* object, const char* key) {
  const GlbJson* value = member(object, key);
  return value && value->is_array() ? value : nullptr;
}

std::uint64_t array_length(const GlbJson* object, const char* key) {
  const GlbJson* array = array_member(object, key);
  return array ? array->size() : 0;
}

// A number that stands for an index: negative, NaN and fractional values give none; huge values
// saturate.
std::optional<std::uint64_t> integral_number(const GlbJson* value) {
  if (!value) return std::nullopt;
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  // Non-negative integers are parsed as unsigned and were returned above, so a value still typed
  // as integer here is a signed one.
  if (value->is_number_integer()) return std::nullopt;  // negative
  if (!value->is_number_float()) return std::nullopt;
  const double d = value->get<double>();
  // Whole floats are accepted: 2.0 gives 2, while 2.5 and -1.0 give none.
  if (std::isnan(d) || d < 0 || std::floor(d) != d) return std::nullopt;
  // The constant is 2^64, the first double too large for the result type; casting it or anything
  // above would be undefined. The saturated maximum then fails the callers' range checks like any
  // other index that is too large.
  if (d >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(d);
}

// Compares against the room left above a, so the test itself cannot wrap. Counts come straight
// from the file and may be arbitrarily large.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// One extension that extension_notes can explain: the name must match the file's spelling exactly,
// and the description is the wording shown for it.
struct NoteRow {
  std::string_view name;
  std::string_view description;
};
constexpr std::array<NoteRow, 2> kNoteRows{
    {{"EXT_meshopt_compression", "meshopt compression"}, {"KHR_texture_basisu", "KTX2/Basis textures"}}};

std::string join(const std::vector<std::string>& parts, std::string_view with) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += with;
    out += parts[i];
  }
  return out;
}

}  // namespace

// Walks the chunks and returns the first JSON chunk parsed, plus the first binary chunk if there
// is one. The binary part is a span into `bytes`, not a copy, so the buffer must outlive the view.
std::optional<GlbView> parse_glb(std::span<const std::uint8_t> bytes) {
  // 12 bytes of file header and 8 of the first chunk header, which makes the fixed reads at 8 and
  // 16 valid.
  if (bytes.size() < 20) return std::nullopt;
  if (bytes[0] != 'g' || bytes[1] != 'l' || bytes[2] != 'T' || bytes[3] != 'F') return std::nullopt;
  if (u32_at(bytes, 16) != kJsonChunk) return std::nullopt;
  const std::uint64_t total = u32_at(bytes, 8);
  const std::uint64_t size = bytes.size();
  // The declared total may be zero or larger than the buffer, and then the real size bounds the
  // walk. A smaller total ends it early, so bytes appended after the model are not read as chunks.
  const std::uint64_t limit = total == 0 ? size : std::min(total, size);
  std::optional<GlbJson> json;
  std::optional<std::span<const std::uint8_t>> bin;
  std::uint64_t p = 12;
  while (p + 8 <= limit) {
    const std::uint64_t n = u32_at(bytes, p);
    const std::uint32_t type = u32_at(bytes, p + 4);
    // A chunk that runs past the buffer ends the walk but keeps what was found before it, so a
    // cut-off binary chunk still leaves a readable JSON tree. The sums are 64-bit, so a length
    // near 2^32 cannot wrap.
    if (p + 8 + n > size) break;
    const auto data = bytes.subspan(p + 8, n);
    if (type == kBinChunk) {
      if (!bin) bin = data;
    } else if (type == kJsonChunk && !json) {
      json = parse_json_chunk(data);
      if (!json) return std::nullopt;
    }
    // Chunks start on 4-byte boundaries even when the stored length leaves out the padding: n = 5
    // skips 3 more bytes, n = 8 skips none.
    p += 8 + n + (4 - n % 4) % 4;
  }
  if (!json) return std::nullopt;
  return GlbView{std::move(*json), bin};
}

// None means the container or its JSON could not be read. A readable tree whose root is not an
// object gives a default summary instead.
std::optional<GlbSummary> inspect_glb(std::span<const std::uint8_t> bytes) {
  std::optional<GlbView> view = parse_glb(bytes);
  if (!view) return std::nullopt;
  GlbSummary summary;
  const GlbJson* root = &view->json;
  if (!root->is_object()) return summary;
  const GlbJson* accessors = array_member(root, "accessors");
  if (const GlbJson* meshes = array_member(root, "meshes")) {
    for (const GlbJson& mesh : *meshes) {
      const GlbJson* primitives = array_member(&mesh, "primitives");
      if (!primitives) continue;
      for (const GlbJson& primitive : *primitives) {
        const GlbJson* position = member(member(&primitive, "attributes"), "POSITION");
        // Stricter than integral_number: an index written as 3.0 is skipped here. The vertex count
        // sums the position accessor of each primitive, so two primitives sharing one accessor of
        // 100 vertices add 200.
        if (!position || !position->is_number_unsigned() || !accessors) continue;
        const std::uint64_t p = position->get<std::uint64_t>();
        if (p >= accessors->size()) continue;
        const GlbJson* count = member(&(*accessors)[p], "count");
        if (count && count->is_number_unsigned())
          summary.vertex_count = saturating_add(summary.vertex_count, count->get<std::uint64_t>());
      }
    }
  }
  summary.mesh_count = array_length(root, "meshes");
  summary.animation_count = array_length(root, "animations");
  if (const GlbJson* animations = array_member(root, "animations"))
    for (const GlbJson& animation : *animations) {
      const GlbJson* channels = array_member(&animation, "channels");
      // An animation without channels moves nothing, so it is counted in animation_count but does
      // not set this flag.
      if (channels && !channels->empty()) summary.has_animation_channels = true;
    }
  return summary;
}

std::optional<GlbExtensions> glb_extensions(std::span<const std::uint8_t> bytes) {
  std::optional<GlbView> view = parse_glb(bytes);
  if (!view) return std::nullopt;
  GlbExtensions extensions;
  extensions.used = json_string_list(member(&view->json, "extensionsUsed"));
  extensions.required = json_string_list(member(&view->json, "extensionsRequired"));
  return extensions;
}

// Tolerates a missing or mistyped list: null or a non-array gives an empty result, and elements
// that are not strings are dropped.
std::vector<std::string> json_string_list(const GlbJson* value) {
  std::vector<std::string> out;
  if (!value || !value->is_array()) return out;
  for (const GlbJson& element : *value)
    if (element.is_string()) out.push_back(element.get<std::string>());
  return out;
}

// Merges both lists without duplicates in order of first appearance: used {A, B} and required {B,
// C} give A, B, C.
std::vector<std::string> glb_extension_names(const GlbExtensions& extensions) {
  std::vector<std::string> names;
  auto add = [&](const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  for (const std::string& name : extensions.used) add(name);
  for (const std::string& name : extensions.required) add(name);
  return names;
}

std::optional<std::string> extension_notes(const GlbExtensions& extensions) {
  std::vector<std::string> descriptions;
  std::vector<std::string> names;
  // Looks at required extensions only, since a file can be read without those it merely uses.
  // Required names with no row are passed over, so none means no known note applies, not that
  // nothing is required.
  for (const std::string& name : extensions.required)
    for (const NoteRow& row : kNoteRows)
      if (name == row.name) {
        descriptions.emplace_back(row.description);
        names.emplace_back(row.name);
      }
  if (names.empty()) return std::nullopt;
  return "requires " + join(descriptions, ", ") + " (" + join(names, ", ") + "), which isn't supported yet";
}

// ---- Texture slots ------------------------------------------------------------------------

namespace {

// Indexed by the numeric value of ModelTextureSlot, as is kSlotSuffixes. Both arrays, the loop
// bound in slot_references and the enum's order must change together.
constexpr std::array<std::string_view, 5> kSlotLabels{"base colour", "metallic-roughness", "normal map", "occlusion",
                                                      "emissive"};
constexpr std::array<std::string_view, 5> kSlotSuffixes{"", "metallicRoughness", "normal", "occlusion", "emissive"};

struct SlotReference {
  TextureUser user;
  std::uint64_t texture = 0;
};

// The member a slot reads: the first of its names that is present.
const GlbJson* slot_member(const GlbJson& material, ModelTextureSlot slot) {
  const GlbJson* pbr = member(&material, "pbrMetallicRoughness");
  const GlbJson* sg = member(member(&material, "extensions"), "KHR_materials_pbrSpecularGlossiness");
  // Presence decides, not usability: a baseColorTexture without a valid index still hides the
  // diffuseTexture of the specular-glossiness extension.
  auto first = [](const GlbJson* a, const GlbJson* b) { return a ? a : b; };
  switch (slot) {
    case ModelTextureSlot::BaseColour: return first(member(pbr, "baseColorTexture"), member(sg, "diffuseTexture"));
    case ModelTextureSlot::MetallicRoughness:
      return first(member(pbr, "metallicRoughnessTexture"), member(sg, "specularGlossinessTexture"));
    case ModelTextureSlot::NormalMap: return member(&material, "normalTexture");
    case ModelTextureSlot::Occlusion: return member(&material, "occlusionTexture");
    case ModelTextureSlot::Emissive: return member(&material, "emissiveTexture");
  }
  return nullptr;
}

// Lists material by material, and within each in slot order. That order reaches the user lists in
// read_model_textures, where the first user supplies the file name. Texture indices are not yet
// checked against the texture array.
std::vector<SlotReference> slot_references(const GlbJson& root) {
  std::vector<SlotReference> refs;
  const GlbJson* materials = array_member(&root, "materials");
  if (!materials) return refs;
  for (std::size_t i = 0; i < materials->size(); ++i) {
    const GlbJson& material = (*materials)[i];
    if (!material.is_object()) continue;
    const GlbJson* name = member(&material, "name");
    // An unnamed material is called by its array position, so the third one becomes "Material 2".
    const std::string material_name =
        name && name->is_string() ? name->get<std::string>() : "Material " + std::to_string(i);
    for (std::uint8_t s = 0; s < 5; ++s) {
      const auto slot = static_cast<ModelTextureSlot>(s);
      const GlbJson* index = member(slot_member(material, slot), "index");
      if (!index || !index->is_number()) continue;
      std::optional<std::uint64_t> t = integral_number(index);
      if (!t) continue;
      refs.push_back({{material_name, i, slot}, *t});
    }
  }
  return refs;
}

// The image a texture draws from: its "source", else the first extension (by name) with one.
std::optional<std::uint64_t> texture_source(const GlbJson& texture) {
  const GlbJson* source = member(&texture, "source");
  // A numeric source settles the matter even when it is unusable: -1 gives none without trying the
  // extensions. Inside the extensions, an unusable number moves on to the next one.
  if (source && source->is_number()) return integral_number(source);
  const GlbJson* extensions = member(&texture, "extensions");
  if (!extensions || !extensions->is_object()) return std::nullopt;
  for (const auto& [name, extension] : extensions->items()) {
    const GlbJson* s = member(&extension, "source");
    if (s && s->is_number())
      if (std::optional<std::uint64_t> index = integral_number(s)) return index;
  }
  return std::nullopt;
}

// Used when neither the image nor its URI names a type. Each size test comes first so the byte
// reads stay in range; for WebP the four bytes between RIFF and WEBP hold a length and are not
// compared.
std::string sniff_mime(std::span<const std::uint8_t> b) {
  if (b.size() > 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') return "image/png";
  if (b.size() > 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return "image/jpeg";
  if (b.size() > 12 && b[0] == 'R' && b[1] == 'I' && b[2] == 'F' && b[3] == 'F' && b[8] == 'W' && b[9] == 'E' &&
      b[10] == 'B' && b[11] == 'P')
    return "image/webp";
  return "application/octet-stream";
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool valid_utf8(const std::vector<std::uint8_t>& b) {
  std::size_t i = 0;
  while (i < b.size()) {
    const std::uint8_t c = b[i];
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    // Lead bytes C0 and C1 are left out because they could only encode values below 0x80, which
    // take a single byte.
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      cp = c & 0x07;
    } else return false;
    for (std::size_t k = 1; k <= n; ++k) {
      if (i + k >= b.size() || (b[i + k] & 0xC0) != 0x80) return false;
      cp = cp << 6 | (b[i + k] & 0x3F);
    }
    // Catches what the lead byte alone cannot: overlong forms (E0 80 80 decodes to 0), surrogates
    // (ED A0 80 is D800) and values above 10FFFF (F4 90 80 80 is 110000).
    if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += n + 1;
  }
  return true;
}

}  // namespace

std::string_view texture_slot_label(ModelTextureSlot slot) { return kSlotLabels[static_cast<std::size_t>(slot)]; }

std::string_view mime_extension(std::string_view mime) {
  if (mime == "image/png") return "png";
  if (mime == "image/jpeg") return "jpg";
  if (mime == "image/webp") return "webp";
  if (mime == "image/ktx2") return "ktx2";
  if (mime == "image/avif") return "avif";
  return "bin";
}

// Handles base64 and percent-encoded payloads. Either form refuses the whole URI on a bad
// character or on any further header parameter, so "data:image/png;charset=x,..." gives none.
std::optional<DataUri> decode_data_uri(std::string_view uri) {
  if (uri.size() <= 4 || !uri.starts_with("data:")) return std::nullopt;
  const std::string_view rest = uri.substr(5);
  const std::size_t comma = rest.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  std::string_view header = rest.substr(0, comma);
  const std::string_view payload = rest.substr(comma + 1);
  DataUri out;
  if (header.size() > 6 && header.ends_with(";base64")) {
    header.remove_suffix(7);
    if (header.find(';') != std::string_view::npos) return std::nullopt;
    std::uint32_t bits = 0;
    int held = 0;
    for (char c : payload) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r') continue;
      // Padding ends the payload; it is not required, and leftover bits that do not fill a byte
      // are dropped.
      if (c == '=') break;
      const int v = base64_value(c);
      if (v < 0) return std::nullopt;
      // At most 12 bits are ever pending, so 24 are ample; the mask keeps old bits from piling up.
      // For "TW", 19 and 22 combine to 1238, and shifting out the 4 held bits gives 77, the letter
      // M.
      bits = (bits << 6 | std::uint32_t(v)) & 0xFFFFFF;
      held += 6;
      if (held >= 8) {
        held -= 8;
        out.bytes.push_back(static_cast<std::uint8_t>(bits >> held));
      }
    }
  } else {
    if (header.find(';') != std::string_view::npos) return std::nullopt;
    for (std::size_t i = 0; i < payload.size(); ++i) {
      if (payload[i] != '%') {
        out.bytes.push_back(static_cast<std::uint8_t>(payload[i]));
        continue;
      }
      // The percent sign needs two characters after it; "%4" at the end of the payload is refused
      // rather than read past.
      if (payload.size() - i < 3) return std::nullopt;
      const char a = payload[i + 1];
      const char b = payload[i + 2];
      int value = -1;
      if (a == '+' && hex_digit(b) >= 0) value = hex_digit(b);
      else if (hex_digit(a) >= 0 && hex_digit(b) >= 0) value = hex_digit(a) * 16 + hex_digit(b);
      if (value < 0) return std::nullopt;
      out.bytes.push_back(static_cast<std::uint8_t>(value));
      // Together with the loop's own increment this steps over all three characters of the escape.
      i += 2;
    }
    // Without base64 the decoded bytes must be text. A payload starting with %89, as a PNG would,
    // is refused because 0x89 cannot begin a UTF-8 character.
    if (!valid_utf8(out.bytes)) return std::nullopt;
  }
  if (!header.empty()) out.mime = std::string(header);
  return out;
}

// First works out which material slots use each image, following material to texture to image,
// then locates each image's bytes in the binary chunk or a data URI. Images that cannot be located
// are skipped, so a position in the result can differ from image_index.
std::vector<EmbeddedImage> read_model_textures(const SharedGlb& glb) {
  std::vector<EmbeddedImage> out;
  if (!glb) return out;
  std::optional<GlbView> view = parse_glb(*glb);
  if (!view || !view->json.is_object()) return out;
  const GlbJson& root = view->json;
  const GlbJson* images = array_member(&root, "images");
  if (!images || images->empty()) return out;
  const std::size_t n = images->size();
  std::vector<std::vector<TextureUser>> users(n);
  const GlbJson* textures = array_member(&root, "textures");
  for (SlotReference& ref : slot_references(root)) {
    if (!textures || ref.texture >= textures->size()) continue;
    const GlbJson& texture = (*textures)[ref.texture];
    if (!texture.is_object()) continue;
    std::optional<std::uint64_t> s = texture_source(texture);
    if (!s || *s >= n) continue;
    auto& list = users[*s];
    // Users are compared by material name and slot, not by material index, so two materials with
    // the same name using an image in the same slot are listed once.
    const bool seen = std::any_of(list.begin(), list.end(), [&](const TextureUser& u) {
      return u.material_name == ref.user.material_name && u.slot == ref.user.slot;
    });
    if (!seen) list.push_back(std::move(ref.user));
  }
  const GlbJson* views = array_member(&root, "bufferViews");
  // Turns offsets within the binary chunk into offsets within the whole file, since the images
  // below share the file's buffer. If the chunk data starts at 1028, a view at byteOffset 64
  // starts at 1092.
  const std::size_t bin_offset = view->bin ? std::size_t(view->bin->data() - glb->data()) : 0;
  for (std::size_t i = 0; i < n; ++i) {
    const GlbJson& image = (*images)[i];
    if (!image.is_object()) continue;
    EmbeddedImage embedded;
    std::optional<std::string> mime;
    if (const GlbJson* m = member(&image, "mimeType"); m && m->is_string()) mime = m->get<std::string>();
    const GlbJson* buffer_view = member(&image, "bufferView");
    // Without a binary chunk a bufferView cannot be resolved, and the image's URI is tried
    // instead. With one, a bad view skips the image and its URI is not consulted.
    if (view->bin && buffer_view && buffer_view->is_number()) {
      std::optional<std::uint64_t> index = integral_number(buffer_view);
      if (!index || !views || *index >= views->size()) continue;
      const GlbJson& bv = (*views)[*index];
      if (!bv.is_object()) continue;
      // Buffer 0 is the one backed by the binary chunk; a view that names no buffer is taken to
      // mean it.
      if (const GlbJson* buffer = member(&bv, "buffer"))
        if (!buffer->is_number() || buffer->get<double>() != 0) continue;
      const std::uint64_t offset = integral_number(member(&bv, "byteOffset")).value_or(0);
      const std::uint64_t length = integral_number(member(&bv, "byteLength")).value_or(0);
      const std::uint64_t bin_size = view->bin->size();
      // The offset is tested first so the subtraction cannot wrap. Adding offset and length
      // instead could overflow, as both may be saturated values.
      if (offset > bin_size || length > bin_size - offset) continue;
      // Sharing ownership of the file avoids copying the image and keeps its bytes alive after the
      // caller lets go of the model.
      embedded.storage = glb;
      embedded.offset = bin_offset + offset;
      embedded.size = length;
    } else {
      const GlbJson* uri = member(&image, "uri");
      if (!uri || !uri->is_string()) continue;
      const std::string& text = uri->get_ref<const std::string&>();
      if (text.size() < 5 || !text.starts_with("data:")) continue;
      std::optional<DataUri> data = decode_data_uri(text);
      if (!data) continue;
      if (!mime) mime = data->mime;
      // The size must be taken before the next line moves the bytes away.
      embedded.size = data->bytes.size();
      embedded.storage = std::make_shared<const std::vector<std::uint8_t>>(std::move(data->bytes));
    }
    if (embedded.size == 0) continue;
    // The image's own mimeType wins over the URI's type, and the bytes are examined only when
    // neither gave one. Storage, offset and size must be set by now because bytes() reads through
    // them.
    embedded.mime = mime ? *mime : sniff_mime(embedded.bytes());
    embedded.users = std::move(users[i]);
    embedded.image_index = i;
    embedded.foreign = embedded.mime != "image/png" && embedded.mime != "image/jpeg" && embedded.mime != "image/webp";
    std::string base;
    if (const GlbJson* name = member(&image, "name"); name && name->is_string()) base = name->get<std::string>();
    else if (!embedded.users.empty()) base = embedded.users.front().material_name;
    else base = "image_" + std::to_string(i);
    // The first user decides the suffix, even when the image has its own name. An unnamed image
    // used first as the normal map of "Wood" becomes "Wood_normal.png"; base colour adds nothing.
    // Names can repeat between images.
    if (!embedded.users.empty() && embedded.users.front().slot != ModelTextureSlot::BaseColour)
      base += "_" + std::string(kSlotSuffixes[static_cast<std::size_t>(embedded.users.front().slot)]);
    embedded.file_name = base + "." + std::string(mime_extension(embedded.mime));
    out.push_back(std::move(embedded));
  }
  return out;
}

// The type is checked before use, as an undecodable image stays so in any slot. After that one
// data slot is enough: an image serving as both base colour and normal map gets the normal map
// label. None means there is nothing special to tell.
std::optional<std::string> texture_status_label(const EmbeddedImage& image) {
  if (image.foreign) return image.mime + " cannot be decoded here";
  for (const TextureUser& user : image.users)
    if (user.slot == ModelTextureSlot::MetallicRoughness || user.slot == ModelTextureSlot::NormalMap ||
        user.slot == ModelTextureSlot::Occlusion)
      return std::string(texture_slot_label(user.slot)) + ", written back as it is";
  if (image.users.empty()) return "not used by any material";
  return std::nullopt;
}

std::string texture_users_text(const EmbeddedImage& image) {
  std::string out;
  for (std::size_t i = 0; i < image.users.size(); ++i) {
    if (i) out += ", ";
    // The escaped bytes are the UTF-8 middle dot, giving for example "Wood · base colour, Wood ·
    // emissive". An image without users gives an empty string.
    out += image.users[i].material_name + " \xC2\xB7 " + std::string(texture_slot_label(image.users[i].slot));
  }
  return out;
}

}  // namespace vantolin::ui
