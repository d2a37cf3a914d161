// Saving the open scene as a new bundle, and re-making its Images textures as ZORB on the way.
#include "vantolin-ui/scenes/save.h"

#include <algorithm>
#include <cmath>

#include "foundation/number_text.h"
#include "vantolin-core/common/log.h"
#include "vantolin-core/image/encode/encode.h"
#include "vantolin-core/image/output/encode_for_output.h"
#include "vantolin-core/image/pipeline/cache.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/host/bundle_files.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/recipe/folder_files.h"
#include "vantolin-ui/scenes/open.h"
#include "vantolin-ui/scenes/store.h"
#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::ui {

namespace fs = std::filesystem;

namespace {

void info(core::MessageLog& log, std::string text) { log.push(core::LogLevel::Info, std::move(text)); }
void warn(core::MessageLog& log, std::string text) { log.push(core::LogLevel::Warning, std::move(text)); }
void error(core::MessageLog& log, std::string text) { log.push(core::LogLevel::Error, std::move(text)); }

// After a failed save that was to end the program: the window stays, with the edits.
constexpr const char* kNotQuitting = "Not quitting: the scene is not saved.";

// Units of 1024 bytes with one decimal: 1536 bytes gives "1.5 KB".
std::string kb(std::size_t bytes) { return core::js_to_fixed(double(bytes) / 1024.0, 1) + " KB"; }

// Without a newline the whole text is the line; a carriage return left over from a CRLF ending is
// dropped.
std::string first_line(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// The encoder's bytes, or why it gave none.
core::Result<ZorbEncoding> zorb_bytes_of(core::EncodedOutput encoded) {
  // An encoder can finish without giving bytes; the first problem it lists then becomes the error,
  // or a fixed sentence when it lists none.
  if (!encoded.bytes) {
    return core::fail(encoded.problems.empty() ? std::string("ZORB refused the result") : encoded.problems.front());
  }
  return ZorbEncoding{std::move(*encoded.bytes), std::move(encoded.description)};
}

// An image counts as unfinished both while its job runs and while another run is due.
bool image_settling(const ImageEntry& entry) { return entry.job.busy || entry.job.rerun; }

// Painted pixels wait to be handed over, or an image the save would read is still being made.
bool save_must_wait(const ScenesWorkspace& scenes, const ImagesWorkspace& images) {
  if (!scenes.scene) return false;
  if (!scenes.scene->painted_textures.empty()) return true;
  const bool remade = scene_textures_remade(scenes, images);
  for (const SceneTextureLink& link : scenes.texture_links) {
    // Only images that remake_textures would read can hold up the save: those a texture follows,
    // or every linked one when the textures are to be remade. A link whose image is no longer open
    // does not block it.
    if (!link.image || !(link.follows_image || remade)) continue;
    const ImageEntry* entry = find_image(images, *link.image);
    if (entry && image_settling(*entry)) return true;
  }
  return false;
}

// A trailing separator is removed before the last name is taken, so "/a/b/" gives "b". A root has
// no last name and is shown in full.
std::string folder_label(const fs::path& folder) {
  fs::path trimmed = folder;
  if (!trimmed.has_filename() && trimmed.has_parent_path() && trimmed != trimmed.root_path())
    trimmed = trimmed.parent_path();
  const std::string last = trimmed.filename().string();
  return last.empty() ? folder.string() : last;
}

// The folder, the original flag and the quit wish are stored with the id, so the answer alone is
// enough to carry the save on. The caller words the question; nothing is written here.
void ask_overwrite(ScenesWorkspace& scenes, Host& host, const fs::path& folder, bool original, bool then_quit,
                   std::string message, std::string detail, std::string button) {
  const std::uint64_t id = ++scenes.next_request_id;
  scenes.pending_dialog = scene_dialog::ConfirmOverwrite{folder.string(), id, original, then_quit};
  record_request(scenes.requests, id);
  host.show_dialog(dialog::Confirm{.title = "Overwrite files?",
                                   .message = std::move(message),
                                   .detail = std::move(detail),
                                   .confirm_label = std::move(button),
                                   .id = id});
}

// A missing folder holds nothing; one that is there but cannot be listed is an error, never "empty".
core::Result<std::vector<std::string>> files_already_in(const Host& host, const fs::path& folder) {
  if (!host.exists(folder)) return std::vector<std::string>{};
  return list_folder_files(host, folder);
}

// Step 2 of a save: the replacements for textures re-made in Images, each outcome logged.
std::vector<core::TextureReplacement> remake_textures(const ScenesWorkspace& scenes, const ImagesWorkspace& images,
                                                      const core::ImageCodecs& codecs, core::MessageLog& log) {
  std::vector<core::TextureReplacement> out;
  const bool remade = scene_textures_remade(scenes, images);
  for (const SceneTextureLink& link : scenes.texture_links) {
    const std::string& file = link.file_name;
    const ImageEntry* entry = link.image ? find_image(images, *link.image) : nullptr;
    if (link.follows_image) {
      if (!entry) {
        warn(log, file + ": its image is no longer open in Images, so it is saved as it was last made");
        continue;
      }
      // This error is kept past the fallback, as the warning below quotes its first line to say
      // why the result had to be fitted.
      core::Result<ZorbEncoding> made = reencode_image_as_zorb(*entry, codecs);
      if (made) {
        info(log, file + " from " + entry->name + " in Images: ZORB " + kb(made->bytes.size()) + " (" +
                      made->description + ")");
        out.push_back({link.id, std::move(made->bytes)});
        continue;
      }
      if (!entry->result) {
        warn(log, file + ": " + entry->name + " has no result yet, so it is saved as it was last made");
        continue;
      }
      const PreviewFacts facts = preview_facts(*entry->result);
      // A result without pixels becomes an ordinary failure here, so it shares the "kept as it
      // was" warning with a failed fit.
      core::Result<ZorbEncoding> fitted =
          facts.pixels ? fit_texture_to_zorb(*facts.pixels, facts.width, facts.height, entry->name, codecs)
                       : core::Result<ZorbEncoding>(core::fail(entry->name + " has no pixels"));
      if (!fitted) {
        warn(log, file + " kept as it was \xE2\x80\x94 " + fitted.error());
        continue;
      }
      std::string how = fitted->description;
      // The fitted description starts with the image's name, which the sentence already gives.
      // Cutting it turns "wood fitted to ZORB: 512×256 → 256×128, …" into "fitted to ZORB: …",
      // which reads on after "so it was".
      if (const std::string lead = entry->name + " "; how.starts_with(lead)) how = how.substr(lead.size());
      warn(log, file + ": " + entry->name + "'s result does not fit ZORB (" + first_line(made.error()) +
                    "), so it was " + how + " \xE2\x80\x94 the \"Texture 256\" profile in Images sets it up properly");
      out.push_back({link.id, std::move(fitted->bytes)});
      continue;
    }
    // From here on the texture does not follow its image, so it is replaced only when the textures
    // are to be remade and its image is still open.
    if (!remade || !entry) continue;
    if (!entry->result) {
      warn(log, file + " kept as it was \xE2\x80\x94 Images has no result for it yet");
      continue;
    }
    const auto* preview = std::get_if<ImagePreview>(&*entry->result);
    // A result that is not an ImagePreview still reports a format, so another output format is
    // named as the reason before the missing preview is.
    const core::ImageFormat format = preview ? preview->format : preview_facts(*entry->result).format;
    if (format != core::ImageFormat::Zorb) {
      info(log, file + " kept as it was \xE2\x80\x94 a bundle's textures are ZORB, and its output format is " +
                    std::string(core::image_format_name(format)) + "; set it to Same as source or ZORB in Images");
      continue;
    }
    if (!preview) {
      info(log, file + " kept as it was \xE2\x80\x94 ZORB refused the result");
      continue;
    }
    // Encodes the output already held in the preview with the image's output settings, unlike the
    // branch above, which starts again from the source pixels.
    core::Result<core::EncodedOutput> encoded = core::encode_result(
        core::encode_input_of(preview->output), core::ImageFormat::Zorb, entry->settings.output, codecs);
    if (!encoded) {
      info(log, file + " kept as it was \xE2\x80\x94 " + encoded.error());
      continue;
    }
    core::Result<ZorbEncoding> bytes = zorb_bytes_of(std::move(*encoded));
    if (!bytes) {
      info(log, file + " kept as it was \xE2\x80\x94 " + bytes.error());
      continue;
    }
    // The "before" figure is the size of the image's file as held in Images, or 0 when it holds
    // none.
    const std::size_t before = entry->file_bytes ? entry->file_bytes->size() : 0;
    info(log, file + " from Images: " + kb(before) + " \xE2\x86\x92 " + kb(bytes->bytes.size()) + " (" +
                  bytes->description + ")");
    out.push_back({link.id, std::move(bytes->bytes)});
  }
  return out;
}

}  // namespace

// Runs the whole pipeline on a private copy of the pixels, so the caller's buffer is left alone.
// Width and height must describe those pixels. ZORB is passed as the source format too, beside an
// otherwise empty SourceInfo.
core::Result<ZorbEncoding> encode_source_as_zorb(std::span<const std::uint8_t> pixels,
                                                 const std::optional<zorb::SdfPlane>& sdf, std::uint32_t width,
                                                 std::uint32_t height, const core::Settings& settings,
                                                 const core::ImageCodecs& codecs) {
  core::PipelineCache cache(std::vector<std::uint8_t>(pixels.begin(), pixels.end()), width, height);
  if (sdf) cache.set_source_sdf_plane(sdf);
  core::Result<core::OutputEncoding> made =
      core::encode_for_output(cache, settings, core::SourceInfo{}, core::ImageFormat::Zorb, codecs);
  if (!made) return core::fail(made.error());
  // A successful run can still carry no bytes, so zorb_bytes_of makes the last check.
  return zorb_bytes_of(std::move(made->encoded));
}

core::Result<ZorbEncoding> reencode_image_as_zorb(const ImageEntry& image, const core::ImageCodecs& codecs) {
  if (!image.source_pixels) return core::fail(image.name + " has no pixels");
  // Works on a copy, so forcing ZORB does not change the output format chosen for the image in
  // Images; its other settings apply as they are.
  core::Settings settings = image.settings;
  settings.output.format = core::OutputFormat::Zorb;
  return encode_source_as_zorb(*image.source_pixels, image.source_info.sdf, std::uint32_t(image.size.width),
                               std::uint32_t(image.size.height), settings, codecs);
}

// Scales the longer side to 256 and the other by the same factor, and does not enlarge. 1024×300
// has the factor 0.25 and gives 256×75; 300×200 gives 256×171.
std::pair<std::uint32_t, std::uint32_t> zorb_fit_size(std::uint32_t width, std::uint32_t height) {
  if (width <= 256 && height <= 256) return {width, height};
  const double f = 256.0 / double(std::max(width, height));
  auto side = [f](std::uint32_t n) {
    const double x = double(n) * f;
    double whole = std::floor(x);
    // Rounds to the nearest whole, halves up. It also mends a longer side that floating point
    // leaves just under 256, which floor alone would make 255.
    if (x - whole >= 0.5) whole += 1;
    // A very thin image would round to nothing: 4000×5 scales its 5 to 0.32, which becomes 1
    // instead of 0.
    return std::max<std::uint32_t>(1, std::uint32_t(whole));
  };
  return {side(width), side(height)};
}

// Builds its settings from the defaults rather than from the image's own: resized only if a side
// is over 256, at most 256 colours, binary alpha and no dithering. No SDF plane is passed on.
core::Result<ZorbEncoding> fit_texture_to_zorb(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                               std::uint32_t height, const std::string& name,
                                               const core::ImageCodecs& codecs) {
  const auto [w, h] = zorb_fit_size(width, height);
  const bool resized = w != width || h != height;
  core::Settings settings;
  settings.resize.enabled = resized;
  settings.resize.width = w;
  settings.resize.height = h;
  settings.palette.enabled = true;
  settings.palette.size = 256;
  settings.alpha.mode = core::AlphaMode::Binary;
  settings.dither.method = core::DitherMethod::None;
  settings.output.format = core::OutputFormat::Zorb;
  core::Result<ZorbEncoding> made = encode_source_as_zorb(pixels, std::nullopt, width, height, settings, codecs);
  if (!made) return core::fail(name + " could not be made into ZORB: " + made.error());
  const std::string size = resized ? std::to_string(width) + "\xC3\x97" + std::to_string(height) + " \xE2\x86\x92 " +
                                         std::to_string(w) + "\xC3\x97" + std::to_string(h) + ", "
                                   : std::to_string(width) + "\xC3\x97" + std::to_string(height) + ", ";
  // remake_textures cuts the leading name and a space from this text, so the name must stay in
  // front.
  made->description = name + " fitted to ZORB: " + size + "up to 256 colours, on/off alpha";
  return made;
}

// Only queues one line for each mesh reported; nothing reaches the log until
// flush_pending_warnings runs.
void queue_island_warnings(ScenesWorkspace& scenes) {
  if (!scenes.scene) return;
  for (const auto& [mesh, islands] : islands_outside_texture(*scenes.scene)) {
    scenes.pending_warnings.push_back(mesh + ": " + std::to_string(islands) +
                                      " island(s) sit outside the texture; their UVs will be saved, but the scratch "
                                      "area holding their pixels is not");
  }
}

void flush_pending_warnings(ScenesWorkspace& scenes, core::MessageLog& log) {
  // The texts are moved out, so the list holds spent strings until it is cleared, and a second
  // flush logs nothing.
  for (std::string& text : scenes.pending_warnings) warn(log, std::move(text));
  scenes.pending_warnings.clear();
}

// Compares the normalized paths part by part as text, without looking at the disk. "/a/b/" and
// "/a/./b" are the same folder: the dot goes in normalizing, and the empty part that a trailing
// separator leaves is popped.
bool same_scene_folder(const fs::path& a, const fs::path& b) {
  auto parts = [](const fs::path& p) {
    std::vector<std::string> out;
    for (const fs::path& part : p.lexically_normal()) out.push_back(part.string());
    while (out.size() > 1 && out.back().empty()) out.pop_back();
    return out;
  };
  return parts(a) == parts(b);
}

bool scene_save_must_wait(const ScenesWorkspace& scenes, const ImagesWorkspace& images) {
  return save_must_wait(scenes, images);
}

// Works in a fixed order: wait if images are unfinished, remake textures, plan, write, report,
// then update the open scene. A failed write returns before that last step, so the edits still
// count as unsaved and the scene keeps its old texture bytes.
void save_scene(ScenesWorkspace& scenes, Host& host, const fs::path& target, bool over_original,
                ImagesWorkspace& images, const core::ImageCodecs& codecs, core::MessageLog& log, bool then_quit) {
  if (!scenes.scene) return;
  if (save_must_wait(scenes, images)) {
    // The whole request is parked in pending_dialog with nothing written, holding what is needed
    // to make the same call later.
    scenes.pending_dialog = scene_dialog::DeferredSave{target.string(), over_original, then_quit};
    return;
  }
  std::vector<core::TextureReplacement> replacements = remake_textures(scenes, images, codecs, log);
  OpenScene& scene = *scenes.scene;

  const SceneBundleReader reader(host, scene.folder, &scenes.generated_manifest, &scene);
  core::BundleSaveRequest request;
  request.bundle = &scene.bundle;
  request.copy_files = scene.files;
  request.reader = &reader;
  request.edited_textures.assign(scene.edits.edited_indexed_textures.begin(),
                                 scene.edits.edited_indexed_textures.end());
  request.replacements = replacements;
  const core::BundleSavePlan plan = core::save_bundle_edits(request);

  // Replacements are known by texture id but the plan reports changes by file name, so the ids are
  // turned into names for the report below.
  std::vector<std::string> replaced_files;
  for (const core::TextureReplacement& r : replacements) {
    for (const core::BundleTexture& t : scene.bundle.textures)
      if (t.id == r.id) {
        replaced_files.push_back(t.file);
        break;
      }
  }

  // Every path is checked before the first write, and the folder gets all of the files or none.
  std::vector<BundleFile> files;
  files.reserve(plan.files.size());
  for (const core::PlannedFile& f : plan.files) files.push_back({f.path, f.bytes});
  if (auto written = write_bundle_files(host, target, files); !written) {
    error(log, "Save failed: " + written.error());
    if (then_quit) warn(log, kNotQuitting);
    return;
  }

  for (const std::string& w : plan.warnings) warn(log, w);
  const std::size_t total = plan.files.size();
  // With 12 files of which 9 are copied, and 2 of the other 3 matching their source, the log reads
  // "2/3 rewritten file(s) byte-identical to the source; 9 copied verbatim".
  std::size_t rewritten = 0, identical = 0;
  for (const core::PlannedFile& f : plan.files) {
    if (f.copied) continue;
    ++rewritten;
    identical += f.source_match == 1;
  }
  info(log, "Saved " + std::to_string(total) + " file(s) to " + target.string() +
                (over_original ? " (over the original)" : ""));
  const bool edited = edited_since_opening(scene);
  auto replaced = [&](const std::string& file) {
    return std::find(replaced_files.begin(), replaced_files.end(), file) != replaced_files.end();
  };
  // With no edits since opening, the only files expected to change are replaced textures; one
  // other changed file is enough to raise the summary to a warning.
  const bool surprising = !edited && std::any_of(plan.changed_files.begin(), plan.changed_files.end(),
                                                 [&](const std::string& file) { return !replaced(file); });
  log.push(surprising ? core::LogLevel::Warning : core::LogLevel::Info,
           std::to_string(identical) + "/" + std::to_string(rewritten) +
               " rewritten file(s) byte-identical to the source; " + std::to_string(total - rewritten) +
               " copied verbatim");
  for (const std::string& file : plan.changed_files) {
    // Replaced textures were already reported one by one in remake_textures.
    if (replaced(file)) continue;
    if (edited) info(log, file + " written with your edits");
    else warn(log, file + " was rewritten with different bytes than the source");
  }

  mark_scene_saved(scene);
  for (const SceneTextureLink& link : scenes.texture_links) {
    // Only a texture that follows its image takes the new bytes into the open scene. For the
    // others the new bytes go into the saved files alone. A following texture that was kept as it
    // was finds no match and stays unchanged.
    if (!link.follows_image) continue;
    for (const core::TextureReplacement& r : replacements)
      if (r.id == link.id) {
        adopt_texture_bytes(scene, link.id, r.bytes);
        break;
      }
  }
  // Computed after the adoption, so the stored hash belongs to the links and images as this save
  // leaves them.
  scenes.texture_hash = texture_hash_of(scenes.texture_links, images, scene_textures_remade(scenes, images));
  // Reached only after a successful write; a deferred or failed save returns earlier and the
  // program stays open.
  if (then_quit) host.quit();
}

// Takes the answer of the save folder dialog. The scene's own folder and one with files each lead
// to a question first; a missing or empty folder is written at once.
void confirm_overwrite_original(ScenesWorkspace& scenes, std::uint64_t id, const std::optional<fs::path>& folder,
                                Host& host, ImagesWorkspace& images, const core::ImageCodecs& codecs,
                                core::MessageLog& log) {
  // Done before the id is checked, so queued warnings reach the log even when the dialog was
  // cancelled or the answer belongs to another request.
  flush_pending_warnings(scenes, log);
  const auto* asked = std::get_if<scene_dialog::ChooseSaveFolder>(&scenes.pending_dialog);
  if (!asked || asked->id != id) return;
  // Copied out because asked points into pending_dialog, which the next line replaces. Clearing
  // must also come before ask_overwrite or save_scene, as both may store a new entry there.
  const bool then_quit = asked->then_quit;
  scenes.pending_dialog = std::monostate{};
  // Cancelling the folder dialog drops the wish to quit as well.
  if (!folder || !scenes.scene) return;
  if (same_scene_folder(*folder, scenes.scene->folder)) {
    ask_overwrite(scenes, host, *folder, true, then_quit, "Overwrite the original scene?",
                  "This is the directory the scene was opened from. Saving here replaces the original files.",
                  "Overwrite Original");
    return;
  }
  core::Result<std::vector<std::string>> present = files_already_in(host, *folder);
  // A folder that exists but cannot be listed stops the save, since it is not known what would be
  // replaced.
  if (!present) {
    error(log, "Save failed: " + present.error());
    if (then_quit) warn(log, kNotQuitting);
    return;
  }
  if (present->empty()) {
    save_scene(scenes, host, *folder, false, images, codecs, log, then_quit);
    return;
  }
  std::string detail = std::to_string(present->size()) + " file(s) already here may be replaced:";
  // At most ten names are shown: for 13 files the list ends with "... and 3 more".
  const std::size_t shown = std::min<std::size_t>(present->size(), 10);
  for (std::size_t i = 0; i < shown; ++i) detail += "\n" + (*present)[i];
  if (present->size() > 10) detail += "\n... and " + std::to_string(present->size() - 10) + " more";
  ask_overwrite(scenes, host, *folder, false, then_quit, "Write into " + folder_label(*folder) + "?", std::move(detail),
                "Write Here");
}

// Has no way to ask, so it refuses where the dialog would put a question: the scene's own folder
// and one that already holds files. These checks come before any warning is queued or anything is
// written.
core::Result<SceneSaveAnswer> scene_save_command(ScenesWorkspace& scenes, Host& host, const fs::path& target,
                                                 ImagesWorkspace& images, const core::ImageCodecs& codecs,
                                                 core::MessageLog& log) {
  if (!scenes.scene) return core::fail("no scene is open \xE2\x80\x94 app.import a scene.json first");
  if (same_scene_folder(target, scenes.scene->folder)) {
    return core::fail(
        "that is the directory the scene was opened from \xE2\x80\x94 scene.save never overwrites; Save Scene As"
        "\xE2\x80\xA6 in the app does, after asking");
  }
  core::Result<std::vector<std::string>> present = files_already_in(host, target);
  if (!present) return core::fail(present.error());
  if (!present->empty()) {
    return core::fail(target.string() + " already holds " + std::to_string(present->size()) +
                      " file(s) \xE2\x80\x94 scene.save writes only into a new or empty directory");
  }
  // Flushed straight into the main log, so island warnings are not among the answer's lines.
  queue_island_warnings(scenes);
  flush_pending_warnings(scenes, log);
  // A separate log catches just this save's lines, which are then passed to the main log and
  // copied into the answer.
  core::MessageLog collected;
  save_scene(scenes, host, target, false, images, codecs, collected);
  SceneSaveAnswer answer;
  // save_scene returns nothing, so a save put off until its images are ready is recognized by the
  // DeferredSave it leaves pending.
  answer.deferred = std::holds_alternative<scene_dialog::DeferredSave>(scenes.pending_dialog);
  std::optional<std::string> failure;
  for (const core::LogEntry& entry : collected) {
    log.push(entry.level, entry.text);
    answer.lines.push_back(entry.text);
    // The first error decides the failure; later ones are only logged.
    if (entry.level == core::LogLevel::Error && !failure) {
      std::string text = entry.text;
      // The prefix is 13 characters long, so "Save failed: disk full" is returned as "disk full",
      // while the log keeps the full line.
      if (text.starts_with("Save failed: ")) text = text.substr(13);
      failure = std::move(text);
    }
  }
  if (failure) return core::fail(*failure);
  return answer;
}

}  // namespace vantolin::ui
