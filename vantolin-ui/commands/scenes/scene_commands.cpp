// The scene texture, diffuse, material, undo and redo commands.
#include "vantolin-ui/commands/scenes/scene_commands.h"

#include <cmath>

#include "foundation/number_text.h"
#include "vantolin-core/common/js_number.h"
#include "vantolin-core/common/log.h"
#include "vantolin-core/model/scene/texture_edit.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/image_target.h"
#include "vantolin-ui/commands/registry/number.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/scenes/diffuse.h"
#include "vantolin-ui/scenes/history.h"
#include "vantolin-ui/scenes/materials.h"
#include "vantolin-ui/text/text.h"

namespace vantolin::ui {

namespace {

// Handlers for commands that read or change the open scene's textures, materials and edit history,
// answering with a CommandOutcome. The material commands first copy the manifest into
// SceneMaterialRow values, resolve the user's text against those rows, and only then hand the
// material's name to the function that makes the edit. Texture commands walk
// app.scenes.texture_links, which ties a scene texture to an entry in app.images. scene_diffuse
// may answer with a deferred closure, which reports pending until the image's job settles.
// scene_commands lists the handlers with their names, argument specs and help texts.
constexpr std::string_view kNoScene =
    "no scene is open \xE2\x80\x94 app.import a bundle's scene.json or its folder first";

// Counts 1024 bytes to the KB and keeps one decimal, so 1536 bytes read "1.5 KB".
std::string kb(std::size_t bytes) { return core::js_to_fixed(double(bytes) / 1024.0, 1) + " KB"; }

// Decides whether an argument is taken as an index or as a name. Empty text, a sign or a space
// makes it a name.
bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A 1-based index of digits only; none for 0, a number past `count` or one too large for 64 bits.
std::optional<std::size_t> one_based(std::string_view text, std::size_t count) {
  // Nineteen digits at most keeps std::stoull from throwing, since the largest such number,
  // 9999999999999999999, still fits in 64 unsigned bits. Leading zeros count towards the nineteen,
  // and "007" reads as 7.
  if (!all_digits(text) || text.size() > 19) return std::nullopt;
  const std::uint64_t n = std::stoull(std::string(text));
  // Zero has to be turned away before the subtraction below, which would wrap to a huge index.
  // With a count of 3, "3" gives 2, while "0" and "4" give none.
  if (n == 0 || n > count) return std::nullopt;
  return std::size_t(n - 1);
}

std::string join(const std::vector<std::string>& parts, std::string_view with) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += with;
    out += parts[i];
  }
  return out;
}

// The setter has three outcomes: an error, success with no text when the material already uses
// this texture, and success with a text describing the change. Only the last is logged, so
// repeating the command adds nothing to the log.
CommandOutcome point_diffuse_at_texture(App& app, const std::string& material, const std::string& texture) {
  auto set = set_scene_diffuse_texture(app.scenes, material, texture, app.images);
  if (!set) return failed(set.error());
  if (!*set) {
    // The id serves as the label when no link carries it; otherwise the user sees the file name.
    std::string label = texture;
    for (const SceneTextureLink& link : app.scenes.texture_links)
      if (link.id == texture) {
        label = link.file_name;
        break;
      }
    return done(material + " already draws with " + label);
  }
  app.log.push(core::LogLevel::Info, **set);
  return done(**set + ". scene.save writes it.");
}

}  // namespace

