// mesh.material: a model's glTF material values listed, or set on one material or on all of them.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/models/model_commands.h"
#include "vantolin-ui/commands/registry/number.h"
#include "vantolin-ui/models/material_values.h"

namespace vantolin::ui {

namespace {

// The presence of any of these keys turns the command from listing into editing. A new value
// argument must be added here too, or giving it alone would just list the materials.
constexpr std::string_view kValueArgs[] = {"baseColor", "metallic",    "roughness",   "emissive",
                                           "alphaMode", "alphaCutoff", "doubleSided", "reset"};

// Any word other than blend and mask, compared in lower case, gives Opaque.
core::MaterialAlphaMode parse_alpha_mode(std::string_view word) {
  if (word == "blend") return core::MaterialAlphaMode::Blend;
  if (word == "mask") return core::MaterialAlphaMode::Mask;
  return core::MaterialAlphaMode::Opaque;
}

// "1", "+1": digits after at most one plus sign.
std::optional<std::uint64_t> material_index(std::string_view text) {
  // One plus is dropped, so "+1" is 1, "++1" fails at the second plus, and a lone "+" fails as
  // empty.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Tests for overflow before multiplying. With 1844674407370955161 read so far, a next digit of
    // 5 still fits, as it makes exactly UINT64_MAX, and a 6 is refused.
    if (value > (UINT64_MAX - (c - '0')) / 10) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

// The mark follows the name directly, so it brings its own leading space. Edit replies leave it
// empty.
std::string material_line(const core::MaterialInfo& material, const core::MaterialFactors& values,
                          std::string_view mark = "") {
  return "  " + std::to_string(material.index) + ". " + material.name + std::string(mark) + " — " +
         describe_material_values(values);
}

}  // namespace

// The arguments give a selection and perhaps an edit. Without a value argument the selection
// filters a listing; with one, the values are parsed first and then written material by material.
CommandOutcome mesh_material_command(App& app, Host&, const CommandArgs& args) {
  core::Result<std::uint64_t> id = resolve_mesh(app.models, arg_str(args, "target"));
  if (!id) return failed(id.error());
  ModelEntry* model = find_model(app.models, *id);
  if (!model) return failed("Mesh not found.");
  if (model->materials.empty()) return done(model->name + " has no materials.");

  // Stays empty when neither all nor material is given. The listing takes that as every material,
  // while an edit refuses it.
  std::vector<std::size_t> selected;
  if (arg_bool(args, "all").value_or(false)) {
    for (std::size_t i = 0; i < model->materials.size(); ++i) selected.push_back(i);
  } else if (const auto text = arg_str(args, "material")) {
    // A number within range wins over a name and counts from zero. Any other text, including a
    // number past the end, is tried as a name, so "7" can still find a material called 7 in a
    // model with three materials.
    const std::optional<std::uint64_t> index = material_index(*text);
    if (index && *index < model->materials.size()) {
      selected.push_back(static_cast<std::size_t>(*index));
    } else {
      // The loop stops at the first exact, case-sensitive match. Of two materials with the same
      // name, the second can be reached by its index.
      for (std::size_t i = 0; i < model->materials.size() && selected.empty(); ++i)
        if (model->materials[i].name == *text) selected.push_back(i);
      if (selected.empty())
        return failed(model->name + " has no material \"" + std::string(*text) + "\" — mesh.material lists them");
    }
  }

  // Gives the edited values when the material has any, else the factors read with the model. The
  // result is a copy, so changing it does not touch either store.
  const auto current = [&](std::size_t i) {
    const auto edit = model->material_values.find(i);
    return edit != model->material_values.end() ? edit->second : model->materials[i].factors;
  };
  // Tests for the key and not its value, so reset given as false also counts as an edit.
  const bool edit = std::any_of(std::begin(kValueArgs), std::end(kValueArgs),
                                [&](std::string_view key) { return args.contains(key); });
  if (!edit) {
    std::string out = model->name + "  [" + mesh_id_text(model->id) + "]";
    const bool everything = selected.empty();
    for (std::size_t i = 0; i < model->materials.size(); ++i) {
      if (!everything && std::find(selected.begin(), selected.end(), i) == selected.end()) continue;
      out +=
          "\n" + material_line(model->materials[i], current(i), model->material_values.contains(i) ? " (edited)" : "");
    }
    return done(out);
  }
  if (selected.empty()) return failed("Name a material with --material, or --all.");

  // Colours are parsed before the loop, so a malformed one fails the command while all the
  // materials are still unchanged.
  std::optional<std::array<double, 4>> base;
  if (const auto text = arg_str(args, "baseColor")) {
    core::Result<std::vector<double>> read = parse_unit_list(*text, "baseColor", 4);
    if (!read) return failed(read.error());
    // The four reads rely on the parser returning as many values as the count passed to it.
    base = std::array<double, 4>{(*read)[0], (*read)[1], (*read)[2], (*read)[3]};
  }
  std::optional<std::array<double, 3>> emissive;
  if (const auto text = arg_str(args, "emissive")) {
    core::Result<std::array<double, 3>> read = parse_unit_rgb(*text);
    if (!read) return failed(read.error());
    emissive = *read;
  }
  std::optional<core::MaterialAlphaMode> mode;
  if (const auto word = arg_str(args, "alphaMode")) mode = parse_alpha_mode(*word);
  const bool reset = arg_bool(args, "reset").value_or(false);

  std::string out;
  const std::uint64_t model_id = model->id;
  for (const std::size_t i : selected) {
    ModelEntry* entry = find_model(app.models, model_id);
    // Picks the base that the named values are laid over. With a stored edit of roughness 0.4,
    // setting metallic to 0.2 keeps the 0.4; adding reset brings back the original roughness and
    // still applies metallic 0.2.
    core::MaterialFactors values = reset ? entry->materials[i].factors : current(i);
    if (base) values.base_color = *base;
    if (emissive) values.emissive = *emissive;
    if (const auto v = arg_clamped(args, "metallic", 0, 1)) values.metallic = *v;
    if (const auto v = arg_clamped(args, "roughness", 0, 1)) values.roughness = *v;
    if (const auto v = arg_clamped(args, "alphaCutoff", 0, 1)) values.alpha_cutoff = *v;
    if (mode) values.alpha_mode = *mode;
    if (const auto v = arg_bool(args, "doubleSided")) values.double_sided = *v;
    // Hands over the complete set of factors, not just the named ones, since the values not named
    // were copied from the base above.
    set_material_values(app.models, model_id, i, values);
    out += material_line(entry->materials[i], values) + "\n";
  }
  return done(out + "Call app.wait before reading the result.");
}

}  // namespace vantolin::ui
