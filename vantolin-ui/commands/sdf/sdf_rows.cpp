// The rows of the SDF commands: names, descriptions and arguments.
#include "vantolin-ui/commands/sdf/sdf_commands.h"

#include <string>

#include "vantolin-core/common/settings/sdf_fields.h"

namespace vantolin::ui {

namespace {

// Builds the table that gives each distance-field command its description, arguments and handler.
// Numeric settings take their name and wording from the shared SdfNumberField constants, which the
// set command also reads for its keys and limits, so a change there reaches both. The other
// arguments are written out by hand and have to match the handlers' keys by text.
ArgSpec number_arg(const core::SdfNumberField& field) {
  return ArgSpec{std::string(field.words), ArgKind::number(), std::string(field.key), false, false};
}

}  // namespace

// Rows are filled by position: description, arguments, name, handler. Each has an optional target,
// and the path of sdf.save is the only required argument among the four.
std::vector<CommandSpec> sdf_commands() {
  std::vector<CommandSpec> rows;
  // The order of the arguments is for reading only; the handler fixes the order of effect. Reset
  // stands last here but acts first, and the spread stands after inside and outside but is applied
  // before them. The one_of words must be spelled as the settings enums are read, because set_word
  // ignores a word it doesn't know and the setting would silently stay as it was.
  rows.push_back(
      {"Set an image's signed distance field settings — its recipe's settings.sdf, which a build and batch.run run. "
       "--enabled ships the image as its SDF: --output grey8 or grey16 (a greyscale PNG of the field) or plane (a ZORB "
       "SDF alpha plane at the size Images makes the image, --planeBits 1–3). The mask is a --channel (alpha, red, "
       "green, blue, luma), --invert, read --mask hard (pixels as squares) or smooth (coverage as a sub-pixel edge) at "
       "--threshold (0–1). It is upscaled --upscale times (1–16), measured by --method exact (EDT) or antialiased "
       "(edge offsets from coverage), and its distances scaled down by --downscale centre, box or tent. Grey output: "
       "--inside and --outside spread in output texels (or --spread for both), --edge value (0.5 = grey 128), --levels "
       "(0: the format's), --width/--height (0: the source's, one alone keeps the aspect), --padding texels. --reset "
       "first puts every SDF setting back to its default.",
       {
           ArgSpec{
               "Image id, name, or 1-based index. Omit for the one the SDF workspace works on (else the selected one).",
               ArgKind::string(), "target", false, false},
           ArgSpec{"Ship the image as its SDF.", ArgKind::boolean(), "enabled", false, false},
           ArgSpec{"What ships.", ArgKind::one_of({"grey8", "grey16", "plane"}), "output", false, false},
           ArgSpec{"The mask's channel.", ArgKind::one_of({"alpha", "red", "green", "blue", "luma"}), "channel", false,
                   false},
           ArgSpec{"The shape is where the channel is low.", ArgKind::boolean(), "invert", false, false},
           ArgSpec{"How the edge is read.", ArgKind::one_of({"hard", "smooth"}), "mask", false, false},
           number_arg(core::kSdfThreshold),
           number_arg(core::kSdfUpscale),
           ArgSpec{"How the distance is measured.", ArgKind::one_of({"exact", "antialiased"}), "method", false, false},
           ArgSpec{"How distances become one per texel.", ArgKind::one_of({"centre", "box", "tent"}), "downscale",
                   false, false},
           number_arg(core::kSdfInside),
           number_arg(core::kSdfOutside),
           number_arg(core::kSdfSpread),
           number_arg(core::kSdfEdge),
           number_arg(core::kSdfLevels),
           number_arg(core::kSdfWidth),
           number_arg(core::kSdfHeight),
           number_arg(core::kSdfPadding),
           number_arg(core::kSdfPlaneBits),
           ArgSpec{"Every SDF setting to its default first.", ArgKind::boolean(), "reset", false, false},
       },
       "sdf.set",
       sdf_set_command});
  // Changes no setting, so target is its only argument. The handler shares its report with
  // sdf.set, and a change to that report's content also concerns this description.
  rows.push_back(
      {"Make an image's distance field as its SDF settings say and describe it: the settings in words, its size, "
       "levels, the range of distances and any note.",
       {
           ArgSpec{
               "Image id, name, or 1-based index. Omit for the one the SDF workspace works on (else the selected one).",
               ArgKind::string(), "target", false, false},
       },
       "sdf.info",
       sdf_info_command});
  // The path has no default. The bit depth is not an argument here because it follows from the
  // output stored in the image's settings, so it is changed with sdf.set before saving.
  rows.push_back(
      {"Write an image's distance field as the greyscale PNG (8 or 16 bits, as sdf.set --output says) a build and "
       "batch.run write for it. A ZORB plane ships with the image: save that from Images (export.save) as ZORB.",
       {
           ArgSpec{"Absolute path ending .png.", ArgKind::string(), "path", true, true},
           ArgSpec{
               "Image id, name, or 1-based index. Omit for the one the SDF workspace works on (else the selected one).",
               ArgKind::string(), "target", false, false},
       },
       "sdf.save",
       sdf_save_command});
  // Ranges and the size limit are repeated by hand: 0–1, 0–0.5 and 1–64 are the clamps in
  // sdf_preview_command, and 2048 is its kPreviewSide. Change them together. Threshold, softness
  // and zoom belong to the workspace's preview and not to the image's settings, so they don't
  // affect what sdf.save writes.
  rows.push_back(
      {"Show an image's distance field magnified as a shader draws it: each texel's stored value sampled bilinearly "
       "and alpha-tested at --threshold (0–1, default 0.5) with a smoothstep --softness either side (default 0, a hard "
       "test), --zoom pixels per texel (default 8, lowered to fit 2048×2048). White on dark grey. Also sets the SDF "
       "workspace's preview.",
       {
           ArgSpec{
               "Image id, name, or 1-based index. Omit for the one the SDF workspace works on (else the selected one).",
               ArgKind::string(), "target", false, false},
           ArgSpec{"The alpha test, 0–1.", ArgKind::number(), "threshold", false, false},
           ArgSpec{"Smoothstep half-width, 0–0.5.", ArgKind::number(), "softness", false, false},
           ArgSpec{"Pixels per texel, 1–64.", ArgKind::number(), "zoom", false, false},
       },
       "sdf.preview",
       sdf_preview_command});
  return rows;
}

}  // namespace vantolin::ui
