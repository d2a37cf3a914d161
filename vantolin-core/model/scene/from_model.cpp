// A one-mesh scene bundle around a lone QESH model, and the id helpers every bundle producer uses.
#include "vantolin-core/model/scene/from_model.h"

#include <cstdint>
#include <limits>
#include <vector>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "vantolin-core/model/scene/manifest.h"

namespace vantolin::core {
namespace {

// Turns a single model into the scene.json text of a bundle with one mesh, one node and one plain
// material per material name. bundle_from_model takes the scene, mesh and node name from the file
// name, makes material ids through sanitize_bundle_name and unique_bundle_name, and works out
// bounds and triangle count from the model's arrays. The JSON tree is then handed to
// manifest_json_text. The name helpers hold no state of their own; uniqueness rests on the set the
// caller passes along.
constexpr std::size_t kMaxSanitizedBytes = 48;

// Byte length of the first line: up to LF, CR, U+2028 or U+2029.
std::size_t first_line_length(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' || c == '\r') return i;
    // U+2028 and U+2029 are the UTF-8 bytes E2 80 A8 and E2 80 A9, so the bound on i + 2 keeps a
    // cut-off sequence from being read past the end.
    if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' && (text[i + 2] == '\xA8' || text[i + 2] == '\xA9'))
      return i;
  }
  return text.size();
}

std::string full_lower_case(std::string_view text) {
  const icu::UnicodeString wide =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  icu::UnicodeString lower = wide;
  // The root locale keeps the result the same whatever language the system is set to.
  lower.toLower(icu::Locale::getRoot());
  std::string out;
  lower.toUTF8String(out);
  return out;
}

std::string model_stem(std::string_view file_name) {
  std::string_view stem = after_last_separator(file_name, "/");
  const std::size_t dot = stem.rfind('.');
  // A dot at the very end is not taken as an extension: "props/robot.qesh" gives "robot", while
  // "robot." stays whole. ".qesh" leaves nothing and falls back to "model".
  if (dot != std::string_view::npos && dot + 1 < stem.size()) stem = stem.substr(0, dot);
  return stem.empty() ? std::string("model") : std::string(stem);
}

JsonValue numbers(std::initializer_list<double> values) {
  JsonArray out;
  for (const double v : values) out.emplace_back(v);
  return JsonValue(std::move(out));
}

}  // namespace

std::string_view after_last_separator(std::string_view text, std::string_view separators) {
  const std::string_view line = text.substr(0, first_line_length(text));
  const std::size_t at = line.find_last_of(separators);
  if (at == std::string_view::npos) return text;
  // Later lines stay attached: "a/b\nc/d" split at '/' gives "b\nc/d". The view points into the
  // caller's text.
  return text.substr(at + 1);
}

std::string sanitize_bundle_name(std::string_view name) {
  const std::string lower = full_lower_case(name);
  std::string out;
  bool pending_separator = false;
  for (const char c : lower) {
    const bool kept = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
    if (!kept) {
      pending_separator = true;
      continue;
    }
    // The separator is written just before the next kept character, so none appears at the start
    // or end: " Wood -- Oak!" becomes "wood_oak".
    if (pending_separator && !out.empty()) out += '_';
    pending_separator = false;
    out += c;
  }
  // What is left is plain ASCII, so cutting by bytes cannot split a character. The cut can still
  // leave a '_' at the end.
  if (out.size() > kMaxSanitizedBytes) out.resize(kMaxSanitizedBytes);
  return out;
}

std::string unique_bundle_name(const std::string& candidate, std::set<std::string>& used) {
  std::string result = candidate;
  for (std::uint64_t n = 2; used.contains(result); ++n) result = candidate + "_" + std::to_string(n);
  used.insert(result);
  return result;
}

