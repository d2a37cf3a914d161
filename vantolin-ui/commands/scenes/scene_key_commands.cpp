// scene.keys, scene.reduce and scene.play: the open scene's animated meshes reported, their keys reduced
// from the animation as opened, and one of them played or paused on a frame in the Scenes view.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "foundation/number_text.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/scenes/scene_pack_commands.h"
#include "vantolin-ui/scenes/keys.h"
#include "vantolin-ui/scenes/ui/inspector_texts.h"

namespace vantolin::ui {

namespace {

// Reports the animated meshes of the open scene, reduces their keys, and starts or pauses playback
// of one of them. The three commands take their mesh names from animated_mesh_names and compare a
// given name with that list exactly. Reduction tolerances are kept in app.scenes, so they carry
// over from one call to the next. Playback is prepared in a local value and stored in
// app.scenes.playback at the end, where it replaces whatever was playing.
constexpr const char* kNoScene = "no scene is open — app.import a bundle's scene.json or its folder first";

std::string join(const std::vector<std::string>& parts, std::string_view between) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? std::string(between) : "") + parts[i];
  return out;
}

std::string kb(std::uint64_t bytes) { return core::js_to_fixed(static_cast<double>(bytes) / 1024.0, 1) + " KB"; }

std::string no_animated_mesh(std::string_view name) {
  return "no animated mesh \"" + std::string(name) + "\" — scene.keys lists them";
}

// Rounded to 3 decimals, half away from zero.
std::string three_places(double x) { return core::js_number_to_string(std::round(x * 1000) / 1000 + 0.0); }

// A text of decimal digits with an optional leading '+'.
std::optional<std::uint64_t> clip_index(std::string_view text) {
  // One plus sign is dropped, so "+2" reads as 2, while "++2" fails the digit test below.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // The digits are checked up front because std::from_chars stops at the first other character and
  // would read "2x" as 2.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc()) return std::numeric_limits<std::uint64_t>::max();  // too many digits: out of range
  return value;
}

}  // namespace

CommandOutcome scene_keys_command(App& app, Host&, const CommandArgs&) {
  if (!app.scenes.scene) return failed(kNoScene);
  const OpenScene& scene = *app.scenes.scene;
  const std::vector<std::string> names = animated_mesh_names(scene);
  const std::string title = scene_display_name(scene);
  if (names.empty()) return done(title + " has no animated meshes.");
  std::vector<std::string> lines{title + " — " + std::to_string(names.size()) + " animated mesh(es):"};
  for (const std::string& name : names) {
    const std::optional<SceneMeshReport> r = scene_keys_report(scene, name);
    // A mesh with no report is left out of the list, though the title has already counted it.
    if (!r) continue;
    // The earlier count is shown only when it differs from the present one, so an unreduced mesh
    // shows a single number.
    const std::string opened =
        r->keys_as_opened != r->keys_now ? " (" + std::to_string(r->keys_as_opened) + " as opened)" : "";
    lines.push_back("  " + name + " — " + std::to_string(r->bones) + " bones, " + std::to_string(r->frames) +
                    " frames, " + std::to_string(r->clip_names.size()) + " clip(s); " + std::to_string(r->keys_now) +
                    " keys" + opened + ", " + kb(r->bytes_now));
  }
  return done(join(lines, "\n"));
}

CommandOutcome scene_reduce_command(App& app, Host&, const CommandArgs& args) {
  ScenesWorkspace& scenes = app.scenes;
  if (!scenes.scene) return failed(kNoScene);
  // Stored before anything can fail, as the inspector's fields would be.
  if (auto t = arg_clamped(args, "translation", 0, kKeyTranslationMaxMm)) scenes.key_translation_mm = *t;
  if (auto r = arg_clamped(args, "rotation", 0, kKeyRotationMaxDeg)) scenes.key_rotation_deg = *r;
  const std::vector<std::string> names = animated_mesh_names(*scenes.scene);
  std::vector<std::string> targets = names;
  // An unknown mesh fails here even in a scene with no animated meshes; the other message is for a
  // call that names none. By now the tolerances are already stored, so they survive either
  // failure.
  if (const auto mesh = arg_str(args, "mesh")) {
    if (std::find(names.begin(), names.end(), *mesh) == names.end()) return failed(no_animated_mesh(*mesh));
    targets = {std::string(*mesh)};
  } else if (names.empty()) {
    return failed("this scene has no animated meshes");
  }
  // Read back from the workspace, not from the arguments: a tolerance left out keeps its last
  // value. After a call with translation 2, one that gives only rotation still reduces within 2
  // mm.
  const double translation = scenes.key_translation_mm, rotation = scenes.key_rotation_deg;
  std::vector<std::string> lines{"Within " + core::js_number_to_string(translation) + " mm and " +
                                 core::js_number_to_string(rotation) + "°:"};
  for (const std::string& name : targets) {
    const std::optional<core::KeyReductionStats> report = reduce_scene_keys(*scenes.scene, name, translation, rotation);
    if (!report) continue;
    lines.push_back("  " + name + ": " + key_reduction_summary(*report));
    scenes.last_key_reduction.emplace(name, *report);
  }
  lines.push_back("scene.undo takes it back; scene.save writes it.");
  return done(join(lines, "\n"));
}

