// One file of a batch run: the image path, the model path and the writing of results.
#include "vantolin-ui/batch/batch_file.h"

#include <filesystem>
#include <utility>

#include "foundation/ascii.h"
#include "foundation/fnv1a.h"
#include "foundation/number_text.h"
#include "vantolin-core/image/encode/codecs.h"
#include "vantolin-core/image/output/encode_for_output.h"
#include "vantolin-core/image/pipeline/cache.h"
#include "vantolin-core/image/sdf/sdf_texture.h"
#include "vantolin-ui/host/host.h"

namespace vantolin::ui {
namespace {

namespace fs = std::filesystem;
using core::ImageFormat;
using core::OutputFormat;

// Same and Hubo name no image format and give nothing. The caller turns that into Source, so in a
// Hubo run loose images and model textures keep the kind they were decoded from.
std::optional<OutputFormat> output_format_of(BatchFormat format) {
  switch (format) {
    case BatchFormat::Png: return OutputFormat::Png;
    case BatchFormat::Tga: return OutputFormat::Tga;
    case BatchFormat::Jpeg: return OutputFormat::Jpeg;
    case BatchFormat::Webp: return OutputFormat::Webp;
    case BatchFormat::Zorb: return OutputFormat::Zorb;
    case BatchFormat::Same:
    case BatchFormat::Hubo: break;
  }
  return std::nullopt;
}

// Settles the one open case, Source, by falling back on the decoded format. The result picks the
// file extension and the MIME type, so it has to agree with what the encoder is asked for.
ImageFormat image_format_of(OutputFormat format, ImageFormat decoded) {
  switch (format) {
    case OutputFormat::Png: return ImageFormat::Png;
    case OutputFormat::Tga: return ImageFormat::Tga;
    case OutputFormat::Jpeg: return ImageFormat::Jpeg;
    case OutputFormat::Webp: return ImageFormat::Webp;
    case OutputFormat::Zorb: return ImageFormat::Zorb;
    case OutputFormat::Source: break;
  }
  return decoded;
}

// The result gets this extension whatever the source was called: photo.jpeg written as JPEG
// becomes photo.jpg.
std::string_view extension_of(ImageFormat format) {
  switch (format) {
    case ImageFormat::Png: return ".png";
    case ImageFormat::Tga: return ".tga";
    case ImageFormat::Jpeg: return ".jpg";
    case ImageFormat::Webp: return ".webp";
    case ImageFormat::Zorb: return ".zorb";
  }
  return ".png";
}

// The text before the last "."; the whole name when it has none or only a leading one.
std::string stem_of(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // A dot at position 0 does not count as an extension, so ".png" stays ".png" while "hero.v2.png"
  // gives "hero.v2".
  if (dot == std::string_view::npos || dot == 0) return std::string(name);
  return std::string(name.substr(0, dot));
}

// `suffix` must already be lower case, as only the name is folded. The length test comes first
// because the subtraction after it would wrap around for a shorter name.
bool ends_with_ascii_lower(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() && core::ascii_lower(name.substr(name.size() - suffix.size())) == suffix;
}

// A copy of the profile's settings for one image: its own size unless resizing, the run's kind.
core::Settings image_settings(const BatchRun& run, std::uint32_t width, std::uint32_t height) {
  core::Settings settings = run.profile.settings;
  // With resizing off, the profile's stored width and height belong to no particular image, so
  // they are replaced by this one's. With resizing on they are the wanted size and stay.
  if (!settings.resize.enabled) {
    settings.resize.width = width;
    settings.resize.height = height;
  }
  // The profile's own output format is always overwritten here. It still counts, because the run's
  // format was derived from it when no format argument was given.
  settings.output.format = output_format_of(run.format).value_or(OutputFormat::Source);
  return settings;
}

// Takes the first reason only, to keep the report to one line; an empty list gives empty text.
std::string first_reason(const std::vector<std::string>& reasons) { return reasons.empty() ? "" : reasons.front(); }

// What the reader warned of, at the end of the file's line.
std::string reader_warnings(const core::DecodedImage& image) {
  if (image.source.warnings.empty()) return "";
  std::string text = " — warning:";
  for (const std::string& warning : image.source.warnings) text += " " + warning;
  return text;
}

// Called only after a write succeeded. Skipped and failed files therefore add nothing to either
// byte total, and the summary's percentage compares the same files on both sides.
void count_written(BatchRun& run, std::uint64_t in, std::uint64_t out) {
  run.written += 1;
  run.bytes_in += in;
  run.bytes_out += out;
}

// Decodes, then takes one of two ways out: a generated SDF written as PNG, or the normal pipeline
// and encoder. An error return becomes the file's ERROR line in the caller, while a skip reports
// itself and returns success.
core::Result<void> process_image(BatchFileContext& context, const std::string& name, const Bytes& bytes) {
  BatchRun& run = context.run;
  core::Result<core::DecodedImage> decoded = core::decode_image_bytes(bytes, name, context.codecs.images);
  if (!decoded) return core::fail(decoded.error());
  const core::Settings settings = image_settings(run, decoded->width, decoded->height);
  const std::string stem = stem_of(name);
  const std::string in_size = core::format_byte_size(bytes.size());

  // Every SDF output except Plane is a file of its own and ends in this branch. Plane goes on to
  // the normal encoder below.
  if (settings.sdf.enabled && settings.sdf.output != core::SdfOutput::Plane) {
    core::Result<core::GeneratedSdf> field =
        core::generate_sdf(decoded->rgba, decoded->width, decoded->height, settings.sdf);
    if (!field) return core::fail(field.error());
    // The extension is fixed because the generator hands back PNG bytes; the run's format has no
    // say here.
    core::Result<std::string> used = write_batch_output(context, stem + ".png", field->png);
    if (!used) return core::fail(used.error());
    count_written(run, bytes.size(), field->png.size());
    std::string notes;
    // Joins the notes with "; " between them and none in front: two notes "a" and "b" give "a; b".
    for (const std::string& note : field->field.notes) notes += (notes.empty() ? "" : "; ") + note;
    context.lines.push_back("ok    " + name + " → " + *used + "  SDF " + std::to_string(field->grey.width) + "×" +
                            std::to_string(field->grey.height) + ", " +
                            (settings.sdf.output == core::SdfOutput::Grey16 ? "16" : "8") + "-bit, " + in_size + " → " +
                            core::format_byte_size(field->png.size()) + (notes.empty() ? "" : " (" + notes + ")") +
                            reader_warnings(*decoded));
    return {};
  }

  // Worked out before encoding because both the skip line and the output name need it.
  const ImageFormat kind = image_format_of(settings.output.format, decoded->source.format);
  core::Result<BatchEncoded> encoded = encode_batch_image(*decoded, settings, context.codecs.images);
  if (!encoded) return core::fail(encoded.error());
  // No bytes without an error means the encoder refused the image. That counts as skipped, not
  // failed, and returning success keeps the caller from adding an ERROR line.
  if (!encoded->output.bytes) {
    run.skipped += 1;
    context.lines.push_back("skip  " + name + " — cannot be written as " + std::string(core::image_format_name(kind)) +
                            ": " + first_reason(encoded->output.problems) + reader_warnings(*decoded));
    return {};
  }
  const std::vector<std::uint8_t>& out = *encoded->output.bytes;
  // The returned name can differ from the wanted one when that was taken, so the report line shows
  // `*used`.
  core::Result<std::string> used = write_batch_output(context, stem + std::string(extension_of(kind)), out);
  if (!used) return core::fail(used.error());
  count_written(run, bytes.size(), out.size());
  context.lines.push_back("ok    " + name + " → " + *used + "  " + std::to_string(encoded->width) + "×" +
                          std::to_string(encoded->height) + ", " + in_size + " → " +
                          core::format_byte_size(out.size()) + " (" + batch_size_change(bytes.size(), out.size()) +
                          "%)" + reader_warnings(*decoded));
  return {};
}

// The settings sections of the model path.
core::OptimizeSettings mesh_settings_of(const BatchRun& run) {
  // Missing or unreadable mesh settings fall back to the defaults rather than failing the file.
  core::OptimizeSettings mesh = core::OptimizeSettings::from_json(run.profile.mesh).value_or(core::OptimizeSettings{});
  // The run's cooking decision overrides the format in the profile, so a format argument of Same
  // yields a .glb even when the profile asks for Hubo.
  mesh.format = run.cook_hubo ? core::ModelFormat::Hubo : core::ModelFormat::Glb;
  return mesh;
}

core::AnimationOptimizeSettings animation_settings_of(const BatchRun& run) {
  return core::AnimationOptimizeSettings::from_json(run.profile.animation).value_or(core::AnimationOptimizeSettings{});
}

// Tells whether the animation optimiser has anything to do once geometry stripping is left aside.
// A new pass in the settings has to be added here too, or a file that uses only that pass will
// skip the animation step.
bool any_pass_but_strip(const core::AnimationOptimizeSettings& a) {
  return a.drop_dead_tracks || a.collapse_constant || a.decimate || a.quantize_rotations || a.drop_unassigned_bones ||
         a.start_at_zero || a.drop_scale || a.add_bind_pose || a.loop_fix != core::LoopFix::Off ||
         a.root_motion != core::RootMotion::Keep;
}

// Text for a port entry that is empty. Calling an empty std::function would throw, so the model
// path tests each entry before its first use.
std::string missing(std::string_view what) {
  return std::string(what) + " is not available in this build, so the model was not processed";
}

// The colour textures re-encoded in the run's kind; the rest keep their bytes.
core::Result<std::vector<BatchTextureEdit>> reencode_model_textures(BatchFileContext& context,
                                                                    std::span<const std::uint8_t> model,
                                                                    const std::string& model_name) {
  const BatchModelPort& port = context.codecs.models;
  // Both entries are needed before the loop starts, so a build without them fails the file instead
  // of silently leaving the textures as they are.
  if (!port.read_model_textures || !port.texture_status_label) return core::fail(missing("Reading model textures"));
  std::vector<BatchTextureEdit> edits;
  for (const BatchModelTexture& texture : port.read_model_textures(model)) {
    // A texture that has a status label is passed over without a report line.
    if (port.texture_status_label(texture)) continue;
    // Reports why one texture keeps its bytes. Such a texture gets no edit and the loop goes on,
    // so one bad texture does not fail the model.
    auto keep = [&](const std::string& reason) {
      context.lines.push_back("keep  " + model_name + " › " + texture.name + " — " + reason);
    };
    core::Result<core::DecodedImage> decoded =
        core::decode_image_bytes(texture.bytes, texture.name, context.codecs.images);
    if (!decoded) {
      keep(decoded.error());
      continue;
    }
    const core::Settings settings = image_settings(context.run, decoded->width, decoded->height);
    const ImageFormat kind = image_format_of(settings.output.format, decoded->source.format);
    std::string mime;
    // Only the kinds with a MIME type here can go into the .glb. TGA and Zorb leave the text
    // empty, which the check below takes as the signal to keep the original.
    switch (kind) {
      case ImageFormat::Png: mime = "image/png"; break;
      case ImageFormat::Jpeg: mime = "image/jpeg"; break;
      case ImageFormat::Webp: mime = "image/webp"; break;
      case ImageFormat::Tga:
      case ImageFormat::Zorb: break;
    }
    if (mime.empty()) {
      keep("a .glb can only carry PNG, JPEG or WebP, not " + std::string(core::image_format_name(kind)));
      continue;
    }
    core::Result<BatchEncoded> encoded = encode_batch_image(*decoded, settings, context.codecs.images);
    if (!encoded) {
      keep(encoded.error());
      continue;
    }
    if (!encoded->output.bytes) {
      keep(first_reason(encoded->output.problems));
      continue;
    }
    // The edit is tied to its target by the image index, not by its position in the list, since
    // kept textures leave no entry.
    edits.push_back(BatchTextureEdit{texture.image, std::move(*encoded->output.bytes), mime});
  }
  return edits;
}

core::Result<BatchBytes> cook_batch_hubo(const BatchFileContext& context, std::span<const std::uint8_t> glb,
                                         std::span<const std::uint8_t> source, const core::OptimizeSettings& mesh) {
  const BatchModelPort& port = context.codecs.models;
  if (!port.cook_hubo) return core::fail(missing("Cooking to HUBO"));
  const std::string_view source_text(reinterpret_cast<const char*>(source.data()), source.size());
  // The hash of the source file is fed into the hash of the settings text, so a change in either
  // gives another number. It covers the file as read from disk, not the optimised `glb` that is
  // being cooked.
  const std::uint64_t hash =
      core::fnv1a_64(batch_cook_settings_text(mesh, animation_settings_of(context.run)), core::fnv1a_64(source_text));
  return port.cook_hubo(glb, mesh, hash);
}

// Picks one of three routes by what the file holds: mesh only, mesh with animation, or animation
// alone (no vertices, or geometry to be stripped). All of them leave their bytes in `out` and a
// text in `description`, and share the single write at the end, so a failure on the way writes
// nothing.
core::Result<void> process_model(BatchFileContext& context, const std::string& name, const Bytes& bytes) {
  BatchRun& run = context.run;
  const BatchModelPort& port = context.codecs.models;
  if (!port.inspect_glb) return core::fail(missing("Reading glTF binaries"));
  const std::optional<BatchGlbFacts> facts = port.inspect_glb(bytes);
  // Files without facts, or with neither vertices nor animations, are skipped and not counted as
  // failed.
  if (!facts || (facts->vertices == 0 && facts->animations == 0)) {
    run.skipped += 1;
    context.lines.push_back("skip  " + name + " — no mesh geometry or animation in it");
    return {};
  }
  const core::OptimizeSettings mesh = mesh_settings_of(run);
  const core::AnimationOptimizeSettings animation = animation_settings_of(run);

  // The mesh optimisation with its texture edits and WARN lines.
  std::size_t edit_count = 0;
  // Shared by the two routes that keep a mesh. It sets `edit_count` as a side effect, so the
  // descriptions may read that only after this has run.
  auto optimize_mesh = [&]() -> core::Result<BatchModelResult> {
    std::vector<BatchTextureEdit> edits;
    // Without mesh settings in the profile the textures are left alone, and the edit list passed
    // on is empty.
    if (run.profile.has_mesh()) {
      core::Result<std::vector<BatchTextureEdit>> made = reencode_model_textures(context, bytes, name);
      if (!made) return core::fail(made.error());
      edits = std::move(*made);
    }
    edit_count = edits.size();
    if (!port.optimize_model) return core::fail(missing("Mesh optimisation"));
    core::Result<BatchModelResult> result = port.optimize_model(bytes, mesh, edits, context.codecs.draco);
    if (!result) return core::fail(result.error());
    for (const std::string& note : result->notes) context.lines.push_back("WARN  " + name + ": " + note);
    return result;
  };

  BatchBytes out;
  std::string description;
  // With no animation the optimiser's bytes are final. The Hubo format was already set in `mesh`,
  // so there is no separate cooking call on this route.
  if (facts->animations == 0) {
    core::Result<BatchModelResult> result = optimize_mesh();
    if (!result) return core::fail(result.error());
    out = std::move(result->bytes);
    description = "mesh" + describe_reencoded_textures(edit_count);
  } else if (facts->vertices > 0 && !animation.strip_geometry) {
    core::Result<BatchModelResult> result = optimize_mesh();
    if (!result) return core::fail(result.error());
    // When cooking, the animation pass and the cook below work on the intermediate bytes if the
    // optimiser supplies them. They are cooked only after the animation pass, as the last step.
    BatchBytes glb =
        run.cook_hubo && result->intermediate ? std::move(*result->intermediate) : std::move(result->bytes);
    // If no pass is on, the animation step is left out, and a build without that entry can still
    // process the file.
    if (any_pass_but_strip(animation)) {
      if (!port.optimize_animation_over_mesh) return core::fail(missing("Animation optimisation"));
      core::AnimationOptimizeSettings over = animation;
      over.strip_geometry = false;
      // The first argument is the optimised mesh, the second the original file, which serves as
      // the rig. Lines reported on the way join this file's lines at once, after any WARN lines of
      // the mesh step.
      glb = port.optimize_animation_over_mesh(glb, bytes, over, name,
                                              [&](std::string line) { context.lines.push_back(std::move(line)); });
    }
    if (run.cook_hubo) {
      core::Result<BatchBytes> cooked = cook_batch_hubo(context, glb, bytes, mesh);
      if (!cooked) return core::fail(cooked.error());
      glb = std::move(*cooked);
    }
    out = std::move(glb);
    description = "mesh" + describe_reencoded_textures(edit_count) + ", animation";
  } else {
    const bool has_vertices = facts->vertices > 0;
    // Passes that touch the motion itself. Any one of them is enough to run the optimiser, with or
    // without a mesh in the file.
    const bool timing = animation.decimate || animation.collapse_constant || animation.quantize_rotations ||
                        animation.start_at_zero || animation.loop_fix != core::LoopFix::Off ||
                        animation.root_motion != core::RootMotion::Keep || animation.drop_scale;
    // Passes that count only when the file has vertices. A file of pure animation with nothing
    // but, say, `drop_dead_tracks` on is therefore copied through unchanged.
    const bool rig_passes = animation.drop_unassigned_bones || animation.drop_dead_tracks || animation.add_bind_pose ||
                            animation.strip_geometry;
    std::uint64_t count = facts->animations;
    std::string suffix;
    if (!timing && (!has_vertices || !rig_passes)) {
      // Copied, not moved, because `bytes` is still needed for the cooking hash and for the sizes
      // in the report.
      out = bytes;
      suffix = has_vertices ? ", mesh kept" : "";
    } else {
      if (!port.optimize_animation_glb) return core::fail(missing("Animation optimisation"));
      std::optional<BatchByteView> rig;
      // The file acts as its own rig: both arguments view the same bytes.
      if (has_vertices) rig = BatchByteView(bytes);
      core::Result<BatchAnimationResult> result = port.optimize_animation_glb(bytes, rig, animation);
      if (!result) return core::fail(result.error());
      // The optimiser's count replaces the inspected one, so the report tells what was written.
      count = result->animations;
      // Goes by what the optimiser says it did, not by the `strip_geometry` setting.
      if (has_vertices) suffix = result->geometry_stripped ? ", mesh stripped" : ", mesh kept";
      out = std::move(result->bytes);
    }
    if (run.cook_hubo) {
      // `out` is what gets cooked, while `bytes` goes along only for the hash.
      core::Result<BatchBytes> cooked = cook_batch_hubo(context, out, bytes, mesh);
      if (!cooked) return core::fail(cooked.error());
      out = std::move(*cooked);
    }
    description = std::to_string(count) + " animation" + (count == 1 ? "" : "s") + suffix;
  }

  // Uncooked results keep the source's name; cooked ones swap the extension, hero.glb to
  // hero.hubo.
  std::string wanted = name;
  if (run.cook_hubo) {
    wanted = stem_of(name) + ".hubo";
    description += ", .hubo";
  }
  core::Result<std::string> used = write_batch_output(context, wanted, out);
  if (!used) return core::fail(used.error());
  count_written(run, bytes.size(), out.size());
  context.lines.push_back("ok    " + name + " → " + *used + "  " + description + ", " +
                          core::format_byte_size(bytes.size()) + " → " + core::format_byte_size(out.size()));
  return {};
}

}  // namespace

core::Result<BatchEncoded> encode_batch_image(const core::DecodedImage& source, const core::Settings& settings,
                                              const core::ImageCodecs& codecs) {
  // A cache belongs to one source image, so each call builds its own and nothing carries over
  // between files or textures.
  core::PipelineCache cache(source.rgba, source.width, source.height);
  cache.set_source_sdf_plane(source.source.sdf);
  core::Result<core::OutputEncoding> made =
      core::encode_for_output(cache, settings, source.source, std::nullopt, codecs);
  if (!made) return core::fail(made.error());
  // Success here does not promise bytes: a refusal arrives as an empty `output.bytes` with its
  // problems listed. Callers have to check the result first and the bytes second.
  return BatchEncoded{made->width, made->height, std::move(made->encoded)};
}

std::string unique_file_name(std::string_view wanted, std::span<const std::string> taken) {
  // Lower-cases both sides, because names that differ only in case are one file on a
  // case-insensitive file system.
  auto is_taken = [&](std::string_view name) {
    const std::string lower = core::ascii_lower(name);
    for (const std::string& other : taken)
      if (core::ascii_lower(other) == lower) return true;
    return false;
  };
  if (!is_taken(wanted)) return std::string(wanted);
  const std::size_t dot = wanted.rfind('.');
  const std::string_view stem = dot == std::string_view::npos ? wanted : wanted.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view() : wanted.substr(dot);
  // With "a.png" and "A-2.png" taken, wanting "a.png" gives "a-3.png". The loop ends because
  // `taken` is finite and each round tries a new number.
  for (std::uint64_t n = 2;; ++n) {
    std::string name = std::string(stem) + "-" + std::to_string(n) + std::string(ext);
    if (!is_taken(name)) return name;
  }
}

core::Result<std::string> write_batch_output(BatchFileContext& context, const std::string& wanted,
                                             std::span<const std::uint8_t> bytes) {
  BatchRun& run = context.run;
  // A working copy: names rejected below because they lead to a source are blocked for this call
  // only and never enter the run's list of written names.
  std::vector<std::string> taken = run.written_names;
  std::string name;
  for (;;) {
    // Checks against names only. The disk is looked at afterwards, and a clash with a source there
    // adds the name to `taken` and asks again, so hero.png moves on to hero-2.png.
    name = unique_file_name(wanted, taken);
    const fs::path target = fs::path(run.out_dir) / name;
    // Nothing there yet is no source: one look instead of one per source file.
    if (!context.host.exists(target)) break;
    bool is_source = false;
    for (const std::string& file : run.file_access_names)
      if (context.host.same_file(target, fs::path(run.folder) / file)) is_source = true;
    // An existing file that is not a source, such as a result of an earlier run, keeps its name
    // and is written over.
    if (!is_source) break;
    taken.push_back(name);
  }
  core::Result<void> wrote = context.host.write_file(fs::path(run.out_dir) / name, bytes);
  if (!wrote) return core::fail(wrote.error());
  // Recorded only after the write succeeded, so a failed write does not use up the name for later
  // files.
  run.written_names.push_back(name);
  return name;
}

std::string batch_size_change(std::uint64_t in, std::uint64_t out) {
  // Guards the division below.
  if (in == 0) return "0";
  const std::string change = core::js_to_fixed((static_cast<double>(out) / static_cast<double>(in) - 1) * 100, 0);
  // The sign is judged on the rounded text, not on the raw ratio. 1000 to 1120 bytes gives "+12",
  // 1000 to 630 gives "-37", and 1000 to 1004 rounds to "0" and gets no plus.
  return (std::stod(change) > 0 ? "+" : "") + change;
}

std::string describe_reencoded_textures(std::size_t count) {
  if (count == 0) return "";
  return ", " + std::to_string(count) + " texture" + (count == 1 ? "" : "s") + " re-encoded";
}

// This text feeds the cooking hash, so any change to its wording or order changes the hash for the
// same settings.
std::string batch_cook_settings_text(const core::OptimizeSettings& mesh,
                                     const core::AnimationOptimizeSettings& animation) {
  return "mesh " + mesh.diagnostic_text() + "\nanimation " + animation.diagnostic_text();
}

core::Result<void> batch_process_file(BatchFileContext& context, const std::string& name,
                                      const std::string& access_name) {
  core::Result<Bytes> bytes = context.host.read_file(fs::path(context.run.folder) / access_name);
  if (!bytes) return core::fail(bytes.error());
  // The route is chosen by the extension alone, in any case; the contents are not looked at.
  // Everything else goes to the image path, where bytes that do not decode become an error.
  if (ends_with_ascii_lower(name, ".glb")) return process_model(context, name, *bytes);
  return process_image(context, name, *bytes);
}

}  // namespace vantolin::ui
