// Exporting clips: one clip's bytes (with the Models mesh when the file is open there), every clip
// into a folder, the selected clip through a save dialog, and the folder answer.
#include "vantolin-ui/animations/export.h"

#include <memory>
#include <utility>

#include "vantolin-ui/animations/clip_jobs.h"
#include "vantolin-ui/animations/rig_resolve.h"
#include "vantolin-ui/batch/batch_file.h"
#include "vantolin-ui/models/export.h"
#include "vantolin-ui/models/workspace.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/text/number_texts.h"

namespace vantolin::ui {

namespace {

// Makes the bytes of optimised clips and gets them to disk in two stages: they are parked in
// `animations.pending` under a request id, then written when the dialog's answer brings that id
// back. A clip whose content is also open in Models can take its mesh from there, with the clip's
// own bytes as the fallback. Exporting all clips also builds a report, in which each file's line
// is reserved early and filled in once its write has been tried.
bool every_pass_off(const core::AnimationOptimizeSettings& s) {
  return !s.drop_dead_tracks && !s.collapse_constant && !s.decimate && !s.quantize_rotations &&
         !s.drop_unassigned_bones && !s.start_at_zero && !s.drop_scale && !s.add_bind_pose &&
         s.loop_fix == core::LoopFix::Off && s.root_motion == core::RootMotion::Keep;
}

std::uint64_t next_request(AnimationsWorkspace& animations) {
  if (animations.requests) return animations.requests->issue(animations.next_request_id);
  return ++animations.next_request_id;
}

std::uint64_t opened_size(const ClipEntry& clip) { return clip.bytes ? clip.bytes->size() : 0; }

// The host's own test comes first, then the resolved paths when both resolve, and last a
// comparison of text alone, where "out/./walk.glb" equals "out/walk.glb". An empty path matches
// nothing, so a clip without one blocks no export.
bool same_path(const Host& host, const std::filesystem::path& a, const std::filesystem::path& b) {
  if (a.empty() || b.empty()) return false;
  if (host.same_file(a, b)) return true;
  const auto ra = host.resolved_path(a);
  const auto rb = host.resolved_path(b);
  if (ra && rb) return *ra == *rb;
  return a.lexically_normal() == b.lexically_normal();
}

}  // namespace

// Only the last extension gives way: "walk.v2.glb" becomes "walk.v2.optimized.glb".
std::string clip_export_name(const std::string& clip_name) { return find_extension_dot(clip_name) + ".optimized.glb"; }

std::optional<std::vector<std::uint8_t>> export_clip_with_mesh(const AnimationsWorkspace& animations, std::uint64_t id,
                                                               const AnimationsAround& around,
                                                               const core::LineSink& sink) {
  const ClipEntry* clip = find_clip(animations, id);
  if (!clip) return std::nullopt;
  const std::optional<RigSource> rig = clip_rig(animations, clip).rig;
  // Needed even when Models supplies the mesh: without these bytes the export fails, and they are
  // what is returned whenever the Models route cannot be taken.
  std::optional<std::vector<std::uint8_t>> own = clip_export_bytes(*clip, rig);
  if (!own) return std::nullopt;
  if (clip->settings.strip_geometry || !around.models || !around.images || !around.codecs) return own;
  const ModelEntry* model = nullptr;
  // Matched by content, not by name or path; the first model with the same key is used.
  for (const ModelEntry& m : around.models->models)
    if (m.content_key == clip->content_key) {
      model = &m;
      break;
    }
  if (!model) return own;
  std::optional<ExportBytes> exported = export_model_glb(*around.models, *model, *around.images, *around.codecs, sink);
  if (!exported) return own;
  // A cooked output keeps the GLB it was cooked from; that is the one a clip file carries.
  std::vector<std::uint8_t> mesh =
      exported->cooked_from ? std::move(*exported->cooked_from) : std::move(exported->file_bytes);
  sink("mesh  " + clip->name + ": mesh and textures from Models");
  // With no pass to run, the model's GLB goes out as it is. A new setting that alters the output
  // must be added to `every_pass_off`, or it would be ignored here whenever it is the only one on.
  if (every_pass_off(clip->settings)) return mesh;
  const core::MeshAnimationSource source{clip->name, clip->bytes ? std::optional(*clip->bytes) : std::nullopt,
                                         clip->settings};
  return core::optimize_animation_over_mesh(mesh, source, sink);
}

void export_all_clips(AnimationsWorkspace& animations, const AnimationsAround& around, core::MessageLog& log) {
  log.push(core::LogLevel::Info, "Exporting clips…");
  std::vector<std::uint64_t> ids;
  for (const ClipEntry& clip : animations.clips) ids.push_back(clip.id);
  std::vector<pending_op::FolderFile> files;
  std::vector<std::string> taken;
  std::vector<std::string> report;
  for (std::uint64_t id : ids) {
    const ClipEntry* clip = find_clip(animations, id);
    if (!clip) continue;
    std::vector<std::string> lines;
    auto bytes =
        export_clip_with_mesh(animations, id, around, [&](std::string line) { lines.push_back(std::move(line)); });
    for (std::string& line : lines) {
      log.push(core::LogLevel::Info, "  " + line);
      report.push_back(std::move(line));
    }
    if (!bytes) {
      std::string line = "ERROR " + clip->name + ": did not optimize — the console says why";
      log.push(core::LogLevel::Error, "  " + line);
      report.push_back(std::move(line));
      continue;
    }
    // `taken` carries the names already given out in this export, so that two clips called
    // "walk.glb" do not end up in one file.
    const std::string name = unique_file_name(clip_export_name(clip->name), taken);
    taken.push_back(name);
    // Its "ok" line waits for the write: the folder may refuse it.
    files.push_back(pending_op::FolderFile{name, std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes)),
                                           clip->name, opened_size(*clip), report.size()});
    // Must come after the file is pushed, which stored `report.size()` as its line. With 3 lines
    // so far the file gets index 3, and this creates that line; the other way round it would point
    // one past its own.
    report.emplace_back();
  }
  // Reached when there are no clips or none gave bytes. The error lines still go into the report,
  // and the pending slot is left as it was.
  if (files.empty()) {
    log.push(core::LogLevel::Warning, "Nothing to export — no folder was asked for.");
    animations.export_report = ClipExportReport{std::move(report), std::nullopt, 0, ids.size(), {}, false};
    return;
  }
  const std::uint64_t request = next_request(animations);
  around.host->show_dialog(dialog::PickFolder{"Export clips to folder", request});
  animations.pending = pending_op::AwaitingFolder{std::move(files), std::move(report), request, ids.size()};
}