CommandOutcome scene_play_command(App& app, Host&, const CommandArgs& args) {
  ScenesWorkspace& scenes = app.scenes;
  if (!scenes.scene) return failed(kNoScene);
  // Wins over the other arguments, which are not even checked when stop is true.
  if (arg_bool(args, "stop") == true) {
    scenes.playback.reset();
    return done("Stopped: every mesh is at rest.");
  }
  // The mesh is chosen in three steps: the one named in the arguments, else the selected node's
  // mesh if it is animated, else the first animated mesh.
  const OpenScene& scene = *scenes.scene;
  const std::vector<std::string> names = animated_mesh_names(scene);
  auto animated = [&](std::string_view name) { return std::find(names.begin(), names.end(), name) != names.end(); };
  std::optional<std::string> mesh;
  const auto& nodes = scene.bundle.document.manifest.nodes;
  // The selection is an index, so it is checked against the node count before it is used. A
  // selected node whose mesh is not animated is passed over without an error.
  if (scenes.selected_node && *scenes.selected_node < nodes.size())
    if (const auto& node_mesh = nodes[*scenes.selected_node].mesh; node_mesh && animated(node_mesh->view()))
      mesh = node_mesh->str();
  if (const auto given = arg_str(args, "mesh")) {
    if (!animated(*given)) return failed(no_animated_mesh(*given));
    mesh = std::string(*given);
  }
  if (!mesh) {
    if (names.empty()) return failed(scene_display_name(scene) + " has no animated meshes");
    mesh = names.front();
  }
  if (const std::optional<std::string> why = cannot_play_reason(scene, *mesh))
    return failed(*mesh + " can't play: " + *why);
  // The result is dereferenced directly, relying on `mesh` being one of animated_mesh_names, as
  // each way of choosing it above ensures.
  const std::vector<qesh::QeshClip>& clips = find_scene_mesh(scene, *mesh)->model.clips;
  std::optional<std::size_t> clip;
  // An empty `clip` stands for the whole animation. That is what "all" gives, and also what a mesh
  // without clips gets; otherwise leaving the argument out picks the first clip.
  if (const auto text = arg_str(args, "clip")) {
    if (*text != "all") {
      // Names are tried before indexes, and indexes count from 0, unlike those of scene.material.
      // With clips "walk" and "0", the text "0" picks the second clip by its name, and "1" picks
      // it by its index.
      auto named = std::find_if(clips.begin(), clips.end(), [&](const qesh::QeshClip& c) { return c.name == *text; });
      if (named != clips.end()) {
        clip = static_cast<std::size_t>(named - clips.begin());
      } else if (const auto index = clip_index(*text); index && *index < clips.size()) {
        clip = static_cast<std::size_t>(*index);
      } else {
        std::vector<std::string> listed;
        for (const qesh::QeshClip& c : clips) listed.push_back(c.name);
        return failed(*mesh + " has no clip \"" + std::string(*text) +
                      "\" — its clips: " + (listed.empty() ? std::string("none (use all)") : join(listed, ", ")));
      }
    }
  } else if (!clips.empty()) {
    clip = 0;
  }
  ScenePlayback playback = new_scene_playback(*mesh, clip);
  // Set before playback_animation is called, which is given the playback to find its animation.
  playback.as_opened = arg_bool(args, "asOpened").value_or(false);
  const qesh::QeshAnimation* animation = playback_animation(playback, scene);
  if (!animation) return failed("no animation to play");
  const core::BundleMesh* played = find_scene_mesh(scene, *mesh);
  const std::optional<qesh::QeshAnimation>* opened = animation_as_opened(scene, *mesh);
  std::string wording = "its animation";
  // The plain wording stays only when the mesh's present animation equals the one it was opened
  // with. Otherwise the answer says which of the two is played.
  if (!opened || !same_animation(played->model.animation, *opened))
    wording = playback.as_opened ? "the animation as opened" : "the reduced animation";
  const std::string label = clip_label(playback_clip(playback, scene), animation);
  const double duration = playback_duration(playback, scene);
  std::string answer;
  // A frame that is NaN counts as not given, and the mesh plays instead of pausing.
  if (const std::optional<double> frame = frame_arg(args); frame && !std::isnan(*frame)) {
    // Negative frames become 0, and a rate below 1 counts as 1, which also avoids dividing by
    // zero. At 30 frames a second, frame 45 lies at 1.5 s.
    double t = std::max(*frame, 0.0) / std::max<double>(animation->frameRate, 1);
    if (!std::isfinite(t)) t = 0;  // a frame beyond every number would leave the clock at NaN
    // A time past the end wraps: 1.5 s in a clip of 1 s becomes 0.5 s. A time exactly at the end
    // is kept, so the last moment can be shown and does not jump to the start.
    playback.time = duration > 0 && t > duration ? std::fmod(t, duration) : t;
    playback.playing = false;
    // The frame is read back from the clock, so the answer names where playback really stands
    // after clamping and wrapping.
    answer = "Paused " + *mesh + " on frame " + three_places(playback_frame(playback, scene).value_or(0)) + " of " +
             label + ", " + wording + ".";
  } else {
    answer = "Playing " + *mesh + ": " + label + ", " + three_places(duration) + " s, " + wording + ".";
  }
  // Stored only once nothing can fail any more, so a refused command leaves the running playback
  // and the shown tab alone. The move comes last because the answer above still reads the local
  // value.
  scenes.playback = std::move(playback);
  app.workspace = app.openers.scene_tab;
  return done(answer);
}

}  // namespace vantolin::ui
