// The app.status report: what every workspace holds and whether it is still working.
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/number_text.h"
#include "vantolin-ui/animations/busy.h"
#include "vantolin-ui/animations/rig_resolve.h"
#include "vantolin-ui/commands/app_commands.h"
#include "vantolin-ui/idle.h"
#include "vantolin-ui/lib.h"
#include "vantolin-ui/models/view_scenes.h"

namespace vantolin::ui {

namespace {

// Builds a plain-text report from the workspaces without changing them. app_status_report gathers
// lines in one vector, in a fixed order, and joins them at the end; the line helpers append their
// block to that same vector. Scene, model and clip blocks appear only when their workspace holds
// something, and the active image's error or result comes last.
constexpr std::string_view kIndent = "         ";  // continues a block under its nine-character label

// The switch has no default, so a compiler warning can point at a format added later; the return
// after it covers a value outside the enum.
std::string_view format_name(core::ImageFormat format) {
  switch (format) {
    case core::ImageFormat::Png: return "PNG";
    case core::ImageFormat::Tga: return "TGA";
    case core::ImageFormat::Jpeg: return "JPEG";
    case core::ImageFormat::Webp: return "WebP";
    case core::ImageFormat::Zorb: return "ZORB";
  }
  return "PNG";
}

// Gives the change relative to the start, not the share left: 200 to 150 reads -25.0%, and growth
// carries no plus sign. Nothing before gives a dash instead of a division by zero.
std::string percent(std::uint64_t before, std::uint64_t after) {
  if (before == 0) return "—";
  const double change = (static_cast<double>(after) / static_cast<double>(before) - 1) * 100;
  return core::js_to_fixed(change, 1) + "%";
}

std::string count(std::uint64_t n) { return std::to_string(n); }

// Dereferences the open scene at once, so the caller must check that there is one, as
// app_status_report does.
void scene_lines(const App& app, std::vector<std::string>& lines) {
  const OpenScene& scene = *app.scenes.scene;
  const core::SceneManifest& manifest = scene.bundle.document.manifest;
  std::string line = "scene:   " + scene_display_name(scene) + " — " + count(scene.bundle.meshes.size()) +
                     " mesh(es), " + count(scene.bundle.textures.size()) + " texture(s), " +
                     count(manifest.nodes.size()) + " node(s), manifest v" + count(manifest.version);
  if (const std::size_t unsaved = unsaved_edit_count(app.scenes); unsaved != 0)
    line += ", " + count(unsaved) + " edited and unsaved";
  if (scene_textures_remade(app.scenes, app.images)) {
    line += ", textures re-made in Images";
    // The re-made textures count as unsaved when the hash of what the links give now differs from
    // the stored texture_hash; equal hashes leave the mark off.
    if (texture_hash_of(app.scenes.texture_links, app.images, true) != app.scenes.texture_hash) line += " (unsaved)";
  }
  if (scenes_busy(app.scenes)) line += ", working";
  lines.push_back(std::move(line));
  lines.push_back(std::string(kIndent) + scene.folder);
}

void model_lines(const ModelsWorkspace& models, const ImagesWorkspace& images, std::vector<std::string>& lines) {
  std::uint64_t bytes_before = 0;
  // A model without source bytes adds 0 instead of being read through null.
  for (const ModelEntry& model : models.models) bytes_before += model.source ? model.source->size() : 0;
  const std::uint64_t bytes_after = output_bytes(models, images);
  const std::uint64_t tris_before = model_totals(models, false).value_or(ModelCounts{}).triangles;
  const std::uint64_t tris_after = model_totals(models, true).value_or(ModelCounts{}).triangles;
  const std::size_t n = models.models.size();
  lines.push_back("models:  " + count(n) + " mesh" + (n == 1 ? "" : "es") + (models_busy(models) ? ", optimizing" : ""));
  lines.push_back(std::string(kIndent) + core::format_byte_size(bytes_before) + " → " +
                  core::format_byte_size(bytes_after) + " (" + percent(bytes_before, bytes_after) + "), " +
                  core::format_thousands(tris_before) + " → " + core::format_thousands(tris_after) + " tris");
}

void clip_lines(const AnimationsWorkspace& animations, std::vector<std::string>& lines) {
  const ClipTotals totals = clip_totals(animations);
  // The rig is picked for the selected clip, so this line can change with the selection while the
  // clips stay the same; without a selection clip_rig is given null.
  const ClipEntry* selected = animations.selected ? find_clip(animations, *animations.selected) : nullptr;
  const RigPick pick = clip_rig(animations, selected);
  // Both steps can come up empty, a pick without a rig or a rig without a name, and either one
  // prints no rig.
  const std::optional<std::string> rig = pick.rig ? rig_name(animations, *pick.rig) : std::nullopt;
  const std::size_t n = animations.clips.size();
  lines.push_back("anims:   " + count(n) + " clip file" + (n == 1 ? "" : "s") + ", " + count(totals.animations) +
                  " animation" + (totals.animations == 1 ? "" : "s") + (rig ? ", rig " + *rig : ", no rig") +
                  (animations_busy(animations) ? ", optimizing" : ""));
  lines.push_back(std::string(kIndent) + core::format_byte_size(totals.bytes_before) + " → " +
                  core::format_byte_size(totals.bytes_after) + " (" + percent(totals.bytes_before, totals.bytes_after) +
                  "), " + core::format_thousands(totals.keys_before) + " → " + core::format_thousands(totals.keys_after) +
                  " keys");
}

// Reads image.result without a check, so the caller has to make sure it is set. Just one of three
// forms is written: the result of changed settings, the painted source, or the unchanged file.
void result_lines(const App& app, const ImageEntry& image, std::vector<std::string>& lines) {
  const PreviewFacts result = preview_facts(*image.result);
  const auto group = app.images.groups.find(image.group);
  // An image whose group is not in the map is treated like one whose group has no change.
  if (group != app.images.groups.end() && group->second.changed) {
    lines.push_back("output:  " + count(result.width) + "×" + count(result.height) +
                    (result.box_prefilter ? " (box prefilter active — not the exact filter path)" : ""));
    lines.push_back("format:  " + std::string(format_name(result.format)) +
                    (result.lossy ? " (lossy — the result shown is the file decoded back)" : ""));
    std::string palette;
    // A palette size decides first; without one, the text tells lossy output from full RGBA8. JPEG
    // is tested by name as well, so it reads as lossy whatever the flag says.
    if (result.palette_size) {
      palette = count(*result.palette_size) + " entries";
      if (result.transparent_index) palette += ", index " + count(*result.transparent_index) + " reserved transparent";
    } else {
      palette = result.lossy || result.format == core::ImageFormat::Jpeg ? "off (lossy output)" : "off (RGBA8 out)";
    }
    lines.push_back("palette: " + palette);
    if (result.source_colours != 0)
      lines.push_back("source colours: " + count(result.source_colours) + " distinct" +
                      (result.colours_bucketed ? " (bucketed — the image had more than the histogram tracks exactly)"
                                               : ""));
  } else if (image.painted_bytes) {
    lines.push_back(
        "output:  the source as a UV editor painted it — the file on disk does not have the paint until the image is "
        "saved");
  } else {
    lines.push_back("output:  unchanged — the file as it is; change a setting or load a profile to start");
  }
}

}  // namespace

std::string app_status_report(const App& app) {
  std::vector<std::string> lines;
  lines.push_back("showing: " + std::string(workspace_name(app.workspace)));
  lines.push_back("images:  " + count(app.images.entries.size()));
  lines.push_back(std::string("busy:    ") + (images_busy(app.images) ? "yes" : "no"));
  // The selection may name an image that is not found; active is then null, and both the image
  // line and the closing error or result lines are left out.
  const ImageEntry* active = app.images.selection ? find_image(app.images, *app.images.selection) : nullptr;
  if (active != nullptr)
    lines.push_back("active:  " + active->name + " — " + count(active->size.width) + "×" + count(active->size.height) + ", " +
                    core::format_byte_size(active->file_bytes ? active->file_bytes->size() : 0));
  if (app.scenes.scene) scene_lines(app, lines);
  if (!app.models.models.empty()) model_lines(app.models, app.images, lines);
  if (!app.animations.clips.empty()) clip_lines(app.animations, lines);
  // After a failed run the result held is an older one: the failure is what the settings give now.
  if (active != nullptr && active->error)
    lines.push_back("error:   " + *active->error);
  else if (active != nullptr && active->result)
    result_lines(app, *active, lines);

  std::string out;
  // The break goes before each line but the first, so the join adds none at the end.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) out += '\n';
    out += lines[i];
  }
  return out;
}

}  // namespace vantolin::ui