std::vector<SceneMaterialRow> scene_material_rows(const App& app) {
  std::vector<SceneMaterialRow> rows;
  // Without a scene the answer is an empty list, not an error, so a caller that must tell "no
  // scene" from "no materials" checks app.scenes.scene itself.
  if (!app.scenes.scene) return rows;
  const core::SceneManifest& manifest = app.scenes.scene->bundle.document.manifest;
  for (const core::ManifestMaterial& material : manifest.materials) {
    SceneMaterialRow row;
    row.name = material.id;
    for (const core::ManifestNode& node : manifest.nodes) {
      // Views into the node's own strings, valid here because the manifest is not changed while
      // the rows are built.
      std::optional<std::string_view> mesh, mat;
      if (node.mesh) mesh = node.mesh->view();
      if (node.mat) mat = node.mat->view();
      // The ids come from the node's mesh, its single material and its material list together. The
      // search then adds the node's name at most once per material, however often the id occurs
      // among them.
      const auto names = core::node_material_ids(manifest, mesh, mat, node.mats);
      if (std::find(names.begin(), names.end(), std::string_view(material.id)) != names.end())
        row.used_by.emplace_back(node.name.view());
    }
    if (auto diffuse = core::material_diffuse_texture(manifest, material.id))
      row.diffuse_texture = std::string(*diffuse);
    // Values follow the order of material_fields, so the rows share the same keys in the same
    // order.
    for (const core::MaterialField& field : core::material_fields())
      row.values.emplace_back(std::string(field.key), core::material_field_value(material, field));
    rows.push_back(std::move(row));
  }
  return rows;
}

core::Result<std::size_t> resolve_scene_material(const std::vector<SceneMaterialRow>& rows, std::string_view text) {
  const std::string missing = "no material \"" + std::string(text) + "\" \xE2\x80\x94 scene.material lists them";
  // Text made of digits is an index and is never tried as a name, so a material called "12" can be
  // reached only by its position. With three rows, "2" gives index 1 and "12" fails.
  if (all_digits(text)) {
    if (auto index = one_based(text, rows.size())) return *index;
    return core::fail(missing);
  }
  // Names match exactly, case included, unlike the texture lookups in this file. The first of two
  // equal names wins, and the second can still be reached by its index.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].name == text) return i;
  return core::fail(missing);
}

std::string material_value_text(const core::MaterialValue& value) {
  // Rounding to four decimals and then parsing the text back drops the trailing zeros: 0.5 becomes
  // "0.5000" and prints as "0.5", and a third prints as "0.3333". This affects the display only;
  // the stored value keeps its precision.
  auto number = [](double x) { return core::js_number_to_string(core::parse_js_number(core::js_to_fixed(x, 4))); };
  if (const double* x = std::get_if<double>(&value.v)) return number(*x);
  if (const core::Vec3* c = std::get_if<core::Vec3>(&value.v))
    return number((*c)[0]) + ", " + number((*c)[1]) + ", " + number((*c)[2]);
  if (const bool* b = std::get_if<bool>(&value.v)) return *b ? "true" : "false";
  // Text is taken to be the one form left. std::get throws for any other alternative, so a new
  // kind of value needs its own branch above this line.
  return std::get<std::string>(value.v);
}

// The index is 0-based but shown plus one, so the number a user reads is the one
// resolve_scene_material accepts.
std::string describe_scene_material(const SceneMaterialRow& row, std::size_t index) {
  std::string out = std::to_string(index + 1) + ". " + row.name;
  if (!row.used_by.empty()) out += " \xE2\x80\x94 on " + join(row.used_by, ", ");
  out += "\n     diffuse texture: " + row.diffuse_texture.value_or("\xE2\x80\x94");
  for (const auto& [key, value] : row.values) out += "\n     " + key + ": " + material_value_text(value);
  return out;
}

