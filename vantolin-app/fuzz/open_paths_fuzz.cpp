// libFuzzer target: the paths a command line hands to the App, one a line (a line ending in "/"
// is an empty folder, given without that "/"), and after a zero byte the bytes every other path holds; with no zero
// byte the paths hold nothing. Opened through a host that has only those: nothing is written, no more open than were
// given (none when they hold nothing, each failure then logged), and the host is asked only about paths in or beside
// the ones given, and the recipes of the folders above them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/fuzz_seeds.h"
#include "vantolin-app/fuzz/null_host.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/app/open_paths.h"
#include "vantolin-ui/shell/workspaces.h"

using namespace vantolin;
namespace fs = std::filesystem;

namespace {

// `path` lies in `folder`, both taken as written: no "..", no link is followed.
bool lies_in(const fs::path& path, const fs::path& folder) {
  const fs::path p = path.lexically_normal();
  const fs::path base = folder.lexically_normal();
  if (base.empty() || base == ".") return p.is_relative();
  auto [end_base, end_p] = std::mismatch(base.begin(), base.end(), p.begin(), p.end());
  return end_base == base.end() || (std::next(end_base) == base.end() && end_base->empty());
}

// A GLB of one JSON chunk that names no more than its asset.
std::string smallest_glb() {
  const std::string json = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[]}]})";
  std::string padded = json + std::string((4 - json.size() % 4) % 4, ' ');
  const auto u32 = [](std::size_t n) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((n >> (8 * i)) & 0xff);
    return out;
  };
  return "glTF" + u32(2) + u32(12 + 8 + padded.size()) + u32(padded.size()) + "JSON" + padded;
}

std::size_t errors_in(const core::MessageLog& log) {
  return static_cast<std::size_t>(
      std::count_if(log.begin(), log.end(), [](const core::LogEntry& e) { return e.level == core::LogLevel::Error; }));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  std::vector<std::string> seeds = {"/home/a/photo.PNG",
                                    "model.glb\n./tex/a.webp",
                                    "scene/scene.json",
                                    "bundle.qesh",
                                    "/tmp/pack.zip",
                                    "/tmp/pack.zip/",
                                    "level/",
                                    "../up/../x.jpg",
                                    "noext\n\n.hidden",
                                    "C:\\x\\y.tga",
                                    "/a/b.exr\n/a/b.hdr\n/a/c.zorb",
                                    "//",
                                    "a.tar.gz"};
  const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 9, 9, 9, 0};
  if (const auto png = core::encodeRgba8(rgba, 2, 2, 6)) {
    seeds.push_back("/art/tile.png\n/art/tile.tga" + std::string(1, '\0') + std::string(png->begin(), png->end()));
  }
  seeds.push_back("model.glb\n/m/anim.GLB" + std::string(1, '\0') + smallest_glb());
  seeds.push_back("/in/x.zip" + std::string(1, '\0') + "PK\x05\x06" + std::string(18, '\0'));
  core::write_fuzz_seeds(*argc, *argv, seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<ui::Bytes> content;
  if (const std::size_t zero = text.find('\0'); zero != std::string_view::npos) {
    content = ui::Bytes(text.begin() + static_cast<std::ptrdiff_t>(zero) + 1, text.end());
    text = text.substr(0, zero);
  }
  std::vector<fs::path> paths;
  app::fuzzing::NullHost host;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string line(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty()) continue;
    if (line.back() == '/') {
      if (line.size() > 1) line.pop_back();
      host.dirs.insert(line);
    } else if (content) {
      host.files[line] = *content;
    }
    paths.emplace_back(line);
  }
  ui::App app(ui::start_with_workspaces(ui::AppStart{.spawn_workers = false}));
  const std::size_t errors = errors_in(app.log);
  const std::size_t opened = ui::open_paths(app, host, paths);
  if (opened > paths.size() || (!content && opened != 0)) std::abort();
  if (!host.writes.empty()) std::abort();
  if (!content && errors_in(app.log) < errors + paths.size()) std::abort();
  for (const fs::path& asked : host.paths_asked) {
    const bool near = std::any_of(paths.begin(), paths.end(), [&](const fs::path& given) {
      // Recipes are inherited from the folders above, each as its folder.recipe.ron.
      const bool folder_recipe = asked.filename() == "folder.recipe.ron" && lies_in(given, asked.parent_path());
      return lies_in(asked, given) || lies_in(asked, given.parent_path()) || folder_recipe;
    });
    if (!near) {
      std::fprintf(stderr, "asked about %s\n", asked.c_str());
      std::abort();
    }
  }
  return 0;
}
