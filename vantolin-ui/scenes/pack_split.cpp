// Packing saved scene bundles into one and splitting the open one as saved, through the host.
#include "vantolin-ui/scenes/pack_split.h"

#include <algorithm>

#include "foundation/ascii.h"
#include "vantolin-core/common/log.h"
#include "vantolin-core/model/scene/combine.h"
#include "vantolin-core/model/scene/saved_bundle.h"
#include "vantolin-core/model/scene/split_scene.h"
#include "vantolin-ui/host/bundle_files.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/recipe/folder_files.h"
#include "vantolin-ui/scenes/open.h"

namespace vantolin::ui {

namespace fs = std::filesystem;

namespace {

// Packs several saved bundles into one new bundle and splits the open one into several, working on
// the files as saved and not on edits in memory. Both read all their input first, hand it to
// combine_scenes or split_scene, and write only after that has succeeded, into a folder that
// check_empty_folder accepted. A finished pack is then offered for opening through
// confirm_open_scene, while a split leaves the open scene as it is. Errors come back as results;
// on_scene_pack_reply, which acts on the paths chosen for a request, turns them into log lines.
constexpr const char* kNeedsBundle = "Open a scene bundle (with its scene.json) to split it.";

bool is_file(const Host& host, const fs::path& path) { return host.exists(path) && !host.is_dir(path); }

// The open scene's scene.json as saved; none for a scene made from a lone QESH file.
std::optional<fs::path> saved_scene_json(const ScenesWorkspace& scenes) {
  if (!scenes.scene) return std::nullopt;
  // The scene's file list decides: open_scene gives a lone QESH file a list with only that file's
  // name, so the manifest generated for it does not count as saved.
  const auto& files = scenes.scene->files;
  if (std::find(files.begin(), files.end(), "scene.json") == files.end()) return std::nullopt;
  return fs::path(scenes.scene->folder) / "scene.json";
}

}  // namespace

// A file already named scene.json, in any case, is returned as chosen. A .zip is treated like a
// folder, so level.zip becomes level.zip/scene.json. Any other file comes back unchanged and is
// refused by add_scenes_to_pack.
fs::path scene_json_path(const Host& host, const fs::path& chosen) {
  const std::string file = chosen.filename().string();
  if (core::ascii_lower(file) == "scene.json") return chosen;
  if (host.is_dir(chosen)) return chosen / "scene.json";
  if (core::ascii_lower(chosen.extension().string()) == ".zip") return chosen / "scene.json";
  return chosen;
}

std::vector<std::string> add_scenes_to_pack(ScenesWorkspace& scenes, const Host& host,
                                            const std::vector<fs::path>& chosen, core::MessageLog& log) {
  std::vector<std::string> refused;
  for (const fs::path& path : chosen) {
    const fs::path json = scene_json_path(host, path);
    // The list holds only scene.json files: any other file would fail the pack later, far from its choice.
    if (core::ascii_lower(json.filename().string()) != "scene.json" || !is_file(host, json)) {
      refused.push_back(path.string() + " has no scene.json.");
      log.push(core::LogLevel::Error, "Pack: " + refused.back());
      continue;
    }
    // Paths compare part by part, so a//b/scene.json and a/b/scene.json count as one entry; ".."
    // and links are not resolved.
    const bool listed = std::any_of(scenes.pack_list.begin(), scenes.pack_list.end(),
                                    [&](const std::string& p) { return fs::path(p) == json; });
    if (!listed) scenes.pack_list.push_back(json.string());
  }
  return refused;
}

std::string bundle_name(const fs::path& scene_json) {
  const fs::path parent = scene_json.parent_path();
  std::string name = parent.filename().string();
  if (name.empty() && parent.has_relative_path()) name = parent.parent_path().filename().string();
  const std::string stem = fs::path(name).stem().string();
  return stem.empty() || stem == "/" ? "scene" : stem;
}

core::Result<void> check_empty_folder(const Host& host, const fs::path& folder) {
  // A relative or empty target would land wherever the program happened to start.
  if (!folder.is_absolute()) return core::fail("\"" + folder.string() + "\" is not an absolute path");
  if (!host.exists(folder)) return core::ok();
  core::Result<std::vector<std::string>> listed = list_folder_files(host, folder);
  if (!listed) return core::fail(listed.error());
  if (!listed->empty())
    return core::fail(folder.string() + " already has files: pick an empty folder (nothing is overwritten).");
  return core::ok();
}

core::Result<BundleFilesRead> read_bundle_files(const Host& host, const fs::path& scene_json, const std::string& name) {
  std::string file = scene_json.filename().string();
  if (file.empty() || file == "." || file == "..") file = "scene.json";
  // Has to come before the reader looks at the folder, so that a write broken off part-way is not
  // packed or split as it stands.
  host.settle_interrupted_writes(scene_json.parent_path());
  const HostBundleReader reader(host, scene_json.parent_path());
  core::Result<core::SavedBundleRead> read = core::bundle_file_list(reader, file, name);
  if (!read) return core::fail(read.error());
  return BundleFilesRead{std::move(read->bundle.files), std::move(read->notes)};
}

core::Result<void> write_scene_files(const Host& host, const fs::path& folder, const core::SceneFiles& files) {
  std::vector<BundleFile> list;
  list.reserve(files.size());
  for (const auto& [path, bytes] : files) list.push_back(BundleFile{path, bytes});
  return write_bundle_files(host, folder, list);
}

// "Arm/Left." becomes "Arm_Left" and "..." becomes "part". Different parts can end up with the
// same name here, so split_scene_bundle numbers the repeats afterwards.
std::string part_folder_name(std::string_view part) {
  std::string out;
  out.reserve(part.size());
  for (std::size_t i = 0; i < part.size(); ++i) {
    // Without the unsigned cast a UTF-8 byte of 0x80 or more would be negative where char is
    // signed, pass the c < 0x20 test and be replaced.
    const unsigned char c = static_cast<unsigned char>(part[i]);
    // U+0080..U+009F arrive as C2 80..C2 9F in UTF-8.
    if (c == 0xC2 && i + 1 < part.size()) {
      // C2 85 becomes a single '_' and both bytes are used up; C2 A9 falls through and is kept.
      const unsigned char next = static_cast<unsigned char>(part[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        out += '_';
        ++i;
        continue;
      }
    }
    const bool reserved =
        c < 0x20 || c == 0x7F || std::string_view("\"*/:<>?\\|").find(char(c)) != std::string_view::npos;
    out += reserved ? '_' : char(c);
  }
  while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
  return out.empty() ? "part" : out;
}

core::Result<PackedScenes> pack_scenes(ScenesWorkspace& scenes, Host& host, const fs::path& target,
                                       core::MessageLog& log, SceneOpening opening) {
  if (scenes.pack_list.empty()) return core::fail("Add scenes to pack first.");
  if (auto empty = check_empty_folder(host, target); !empty) return core::fail(empty.error());
  std::vector<core::SavedBundle> bundles;
  // The order of pack_list is the order in which the bundles are handed to combine_scenes, and one
  // that cannot be read ends the pack before anything is written.
  for (const std::string& path : scenes.pack_list) {
    std::string name = bundle_name(path);
    core::Result<BundleFilesRead> read = read_bundle_files(host, path, name);
    if (!read) return core::fail(read.error());
    for (const std::string& w : read->warnings) log.push(core::LogLevel::Warning, "Pack: " + w);
    bundles.push_back(core::SavedBundle{std::move(name), std::move(read->files)});
  }
  core::Result<core::CombineResult> combined = core::combine_scenes(bundles, scenes.pack_options);
  if (!combined) return core::fail(combined.error());
  const std::vector<std::string>& left_out = combined->left_out;
  for (const std::string& note : combined->notes) {
    // A note whose text also stands in left_out tells of something the packed scene lacks, so it
    // is raised from information to a warning.
    const bool lost = std::find(left_out.begin(), left_out.end(), note) != left_out.end();
    log.push(lost ? core::LogLevel::Warning : core::LogLevel::Info, "Pack: " + note);
  }
  if (auto written = write_scene_files(host, target, combined->files); !written) return core::fail(written.error());
  const std::size_t count = combined->files.size();
  log.push(core::LogLevel::Info, "Packed " + std::to_string(bundles.size()) + " scene(s) into " + target.string() +
                                     " (" + std::to_string(count) + " file(s)).");
  // The packed bundle is already on disk at this point, so the result is a success whatever
  // becomes of the opening: the user may keep the current scene, or the load may fail and be
  // logged.
  confirm_open_scene(scenes, host, target / "scene.json", opening.images, opening.codecs, log);
  return PackedScenes{count, left_out};
}

core::Result<std::vector<std::string>> describe_scene_parts(ScenesWorkspace& scenes, const Host& host) {
  const std::optional<fs::path> path = saved_scene_json(scenes);
  if (!path) return core::fail(kNeedsBundle);
  auto answer = [](const ScenePartsCache& cache) -> core::Result<std::vector<std::string>> {
    if (const auto* names = std::get_if<std::vector<std::string>>(&cache.result)) return *names;
    return core::fail(std::get<std::string>(cache.result));
  };
  // Both parts of the key are needed: the path alone would still match after the same folder was
  // opened again, when its scene.json may hold other parts.
  if (scenes.parts_cache && scenes.parts_cache->path == path->string() &&
      scenes.parts_cache->generation == scenes.scene_generation)
    return answer(*scenes.parts_cache);
  ScenePartsCache cache{path->string(), scenes.scene_generation, std::string()};
  if (core::Result<Bytes> bytes = host.read_file(*path); !bytes) {
    // A failed read or parse is cached as well, so repeated calls return the same text without
    // reading the file until the path or the generation changes.
    cache.result = bytes.error();
  } else {
    // Only scene.json goes into this bundle, since just the part names are wanted; no mesh or
    // texture is read for them.
    core::SavedBundle bundle{bundle_name(*path), {{"scene.json", std::move(*bytes)}}};
    if (core::Result<std::vector<core::ScenePart>> parts = core::scene_parts(bundle); !parts) {
      cache.result = parts.error();
    } else {
      std::vector<std::string> names;
      for (const core::ScenePart& part : *parts) names.push_back(part.name);
      cache.result = std::move(names);
    }
  }
  scenes.parts_cache = std::move(cache);
  return answer(*scenes.parts_cache);
}

core::Result<SplitScenes> split_scene_bundle(ScenesWorkspace& scenes, const Host& host, const fs::path& target,
                                             core::MessageLog& log) {
  const std::optional<fs::path> path = saved_scene_json(scenes);
  if (!path) return core::fail(kNeedsBundle);
  if (has_unsaved_changes(*scenes.scene))
    log.push(core::LogLevel::Warning, "Split: the scene as saved is split; its unsaved edits are not in the parts.");
  if (auto empty = check_empty_folder(host, target); !empty) return core::fail(empty.error());
  const std::string name = bundle_name(*path);
  core::Result<BundleFilesRead> read = read_bundle_files(host, *path, name);
  if (!read) return core::fail(read.error());
  for (const std::string& w : read->warnings) log.push(core::LogLevel::Warning, "Split: " + w);
  core::Result<core::SceneSplit> split =
      core::split_scene(core::SavedBundle{name, std::move(read->files)}, scenes.split_options);
  if (!split) return core::fail(split.error());
  std::vector<std::string> folders;
  std::vector<std::string> taken;  // lower-cased, so that Arm and arm never share a folder
  for (const core::SavedBundle& part : split->parts) {
    const std::string safe = part_folder_name(part.name);
    std::string folder = safe;
    // Parts Arm, arm and ARM get the folders Arm, arm_2 and ARM_3: the number goes up until the
    // lower-cased name is free. The numbered name is tested too, since an earlier part may itself
    // be called arm_2.
    for (unsigned n = 2; std::find(taken.begin(), taken.end(), core::ascii_lower(folder)) != taken.end(); ++n)
      folder = safe + "_" + std::to_string(n);
    if (auto written = write_scene_files(host, target / folder, part.files); !written) {
      if (folders.empty()) return core::fail(written.error());
      // The parts before it stay written: say which, so that none is taken for missing or for whole.
      std::string done;
      for (const std::string& f : folders) done += (done.empty() ? "" : ", ") + f;
      return core::fail(written.error() + " — " + std::to_string(folders.size()) + " of " +
                        std::to_string(split->parts.size()) + " part(s) written under " + target.string() + ": " +
                        done);
    }
    taken.push_back(core::ascii_lower(folder));
    // Added only after the write, so the list in the error above names finished parts and not the
    // one that failed.
    folders.push_back(std::move(folder));
  }
  std::string joined;
  for (const std::string& f : folders) joined += (joined.empty() ? "" : ", ") + f;
  for (const std::string& note : split->left_out) log.push(core::LogLevel::Warning, "Split: " + note);
  log.push(core::LogLevel::Info, "Split " + name + " into " + std::to_string(folders.size()) + " scene(s) under " +
                                     target.string() + ": " + joined + ".");
  return SplitScenes{std::move(folders), std::move(split->left_out)};
}

void on_scene_pack_reply(ScenesWorkspace& scenes, std::uint64_t id, const std::vector<fs::path>& chosen, Host& host,
                         core::MessageLog& log, SceneOpening opening) {
  const std::optional<ScenePackRequest> request = std::exchange(scenes.pack_request, std::nullopt);
  // An empty choice starts no work, and ruling it out here is what lets front() be called below.
  if (!request || request->id != id || chosen.empty()) return;
  switch (request->kind) {
    // The refused paths it returns can be dropped, since add_scenes_to_pack has logged each one.
    case ScenePackKind::Add: add_scenes_to_pack(scenes, host, chosen, log); break;
    case ScenePackKind::Pack:
      if (auto packed = pack_scenes(scenes, host, chosen.front(), log, opening); !packed)
        log.push(core::LogLevel::Error, "Pack: " + packed.error());
      break;
    case ScenePackKind::Split:
      if (auto split = split_scene_bundle(scenes, host, chosen.front(), log); !split)
        log.push(core::LogLevel::Error, "Split: " + split.error());
      break;
  }
}

}  // namespace vantolin::ui