// The field's kind picks the grammar. A refusal is an error text that starts with the field's key,
// and the handler passes it to the user unchanged.
core::Result<core::MaterialValue> parse_material_value(const core::MaterialField& field, std::string_view text) {
  const std::string key(field.key);
  switch (field.kind) {
    case core::MaterialFieldKind::Colour: {
      std::vector<double> parts;
      // The splitter consumes `rest` part by part until it gives none. The count is checked only
      // afterwards, so both "1,0" and "1,0,0,1" are refused as not being three values.
      std::string_view rest = text;
      while (const std::optional<double> part = split_number_list_next(rest)) parts.push_back(*part);
      const bool fine = parts.size() == 3 &&
                        std::all_of(parts.begin(), parts.end(), [](double x) { return std::isfinite(x) && x >= 0; });
      if (!fine) return core::fail(key + " takes \"r,g,b\" \xE2\x80\x94 three linear values, 0 to 1");
      // Negative zero passes the x >= 0 test above, because it compares equal to zero. It is
      // turned into plain 0 here so that no "-0" is stored in a colour.
      auto zeroed = [](double x) { return x == 0 ? 0.0 : x; };
      return core::MaterialValue::rgb(zeroed(parts[0]), zeroed(parts[1]), zeroed(parts[2]));
    }
    case core::MaterialFieldKind::Number: {
      const double x = core::parse_js_number(text);
      // This has to come before the range check: NaN compares false with both bounds and would
      // otherwise pass as in range.
      if (!std::isfinite(x)) return core::fail(key + " takes a number, not \"" + std::string(text) + "\"");
      // Both bounds are optional and inclusive. For a field with min 0 and max 1, 1 is accepted
      // and 1.5 is refused.
      if ((field.min && x < *field.min) || (field.max && x > *field.max)) {
        // A field may be bounded on one side only, and the open side then reads "undefined" in the
        // message.
        auto bound = [](const std::optional<double>& b) {
          return b ? core::js_number_to_string(*b) : std::string("undefined");
        };
        return core::fail(key + " runs from " + bound(field.min) + " to " + bound(field.max));
      }
      return core::MaterialValue::number(x);
    }
    case core::MaterialFieldKind::Bool: {
      // Lower-cased first, so "Yes" and "ON" count too.
      const std::string word = lower_case(text);
      if (word == "true" || word == "yes" || word == "on" || word == "1") return core::MaterialValue::boolean(true);
      if (word == "false" || word == "no" || word == "off" || word == "0") return core::MaterialValue::boolean(false);
      return core::fail(key + " takes true or false");
    }
    case core::MaterialFieldKind::Choice: {
      // Choices match exactly, case included, and the refusal lists them in the field's order.
      for (std::string_view choice : field.choices)
        if (choice == text) return core::MaterialValue::text(std::string(text));
      std::vector<std::string> words(field.choices.begin(), field.choices.end());
      return core::fail(key + " takes one of: " + join(words, ", "));
    }
  }
  // Each case above returns, so control gets here only for a kind outside those four.
  return core::fail(key + " takes true or false");
}

CommandOutcome scene_textures(App& app, Host&, const CommandArgs&) {
  if (!app.scenes.scene) return failed(std::string(kNoScene));
  const OpenScene& scene = *app.scenes.scene;
  const std::string name = scene_display_name(scene);
  if (app.scenes.texture_links.empty()) return done(name + " has no textures in its bundle.");
  // One answer for the whole scene: it decides the fate of textures that are neither locked nor
  // following an image, and whether the closing hint is shown.
  const bool remade = scene_textures_remade(app.scenes, app.images);
  std::vector<std::string> lines;
  lines.push_back(name + " \xE2\x80\x94 " +
                  (remade ? "its texture settings have been changed in Images" : "its texture settings are untouched") +
                  ":");
  std::size_t n = 0;
  for (const SceneTextureLink& link : app.scenes.texture_links) {
    const ImageEntry* entry = link.image ? find_image(app.images, *link.image) : nullptr;
    // Stays 0, shown as "0.0 KB", when neither source below has the bytes. A texture that follows
    // an image is measured by the pending file under its name, the others by the file bytes of
    // their image entry.
    std::size_t bytes = 0;
    if (link.follows_image) {
      if (auto it = scene.pending_files.find(link.file); it != scene.pending_files.end()) bytes = it->second.size();
    } else if (entry && entry->file_bytes) {
      bytes = entry->file_bytes->size();
    }
    std::string fate;
    // The order of these tests matters: a note means locked and wins over the rest, and a followed
    // image wins over the state of the group.
    if (link.note) fate = "locked: " + *link.note;
    else if (link.follows_image && link.image)
      fate = "follows image " + image_id_text(*link.image) + " in Images; its result is written as ZORB on save";
    else if (remade) fate = "written from Images as ZORB on save";
    else fate = "written back as it is (or with its painted pixels)";
    lines.push_back("  " + std::to_string(++n) + ". " + link.file_name + " \xE2\x80\x94 " + link.usage + ", " +
                    kb(bytes) + "; " + fate + (link.image ? " [image " + image_id_text(*link.image) + "]" : ""));
  }
  if (!remade) lines.push_back("Select one with scene.texture and change any image setting to opt the whole group in.");
  return done(join(lines, "\n"));
}

