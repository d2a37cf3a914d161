// The cooking driver: convert, write, read back, measure, estimate the gzipped size and
// build the preview.
#include "vantolin-core/model/cook/cook.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <variant>

#include "foundation/out_of_memory.h"
#include "hubo/helpers.h"
#include "hubo/read.h"
#include "hubo/write.h"
#include "vantolin-core/model/cook/convert/convert.h"
#include "vantolin-core/model/cook/preview.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/read/read.h"

namespace vantolin::core {
namespace {

// Runs a GLB through parsing, conversion and writing, then reads the written bytes back and bases
// the report and preview on that result. Each stage hands its Result to the next, and the first
// failure ends the cook with its message. The measuring functions compare the model that was meant
// with the one that was read, pairing triangle corners, channels and keys by position in their
// lists. The reader is a parameter, used for the main read-back and for the extra one that counts
// vertices.
constexpr double kDegrees = 57.29577951308232;

// NaN never replaces the current largest value.
void widen(double& largest, double value) {
  if (value > largest) largest = value;
}

// The first value sets both ends; later ones only stretch them. Bits 12, 9, 14 end as 9 to 14, and
// with no tracks the range stays empty.
void widen(std::optional<BitRange>& range, std::uint8_t bits) {
  if (!range) {
    range = BitRange{bits, bits};
  } else {
    range->first = std::min(range->first, bits);
    range->second = std::max(range->second, bits);
  }
}

double angle_degrees(const std::array<double, 3>& a, const std::array<float, 3>& b) {
  const double la = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
  const double lb = double{b[0]} * b[0] + double{b[1]} * b[1] + double{b[2]} * b[2];
  if (la == 0 || lb == 0) return 0;
  const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  // Rounding can carry the cosine of nearly equal vectors just past 1, where acos gives NaN; the
  // clamp prevents that.
  return std::acos(std::clamp(dot / (std::sqrt(la) * std::sqrt(lb)), -1.0, 1.0)) * kDegrees;
}

// The normal of vertex r as a reader of the file obtains it, or none without normals.
std::optional<std::array<double, 3>> read_normal(const hubo::StoredNormals& normals, std::uint32_t r) {
  if (const auto* rebuilt = std::get_if<hubo::RebuiltNormals>(&normals)) {
    const float* n = rebuilt->values.data() + std::size_t{r} * 3;
    return std::array<double, 3>{n[0], n[1], n[2]};
  }
  if (const auto* shipped = std::get_if<hubo::QuantizedStream>(&normals)) {
    const auto n = stored_octahedral_normal(*shipped, r);
    return std::array<double, 3>{n[0], n[1], n[2]};
  }
  return std::nullopt;
}

// Compares corner by corner through the two index lists, since the reader's vertex numbers need
// not match the model's. This relies on corner k being the same triangle corner in both. A vertex
// is measured once for each corner that uses it.
MeshCookStats measure_mesh(const hubo::HuboMesh& meant, const hubo::StoredMesh& read, const MeshSource& source,
                           std::uint64_t stored_vertices) {
  MeshCookStats s;
  const std::vector<std::uint32_t> read_indices = hubo::hubo_indices_u32(read.indices);
  const std::size_t corners = std::min(meant.indices.size(), read_indices.size());
  const bool has_normals = !std::holds_alternative<hubo::NoNormals>(read.normals);
  const bool compare_normals = has_normals && source.source_normals.has_value();
  const bool compare_uvs = meant.uvs && read.uvs;
  double uv_error = 0;
  std::vector<double> angles;
  for (std::size_t k = 0; k < corners; ++k) {
    const std::uint32_t c = meant.indices[k];
    const std::uint32_t r = read_indices[k];
    const auto& p = meant.positions[c];
    const auto q = hubo::hubo_vertex_position(read.positions, r);
    const double dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
    // The distance is enlarged by the factor encode_mesh found for the bones, giving the error as
    // it can appear once the mesh is posed.
    widen(s.position_error, std::sqrt(dx * dx + dy * dy + dz * dz) * source.position_scale);
    if (compare_uvs) {
      const auto uv = hubo::dequantize_vertex(*read.uvs, r);
      const auto& want = (*meant.uvs)[c];
      // The worse of the two axes, expressed in texels: an error of 0.001 on a 1024 texture counts
      // as 1.024.
      widen(uv_error, std::max(std::abs(uv[0] - want[0]), std::abs(uv[1] - want[1])) * source.texture_size);
    }
    if (compare_normals && c < source.source_normals->size()) {
      // Dereferencing the optional relies on compare_normals, which is true only when the read
      // mesh has normals.
      angles.push_back(angle_degrees(*read_normal(read.normals, r), (*source.source_normals)[c]));
    }
  }
  if (meant.uvs) s.uv_error = uv_error;
  if (meant.normal_mode != hubo::NormalMode::None && source.source_normals) {
    std::sort(angles.begin(), angles.end());
    const std::size_t n = angles.size();
    s.normal_error = n ? angles.back() : 0.0;
    // With 200 angles this takes index 190 of the sorted list. Angles are held per corner, so a
    // vertex shared by six triangles weighs six times.
    s.normal_error_95 = n ? angles[std::min(n - 1, n * 95 / 100)] : 0.0;
  }
  s.name = meant.name;
  s.material = meant.material;
  s.texture = meant.texture;
  s.normal_mode = static_cast<std::uint8_t>(meant.normal_mode);
  s.normal_bits = meant.normal_bits;
  s.crease = meant.crease;
  s.source_mesh = source.mesh;
  s.source_primitive = source.primitive;
  s.triangles = meant.indices.size() / 3;
  s.source_vertices = meant.positions.size();
  // The stored count leaves out the effect of rebuilt normals, while the drawn count is what the
  // reader ended up with; the two can differ for a mesh whose normals are rebuilt.
  s.stored_vertices = stored_vertices;
  s.drawn_vertices = read.vertex_count;
  s.cutoff = meant.cutoff;
  s.texture_size = source.texture_size;
  s.texture_size_known = source.texture_size_known;
  s.uv_stored = meant.uvs.has_value();
  s.uv_bits = meant.uv_bits;
  s.skinned = meant.joints.has_value();
  s.position_bits = meant.position_bits;
  return s;
}

// Null when the key holds something other than numbers; measure_clip skips such pairs.
const ferrowind::Numbers* numbers(const ferrowind::TideKey& key) { return std::get_if<ferrowind::Numbers>(&key.value); }

// Both quaternions are normalised first, so a difference in length alone is no error.
double rotation_angle(std::span<const float> a, std::span<const float> b) {
  if (a.size() < 4 || b.size() < 4) return 0;
  double la = 0, lb = 0, dot = 0;
  for (int i = 0; i < 4; ++i) {
    la += double{a[i]} * a[i];
    lb += double{b[i]} * b[i];
  }
  // The floor avoids dividing zero by zero. An all-zero quaternion then gives a dot product of 0
  // and reports 180 degrees.
  la = std::max(std::sqrt(la), 1e-12);
  lb = std::max(std::sqrt(lb), 1e-12);
  for (int i = 0; i < 4; ++i) dot += (a[i] / la) * (b[i] / lb);
  // q and -q are the same rotation, hence the absolute value. The dot product is the cosine of
  // half the angle, so about 0.7071 means 90 degrees.
  return 2 * std::acos(std::min(std::abs(dot), 1.0)) * kDegrees;
}

// Measures each channel against the one at the same index, so the reader must keep channel order.
// Rotation errors are angles; for other kinds the largest difference of a single component counts.
ClipCookStats measure_clip(const ferrowind::Tide& meant, const ferrowind::Tide& read, std::span<const double> scales) {
  ClipCookStats s;
  s.name = meant.name;
  s.tracks = meant.channels.size();
  const std::size_t pairs = std::min(meant.channels.size(), read.channels.size());
  for (std::size_t m = 0; m < pairs; ++m) {
    const ferrowind::TideChannel& want = meant.channels[m];
    const ferrowind::TideChannel& got = read.channels[m];
    // A channel without an entry in the scales is measured unscaled.
    const double scale = m < scales.size() ? scales[m] : 1.0;
    const bool rotation = want.kind == ferrowind::ChannelKind::Rotation;
    widen(rotation ? s.rotation_bits : s.move_bits, want.bits);
    // A track of several keys that reads back as one was stored as a constant.
    if (got.keys.size() == 1 && want.keys.size() >= 2) ++s.constant_tracks;
    if (got.keys.empty()) continue;
    for (std::size_t q = 0; q < want.keys.size(); ++q) {
      const ferrowind::Numbers* a = numbers(want.keys[q]);
      // When fewer keys were read than meant, the last one stands for the rest, so a constant
      // track has its single key compared with every key it replaced.
      const ferrowind::Numbers* b = numbers(got.keys[std::min(q, got.keys.size() - 1)]);
      if (!a || !b) continue;
      if (rotation) {
        widen(s.rotation_error, rotation_angle(a->view(), b->view()));
        continue;
      }
      double difference = 0;
      for (std::size_t k = 0; k < std::min(a->size(), b->size()); ++k) {
        widen(difference, std::abs(double{(*a)[k]} - double{(*b)[k]}));
      }
      // Scale tracks hold factors rather than distances, so the channel's scale is not applied to
      // them.
      if (want.property == "scale") {
        widen(s.scale_error, difference);
      } else {
        widen(s.move_error, difference * scale);
      }
    }
  }
  return s;
}

// Each mesh's vertex count in a file written without rebuilt normals.
Result<std::vector<std::uint64_t>> stored_vertex_counts(const hubo::HuboModel& model, const hubo::HuboFile& first,
                                                        const cook_detail::HuboReader& read_hubo) {
  std::vector<std::uint64_t> counts;
  const bool rebuilds = std::any_of(model.meshes.begin(), model.meshes.end(),
                                    [](const hubo::HuboMesh& m) { return m.normal_mode == hubo::NormalMode::Rebuild; });
  // Without rebuilt normals the first read-back already holds the wanted counts, which saves a
  // second write and read.
  if (!rebuilds) {
    for (const hubo::StoredMesh& mesh : first.meshes) counts.push_back(mesh.vertex_count);
    return counts;
  }
  // The change of mode is made on a copy, because the caller still measures against the original
  // model.
  hubo::HuboModel copy = model;
  for (hubo::HuboMesh& mesh : copy.meshes) {
    if (mesh.normal_mode == hubo::NormalMode::Rebuild) mesh.normal_mode = hubo::NormalMode::None;
  }
  auto bytes = hubo::write_hubo(copy);
  if (!bytes) return fail("the .hubo's vertex count: " + bytes.error());
  auto read = read_hubo(*bytes);
  if (!read) return fail("the .hubo's vertex count: " + read.error());
  for (const hubo::StoredMesh& mesh : read->meshes) counts.push_back(mesh.vertex_count);
  return counts;
}

}  // namespace

// Only the length is wanted, so each round of output overwrites the last and just its size is
// added. Returns 0 when zlib cannot start.
std::uint64_t gzipped_size(std::span<const std::uint8_t> bytes) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
  // Level 9 with its match chains cut from 4096 to 256 links: on regular mesh data the full
  // chains take seconds for a size no more than a fraction of a percent smaller.
  deflateTune(&z, 32, 258, 258, 256);
  std::vector<std::uint8_t> out(256 * 1024);
  std::uint64_t total = 0;
  const std::uint8_t* next = bytes.data();
  std::size_t left = bytes.size();
  int flush = Z_NO_FLUSH;
  do {
    // zlib counts input in a 32-bit field, so larger input is fed in pieces of at most 1 GiB.
    const std::size_t chunk = std::min<std::size_t>(left, std::size_t{1} << 30);
    z.next_in = const_cast<Bytef*>(next);
    z.avail_in = static_cast<uInt>(chunk);
    next += chunk;
    left -= chunk;
    // The last piece must carry Z_FINISH for the stream to be ended. Empty input gets it on the
    // first pass, which is why the loop tests at the bottom.
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      total += out.size() - z.avail_out;
    } while (z.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&z);
  // gzip adds a 10-byte header and an 8-byte trailer. Empty input deflates to 2 bytes and so gives
  // 20.
  return total + 18;
}

