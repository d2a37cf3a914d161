// The cook report as text: a summary line, then one line per mesh and per clip.
#include "vantolin-core/model/cook/report.h"

#include <numeric>

#include "foundation/number_text.h"

namespace vantolin::core {
namespace {

// Formats cook statistics as readable lines, each built by appending parts that depend on which
// measurements are present. cook_report_lines puts the summary first, then the meshes and the
// clips in the report's order. Lengths arrive in metres and are shown in millimetres with three
// decimals, so 0.00123 becomes "1.230 mm".
std::string millimetres(double metres) { return js_to_fixed(metres * 1000, 3) + " mm"; }

std::string summary_line(const CookReport& r) {
  std::string line = std::to_string(r.hubo_size) + " bytes, " + std::to_string(r.gzipped_size) + " gzipped · " +
                     std::to_string(r.meshes.size()) + " mesh(es), " + std::to_string(r.bones) + " bone(s), " +
                     std::to_string(r.clips.size()) + " clip(s)";
  if (!r.image_sizes.empty()) {
    // The start value fixes the type of the sum; a plain 0 would add up the sizes in an int.
    const std::uint64_t bytes = std::accumulate(r.image_sizes.begin(), r.image_sizes.end(), std::uint64_t{0});
    line += ", " + std::to_string(r.image_sizes.size()) + " texture(s) of " + std::to_string(bytes) + " bytes";
  }
  if (r.vertex_cache_order) line += " · vertex-cache order";
  return line;
}

std::string mesh_line(const MeshCookStats& m) {
  std::string line = m.name + (m.skinned ? " (skinned)" : "") + ": " + std::to_string(m.triangles) + " tris, " +
                     std::to_string(m.source_vertices) + " → " + std::to_string(m.stored_vertices) + " stored → " +
                     std::to_string(m.drawn_vertices) + " drawn verts · ";
  // A width of 0 bits means the positions are shown as unquantized floats.
  line += m.position_bits ? "pos " + std::to_string(m.position_bits) + "b" : "pos f32";
  if (m.uv_stored) line += ", uv " + std::to_string(m.uv_bits) + "b";
  // Mode 0 stands for no normals and 1 for stored ones with a bit width; other values are reported
  // as rebuilt, with the crease angle in degrees.
  if (m.normal_mode == 0) {
    line += ", no normals";
  } else if (m.normal_mode == 1) {
    line += ", normals " + std::to_string(m.normal_bits) + "b";
  } else {
    line += ", normals rebuilt at " + js_to_fixed(m.crease, 0) + "°";
  }
  if (m.texture) {
    line += ", texture " + std::to_string(*m.texture);
    // The cutoff is mentioned only for a textured mesh, and 0 means no cut-out.
    if (m.cutoff > 0) line += " cut out under " + js_to_fixed(m.cutoff, 2);
  }
  line += " · pos ≤ " + millimetres(m.position_error);
  if (m.uv_error) {
    line += ", uv ≤ " + js_to_fixed(*m.uv_error, 3) + " texel (" + std::to_string(m.texture_size) + "px" +
            (m.texture_size_known ? "" : ", none: assumed") + ")";
  }
  if (m.normal_error) {
    line += ", normal ≤ " + js_to_fixed(*m.normal_error, 2) + "° (95% ≤ " +
            js_to_fixed(m.normal_error_95.value_or(*m.normal_error), 2) + "°)";
  }
  return line;
}

std::string clip_line(const ClipCookStats& c) {
  // Rotation error is in degrees, while movement error goes through the metre conversion.
  return "clip " + c.name + ": " + std::to_string(c.tracks) + " tracks (" + std::to_string(c.constant_tracks) +
         " constant) · rot " + bit_range_text(c.rotation_bits) + " ≤ " + js_to_fixed(c.rotation_error, 4) + "°, move " +
         bit_range_text(c.move_bits) + " ≤ " + millimetres(c.move_error);
}

}  // namespace

std::string bit_range_text(const std::optional<BitRange>& bits) {
  if (!bits) return "—";
  // Equal ends collapse to one width: (12, 12) gives "12b", while (10, 14) gives "10–14b".
  if (bits->first == bits->second) return std::to_string(bits->first) + "b";
  return std::to_string(bits->first) + "–" + std::to_string(bits->second) + "b";
}

std::vector<std::string> cook_report_lines(const CookReport& report) {
  std::vector<std::string> lines{summary_line(report)};
  for (const MeshCookStats& mesh : report.meshes) lines.push_back(mesh_line(mesh));
  for (const ClipCookStats& clip : report.clips) lines.push_back(clip_line(clip));
  return lines;
}

}  // namespace vantolin::core