void save_one_clip(AnimationsWorkspace& animations, std::uint64_t id, const AnimationsAround& around,
                   core::MessageLog& log) {
  const ClipEntry* clip = find_clip(animations, id);
  if (!clip) return;
  std::vector<std::string> lines;
  auto bytes =
      export_clip_with_mesh(animations, id, around, [&](std::string line) { lines.push_back(std::move(line)); });
  for (const std::string& line : lines) log.push(core::LogLevel::Info, "  " + line);
  if (!bytes) {
    log.push(core::LogLevel::Error, clip->name + " did not optimize — the console says why");
    return;
  }
  const std::uint64_t request = next_request(animations);
  around.host->show_dialog(dialog::SaveFile{"Export", clip_export_name(clip->name), glb_file_filter(), request});
  // Name, bytes and opened size are all taken now, so the save does not look the clip up again
  // when the answer arrives.
  animations.pending = pending_op::AwaitingSave{
      clip->name, std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes)), request, opened_size(*clip)};
}

void on_clips_export_folder(AnimationsWorkspace& animations, std::uint64_t request,
                            const std::optional<std::filesystem::path>& folder,
                            std::span<const std::filesystem::path> other_sources, Host& host, core::MessageLog& log) {
  PendingClipOp pending = std::exchange(animations.pending, pending_op::Idle{});
  auto* waiting = std::get_if<pending_op::AwaitingFolder>(&pending);
  // An answer to another operation or an older request puts the pending one back untouched, so the
  // right answer can still find it.
  if (!waiting || waiting->request != request) {
    animations.pending = std::move(pending);
    return;
  }
  if (!folder) {
    log.push(core::LogLevel::Info, "Export cancelled — nothing was written.");
    std::vector<std::string> lines;
    // The empty lines were reserved for files that are now not going to be written; mesh notes and
    // optimise errors remain.
    for (std::string& line : waiting->report)
      if (!line.empty()) lines.push_back(std::move(line));
    animations.export_report = ClipExportReport{std::move(lines), std::nullopt, 0, waiting->asked};
    return;
  }
  std::vector<std::filesystem::path> sources(other_sources.begin(), other_sources.end());
  // Collected when the answer arrives, so clips opened while the dialog was up are protected as
  // well.
  for (const ClipEntry& clip : animations.clips) sources.push_back(clip.path);
  std::uint64_t written = 0;
  std::string replaced;
  std::vector<std::string> not_written;
  for (const pending_op::FolderFile& file : waiting->files) {
    const std::filesystem::path path = *folder / file.name;
    // A reference into `report`, which must not grow inside this loop: a reallocation would leave
    // it dangling.
    std::string& line = waiting->report[file.line];
    bool is_source = false;
    for (const std::filesystem::path& source : sources) is_source = is_source || same_path(host, path, source);
    if (is_source) {
      // Writing over a file that is open would lose what it was opened from.
      line = path.generic_string() + ": the source of an open file; not replaced";
      log.push(core::LogLevel::Error, line);
      not_written.push_back("the source of an open file");
      continue;
    }
    // Asked before writing, since afterwards the file exists either way. The name joins the
    // "Replaced" warning only if the write succeeds.
    const bool there = host.exists(path);
    const std::vector<std::uint8_t> none;
    // One refused file does not stop the rest; its reason goes to the log, its report line and
    // `not_written`.
    if (auto done = host.write_file(path, file.bytes ? *file.bytes : none); !done) {
      log.push(core::LogLevel::Error, path.generic_string() + ": " + done.error());
      line = "ERROR " + file.clip + ": " + file.name + " not written — " + done.error();
      not_written.push_back(done.error());
      continue;
    }
    line = "ok    " + file.clip + " → " + file.name + "  " + format_size_or_dash(file.size_as_opened) + " → " +
           format_size_or_dash(file.bytes ? file.bytes->size() : 0);
    log.push(core::LogLevel::Info, "  " + line);
    ++written;
    if (there) replaced += (replaced.empty() ? "" : ", ") + file.name;
  }
  log.push(core::LogLevel::Info, "Exported " + std::to_string(written) + " clip file" + (written == 1 ? "" : "s") +
                                     " into " + folder->generic_string() + ".");
  if (!replaced.empty()) log.push(core::LogLevel::Warning, "Replaced: " + replaced);
  // `asked` counts clips, not files. With 5 clips, one that did not optimise and one refused by
  // the folder, `written` is 3 and `not_written` has one entry.
  animations.export_report =
      ClipExportReport{std::move(waiting->report), *folder, written, waiting->asked, std::move(not_written)};
}

}  // namespace vantolin::ui