Result<CookResult> cook_with_settings(std::span<const std::uint8_t> glb, const OptimizeSettings& settings,
                                      std::uint64_t fingerprint) {
  return cook_hubo(glb, settings.hubo, fingerprint);
}

Result<CookResult> cook_hubo(std::span<const std::uint8_t> glb, const HuboSettings& settings, std::uint64_t recipe) {
  return unless_out_of_memory("There is not enough memory to cook the model.",
                              [&] { return cook_detail::cook_hubo_reading(glb, settings, recipe, hubo::read_hubo); });
}

// Nothing is returned until every stage has succeeded, so a file that was written but fails its
// read-back or preview is dropped with the local variables.
Result<CookResult> cook_detail::cook_hubo_reading(std::span<const std::uint8_t> glb, const HuboSettings& settings,
                                                  std::uint64_t recipe, const HuboReader& read_hubo) {
  auto chunks = read_glb_container(glb);
  if (!chunks) return fail(chunks.error());
  auto root = parse_gltf_json(chunks->json);
  if (!root) return fail(root.error());
  auto document = read_gltf(std::move(*root), chunks->bin, nullptr);
  if (!document) return fail(document.error());
  auto converted = convert_to_hubo(*document, glb, settings, recipe);
  if (!converted) return fail(converted.error());
  // A reference into converted, which must therefore stay in place until the report is finished.
  const hubo::HuboModel& model = converted->model;

  auto bytes = hubo::write_hubo(model);
  if (!bytes) return fail("the .hubo could not be written: " + bytes.error());
  auto read = read_hubo(*bytes);
  if (!read) return fail("the .hubo written does not read back: " + read.error());
  auto stored = stored_vertex_counts(model, *read, read_hubo);
  if (!stored) return fail(stored.error());

  CookReport report;
  // The shortest of the four lists sets the limit, so every index in the loop is valid in each of
  // them.
  const std::size_t meshes =
      std::min({converted->mesh_sources.size(), model.meshes.size(), stored->size(), read->meshes.size()});
  for (std::size_t i = 0; i < meshes; ++i) {
    report.meshes.push_back(measure_mesh(model.meshes[i], read->meshes[i], converted->mesh_sources[i], (*stored)[i]));
  }
  const std::size_t clips = std::min({read->clips.size(), model.clips.size(), converted->clip_scales.size()});
  for (std::size_t j = 0; j < clips; ++j) {
    report.clips.push_back(measure_clip(model.clips[j], read->clips[j], converted->clip_scales[j]));
  }
  for (const hubo::HuboImage& image : model.images) report.image_sizes.push_back(image.bytes.size());
  report.warnings = converted->warnings;
  report.bones = model.skin ? model.skin->size() : 0;
  report.hubo_size = bytes->size();
  report.gzipped_size = gzipped_size(*bytes);
  report.vertex_cache_order = model.vertex_cache_order;

  // Built from the file as read back, so the preview shows the quantised result and not the values
  // before writing.
  auto preview = hubo_preview_gltf(*document, *read, converted->mesh_sources);
  if (!preview) return fail(preview.error());
  // The bytes are moved out last, since both sizes in the report and the read-back needed them
  // earlier.
  return CookResult{.hubo = std::move(*bytes), .preview = std::move(*preview), .report = std::move(report)};
}

}  // namespace vantolin::core
