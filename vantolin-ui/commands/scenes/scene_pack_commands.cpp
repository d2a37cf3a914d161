// scene.pack, scene.parts and scene.split over the Combine scenes options, and the rows of the six
// Scenes commands for keys, playback, packing and splitting.
#include "vantolin-ui/commands/scenes/scene_pack_commands.h"

#include <algorithm>
#include <utility>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/scenes/pack_split.h"
#include "vantolin-ui/text/text.h"

namespace vantolin::ui {

namespace {

// Runs the pack, parts and split commands on the app's scenes workspace and builds the table that
// ties six command names to their handlers. Pack and split follow one path: read the arguments,
// write the given options into the workspace, call the scene function, then turn its result into a
// text answer or a failure. Options live in the workspace, so a value given once holds for later
// runs that omit it. A handler passes a failed result's error text on unchanged, and adds the
// notes on what was left out to a successful answer.
std::string join(const std::vector<std::string>& parts, std::string_view between) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? std::string(between) : "") + parts[i];
  return out;
}

// Takes the name first for readable rows, then reorders: ArgSpec is filled by position, with the
// description first and the name third. Name and description are both strings, so swapping them
// here would still compile.
ArgSpec arg(std::string name, ArgKind kind, std::string description, bool required = false) {
  return ArgSpec{std::move(description), std::move(kind), std::move(name), required, false};
}

// Cut at every ';' and '|', trimmed, the empty pieces dropped.
std::vector<std::filesystem::path> scene_pieces(std::string_view text) {
  std::vector<std::filesystem::path> pieces;
  std::size_t start = 0;
  // The bound is <= so that text ending in a separator, or empty text, still makes one last pass,
  // where substr at exactly size() is valid and gives an empty piece. For "a.zip; b|" the passes
  // start at 0, 6 and 9 and yield "a.zip", "b" and nothing; start then becomes 10 and the loop
  // ends. A path that itself contains ';' or '|' is cut in two.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(";|", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = trim_unicode_space(text.substr(start, end - start));
    if (!piece.empty()) pieces.emplace_back(std::string(piece));
    start = end + 1;
  }
  return pieces;
}

}  // namespace

// Packs the bundles named in --scenes, or the workspace's present list when that argument is
// absent. Options are stored before the bundles are looked at, so they stay changed even when the
// pack is then refused.
CommandOutcome scene_pack_command(App& app, Host& host, const CommandArgs& args) {
  ScenesWorkspace& scenes = app.scenes;
  const auto dir = arg_str(args, "dir");
  if (!dir) return failed("scene.pack needs --dir");
  if (const auto side = arg_bool(args, "sideBySide")) scenes.pack_options.side_by_side = *side;
  // A multiple of the widest scene, not a distance: 0.1 leaves a tenth of that width between
  // scenes. Values outside 0 to 10 are clamped, not refused.
  if (const auto gap = arg_clamped(args, "gap", 0, 10)) scenes.pack_options.gap = *gap;
  if (const auto drop = arg_bool(args, "dropCameras")) scenes.pack_options.drop_cameras = *drop;
  if (const auto drop = arg_bool(args, "dropLights")) scenes.pack_options.drop_lights = *drop;
  if (const auto text = arg_str(args, "scenes")) {
    // The list is emptied first, so the named bundles replace the ones added in the panel instead
    // of joining them. The old list is kept aside because one refused bundle cancels the whole
    // command, and the panel must then show what it showed before.
    std::vector<std::string> before = std::exchange(scenes.pack_list, {});
    // A pack without one of the bundles asked for is not the pack that was asked for.
    const std::vector<std::string> refused = add_scenes_to_pack(scenes, host, scene_pieces(*text), app.log);
    if (!refused.empty()) {
      scenes.pack_list = std::move(before);
      return failed(join(refused, "\n") + "\nNothing was packed.");
    }
  }
  // Must be read before pack_scenes, which also opens the result. An unchanged number afterwards
  // is how this command tells that the pack was written but no new scene has been opened.
  const std::uint64_t generation = scenes.scene_generation;
  const core::ImageCodecs& codecs = app.image_codecs();
  core::Result<PackedScenes> packed =
      pack_scenes(scenes, host, std::string(*dir), app.log, SceneOpening{app.images, codecs});
  // From here on nothing restores the earlier list: if packing itself fails, the bundles just
  // named stay in pack_list.
  if (!packed) return failed(packed.error());
  // Say what the opening did: it may wait on the question over unsaved changes, or fail.
  std::string ending = ", and opened it.";
  if (scenes.scene_generation == generation)
    ending = std::holds_alternative<scene_dialog::ConfirmOpen>(scenes.pending_dialog)
                 ? "; it opens once the question in the window is answered."
                 : ", but it did not open in Scenes — the console says why.";
  // The scene count comes from the workspace list, the file count from the pack result, so the two
  // can differ widely. The notes that follow take one line each.
  std::string answer = "Packed " + std::to_string(scenes.pack_list.size()) + " scene(s) into " + std::string(*dir) +
                       " (" + std::to_string(packed->files) + " file(s))" + ending;
  for (const std::string& note : packed->left_out) answer += "\n" + note;
  return done(std::move(answer));
}

