// The rows of the animation commands: names, descriptions and arguments.
#include "vantolin-ui/commands/animations/anim_commands.h"

#include <string>

#include "vantolin-core/common/settings/animation_fields.h"

namespace vantolin::ui {

namespace {

// Builds the table of anim.* commands, in which each row joins a name and help text to its
// argument specs and its handler. Small helpers fill the ArgSpec and CommandSpec members, so the
// rows stay short and member order matters in one place for each type. No command runs here.
// Handlers read arguments back by name, such as "target", "which" and "path", so renaming one here
// means changing its handler too.
constexpr std::string_view kClipText = "Clip file id, name, or 1-based index. Omit for the selected one.";
// Shared by anim.save and anim.bindpose, whose handlers refuse a relative path.
constexpr std::string_view kPathText = "Absolute path of the .glb to write.";

// The parameters are in a different order from the members: the description is stored first and
// the name third. Both are passed as strings, so take care not to swap them.
ArgSpec arg(std::string name, ArgKind kind, std::string description, bool required = false, bool rest = false) {
  return ArgSpec{std::move(description), std::move(kind), std::move(name), required, rest};
}

// A flag is never marked required, because arg's default of false applies.
ArgSpec flag(std::string name, std::string description) {
  return arg(std::move(name), ArgKind::boolean(), std::move(description));
}

// Name and help text both come from the core field, so a change there reaches the command without
// an edit here.
ArgSpec field_arg(const core::NumberField& field) {
  return arg(std::string(field.argument_name()), ArgKind::number(), std::string(field.words));
}

ArgSpec target_arg(bool required = false) { return arg("target", ArgKind::string(), std::string(kClipText), required); }

// Each row gets false as its last member; a command that needs true there cannot be built with
// this helper.
CommandSpec row(std::string name, std::string description, std::vector<ArgSpec> args, CommandHandler handler) {
  return CommandSpec{std::move(description), std::move(args), std::move(name), handler, false};
}

}  // namespace

// Rows are returned in the order they are pushed. The header promises sixteen in table order, so
// adding or removing one means updating that comment.
std::vector<CommandSpec> add_anim_commands() {
  std::vector<CommandSpec> rows;
  rows.push_back(row("anim.list", "List the clip files open in Animations, with their animations and sizes.", {},
                     anim_list_command));
  rows.push_back(row("anim.info",
                     "A clip file's settings, rig and result: every animation in it with its keys, bytes, error and "
                     "loop figures.",
                     {target_arg()}, anim_info_command));
  rows.push_back(row("anim.select",
                     "Select a clip file (its settings become the ones the panel edits, and its first animation "
                     "plays).",
                     {target_arg(true)}, anim_select_command));
  // The argument stays optional because the handler answers a missing one with the current
  // animation.
  rows.push_back(row("anim.animation",
                     "Play one of the selected clip file's animations, by 1-based index or name \xE2\x80\x94 anim.info "
                     "lists them. No argument: say which is playing.",
                     {arg("which", ArgKind::string(), "Animation index or name.")}, anim_animation_command));
  rows.push_back(row("anim.remove", "Remove a clip file.", {target_arg(true)}, anim_remove_command));
  rows.push_back(row("anim.play", "Resume animation playback.", {}, anim_play_command));
  rows.push_back(row("anim.pause", "Pause animation playback.", {}, anim_pause_command));
  // The time is marked required, unlike the arguments of anim.animation and anim.rig, where
  // leaving it out asks for the current state.
  rows.push_back(row("anim.seek",
                     "Scrub the viewer to a time in seconds (and pause there), so a capture shows that pose.",
                     {arg("time", ArgKind::number(), "Seconds into the clip.", true)}, anim_seek_command));
  rows.push_back(row("anim.seamless",
                     "Toggle the seamless-loop bake in the viewer (a preview; the loop fix is what export writes).",
                     {arg("on", ArgKind::boolean(), "Enable seamless loop.", true)}, anim_seamless_command));
  // The rig is free text and not a fixed choice, since its possible names depend on which files
  // are open.
  rows.push_back(
      row("anim.rig",
          "Choose the rig the clips play on and are optimized against \xE2\x80\x94 a model open in Models, "
          "or a clip file that carries its mesh \xE2\x80\x94 or \"auto\" to find one. No argument: say which "
          "is in use.",
          {arg("rig", ArgKind::string(), "Rig name, id, or \"auto\".")}, anim_rig_command));
  // The names of the three numeric arguments are not spelled out here; they come from the fields
  // in animation_fields.h.
  rows.push_back(
      row("anim.optimize",
          "Set the optimizer passes for a clip file (re-optimizes automatically). --all gives every clip "
          "file the same.",
          {target_arg(), flag("all", "Apply to every clip file."), field_arg(core::kRotDegField),
           field_arg(core::kPosRelField), field_arg(core::kSclEpsField),
           flag("dropDead", "Drop dead (bind-pose) tracks."), flag("collapse", "Collapse constant tracks to one key."),
           flag("decimate", "Decimate keyframes."), flag("quantize", "Quantize rotations to SHORT."),
           flag("dropUnassigned", "Drop channels whose bone isn\xE2\x80\x99t in the rig.")},
          anim_optimize_command));
  // The words of "loop" and "root" stand twice, in the choice list and in the help text, so a new
  // choice has to be added to both.
  rows.push_back(row(
      "anim.fix",
      "Set the fixes for a clip file (re-optimizes automatically): start at zero, the loop (end meets start / start "
      "meets end / blend), root motion (hold in place laterally, all translation, or the root entirely) and which "
      "bone is the root, drop scale tracks, add a bind-pose animation, write animation only. --all gives every clip "
      "file the same.",
      {target_arg(), flag("all", "Apply to every clip file."),
       flag("startAtZero", "Shift the keys so the first is at t = 0."),
       choice_arg("loop", {"off", "end", "start", "blend"},
                  "off, end (last key = first), start (first = last), blend (ease the tail into the start)."),
       field_arg(core::kLoopBlendField),
       choice_arg("root", {"keep", "lateral", "translation", "all"},
                  "keep, lateral (hold X and Z), translation (hold position), all (hold the root entirely)."),
       arg("rootBone", ArgKind::string(), "The root bone\xE2\x80\x99s name, or \"auto\" to find it."),
       flag("dropScale", "Remove every scale track."),
       flag("bindPose", "Append a two-key bind-pose animation (needs a rig)."),
       flag("animationOnly", "Strip the mesh, skin and materials from the file.")},
      anim_fix_command));
  // The spec passes no default value, so the 40 is only help text here and must agree with the
  // handler.
  rows.push_back(row(
      "anim.tracks",
      "List the tracks of one of a clip file's animations \xE2\x80\x94 keys and bytes before and after, "
      "what was done to each, and its error. Biggest first; --changed for only the ones that changed.",
      {target_arg(), arg("animation", ArgKind::string(), "Animation index or name (default: the one playing)."),
       flag("changed", "Only tracks that changed."), arg("limit", ArgKind::number(), "How many to list (default 40).")},
      anim_tracks_command));
  // Takes no path: the handler files an export request and answers later, once a report arrives.
  // It fails if another save or export is pending.
  rows.push_back(
      row("anim.export", "Write every clip file, optimized, into one folder the user picks.", {}, anim_export_command));
  // The path comes before the optional target and is marked both required and rest. Only the path
  // arguments of this row and anim.bindpose set rest.
  rows.push_back(row(
      "anim.save", "Write one clip file, optimized, to a path that does not exist yet (a command never overwrites).",
      {arg("path", ArgKind::string(), std::string(kPathText), true, true), target_arg()}, anim_save_command));
  // Has no target, because the handler takes the rig that goes with the selected clip. It looks
  // for the rig before it checks the path, so a missing rig is reported first.
  rows.push_back(row("anim.bindpose",
                     "Write a standalone one-frame clip of the rig in use standing in its bind pose, to a path that "
                     "does not exist yet.",
                     {arg("path", ArgKind::string(), std::string(kPathText), true, true)}, anim_bindpose_command));
  return rows;
}

}  // namespace vantolin::ui
