// libFuzzer target: a path from the command line as any bytes, its file name classified as
// `open_paths` classifies it. Only images, models and scenes open by name, in any letter case.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/fuzz_seeds.h"
#include "vantolin-ui/app/open_paths.h"

using namespace vantolin::ui;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  vantolin::core::write_fuzz_seeds(*argc, *argv,
                                   {"/home/a/photo.PNG", "model.glb", "scene/Scene.JSON", "./x.gltf", "a.tar.zorb",
                                    "noext", ".hidden", "dir.glb/", "C:\\x\\y.jpg", "part.qesh", "/", ""});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path path(std::string(reinterpret_cast<const char*>(data), size));
  const std::string name = path.filename().string();
  const auto kind = file_kind(name);
  if (kind && *kind != FileKind::Image && *kind != FileKind::Model && *kind != FileKind::Scene) std::abort();
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (file_kind(upper) != kind) std::abort();
  return 0;
}
