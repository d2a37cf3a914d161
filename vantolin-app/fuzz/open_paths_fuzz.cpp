// libFuzzer target: the paths a command line hands to the App, one a line (a path ending in "/"
// is an empty folder), opened through a host that has no files. Nothing is written, nothing
// opens, each path's failure is logged, and the host is asked only about paths in or beside the
// ones given.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/fuzz_seeds.h"
#include "vantolin-app/fuzz/null_host.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/app/open_paths.h"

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

std::size_t errors_in(const core::MessageLog& log) {
  return static_cast<std::size_t>(
      std::count_if(log.begin(), log.end(), [](const core::LogEntry& e) { return e.level == core::LogLevel::Error; }));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  core::write_fuzz_seeds(*argc, *argv,
                         {"/home/a/photo.PNG", "model.glb\n./tex/a.webp", "scene/scene.json", "bundle.qesh",
                          "/tmp/pack.zip", "/tmp/pack.zip/", "level/", "../up/../x.jpg", "noext\n\n.hidden",
                          "C:\\x\\y.tga", "/a/b.exr\n/a/b.hdr\n/a/c.zorb", "//", "a.tar.gz"});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<fs::path> paths;
  app::fuzzing::NullHost host;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string line(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty()) continue;
    if (line.back() == '/') host.dirs.insert(line);
    paths.emplace_back(line);
  }
  ui::App app(ui::AppStart{.spawn_workers = false});
  const std::size_t errors = errors_in(app.log);
  if (ui::open_paths(app, host, paths) != 0) std::abort();
  if (!host.writes.empty()) std::abort();
  if (errors_in(app.log) < errors + paths.size()) std::abort();
  for (const fs::path& asked : host.paths_asked) {
    const bool near = std::any_of(paths.begin(), paths.end(), [&](const fs::path& given) {
      return lies_in(asked, given) || lies_in(asked, given.parent_path());
    });
    if (!near) std::abort();
  }
  return 0;
}