std::string bundle_from_model(std::string_view file_name, const qesh::QeshModel& model,
                              std::string_view generator_version, std::string_view exported_at) {
  const std::string stem = model_stem(file_name);
  // Seeding the set with the stem keeps a material id from matching the mesh id.
  std::set<std::string> used{stem};

  std::vector<std::string> names = model.materials;
  if (names.empty()) names.emplace_back("default");
  JsonArray material_entries;
  JsonArray material_ids;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string s = sanitize_bundle_name(names[i]);
    // The names "Wood", "wood!" and "" become mat_wood, mat_wood_2 and mat_slot_2.
    const std::string id = unique_bundle_name(s.empty() ? "mat_slot_" + std::to_string(i) : "mat_" + s, used);
    material_ids.emplace_back(id);
    material_entries.emplace_back(JsonObject::from_pairs({
        {"id", id},
        {"sourceName", names[i].empty() ? id : names[i]},
        {"color", numbers({1, 1, 1})},
        {"specularColor", numbers({0, 0, 0})},
        {"shininess", 1},
        {"textureSlots", JsonArray{}},
        {"cullMode", "none"},
    }));
  }

  constexpr double kInf = std::numeric_limits<double>::infinity();
  double lo[3] = {kInf, kInf, kInf};
  double hi[3] = {-kInf, -kInf, -kInf};
  for (std::size_t i = 0; i < model.corners.size(); ++i) {
    // Corners are a flat x, y, z list, so i % 3 is the axis. NaN fails both comparisons and is
    // skipped.
    const double v = model.corners[i];
    if (v < lo[i % 3]) lo[i % 3] = v;
    if (v > hi[i % 3]) hi[i % 3] = v;
  }
  // Without one full corner the box would keep its infinite starting values, so it collapses to
  // the origin.
  if (model.corners.size() < 3) {
    for (int a = 0; a < 3; ++a) lo[a] = hi[a] = 0;
  }

  double tri_count = 0;
  // A polygon with n corners splits into n - 2 triangles, so sides of 3, 4 and 5 add 1 + 2 + 3 =
  // 6.
  for (std::size_t s = 0; s < model.sideCount && s < model.sideKinds.size(); ++s)
    tri_count += static_cast<double>(model.sideKinds[s]) - 2;

  JsonObject mesh = JsonObject::from_pairs({
      {"id", stem},
      {"file", std::string(file_name)},
      {"sourceName", stem},
      {"vertexCount", static_cast<double>(model.cornerCount)},
      {"triCount", tri_count},
      {"hasUVs", model.loopAttributes.contains("UV")},
      {"hasVertexColors", model.loopAttributes.contains("Color")},
      {"bounds",
       JsonObject::from_pairs({{"min", numbers({lo[0], lo[1], lo[2]})}, {"max", numbers({hi[0], hi[1], hi[2]})}})},
  });
  if (material_ids.size() == 1) mesh.insert("material", material_ids.front());
  else mesh.insert("materials", JsonValue(std::move(material_ids)));
  mesh.insert("kind", model.skeleton ? "skinned" : "static");

  JsonObject node = JsonObject::from_pairs({
      {"i", 0},
      {"n", stem},
      {"t", numbers({0, 0, 0})},
      {"r", numbers({0, 0, 0, 1})},
      {"s", numbers({1, 1, 1})},
      {"type", "mesh"},
      {"mesh", stem},
      {"role", "none"},
  });

  JsonObject root = JsonObject::from_pairs({
      {"manifestVersion", 9},
      {"generator", "vantolin"},
      {"generatorVersion", std::string(generator_version)},
      {"exportedAt", std::string(exported_at)},
      {"sceneName", stem},
      {"exportUnit", "scene"},
      {"units", "meters"},
      {"upAxis", "Z"},
      {"forwardAxis", "-Y"},
      {"assets", JsonObject::from_pairs({{"meshes", JsonArray{JsonValue(std::move(mesh))}},
                                         {"materials", std::move(material_entries)},
                                         {"textures", JsonArray{}}})},
      {"nodes", JsonArray{JsonValue(std::move(node))}},
      {"roots", numbers({0})},
      {"extensions", JsonObject{}},
  });
  return manifest_json_text(JsonValue(std::move(root)));
}

}  // namespace vantolin::core