// Takes no arguments and sets no options. The answer is a count line followed by one indented name
// per line, for example "2 part(s)", "  door", "  wall".
CommandOutcome scene_parts_command(App& app, Host& host, const CommandArgs&) {
  core::Result<std::vector<std::string>> parts = describe_scene_parts(app.scenes, host);
  if (!parts) return failed(parts.error());
  std::string text = std::to_string(parts->size()) + " part(s)\n";
  std::vector<std::string> lines;
  for (const std::string& name : *parts) lines.push_back("  " + name);
  return done(text + join(lines, "\n"));
}

// The split counterpart of scene_pack_command, with its own stored options: dropping cameras here
// leaves the same choice for packing as it was.
CommandOutcome scene_split_command(App& app, Host& host, const CommandArgs& args) {
  ScenesWorkspace& scenes = app.scenes;
  const auto dir = arg_str(args, "dir");
  if (!dir) return failed("scene.split needs --dir");
  // An absent argument leaves the stored option alone, so turning one off again takes an explicit
  // false.
  if (const auto v = arg_bool(args, "resetTransform")) scenes.split_options.reset_transform = *v;
  if (const auto v = arg_bool(args, "dropCameras")) scenes.split_options.drop_cameras = *v;
  if (const auto v = arg_bool(args, "dropLights")) scenes.split_options.drop_lights = *v;
  core::Result<SplitScenes> split = split_scene_bundle(scenes, host, std::string(*dir), app.log);
  if (!split) return failed(split.error());
  // Folder names are listed on one line with commas, while the left-out notes go below, one to a
  // line.
  std::string answer = "Split into " + std::to_string(split->folders.size()) + " scene(s) under " + std::string(*dir) +
                       ": " + join(split->folders, ", ") + ".";
  for (const std::string& note : split->left_out) answer += "\n" + note;
  return done(std::move(answer));
}