CommandOutcome scene_texture(App& app, Host&, const CommandArgs& args) {
  if (!app.scenes.scene) return failed(std::string(kNoScene));
  const std::string text(arg_str(args, "texture").value_or(""));
  const auto& links = app.scenes.texture_links;
  const SceneTextureLink* chosen = nullptr;
  // As with materials, digits are only ever an index; a number out of range fails and is not tried
  // as a file name.
  if (all_digits(text)) {
    if (auto index = one_based(text, links.size())) chosen = &links[*index];
  } else {
    // File names and ids are compared without regard to case, and the first link that matches
    // either one is taken.
    const std::string wanted = lower_case(text);
    for (const SceneTextureLink& link : links)
      if (lower_case(link.file_name) == wanted || lower_case(link.id) == wanted) {
        chosen = &link;
        break;
      }
  }
  const std::string name = scene_display_name(*app.scenes.scene);
  if (!chosen) return failed("no texture \"" + text + "\" in " + name);
  // A link with no image has nothing to select in Images, so it is reported as locked, with its
  // note as the reason.
  if (!chosen->image) return failed(chosen->file_name + " is locked: " + chosen->note.value_or(""));
  // The selection and the shown tab change only after every check has passed, so a failed command
  // leaves the user where they were.
  app.images.selection = *chosen->image;
  app.workspace = app.openers.image_tab;
  return done("Selected " + chosen->file_name + " in Images. Image commands now edit " + name + "'s textures.");
}

// The source is tried as a scene texture, then an image id, then an image name, then a path. An
// earlier kind hides a later one: text that equals a scene texture's file name picks that texture
// even when an open image has the same name.
CommandOutcome scene_diffuse(App& app, Host& host, const CommandArgs& args) {
  if (!app.scenes.scene) return failed(std::string(kNoScene));
  const std::vector<SceneMaterialRow> rows = scene_material_rows(app);
  const core::Result<std::size_t> row = resolve_scene_material(rows, arg_str(args, "material").value_or(""));
  if (!row) return failed(row.error());
  const std::string material = rows[*row].name;
  const std::string source(arg_str(args, "source").value_or(""));
  const std::string wanted = lower_case(source);
  for (const SceneTextureLink& link : app.scenes.texture_links)
    if (lower_case(link.id) == wanted || lower_case(link.file_name) == wanted) {
      // Copied because the link lives in texture_links; the edit then holds an id that does not
      // depend on that list.
      const std::string id = link.id;
      return point_diffuse_at_texture(app, material, id);
    }
  std::optional<std::uint64_t> image;
  // Ids are compared with the text as typed, names below without regard to case.
  for (const ImageEntry& entry : app.images.entries)
    if (image_id_text(entry.id) == source) {
      image = entry.id;
      break;
    }
  if (!image)
    for (const ImageEntry& entry : app.images.entries)
      if (lower_case(entry.name) == wanted) {
        image = entry.id;
        break;
      }
  // Only text with a slash or backslash is read from disk. A bare "wood.png" that matches nothing
  // open is refused below.
  if (!image && source.find_first_of("/\\") != std::string::npos) {
    core::Result<Bytes> bytes = host.read_file(source);
    if (!bytes) return failed(bytes.error());
    const std::filesystem::path path(source);
    // A path that ends in a separator has an empty file name, and the whole source then serves as
    // the image's name.
    const std::string name = path.filename().empty() ? source : path.filename().string();
    image = open_image_bytes(app.images, name, source, std::make_shared<const Bytes>(std::move(*bytes)),
                             app.image_codecs(), app.log);
    if (!image) return failed("Could not import " + source + ".");
  }
  if (!image) return failed("\"" + source + "\" is not a texture of this scene, an image open in Images, or a path");
  // The closure outlives this call, so it captures the material name and image id by value and
  // looks the entry up afresh on each run. The image may have been closed in the meantime, and
  // that ends the command with an error.
  return deferred([material, id = *image](App& app, Host&) -> CommandOutcome {
    const ImageEntry* entry = find_image(app.images, id);
    if (!entry) return failed("no image " + image_id_text(id) + " open in Images");
    if (entry->job.pending()) return pending();
    // Settled without a result: Images failed to make it, and waiting longer would never end.
    if (!entry->result)
      return failed(entry->name + " has no result \xE2\x80\x94 Images could not make it; the console says why");
    // When a scene texture is already linked to this image, the material is pointed at that one
    // and no second link is requested.
    for (const SceneTextureLink& link : app.scenes.texture_links)
      if (link.image == id) {
        const std::string texture = link.id;
        return point_diffuse_at_texture(app, material, texture);
      }
    // Same three outcomes as in point_diffuse_at_texture: an error, no text when nothing changes,
    // or a text to log and show.
    auto set = set_scene_diffuse_from_image(app.scenes, material, id, app.images, app.image_codecs(), app.log);
    if (!set) return failed(set.error());
    if (!*set) return done(material + " already draws with that image");
    app.log.push(core::LogLevel::Info, **set);
    return done(**set + ". scene.save writes it.");
  });
}

