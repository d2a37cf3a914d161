// libFuzzer target: a profiles file imported from any bytes read as JSON, over the built-in
// profiles and one of the user's. Every imported profile gets an id no other profile has, and
// what imports writes as JSON and imports again to as many profiles.
#include <cstdlib>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/fuzz_seeds.h"
#include "vantolin-core/common/recipe/profiles_file.h"

using namespace vantolin::core;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The file our own export writes, every built-in profile and a user's beside them, then hand-made odd ones.
  Profile mine{.id = "mine", .name = "Mine"};
  const std::string exported = profiles_to_json(profiles_with_builtins(std::span(&mine, 1)));
  write_fuzz_seeds(
      *argc, *argv,
      {exported, R"([{"id":"texture-256","name":"Texture 256","settings":{"resize":{"enabled":true,"width":256}}}])",
       R"([{"name":"Mine","settings":{}},{"name":"Mine","settings":{"quality":80},"mesh":{"weld":true}},)"
       R"({"name":"Old","mesh":{"simplify":0.5}},{"name":"Odd","texture":false},3,{"name":7}])",
       R"([{"name":"Clip","settings":{},"animation":{"decimate":true,"rot_deg":0.5}}])", R"({"name":"x"})", "[]"});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const nlohmann::json value = nlohmann::json::parse(data, data + size, nullptr, false);
  if (value.is_discarded()) return 0;
  static const std::vector<Profile> existing = [] {
    Profile mine{.id = "mine", .name = "Mine"};
    return profiles_with_builtins(std::span(&mine, 1));
  }();
  const ProfilesImport imported = import_profiles_text(value, existing);
  std::set<std::string> ids;
  for (const Profile& p : existing) ids.insert(p.id);
  for (const Profile& p : imported.profiles) {
    if (p.id.empty() || !ids.insert(p.id).second) std::abort();
  }
  if (imported.profiles.empty()) return 0;
  const nlohmann::json again = nlohmann::json::parse(profiles_to_json(imported.profiles), nullptr, false);
  if (again.is_discarded() || import_profiles_text(again, existing).profiles.size() != imported.profiles.size()) {
    std::abort();
  }
  return 0;
}
