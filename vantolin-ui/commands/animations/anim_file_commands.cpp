// anim.export, anim.save and anim.bindpose: optimised clip files written into a picked folder, to a
// new path, and a standing bind-pose clip of the rig in use.
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/number_text.h"
#include "vantolin-core/model/anim/animation_glb.h"
#include "vantolin-ui/animations/export.h"
#include "vantolin-ui/animations/rig_resolve.h"
#include "vantolin-ui/app/idle.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/animations/anim_commands.h"
#include "vantolin-ui/host/write_failure.h"
#include "vantolin-ui/text/export_summary.h"

namespace vantolin::ui {

namespace {

constexpr std::string_view kCancelled = "Export cancelled \xE2\x80\x94 nothing was written.";

std::string exists_message(const std::filesystem::path& path) {
  return path.string() + " already exists \xE2\x80\x94 a command never overwrites";
}

// A relative path would land wherever the program happens to run.
std::optional<std::string> not_absolute(const std::string& path) {
  if (std::filesystem::path(path).is_absolute()) return std::nullopt;
  return "\"" + path + "\" is not an absolute path";
}

std::string clip_saved_output(const std::string& name, const std::string& path, std::uint64_t size_as_opened,
                              std::uint64_t written) {
  return "Wrote " + name + " \xE2\x86\x92 " + path + "  " + core::format_byte_size(size_as_opened) + " \xE2\x86\x92 " +
         core::format_byte_size(written) + ".";
}

CommandOutcome anim_save_finish(App& app, Host& host, const std::string& path, std::uint64_t id) {
  // Whatever could still change the bytes settles first; a save or export under way does not count.
  if (!idle_test(app, false)) return pending();
  const ClipEntry* clip = find_clip(app.animations, id);
  if (!clip) return done("Clip not found.");
  const std::string name = clip->name;
  const std::uint64_t size = clip->bytes ? clip->bytes->size() : 0;
  const std::vector<std::string> left_out = clip_export_left_out(*clip, clip_rig(app.animations, clip).rig);
  std::vector<std::string> notes;
  const AnimationsAround around{&app.models, &app.images, app.codecs.get(), &host};
  std::optional<std::vector<std::uint8_t>> bytes =
      export_clip_with_mesh(app.animations, id, around, [&](std::string line) { notes.push_back(std::move(line)); });
  for (const std::string& note : notes) app.log.push(core::LogLevel::Info, "  " + note);
  if (!bytes) return failed(name + " did not optimize \xE2\x80\x94 the console says why");
  if (core::Result<void> written = write_new_file(host, path, *bytes); !written) return failed(written.error());
  std::string answer = clip_saved_output(name, path, size, bytes->size());
  for (const std::string& track : left_out) answer += "\n" + track;
  return done(std::move(answer));
}

}  // namespace

core::Result<void> write_new_file(const Host& host, const std::filesystem::path& path,
                                  std::span<const std::uint8_t> bytes) {
  // A folder there is no file: the write is tried and its own error is the answer.
  if (host.exists(path) && !host.is_dir(path)) return core::fail(exists_message(path));
  core::Result<void> written = host.write_new_file(path, bytes);
  if (written) return written;
  // A file that appeared between the check and the write; the host's own words name the path.
  if (written.error() == path.string() + " already exists")
    return core::fail(host.is_dir(path) ? written.error() : exists_message(path));
  return core::fail(could_not_write(path, written.error()));
}

CommandOutcome anim_export_command(App& app, Host&, const CommandArgs&) {
  AnimationsWorkspace& animations = app.animations;
  if (!std::holds_alternative<pending_op::Idle>(animations.pending))
    return failed("Animations is already saving or exporting \xE2\x80\x94 finish that first");
  if (animations.clips.empty()) return done(std::string(kCancelled));
  animations.export_report.reset();
  animations.pending = pending_op::ExportRequested{};
  return deferred([](App& app, Host&) -> CommandOutcome {
    std::optional<ClipExportReport> report = std::exchange(app.animations.export_report, std::nullopt);
    if (!report) return pending();
    std::string out;
    for (const std::string& line : report->lines) out += line + "\n";
    if (!report->folder) {
      // No clip optimized, so no folder was asked for: the lines say why.
      if (!report->folder_asked && report->asked > 0)
        return failed(out + "\n" + nothing_exported_text(report->asked, "clip(s)"));
      return done(std::string(kCancelled));
    }
    out += "\n" + folder_export_summary({report->asked, report->written, report->not_written}, *report->folder);
    // A script learns from the outcome, not the words, that a file it asked for is missing.
    if (report->written < report->asked) return failed(std::move(out));
    return done(std::move(out));
  });
}

CommandOutcome anim_save_command(App& app, Host&, const CommandArgs& args) {
  const core::Result<std::uint64_t> id = resolve_clip(app.animations, arg_str(args, "target"));
  if (!id) return failed(id.error());
  std::string path(arg_str(args, "path").value_or(""));
  if (auto refused = not_absolute(path)) return failed(std::move(*refused));
  return deferred(
      [path = std::move(path), clip = *id](App& app, Host& host) { return anim_save_finish(app, host, path, clip); });
}

CommandOutcome anim_bindpose_command(App& app, Host& host, const CommandArgs& args) {
  const AnimationsWorkspace& animations = app.animations;
  const ClipEntry* clip = animations.selected ? find_clip(animations, *animations.selected) : nullptr;
  const RigPick pick = clip_rig(animations, clip);
  const std::optional<std::string> name = pick.rig ? rig_name(animations, *pick.rig) : std::nullopt;
  if (!name)
    return failed("no rig \xE2\x80\x94 open the character\xE2\x80\x99s .glb, or a clip file that carries its mesh");
  const SharedBytes glb = rig_glb(animations, *pick.rig);
  if (!glb) return failed("the rig\xE2\x80\x99s bytes are not available");
  const std::string path(arg_str(args, "path").value_or(""));
  if (auto refused = not_absolute(path)) return failed(std::move(*refused));
  core::Result<std::vector<std::uint8_t>> pose = core::make_bind_pose_glb(*glb, 30);
  if (!pose) return failed(pose.error());
  if (core::Result<void> written = write_new_file(host, path, *pose); !written) return failed(written.error());
  return done("Wrote a bind-pose clip of " + *name + " \xE2\x86\x92 " + path + "  (" +
              core::format_byte_size(pose->size()) + ").");
}

}  // namespace vantolin::ui
