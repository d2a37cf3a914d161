// The rows of the image commands: names, descriptions and arguments, in table order.
#include "vantolin-ui/commands/images/image_commands.h"

#include <iterator>
#include <string>
#include <string_view>

#include "vantolin-core/common/settings/image_number_fields.h"
#include "vantolin-ui/commands/registry/image_summaries.h"

namespace vantolin::ui {

namespace {

// Builds the table rows of the image commands, tying each command name to its description,
// arguments and handler. Small helpers make the argument specs, one function per family makes its
// rows, and register_image_commands joins the families in the order it calls them. Nothing is kept
// between calls, so the rows are built afresh each time. The rows hold no behaviour: an argument
// name has to match the one its handler reads, and a limit named in a description has to be kept
// by the handler.
constexpr std::string_view kTargetText = "Image id, name, or 1-based index. Omit for the selected one.";

// For the commands that work on one image. With required false the argument may be left out and
// the handler settles which image is meant, as image_split_command does through target_arg and
// resolve_image_target.
ArgSpec target_spec(bool required) {
  return ArgSpec{std::string(kTargetText), ArgKind::string(), "target", required, false};
}
// The helpers take the name first, while ArgSpec begins with the description and has the name
// third. Both are strings, so mixing them up still compiles and would register the help text as
// the argument's name. The number kind carries no limits, so a range exists only in the words.
ArgSpec number_spec(std::string name, std::string description) {
  return ArgSpec{std::move(description), ArgKind::number(), std::move(name), false, false};
}
ArgSpec boolean_spec(std::string name, std::string description) {
  return ArgSpec{std::move(description), ArgKind::boolean(), std::move(name), false, false};
}

// Lets a settings field stand in a row beside the specs written by hand. It goes through
// setting_number_spec, which calls the overload with two strings, so the overloads do not run in a
// circle.
ArgSpec number_spec(const core::NumberField& field) { return setting_number_spec(field); }

// A CommandSpec is filled by position: description, arguments, name, handler. The first and third
// are both strings, so swapping them compiles and would register the command under its help text.
std::vector<CommandSpec> image_list_rows() {
  std::vector<CommandSpec> rows;
  // The path is spelled out in full because the helpers leave the last two flags of ArgSpec false
  // and it needs both set. The colour lists of palette.lock and palette.fixed set the last flag
  // too.
  rows.push_back({"Load an image — PNG, TGA, JPEG, WebP or ZORB .zorb — from an absolute path.",
                  {ArgSpec{"Absolute file path.", ArgKind::string(), "path", true, true}},
                  "image.import",
                  image_import_command});
  rows.push_back({"List loaded images.", {}, "image.list", image_list_command});
  rows.push_back({"Show an image’s dimensions and what the source file actually contained.",
                  {target_spec(false)},
                  "image.info",
                  image_info_command});
  // Select and remove demand a target, unlike image.info. Falling back to the selected image would
  // make a bare select change nothing and let a bare remove unload an image nobody named.
  rows.push_back({"Make an image the active one.", {target_spec(true)}, "image.select", image_select_command});
  rows.push_back({"Unload an image.", {target_spec(true)}, "image.remove", image_remove_command});
  return rows;
}

// For values the handler has to parse itself, such as colours and the slots of image.combine. The
// string kind does not check their form: "#ff8800" and "orange" both fit it.
ArgSpec string_spec(std::string name, std::string description) {
  return ArgSpec{std::move(description), ArgKind::string(), std::move(name), false, false};
}

// Arguments that are a settings number are made from their core::NumberField, which supplies both
// name and words. Others, such as scale, spell out both here.
std::vector<CommandSpec> resize_crop_rows() {
  std::vector<CommandSpec> rows;
  rows.push_back({"Show the resize settings.", {}, "resize.get", resize_get_command});
  // The number and boolean arguments are optional, so a call may give just one of them. The
  // handler therefore has to tell an argument left out from one given as false or 0.
  rows.push_back(
      {"Set resize options for every loaded image. --blend is the headline control: 0 = Lanczos separable (smooth), "
       "1 = non-separable (sharper, more retro).",
       {boolean_spec("enabled", "Resize at all. Off = keep each image’s source size."), number_spec(core::kResizeWidth),
        number_spec(core::kResizeHeight),
        number_spec("scale",
                    "Target size as a fraction of the SELECTED image (0.01–4). Sets both axes, to one "
                    "absolute size — a fraction cannot mean per-image here, since the target is one number "
                    "for every image."),
        boolean_spec("lockAspect", "Keep the source aspect ratio when one axis is set."),
        choice_arg("filter", {"nearest", "bilinear", "bicubic", "lanczos"}, "Resample filter."),
        number_spec(core::kResizeBlend), number_spec(core::kResizeLobes),
        choice_arg("edge", {"clamp", "wrap"}, "clamp, or wrap for tiling textures."),
        boolean_spec("linearLight", "Filter in linear light. Off matches Affinity."),
        boolean_spec("prefilter", "Allow the box prefilter on large downscales."),
        boolean_spec("deringAlpha",
                     "Hold resampled alpha inside the coverage its neighbourhood had. On by default; "
                     "off lets bicubic and Lanczos ring, which Binary alpha turns into an outline "
                     "around every object.")},
       "resize.set",
       resize_set_command});
  // The report takes a target although crop.set does not: the settings are shared, but the crop
  // they come out as differs from image to image.
  rows.push_back({"Show the crop settings, and what they came out as for one image.",
                  {target_spec(false)},
                  "crop.get",
                  crop_get_command});
  rows.push_back(
      {"Crop the result, for every loaded image. Auto finds the artwork by its alpha; manual takes pixels off each "
       "edge. Every number is in OUTPUT pixels — after the resize, which is what you are shipping.",
       {boolean_spec("enabled", "Crop at all. Off = keep the whole image."),
        choice_arg("mode", {"auto", "manual"}, "auto (to the artwork) or manual (by the edges)."),
        number_spec(core::kCropMargin), number_spec(core::kCropAlphaThreshold), number_spec(core::kCropLeft),
        number_spec(core::kCropTop), number_spec(core::kCropRight), number_spec(core::kCropBottom)},
       "crop.set",
       crop_set_command});
  return rows;
}

std::vector<CommandSpec> stage_settings_rows() {
  std::vector<CommandSpec> rows;
  rows.push_back(
      {"Show the colour adjustment: brightness, contrast, saturation and tint.", {}, "adjust.get", adjust_get_command});
  // The place of an argument in a row does not say when it is applied. Here reset stands last,
  // though its words promise that it goes first; that order is for the handler to keep.
  rows.push_back(
      {"Grade the colours of every image in the selected group: brightness, contrast, saturation, and a tint "
       "multiplied in. Applied before the palette is built — or, for an image keeping its own palette (a ZORB, an "
       "indexed PNG), to that palette’s entries, so no index changes.",
       {boolean_spec("enabled", "Adjust at all. Off = colours as they are."), number_spec(core::kAdjustBrightness),
        number_spec(core::kAdjustContrast), number_spec(core::kAdjustSaturation),
        string_spec("tint", "Tint colour as #rrggbb. White is no tint."), number_spec(core::kAdjustTintStrength),
        boolean_spec("ao",
                     "Bake ambient occlusion from the geometry that uses the image — the model or scene it "
                     "came out of, or a Models material slot or Scenes material it was given — and darken the "
                     "image with it. An image nothing uses ignores it. The bake runs in the background; "
                     "app.wait waits for it."),
        number_spec(core::kAdjustAoStrength), number_spec(core::kAdjustAoDistance), number_spec(core::kAdjustAoSamples),
        boolean_spec("zenith",
                     "Bake a zenithal gradient from the geometry that uses the image (as for ao): darken by "
                     "how much each surface faces the ground rather than the sky. No rays, so it bakes "
                     "almost instantly."),
        number_spec(core::kAdjustZenithStrength), number_spec(core::kAdjustZenithReach),
        boolean_spec("reset", "Put every grade value back to neutral first (AO settings are kept).")},
       "adjust.set",
       adjust_set_command});
  rows.push_back(
      {"Set the alpha mode for every loaded image. full = many levels in the palette (PNG default); binary = 1-bit "
       "with a reserved index (what ZORB needs); opaque = composite over a matte.",
       {choice_arg("mode", {"full", "binary", "opaque"}, "full, binary or opaque."), number_spec(core::kAlphaThreshold),
        number_spec(core::kAlphaLevels), string_spec("matte", "Opaque mode: hex colour to composite over.")},
       "alpha.set",
       alpha_set_command});
  rows.push_back({"Show the alpha settings.", {}, "alpha.get", alpha_get_command});
  rows.push_back({"Show the dither settings.", {}, "dither.get", dither_get_command});
  // The matrix size is a plain number and not a choice, so its four sizes stand only in the words.
  // The spec itself lets 3 through, and it is left to the handler to deal with it.
  rows.push_back(
      {"Set the dither method and strength for every loaded image. Bayer is stable and the right choice for tiling "
       "or animated textures; error diffusion crawls between frames.",
       {choice_arg("method", {"none", "bayer", "floyd", "atkinson"}, "none, bayer, floyd or atkinson."),
        number_spec(core::kDitherStrength), number_spec(core::kDitherAlphaStrength),
        boolean_spec("linkAlpha", "Make alphaStrength follow strength."),
        number_spec("matrix", "Bayer matrix size: 2, 4, 8 or 16."),
        boolean_spec("serpentine", "Alternate row direction for error diffusion.")},
       "dither.set",
       dither_set_command});
  // A bare call prints the current values, so the arguments have to stay optional; a required one
  // would rule that call out. The format words come from output_format_choices, as they do for
  // export.all, so both commands offer the same set.
  rows.push_back(
      {"Set what a save writes: the format, and each format's compression. The lossless formats (PNG, TGA, ZORB, "
       "lossless WebP) cannot change a pixel here — the image is decided by resize, palette, alpha and dither. JPEG "
       "and lossy WebP do: they switch the palette and dither off, and the After side shows the saved file decoded "
       "back. With no arguments, prints the current values.",
       {format_choice_arg(output_format_choices(),
                          "source (default) keeps each image in the format it was opened in; png, tga, jpeg, webp or "
                          "zorb writes every image in that one."),
        number_spec(core::kOutputPngLevel),
        boolean_spec("tgaRle", "TGA run-length encoding — its only compression, on or off."),
        boolean_spec("tgaColorMapped",
                     "Write an indexed result as a colour-mapped TGA (keeps the palette). Off "
                     "expands to true colour, for readers that need it."),
        number_spec(core::kOutputJpegQuality), number_spec(core::kOutputWebpQuality),
        boolean_spec("webpLossless", "Lossless WebP: exact for opaque pixels, and it keeps the palette and dither."),
        boolean_spec("webpSmallest",
                     "Encode WebP both ways — lossless, and lossy at webpQuality — and keep the "
                     "smaller file (a tie keeps lossless). Flat colour and smooth gradients are often "
                     "smaller lossless. webpLossless is ignored while it is on; image.info and the "
                     "panel show both sizes.")},
       "output.set",
       output_set_command});
  return rows;
}

std::vector<CommandSpec> channel_rows() {
  std::vector<CommandSpec> rows;
  rows.push_back(
      {"Show the channels stage: where each output channel comes from, what is inverted, and how alpha is "
       "stored.",
       {},
       "channels.get",
       channels_get_command});
  // channels_set_command copies the chosen word into the settings patch as it stands, so a word
  // added here must be one that the channel settings can read.
  const std::vector<std::string_view> sources{"r", "g", "b", "a", "zero", "one"};
  // The argument names are also the JSON keys of the patch: channels_set_command looks up
  // "invertRed" and stores the flag under "invertRed". An argument renamed only here would be
  // offered to the user and then ignored by the handler.
  rows.push_back(
      {"Swizzle the channels of every image in the selected group, on the source before every other stage: each "
       "output channel from any input channel (r, g, b, a) or a constant (zero, one), optionally inverted; then store "
       "alpha as it is, premultiplied (colour × alpha) or unpremultiplied (colour ÷ alpha). A DirectX normal map "
       "becomes OpenGL with --invertGreen. Giving any channel or storage turns it on unless --enabled says otherwise.",
       {boolean_spec("enabled", "The stage on or off."), choice_arg("red", sources, "Where red comes from."),
        choice_arg("green", sources, "Where green comes from."), choice_arg("blue", sources, "Where blue comes from."),
        choice_arg("alpha", sources, "Where alpha comes from."), boolean_spec("invertRed", "255 − red."),
        boolean_spec("invertGreen", "255 − green."), boolean_spec("invertBlue", "255 − blue."),
        boolean_spec("invertAlpha", "255 − alpha."),
        choice_arg("storage", {"keep", "premultiply", "unpremultiply"},
                   "keep, premultiply or unpremultiply — after the swizzle, by the alpha it made. Low alpha keeps few "
                   "colour levels either way."),
        boolean_spec("reset", "Back to every channel its own, nothing inverted, alpha kept, off.")},
       "channels.set",
       channels_set_command});
  rows.push_back(
      {"Split an image into four grey PNGs — name.r.png, name.g.png, name.b.png, name.a.png — opened beside "
       "it. Its source, before any setting: alpha as a plain grey picture, to edit anywhere and combine "
       "back with image.combine.",
       {target_spec(false)},
       "image.split",
       image_split_command});
  // The slots are strings because one argument takes two forms, a constant or an image with a
  // channel. image_combine_command finds them by the names in kSlotNames, so the spelling has to
  // stay the same in both places.
  rows.push_back(
      {"Make a new image from four planes. Each of --red, --green, --blue, --alpha is an image (id, name or index) "
       "with an optional :r/:g/:b/:a channel — a plain image gives its own channel of that name (in the alpha slot, "
       "its grey when it has no alpha), so the grey images image.split makes go back as they are — or a constant "
       "0–255. Missing ones are 0, and alpha 255. Every image used must be the same size.",
       {string_spec("red", "image[:channel] or 0–255."), string_spec("green", "image[:channel] or 0–255."),
        string_spec("blue", "image[:channel] or 0–255."),
        string_spec("alpha", "image[:channel] or 0–255 (default 255)."),
        string_spec("name", "The new image's name (default: after its first image, name.combined.png).")},
       "image.combine",
       image_combine_command});
  return rows;
}

std::vector<CommandSpec> palette_rows() {
  std::vector<CommandSpec> rows;
  // The target only picks whose built palette is shown. The rows that change palette settings take
  // none, since they act on every loaded image.
  rows.push_back(
      {"Show the palette and alpha settings, and the palette that came out of one image. The settings are "
       "the app’s; the built palette is per image, which is what --target picks.",
       {target_spec(false)},
       "palette.get",
       palette_get_command});
  rows.push_back({"List the palette entries actually in use, as hex.",
                  {target_spec(false)},
                  "palette.list",
                  palette_list_command});
  rows.push_back(
      {"Set palette options for every loaded image: size, source, method, metric space and alpha weight. Each image "
       "still derives its own entries from its own pixels.",
       {boolean_spec("enabled", "Reduce to a palette at all."), number_spec(core::kPaletteSize),
        choice_arg("source", {"auto", "fixed", "imported"}, "auto, fixed, or imported."),
        choice_arg("method", {"medianCut", "variance"}, "variance (better) or medianCut (classic)."),
        choice_arg("space", {"oklab", "srgb"}, "oklab (perceptual) or srgb (classic)."),
        number_spec(core::kPaletteAlphaWeight), boolean_spec("refine", "Run a few k-means passes after the split.")},
       "palette.set",
       palette_set_command});

  // Built apart from its row because the length depends on kPaletteHueWeights: two fixed knobs,
  // one argument per hue field, then reset. With six hue fields that makes nine arguments. A field
  // added to that list gets its argument here without another edit.
  std::vector<ArgSpec> weight{number_spec(core::kPaletteEvenness), number_spec(core::kPaletteChromaBias)};
  for (const core::NumberField& hue : core::kPaletteHueWeights) weight.push_back(number_spec(hue));
  weight.push_back(boolean_spec("reset", "Put every weighting knob back to neutral."));
  // The list is moved into the row, so anything more for it has to be added above this point.
  rows.push_back(
      {"Steer WHERE the palette spends its entries, for every loaded image: evenly rather than by area, "
       "toward saturated colours, or toward particular hue families.",
       std::move(weight), "palette.weight", palette_weight_command});

  // The same pattern as for the weights, with a switch in front: enabled, the overall amount, one
  // argument per hue field, then reset.
  std::vector<ArgSpec> saturate{
      boolean_spec("enabled", "Grade the entries at all. Off by default; setting any value below turns it on."),
      number_spec(core::kPaletteSaturate)};
  for (const core::NumberField& hue : core::kPaletteHueSaturations) saturate.push_back(number_spec(hue));
  saturate.push_back(boolean_spec("reset", "Put every saturation knob back to neutral, and turn the grade off."));
  rows.push_back(
      {"Put chroma back into the finished entries, per hue family, for every loaded image. Quantising "
       "averages colours together and averaging desaturates, which costs skin tones most; this grades the "
       "entries that came out without changing which pixel uses which.",
       std::move(saturate), "palette.saturate", palette_saturate_command});

  // The colours are optional here because a call without arguments lists the locks. A required
  // list would make that report unreachable.
  rows.push_back(
      {"Keep specific colours in the palette of every loaded image, whatever the quantiser decides. In Auto they are "
       "added and the budget shrinks to fit; in Fixed and Imported a lock pins a supplied entry so the size budget "
       "cannot drop it, and a colour that is not in the list is ignored rather than added. Call with no arguments to "
       "list what is locked.",
       {ArgSpec{"Space- or comma-separated hex colours to lock, e.g. \"#c08a6a #3a2a22\". Added to whatever is already "
                "locked.",
                ArgKind::string(), "colors", false, true},
        boolean_spec("clear", "Unlock everything first.")},
       "palette.lock",
       palette_lock_command});
  // Here the colours are required, since there is no palette to pin without them. The whole list
  // arrives as one string, not as one argument per colour.
  rows.push_back(
      {"Pin every loaded image’s palette to an exact list of hex colours, used verbatim. This is what a "
       "mask map wants: no quantiser gets an opinion. Sets the size to the list length, so nothing is "
       "dropped; lower palette.set --size afterwards to cut the list to its best N.",
       {ArgSpec{"Space- or comma-separated hex colours, e.g. \"#000000 #ffffff\".", ArgKind::string(), "colors", true,
                true}},
       "palette.fixed",
       palette_fixed_command});
  return rows;
}

std::vector<CommandSpec> view_rows() {
  std::vector<CommandSpec> rows;
  rows.push_back(
      {"Report the view of the workspace that is showing: the 2D stage's zoom, pan, divider, compare mode "
       "and backdrop, or the 3D viewer's shading, divider and grey material.",
       {},
       "view.get",
       view_get_command});
  // Spelled out because number_spec can only make an optional argument, and the divider cannot be
  // set without its fraction. The zoom below is written out for the same reason.
  rows.push_back({"Set the before/after divider of the workspace that is showing (0 = all after, 1 = all before).",
                  {ArgSpec{"0–1.", ArgKind::number(), "fraction", true, false}},
                  "view.split",
                  view_split_command});
  rows.push_back({"Set the zoom level, in screen pixels per source pixel (1 = 100%).",
                  {ArgSpec{"0.02–64.", ArgKind::number(), "zoom", true, false}},
                  "view.zoom",
                  view_zoom_command});
  rows.push_back({"Frame the whole image in the stage.", {}, "view.fit", view_fit_command});
  rows.push_back({"Zoom to exactly one screen pixel per source pixel.", {}, "view.actual", view_actual_command});
  // The spec is made first, then marked as required, and only then moved into its row. A change
  // made to mode after the move would not reach the table.
  ArgSpec mode = choice_arg("mode", {"swipe", "toggle"}, "Compare mode.");
  mode.required = true;
  rows.push_back(
      {"Set the compare mode of the workspace that is showing — Images, Models or Animations: swipe "
       "(draggable divider) or toggle (after full-frame, hold H for before).",
       {std::move(mode)},
       "view.mode",
       view_mode_command});
  // The same steps as for mode: make the spec, mark it required, then move it into the row.
  ArgSpec backdrop = choice_arg("background", {"checker", "black", "white", "magenta"}, "Backdrop.");
  backdrop.required = true;
  rows.push_back({"Set what shows through transparent pixels.",
                  {std::move(backdrop)},
                  "view.background",
                  view_background_command});
  return rows;
}

std::vector<CommandSpec> capture_rows() {
  std::vector<CommandSpec> rows;
  // capture_region_command fills in what is left out: the side becomes "after", and a crop number
  // that is missing or nan stays unset. It also holds zoom to its range, so 40 gives 16 and 0
  // gives 1.
  rows.push_back(
      {"Capture the real output pixels 1:1 (optionally a magnified crop). This is how you judge quality — "
       "NOT a screenshot, which would downscale away the very detail in question.",
       {target_spec(false), choice_arg("side", {"after", "before"}, "Which image to capture."),
        number_spec("x", "Crop origin X in source pixels."), number_spec("y", "Crop origin Y in source pixels."),
        number_spec("w", "Crop width in source pixels."), number_spec("h", "Crop height in source pixels."),
        number_spec("zoom",
                    "Integer nearest-neighbour magnification (1–16). Adds no information; makes a "
                    "small crop legible.")},
       "capture.region",
       capture_region_command});
  // This command and the next two run the same continuation and differ only in the format they
  // pass to start_image_export: none here, then PNG, then ZORB. A change to the dialog or writing
  // steps therefore reaches all three.
  rows.push_back(
      {"Save an image via the native save dialog, in the output format (output.set --format; \"source\" "
       "keeps the format it was opened in). Refuses, with reasons, when that format cannot hold the result.",
       {target_spec(false)},
       "export.save",
       export_save_command});
  rows.push_back({"Save an image as a PNG via the native save dialog, whatever the output format is set to.",
                  {target_spec(false)},
                  "export.png",
                  export_png_command});
  rows.push_back(
      {"Save an image as a ZORB .zorb via the native save dialog. Refuses, with reasons, if the settings "
       "describe something the format cannot carry — run zorb.check first.",
       {target_spec(false)},
       "export.zorb",
       export_zorb_command});
  // The choices must come from output_format_choices, because export_all_command looks the word up
  // in that same list and passes on its position. A word from anywhere else would not be found and
  // would fall back to kExportOwnFormats without an error.
  rows.push_back(
      {"Write every loaded image (the Images workspace; models are model.export) into one folder, picked "
       "once. Images the format cannot carry are skipped and named, never written as something else.",
       {format_choice_arg(output_format_choices(),
                          "What to write. Defaults to the output format setting — \"source\", unless "
                          "changed, which writes each image in the format it was opened in.")},
       "export.all",
       export_all_command});
  // Takes the same optional target as export.zorb, so a bare check and a bare save concern the
  // same image as long as the selection stays put.
  rows.push_back(
      {"Report whether the current result can be written as ZORB, how big it would be, and every reason "
       "it cannot.",
       {target_spec(false)},
       "zorb.check",
       zorb_check_command});
  return rows;
}

// Moves the rows over one by one, because a CommandSpec owns strings and an argument list that
// would otherwise be copied. Rows already in the table stay in front, and the emptied ones go away
// with the parameter.
void append(std::vector<CommandSpec>& table, std::vector<CommandSpec> rows) {
  table.insert(table.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
}

}  // namespace

// Makes an argument from a settings field, putting its name where the words have "{}". With the
// name margin, "{} in pixels" becomes "margin in pixels".
ArgSpec setting_number_spec(const core::NumberField& field) {
  const std::string name(field.argument_name());
  std::string words(field.words);
  // Only the first "{}" is replaced, and a second one would stay in the text. The npos test is
  // needed because replace throws when its position lies past the end.
  if (const std::size_t at = words.find("{}"); at != std::string::npos) words.replace(at, 2, name);
  return number_spec(name, std::move(words));
}

// The first family starts the table and the others are added behind it, so moving a call moves its
// whole family. Joining does not look for duplicates: a command name used in two families would
// stand in the table twice.
std::vector<CommandSpec> register_image_commands() {
  // The families stand in the table's order; those still without handlers join between them.
  std::vector<CommandSpec> table = image_list_rows();
  append(table, resize_crop_rows());
  append(table, stage_settings_rows());
  append(table, palette_rows());
  append(table, view_rows());
  append(table, capture_rows());
  append(table, channel_rows());
  return table;
}

}  // namespace vantolin::ui
