// libFuzzer target: a bundle cut from any bytes (scene.json, then files "name\n" + bytes between
// "\0\0" marks) opened from memory and planned for saving; no path outside it is ever asked for.
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/fuzz_seeds.h"
#include "vantolin-core/scene/bundle.h"

using namespace vantolin::core;

namespace {

class MemoryReader final : public BundleReader {
 public:
  std::map<std::string, BundleBytes> files;
  Result<BundleBytes> read(std::string_view path) const override {
    if (!is_bundle_relative_path(path) && path != "scene.json") std::abort();
    auto it = files.find(std::string(path));
    if (it == files.end()) return fail("ENOENT: " + std::string(path));
    return it->second;
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  write_fuzz_seeds(
      *argc, *argv,
      {std::string(R"({"manifestVersion":9,"assets":{"meshes":[{"id":"m","file":"d/m.qesh"},{"id":"o","file":"../o"}],)"
                   R"("textures":[{"id":"t","path":"t.zorb","embedded":true},{"id":"s","path":"s.zorb"}]}})") +
           std::string("\0\0m.qesh\nQESH", 13) + std::string("\0\0t.zorb\nZORB", 13)});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view mark("\0\0", 2);
  MemoryReader reader;
  std::vector<std::string> names;
  std::size_t start = 0;
  for (int part = 0; start <= input.size() && part < 64; ++part) {
    std::size_t end = input.find(mark, start);
    if (end == std::string_view::npos) end = input.size();
    std::string_view piece = input.substr(start, end - start);
    std::string name = "scene.json";
    if (part > 0) {
      const std::size_t nl = piece.find('\n');
      name = std::string(piece.substr(0, nl));
      piece = nl == std::string_view::npos ? std::string_view() : piece.substr(nl + 1);
    }
    reader.files[name] = BundleBytes(piece.begin(), piece.end());
    names.push_back(name);
    start = end + mark.size();
  }
  BundleLoadOptions options;
  options.shared_reader = &reader;
  auto loaded = load_bundle(reader, options);
  auto* bundle = std::get_if<LoadedBundle>(&loaded);
  if (!bundle) return 0;
  BundleSaveRequest request;
  request.bundle = bundle;
  request.reader = &reader;
  request.copy_files = names;
  for (const BundleTexture& t : bundle->textures) request.edited_textures.push_back(t.id);
  BundleSavePlan plan = save_bundle_edits(request);
  for (const PlannedFile& f : plan.files) {
    if (!is_bundle_relative_path(f.path)) std::abort();
  }
  return 0;
}