// Each row is filled by position: description, arguments, command name, handler. The argument
// names must match the keys the handler reads, since the two are linked by text alone and the
// compiler can't check them.
std::vector<CommandSpec> scene_pack_commands() {
  // Shared by the pack and split rows, which put the same condition on their target directory.
  const std::string dir_text = "Absolute path of a directory that does not exist yet or is empty.";
  std::vector<CommandSpec> rows;
  rows.push_back(
      {"List the open scene's animated meshes: bones, frames, clips, and their keyframes now and as opened, "
       "with the Animation section's size.",
       {},
       "scene.keys",
       scene_keys_command});
  rows.push_back(
      {"Reduce the open scene's animation keyframes (QESH): channels that never move become one key, LINEAR stretches "
       "keep only the keys the motion needs, and every clip keeps its first and last key, so clips, loops and their "
       "seams play as before. Measured per bone as the game samples it (lerp, normalised-lerp rotations) at every "
       "half frame of every clip; never more than the tolerances from the animation as opened. Every reduction starts "
       "from the animation as opened, so a tighter one gets keys back. Channels with BEZIER or CONSTANT keys are left "
       "as they are. Undoable with scene.undo; scene.save writes it.",
       {arg("mesh", ArgKind::string(), "Mesh id, as scene.keys lists them (default: every animated mesh)."),
        arg("translation", ArgKind::number(),
            "Largest translation error, millimetres (default 0.5, or the Inspector's)."),
        arg("rotation", ArgKind::number(), "Largest rotation error, degrees (default 0.25, or the Inspector's).")},
       "scene.reduce",
       scene_reduce_command});
  // The clip is a string because it can be a name, an index or "all"; the frame is a number and
  // not a whole one, because fractions between frames are allowed.
  rows.push_back(
      {"Play an animated mesh (QESH) in the Scenes 3D view as the game plays it: a clip, or the whole timeline, "
       "sampled and skinned the way the runtime does. --frame pauses on a frame, for scene.capture; --asOpened plays "
       "the animation as the file was opened, to compare with a reduction; --stop puts every mesh back at rest. Shows "
       "the Scenes tab.",
       {arg("mesh", ArgKind::string(),
            "Mesh id, as scene.keys lists them (default: the selected node's, else the first animated mesh)."),
        arg("clip", ArgKind::string(),
            "Clip name or index, or \"all\" for the whole timeline (default: the first clip)."),
        arg("frame", ArgKind::number(),
            "Pause on this frame, counted from the clip's first; fractions fall between frames."),
        arg("asOpened", ArgKind::boolean(), "Play the animation as the file was opened, not the reduced one."),
        arg("stop", ArgKind::boolean(), "Stop playing: every mesh at rest.")},
       "scene.play",
       scene_play_command});
  // Only the directory is required. The scenes argument may be left out because the handler then
  // packs the list already in the workspace. The separators named here are the two that
  // scene_pieces cuts at.
  rows.push_back(
      {"Combine scene bundles into one, written into a new or empty directory and opened. Each bundle — a scene.json, "
       "its folder or its .zip, as saved on disk — becomes a root empty named after its folder; its meshes, materials "
       "and textures merge by id (the same entry and bytes is one asset, anything else under the same id is renamed), "
       "and mesh and embedded texture files become bundle-local; shared textures stay references. Placed side by side "
       "along X by the meshes' bounds, or at the origin (--sideBySide false). Cameras and lights can be left out. "
       "Scene-wide settings are the first scene's.",
       {arg("dir", ArgKind::string(), dir_text, true),
        arg("scenes", ArgKind::string(),
            "The bundles, separated by ';' or '|' (default: the ones added in the panel)."),
        arg("sideBySide", ArgKind::boolean(), "Side by side along X (default) or all at the origin."),
        arg("gap", ArgKind::number(), "Side by side: the space between, as a fraction of the widest (default 0.1)."),
        arg("dropCameras", ArgKind::boolean(), "Leave out cameras."),
        arg("dropLights", ArgKind::boolean(), "Leave out lights.")},
       "scene.pack",
       scene_pack_command});
  rows.push_back(
      {"The parts the open scene would split into: its roots, or the children of the one root holding "
       "everything.",
       {},
       "scene.parts",
       scene_parts_command});
  // The same option names as in the pack row are stored separately by the split handler, so the
  // two commands don't change each other's settings.
  rows.push_back(
      {"Split the open scene, as saved on disk, into a bundle per part (scene.parts lists them), each in a folder "
       "named after it under a new or empty directory, with only the nodes, meshes, materials, textures and files it "
       "uses. Each part stands where it stood, or at the origin with --resetTransform. Cameras and lights can be left "
       "out.",
       {arg("dir", ArgKind::string(), dir_text, true),
        arg("resetTransform", ArgKind::boolean(), "Each part at the origin."),
        arg("dropCameras", ArgKind::boolean(), "Leave out cameras."),
        arg("dropLights", ArgKind::boolean(), "Leave out lights.")},
       "scene.split",
       scene_split_command});
  return rows;
}

}  // namespace vantolin::ui