CommandOutcome scene_material(App& app, Host&, const CommandArgs& args) {
  if (!app.scenes.scene) return failed(std::string(kNoScene));
  const std::vector<SceneMaterialRow> rows = scene_material_rows(app);
  if (rows.empty()) return done("This scene has no materials.");
  const auto material = arg_str(args, "material");
  // The arguments narrow the answer step by step: no material lists them all, a material without a
  // key shows its values, and a key demands a value. A key or value given without a material is
  // ignored.
  if (!material) {
    std::vector<std::string> all;
    for (std::size_t i = 0; i < rows.size(); ++i) all.push_back(describe_scene_material(rows[i], i));
    return done(join(all, "\n"));
  }
  const core::Result<std::size_t> row = resolve_scene_material(rows, *material);
  if (!row) return failed(row.error());
  const auto key = arg_str(args, "key");
  if (!key) return done(describe_scene_material(rows[*row], *row));
  const core::MaterialField* field = core::material_field_by_key(*key);
  if (!field) return failed("no such parameter");
  const auto value = arg_str(args, "value");
  if (!value) return failed("give a value for " + std::string(*key));
  const core::Result<core::MaterialValue> parsed = parse_material_value(*field, *value);
  if (!parsed) return failed(parsed.error());
  // Refers to the local rows, not to the manifest, so it stays valid while the edit below changes
  // the scene.
  const std::string& name = rows[*row].name;
  const core::Result<bool> changed = set_scene_material_field(*app.scenes.scene, name, *key, *parsed, std::nullopt);
  if (!changed) return failed(changed.error());
  const std::string shown = name + "." + std::string(*key);
  // False means the field already held this value, and the answer then promises no undo step.
  if (*changed)
    return done(shown + " = " + material_value_text(*parsed) + ". scene.undo takes it back; scene.save writes it.");
  return done(shown + " was already " + material_value_text(*parsed) + ".");
}

