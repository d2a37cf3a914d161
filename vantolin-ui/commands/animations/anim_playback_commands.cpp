// anim.play, anim.pause, anim.seek, anim.seamless and anim.rig: posing the Animations viewer for a
// capture, and the rig the clips play on.
#include <cmath>
#include <string>
#include <vector>

#include "foundation/number_text.h"
#include "vantolin-ui/animations/rig_resolve.h"
#include "vantolin-ui/animations/workspace.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/animations/anim_commands.h"
#include "vantolin-ui/text/text.h"

namespace vantolin::ui {

namespace {

// Sets the playback state of the Animations workspace and reports or changes the rig its clips
// play on. The handlers write straight into the shared AnimationsWorkspace and answer with one
// text; anim_rig_command alone also has a reading form, taken when its argument is empty. There
// the rig goes from the selected clip through clip_rig and then through this lookup, which
// compares sources and gives null for a rig that is not listed.
const RigEntry* listed_rig(const AnimationsWorkspace& animations, const RigSource& source) {
  for (const RigEntry& rig : animations.rigs)
    if (rig.source == source) return &rig;
  return nullptr;
}

// Joins kind and number without a separator: a model source with id 3 reads mesh3, the other kind
// clip3.
std::string rig_id_text(const RigSource& source) {
  return (source.kind == RigSource::Kind::Model ? "mesh" : "clip") + std::to_string(source.id);
}

}  // namespace

// Works without a selected clip too: clip_rig is then given null. The answer is empty when no rig
// was picked or the picked one is not in the list.
std::optional<std::string> rig_in_use_text(const AnimationsWorkspace& animations) {
  const ClipEntry* clip = animations.selected ? find_clip(animations, *animations.selected) : nullptr;
  const RigPick pick = clip_rig(animations, clip);
  const RigEntry* rig = pick.rig ? listed_rig(animations, *pick.rig) : nullptr;
  if (!rig) return std::nullopt;
  const bool chosen = animations.rig_choice && listed_rig(animations, *animations.rig_choice);
  return rig->name + (chosen ? " (chosen)" : " (found)") + ", " + core::js_to_fixed(pick.coverage * 100, 0) +
         "% of the bones";
}

CommandOutcome anim_play_command(App& app, Host&, const CommandArgs&) {
  app.animations.playing = true;
  return done("Playing.");
}

CommandOutcome anim_pause_command(App& app, Host&, const CommandArgs&) {
  app.animations.playing = false;
  return done("Paused.");
}

CommandOutcome anim_seek_command(App& app, Host&, const CommandArgs& args) {
  const auto* value = args.is_object() && args.contains("time") ? &args["time"] : nullptr;
  // A missing or non-numeric time counts as 0, so a bare anim.seek goes to the start.
  const double t = value && value->is_number() ? value->get<double>() : 0;
  // An endless time has no place on the clip; it seeks to the start.
  seek_preview(app.animations, std::isfinite(t) ? t : 0);
  return done("At " + core::js_to_fixed(t, 3) + " s, paused.");
}

CommandOutcome anim_seamless_command(App& app, Host&, const CommandArgs& args) {
  const bool on = arg_bool(args, "on").value_or(false);
  app.animations.seamless = on;
  return done(std::string("Seamless loop preview ") + (on ? "on" : "off") + ".");
}

CommandOutcome anim_rig_command(App& app, Host&, const CommandArgs& args) {
  AnimationsWorkspace& animations = app.animations;
  const std::string text(arg_str(args, "rig").value_or(""));
  if (text.empty()) {
    std::string first =
        rig_in_use_text(animations)
            .value_or(animations.rigs.empty() ? "none" : "none \xE2\x80\x94 none has 60% of the clip's bones");
    std::vector<std::string> lines{"rig: " + first};
    for (const RigEntry& rig : animations.rigs)
      lines.push_back("  " + rig.name + " \xE2\x80\x94 " +
                      (rig.source.kind == RigSource::Kind::Model ? "a model in Models" : "a clip file with its mesh") +
                      (rig.has_skin ? "" : ", no skin"));
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    return done(std::move(out));
  }
  const std::string wanted = lower_case(text);
  // These words are tested before any id or name, so a rig that is itself named auto can be chosen
  // only by its id text.
  if (wanted == "auto" || wanted == "none" || wanted == "-") {
    animations.rig_choice.reset();
    return done(
        "Rig: found by its bones from now on \xE2\x80\x94 anim.rig says which once the clips have re-optimized.");
  }
  // Ids go first and must match exactly, case included, so a rig that happens to be named mesh3
  // cannot hide the one with that id.
  const RigEntry* match = nullptr;
  for (const RigEntry& rig : animations.rigs)
    if (!match && rig_id_text(rig.source) == text) match = &rig;
  // Names ignore case, and the match guard keeps the first listed when two rigs share a name.
  for (const RigEntry& rig : animations.rigs)
    if (!match && lower_case(rig.name) == wanted) match = &rig;
  if (!match) {
    std::string have;
    for (const RigEntry& rig : animations.rigs) have += (have.empty() ? "" : ", ") + rig.name;
    return failed("no rig \"" + text + "\" (have: " + (have.empty() ? "none" : have) + ")");
  }
  // Storing the source rather than the pointer lets the choice outlast changes to the list;
  // rig_in_use_text looks it up again.
  animations.rig_choice = match->source;
  return done("Rig: " + match->name + ".");
}

}  // namespace vantolin::ui
