// The rows of the model and mesh commands: names, descriptions and arguments.
#include "vantolin-ui/commands/models/model_commands.h"

#include <string>

namespace vantolin::ui {

namespace {

// Shared by the rows that use target_arg(). It is a view, so each row copies it into a string of
// its own.
constexpr std::string_view kMeshText = "Mesh id, name, or 1-based index. Omit for the selected mesh.";

// Callers give the name first, but the braces must follow ArgSpec's member order, which starts
// with the description. Both are strings, so swapping them would still compile and leave the help
// text in place of the name. An argument is optional unless required is passed.
ArgSpec arg(std::string name, ArgKind kind, std::string description, bool required = false, bool rest = false) {
  return ArgSpec{std::move(description), std::move(kind), std::move(name), required, rest};
}

// The kind is a string because an id, a name and an index all arrive as text; resolve_mesh() tells
// them apart.
ArgSpec target_arg(bool required = false) { return arg("target", ArgKind::string(), std::string(kMeshText), required); }

// An optional number that carries no limits of its own: a range such as 2–16 stands only in the
// description, so this row does not enforce it.
ArgSpec bits_arg(std::string name, std::string description) {
  return arg(std::move(name), ArgKind::number(), std::move(description));
}

// Takes the list by value and appends, so a command's own arguments keep their places at the
// front. For model.split the result is target, resetTransform, dropCameras, dropLights,
// dropAnimations.
std::vector<ArgSpec> with_drop_flags(std::vector<ArgSpec> args) {
  // The flags come from a vector made for this call, so moving them out takes nothing from the
  // next caller.
  for (ArgSpec& flag : drop_flag_args()) args.push_back(std::move(flag));
  return args;
}

// Reorders its parameters for the braces just as arg() does, with the same risk: name and
// description are both strings and could be swapped unnoticed. The last member is false for every
// row built here.
CommandSpec row(std::string name, std::string description, std::vector<ArgSpec> args, CommandHandler handler) {
  return CommandSpec{std::move(description), std::move(args), std::move(name), handler, false};
}

}  // namespace

// Builds new specs on each call, which lets callers move from them. Keeping the flags in one place
// means model.pack and model.split spell them alike.
std::vector<ArgSpec> drop_flag_args() {
  return {arg("dropCameras", ArgKind::boolean(), "Leave out cameras."),
          arg("dropLights", ArgKind::boolean(), "Leave out lights (KHR_lights_punctual)."),
          arg("dropAnimations", ArgKind::boolean(), "Leave out animations.")};
}

std::vector<CommandSpec> model_commands() {
  // The order of the push_back calls is the table order, so a new row belongs beside its relatives
  // rather than simply at the end.
  std::vector<CommandSpec> rows;
  // This row has no target: it works on a set of models, given as one comma-separated string in
  // models. No argument is marked required, and the drop flags follow name because
  // with_drop_flags() appends them.
  rows.push_back(row(
      "model.pack",
      "Combine open models into one .glb, opened here as a new model. Each model goes in as export would write it "
      "(its texture edits, its triangle reduction and its material edits in it), under a root node named after its "
      "file; they stand side by side along X (--placement row) or all at the origin. Materials equal but for their "
      "names become one (--mergeMaterials, default on); --singleMaterial makes every material one, their textures "
      "packed into atlases (at most --atlasSize, default 4096) with their factors baked in and the UVs moved into "
      "each one's region. Cameras, lights and animations can be left out. --models names them (ids, names or 1-based "
      "indices, comma-separated); by default every model not left out of packing.",
      with_drop_flags({
          arg("models", ArgKind::string(), "Which models, comma-separated (default: all not left out)."),
          choice_arg("placement", {"row", "origin"}, "row: side by side along X; origin: all at the origin."),
          arg("gap", ArgKind::number(), "Row: the space between models, as a fraction of the widest (default 0.1)."),
          arg("mergeMaterials", ArgKind::boolean(), "Materials equal but for their names become one."),
          arg("singleMaterial", ArgKind::boolean(), "Every material made one, with texture atlases."),
          arg("atlasSize", ArgKind::number(), "Single material: each atlas side at most this."),
          arg("name", ArgKind::string(), "The new model's name (default combined.glb)."),
      }),
      model_pack_command));
  // Takes the same optional target as model.split, so the parts can be listed first and the split
  // then run with the same words.
  rows.push_back(row("model.parts",
                     "The parts a model would split into: its scene's root nodes, or the children of the one node "
                     "holding everything.",
                     {target_arg()}, model_parts_command));
  // Two arguments of its own, then the shared drop flags. The target stays first, as in the other
  // rows that have one.
  rows.push_back(row(
      "model.split",
      "Split a model into its parts (model.parts lists them), each opened here as name_part.glb with only what it "
      "uses — its nodes, meshes, materials, textures and the animation channels that move it. Each part stands where "
      "it stood, or at the origin with --resetTransform. Cameras, lights and animations can be left out. The model is "
      "then left out of packing.",
      with_drop_flags(
          {target_arg(), arg("resetTransform", ArgKind::boolean(), "Each part at the origin, unturned and unscaled.")}),
      model_split_command));
  // Colours are strings because one argument holds several numbers, as in "1,0.5,0,1", while
  // single factors are plain numbers. The material argument is a string so that it can be an index
  // or a name; its index counts from 0, unlike the mesh target, which counts from 1.
  rows.push_back(row(
      "mesh.material",
      "Read a mesh's glTF materials, or set their values — the factors and switches the textures are multiplied by — "
      "on one material or, with --all, on every one (parts that will share a material need values that work on all "
      "of them). Colours are linear, comma-separated 0–1. Edits go into the .glb's JSON on export, only the fields "
      "that changed, a default value dropping its key; --reset goes back to the file's values. With no values, lists "
      "the materials.",
      {target_arg(),
       arg("material", ArgKind::string(), "Material index (from 0, as mesh.material lists them) or name."),
       arg("all", ArgKind::boolean(), "Every material of the mesh."),
       arg("baseColor", ArgKind::string(), "r,g,b,a — linear, 0–1."), arg("metallic", ArgKind::number(), "0–1."),
       arg("roughness", ArgKind::number(), "0–1."), arg("emissive", ArgKind::string(), "r,g,b — linear, 0–1."),
       choice_arg("alphaMode", {"opaque", "mask", "blend"}, "opaque, mask (cut at alphaCutoff) or blend."),
       arg("alphaCutoff", ArgKind::number(), "Mask mode: alpha at or above this is opaque, 0–1."),
       arg("doubleSided", ArgKind::boolean(), "Draw both sides."),
       arg("reset", ArgKind::boolean(), "Back to the file's values.")},
      mesh_material_command));
  // An empty argument list, since the listing covers every loaded mesh.
  rows.push_back(row("mesh.list", "List loaded meshes with visibility and triangle counts.", {}, mesh_list_command));
  rows.push_back(row("mesh.info", "Show a mesh\u2019s settings, stats, material slots and textures.", {target_arg()},
                     mesh_info_command));
  // The target is marked required: falling back to the selected mesh would only select what is
  // selected already.
  rows.push_back(row("mesh.select", "Select a mesh (its settings become the ones the panel edits).", {target_arg(true)},
                     mesh_select_command));
  // Marked required too, so the mesh to remove has to be named rather than taken from the
  // selection.
  rows.push_back(row("mesh.remove", "Remove a mesh from the scene, and its textures from Images.", {target_arg(true)},
                     mesh_remove_command));
  // Showing and hiding are two rows with a handler each, not one toggle, so repeating either asks
  // for the same state again.
  rows.push_back(row("mesh.show", "Show a mesh.", {target_arg()}, mesh_show_command));
  rows.push_back(row("mesh.hide", "Hide a mesh.", {target_arg()}, mesh_hide_command));
  // Whether decimate was given matters as much as its value. By the rule in the description,
  // --ratio 0.5 alone turns the reduction on, while --ratio 0.5 with --decimate false leaves it
  // off. The ranges are text here, not limits set on the arguments.
  rows.push_back(
      row("mesh.simplify",
          "Set mesh simplification (re-optimizes automatically). The triangle reduction is off until it is turned on; "
          "giving --ratio, --error or --lockBorder turns it on unless --decimate says otherwise.",
          {target_arg(), arg("decimate", ArgKind::boolean(), "Reduce the triangle count at all (off by default)."),
           arg("ratio", ArgKind::number(), "Fraction of triangles to keep (0.02–1)."),
           arg("error", ArgKind::number(), "Max geometric error (0.001–0.2)."),
           arg("lockBorder", ArgKind::boolean(), "Keep hard edges and borders in place while triangles are reduced.")},
          mesh_simplify_command));
  // The quantization bits are separate arguments, one per kind of vertex data, so one can be
  // changed without restating the others. The level goes through arg() like any plain number and
  // has its own range, 0–10 rather than 2–16.
  rows.push_back(row(
      "mesh.draco", "Set Draco compression settings for a mesh.",
      {target_arg(), arg("enabled", ArgKind::boolean(), "Enable Draco compression on export."),
       arg("level", ArgKind::number(), "Compression level 0–10 (higher = smaller/slower)."),
       bits_arg("pos", "Position quantization bits (2–16)."), bits_arg("normal", "Normal quantization bits (2–16)."),
       bits_arg("texcoord", "Tex-coord quantization bits (2–16)."),
       bits_arg("color", "Color quantization bits (2–16)."), bits_arg("generic", "Generic quantization bits (2–16).")},
      mesh_draco_command));
  // Precisions are strings because the unit is part of the value: "0.1mm" is an error bound,
  // "14bits" a bit count. The crease is a plain number, as its unit is always degrees. For
  // translations, scales read millimetres as a fraction, so 0.1mm means 0.0001 there.
  rows.push_back(row(
      "mesh.hubo",
      "Write a mesh as an .hubo (HUBO v2, Galvreth's shipped format) or a .glb, and set an .hubo's precision in units: "
      "positions within an error (0.1mm) or at bits (14bits) or float; UVs within a fraction of a texel of their "
      "texture (0.125texel) or bits; normals rebuilt at load (rebuild, with --crease), within an angle (0.5deg), at "
      "bits, or none; clip rotations within an angle or at bits (12bits, 16bits); clip translations within an error "
      "or bits. The viewer's After is the file read back. With nothing set, says what the last cook chose and "
      "measured: per mesh the bits, the worst error against what it was given and the vertex counts, the file's size "
      "raw and gzipped.",
      {target_arg(), choice_arg("format", {"glb", "hubo"}, "What the mesh is written as."),
       arg("positions", ArgKind::string(), "0.1mm (an error), 14bits, or float."),
       arg("uvs", ArgKind::string(), "0.125texel (of the texture each mesh samples; 1024 px without one), or 12bits."),
       arg("normals", ArgKind::string(), "rebuild (at load, see --crease), 0.5deg (shipped within), 10bits, or none."),
       arg("crease", ArgKind::number(),
           "Rebuilt normals: faces meeting at more than this many degrees stay hard (default 45)."),
       arg("rotations", ArgKind::string(), "12bits, 16bits, other bits, or 0.05deg."),
       arg("translations", ArgKind::string(), "0.1mm (scales read it as a fraction, 1mm = 0.001), or 16bits."),
       choice_arg("reorder", {"none", "vertexCache"},
                  "vertexCache (the default): triangles for the GPU's vertex cache, vertices in first-use order "
                  "(lossless)."),
       arg("reset", ArgKind::boolean(), "The .hubo settings back to their defaults (the format stays).")},
      mesh_hubo_command));
  // The options depend on one another: weighting is described for smooth and smart, keepSharp for
  // smooth, and weld discards the normals that smart would otherwise draw on. A change to one
  // description should be checked against the rest.
  rows.push_back(
      row("mesh.normals", "Set how normals are worked out again after the triangle reduction.",
          {target_arg(), arg("enabled", ArgKind::boolean(), "Recompute the normals once triangles are reduced."),
           arg("weld", ArgKind::boolean(),
               "First merge vertices split only by their normals (a flat-shaded mesh), so it can be smoothed and "
               "simplified. Discards the file's normals, so smart becomes smooth."),
           choice_arg("method", {"smooth", "flat", "smart"}, "Normal method."),
           choice_arg("weighting", {"angle", "area", "areaAngle", "uniform"},
                      "Smooth/smart averaging weight (areaAngle: area times the corner's angle)."),
           arg("keepSharp", ArgKind::boolean(), "Split vertices at hard edges (smooth)."),
           arg("angle", ArgKind::number(), "Sharp-edge angle in degrees (1–180).")},
          mesh_normals_command));
  // All three arguments are required, so the target is written out here instead of through
  // target_arg(), whose text offers the selected mesh as a fallback. The word "none" in image is
  // reserved for going back to the model's own texture.
  rows.push_back(row(
      "mesh.assign",
      "Give a mesh material slot an image from the Images workspace as its base colour, or go back to the model's own "
      "(\"none\"). The slot is the image's from then on: the UV editor paints it, AO and zenith bake onto it, "
      "model.export writes it into the .glb as that slot's base colour, and model.bundle carries it as that slot's "
      "material texture (as ZORB, so it must fit ZORB).",
      {arg("target", ArgKind::string(), "Mesh id, name, or index.", true),
       arg("slot", ArgKind::string(), "Material key or name.", true),
       arg("image", ArgKind::string(), "Image id/name/index, or \"none\".", true)},
      mesh_assign_command));
  return rows;
}

std::vector<CommandSpec> model_file_commands() {
  // A second table, for the rows whose handlers are in model_file_commands.cpp; it is built anew
  // on each call like the first.
  std::vector<CommandSpec> rows;
  // The numbers in this listing are the ones model.texture accepts, so the two commands must keep
  // the same order.
  rows.push_back(row("model.textures",
                     "List a model's textures: what each is used for, and what export will do with it — locked data "
                     "maps and untouched textures go back exactly as they were.",
                     {target_arg()}, model_textures_command));
  // Only the texture is required; the target before it may be left out. The texture is a string
  // because it can be a name or an index, and the handler reads an all-digit text as an index.
  rows.push_back(row("model.texture",
                     "Select one of a model's textures in the Images workspace, so the image commands (resize.set, "
                     "palette.set, output.set, …) edit its group: every editable texture of that model, together.",
                     {target_arg(), arg("texture", ArgKind::string(),
                                        "Texture name or 1-based index, as model.textures lists them.", true)},
                     model_texture_command));
  // The handler maps "uv" and "split" to their own modes and any other word to 3d, so a fourth
  // choice added only here would show the 3D view. With no argument it reports the mode and
  // changes nothing.
  rows.push_back(row("model.view",
                     "Show the 3D viewer, the UV editor, or both side by side. The UV editor edits the selected "
                     "model's UVs (TEXCOORD_0); its textures stay Images' to edit. No argument: say which is showing.",
                     {choice_arg("view", {"3d", "uv", "split"}, "3d, uv or split.")}, model_view_command));
  // The command reports only what has been read already; for a model the UV view has not shown
  // yet, it says so and does not start the reading.
  rows.push_back(row("model.uvs",
                     "A model's UV map as the UV editor reads it — islands, vertices, primitives — and which "
                     "primitives it has edited. Read the first time the UV view shows the model.",
                     {target_arg()}, model_uvs_command));
  // No arguments, since it takes in every model and the folder is picked while it runs. The
  // handler defers, so the answer comes once the export has left its report.
  rows.push_back(row("model.export",
                     "Write every model (its touched textures re-embedded, Draco and all) into one folder, picked "
                     "once. Untouched textures go back byte for byte. (Clips are anim.export, in Animations.)",
                     {}, model_export_command));
  // The directory comes first and is required; it is also the one arg() call here that sets rest.
  // The handler rejects a relative path before anything is written, and a missing --open counts as
  // false.
  rows.push_back(row(
      "model.bundle",
      "Save a model as a Blender Palvane scene bundle — the optimized mesh as QESH, its colour textures and the images "
      "its slots were given (mesh.assign) as ZORB from Images, and a scene.json — into a new or empty directory. "
      "Those textures must fit ZORB (256x256, 256 colours, on/off alpha; zorb.check says why not): set them up in "
      "Images first (profile.load texture-256 with one selected does it). Skins, animation, morph targets and data "
      "maps are not carried, and the notes say so. --open opens the bundle in Scenes afterwards.",
      {arg("dir", ArgKind::string(), "Absolute path of a directory that does not exist yet or is empty.", true, true),
       target_arg(), arg("open", ArgKind::boolean(), "Open the bundle in the Scenes workspace once written.")},
      model_bundle_command));
  return rows;
}

}  // namespace vantolin::ui