namespace {

// Shared by undo and redo. No open scene and an empty history get the same answer, and it counts
// as done, not as a failure.
CommandOutcome step_history(App& app, bool undo) {
  const std::string none = undo ? "Nothing to undo." : "Nothing to redo.";
  if (!app.scenes.scene) return done(none);
  OpenScene& scene = *app.scenes.scene;
  // Checked first so that a false from step_scene_history below can only mean that the step itself
  // failed.
  if ((undo ? scene.edits.undo : scene.edits.redo).empty()) return done(none);
  if (!step_scene_history(scene, undo))
    return failed(undo ? "the last edit could not be taken back; it stays in the history"
                       : "the last undone edit could not be made again; it stays in the history");
  return done(undo ? "Undone." : "Redone.");
}

}  // namespace

CommandOutcome scene_undo(App& app, Host&, const CommandArgs&) { return step_history(app, true); }
CommandOutcome scene_redo(App& app, Host&, const CommandArgs&) { return step_history(app, false); }

std::vector<CommandSpec> scene_commands() {
  // The allowed keys come from material_fields, so a field added there is offered by
  // scene.material without a change here.
  std::vector<std::string> keys;
  for (const core::MaterialField& field : core::material_fields()) keys.emplace_back(field.key);
  std::vector<CommandSpec> rows;
  rows.push_back(
      {"List the open scene's textures: what uses each, and what Save Scene As will do with it \xE2\x80\x94 "
       "locked ones (shared at the assets root, data maps) and untouched ones go back exactly as they were.",
       {},
       "scene.textures",
       scene_textures});
  rows.push_back(
      {"Select one of the open scene's textures in the Images workspace, so the image commands (resize.set, "
       "palette.set, dither.set, \xE2\x80\xA6) edit its group: every editable texture of the scene, "
       "together. They are saved as ZORB, so keep the output format on source or zorb.",
       {ArgSpec{"Texture file name, asset id, or 1-based index, as scene.textures lists them.", ArgKind::string(),
                "texture", true, false}},
       "scene.texture",
       scene_texture});
  // The help text is split after \x97 because a hex escape takes in as many hex digits as follow
  // it; joined, the "256" would become part of the escape. The same holds for the \x93 before "1"
  // in scene.material's text.
  rows.push_back(
      {"Set one of the open scene's materials' diffuse texture: one of the scene's own textures, or an image open in "
       "Images \xE2\x80\x94 which is linked: the 3D view follows its result as it is optimised there, and scene.save "
       "writes that result as ZORB (fitted to 256\xC3\x97"
       "256, 256 colours, on/off alpha with a warning when its "
       "settings do not make ZORB; profile.load texture-256 sets it up). A path opens the file in Images first and "
       "links it. Not undoable \xE2\x80\x94 set another to change it. Meant for a lone .qesh, whose materials have no "
       "texture, but works on any material.",
       {ArgSpec{"Material id, or 1-based index as scene.material lists them.", ArgKind::string(), "material", true,
                false},
        ArgSpec{"A texture of this scene (id or file name, as scene.textures lists them), an image open in Images (id "
                "or name, as image.list shows them), or an absolute path to open.",
                ArgKind::string(), "source", true, false}},
       "scene.diffuse",
       scene_diffuse});
  rows.push_back(
      {"Read the open scene's materials, or set one parameter the viewport shades with (an undoable edit, "
       "saved into scene.json). With no material, lists every one; with a material and no key, shows its "
       "values.",
       {ArgSpec{"Material id, or 1-based index as listed.", ArgKind::string(), "material", false, false},
        ArgSpec{"The parameter to set.", ArgKind::one_of(keys), "key", false, false},
        ArgSpec{"Number; colour as \"r,g,b\" in linear 0\xE2\x80\x93"
                "1; true/false; or one of the "
                "parameter's options.",
                ArgKind::string(), "value", false, false}},
       "scene.material",
       scene_material});
  rows.push_back(
      {"Undo the open scene's last edit \xE2\x80\x94 a material change, a UV or texel edit made in the app, "
       "or a keyframe reduction.",
       {},
       "scene.undo",
       scene_undo});
  rows.push_back({"Redo the open scene's last undone edit.", {}, "scene.redo", scene_redo});
  return rows;
}

}  // namespace vantolin::ui
