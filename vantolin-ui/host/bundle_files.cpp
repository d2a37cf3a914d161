// Bundle files through the host: reading them, and the staged write that leaves no half-written bundle.
#include "vantolin-ui/host/bundle_files.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

namespace vantolin::ui {
namespace {

namespace fs = std::filesystem;

core::Result<void> check_paths(std::span<const BundleFile> files) {
  for (const BundleFile& f : files) {
    if (!core::is_bundle_relative_path(f.path)) return core::fail("Refusing to write outside the target: " + f.path);
  }
  return core::ok();
}

// A new folder beside the target; a stage left by a killed writer is never reused.
core::Result<fs::path> make_stage(const StagingDisk& disk, const fs::path& folder, std::string_view word) {
  static std::atomic<unsigned> counter{0};
  const fs::path parent = folder.parent_path();
  const std::string base =
      "." + folder.filename().string() + "." + std::string(word) + "-" + std::to_string(::getpid()) + "-";
  std::string last_error;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path stage = parent / (base + std::to_string(counter++));
    auto made = disk.make_dir(stage, true);
    if (made) return stage;
    last_error = made.error();
  }
  return core::fail(last_error);
}

// Moves the staged files into a folder that holds files already. Each file replaced is kept in a
// second stage until every file is in, so a failed move puts the earlier ones back and removes the
// folders it made; scene.json goes last, so the folder never shows the new scene over old files.
core::Result<void> move_into_filled(const StagingDisk& disk, const fs::path& stage, const fs::path& folder,
                                    std::span<const BundleFile> files) {
  std::vector<const BundleFile*> order;
  for (const BundleFile& f : files) order.push_back(&f);
  std::stable_partition(order.begin(), order.end(), [](const BundleFile* f) {
    return fs::path(f->path).lexically_normal() != fs::path("scene.json");
  });
  struct Moved {
    fs::path to;
    std::optional<fs::path> kept;  // the file it replaced
  };
  std::vector<Moved> moved;
  std::vector<fs::path> made_dirs;
  std::optional<fs::path> keep_stage;
  auto give_up = [&](const std::string& path, const std::string& error) {
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
      if (it->kept) (void)disk.move(*it->kept, it->to);
      else disk.remove_all(it->to);
    }
    for (auto it = made_dirs.rbegin(); it != made_dirs.rend(); ++it) disk.remove_all(*it);
    if (keep_stage) disk.remove_all(*keep_stage);
    disk.remove_all(stage);
    return core::fail("could not write " + path + ": " + error);
  };
  for (const BundleFile* f : order) {
    const fs::path relative = fs::path(f->path).lexically_normal();
    // A repeated path was moved already.
    if (disk.kind(stage / relative) != FileSystem::Kind::File) continue;
    const fs::path to = folder / relative;
    fs::path first_missing;
    for (fs::path p = to.parent_path(); p != folder && p.native().size() > folder.native().size(); p = p.parent_path())
      if (disk.kind(p) == FileSystem::Kind::Missing) first_missing = p;
    if (auto made = disk.make_dir(to.parent_path(), false); !made) return give_up(f->path, made.error());
    if (!first_missing.empty()) made_dirs.push_back(first_missing);
    std::optional<fs::path> kept;
    if (disk.kind(to) == FileSystem::Kind::File) {
      if (!keep_stage) {
        auto made = make_stage(disk, folder, kReplacedWord);
        if (!made) return give_up(f->path, made.error());
        keep_stage = *made;
      }
      kept = *keep_stage / relative;
      if (auto made = disk.make_dir(kept->parent_path(), false); !made) return give_up(f->path, made.error());
      if (auto aside = disk.move(to, *kept); !aside) return give_up(f->path, aside.error());
    }
    if (auto in = disk.move(stage / relative, to); !in) {
      if (kept) (void)disk.move(*kept, to);
      return give_up(f->path, in.error());
    }
    moved.push_back(Moved{to, std::move(kept)});
  }
  if (keep_stage) disk.remove_all(*keep_stage);
  disk.remove_all(stage);
  return core::ok();
}

}  // namespace

core::Result<void> write_staged_files(const StagingDisk& disk, const fs::path& target,
                                      std::span<const BundleFile> files) {
  if (auto checked = check_paths(files); !checked) return checked;
  // A trailing separator would leave the stage inside the target.
  const fs::path folder = target.has_filename() ? target : target.parent_path();
  const FileSystem::Kind kind = disk.kind(folder);
  if (kind == FileSystem::Kind::File) return core::fail("could not write " + folder.string() + ": Not a directory");
  if (auto made = disk.make_dir(folder.parent_path(), false); !made) {
    return core::fail("could not write " + folder.string() + ": " + made.error());
  }
  auto stage = make_stage(disk, folder, kStageWord);
  if (!stage) return core::fail("could not write " + folder.string() + ": " + stage.error());
  auto give_up = [&](const std::string& path, const std::string& error) {
    disk.remove_all(*stage);
    return core::fail("could not write " + path + ": " + error);
  };
  for (const BundleFile& f : files) {
    if (auto written = disk.write(*stage / f.path, f.bytes); !written) return give_up(f.path, written.error());
  }
  bool empty = kind == FileSystem::Kind::Missing;
  if (!empty) {
    auto is_empty = disk.is_empty_dir(folder);
    if (!is_empty) return give_up(folder.string(), is_empty.error());
    empty = *is_empty;
  }
  if (empty) {
    if (auto moved = disk.move(*stage, folder); !moved) return give_up(folder.string(), moved.error());
    return core::ok();
  }
  return move_into_filled(disk, *stage, folder, files);
}

core::Result<void> write_bundle_files(const Host& host, const fs::path& folder, std::span<const BundleFile> files) {
  if (auto checked = check_paths(files); !checked) return checked;
  return host.write_bundle_files(folder, files);
}

bool leads_outside(const Host& host, const fs::path& folder, const fs::path& file) {
  const std::optional<fs::path> root = host.resolved_path(folder);
  const std::optional<fs::path> real = host.resolved_path(file);
  if (!root || !real) return false;
  const fs::path inside = real->lexically_relative(*root);
  return inside.empty() || *inside.begin() == ".." || inside == ".";
}

core::Result<core::BundleBytes> HostBundleReader::read(std::string_view path) const {
  const fs::path file = folder_ / fs::path(std::string(path));
  // A link inside the bundle may lead anywhere: what it leads to is not the bundle's to carry.
  if (!core::is_bundle_relative_path(path) || leads_outside(host_, folder_, file)) {
    return core::fail("Refusing to read outside the bundle: " + std::string(path));
  }
  return host_.read_file(file);
}

}  // namespace vantolin::ui
