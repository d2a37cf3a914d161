// The cook report's text lines: summary, meshes and clips, word for word.
#include <gtest/gtest.h>

#include "vantolin-core/model/cook/report.h"

namespace vantolin::core {
namespace {

// Checks cook_report_lines and bit_range_text by filling the stats structs by hand and comparing
// finished strings, so a change to wording, rounding or punctuation fails here. The lines come
// back in a fixed order: the summary, then the meshes, then the clips, and the tests index into
// that order. This helper gives the shared starting mesh, with 12 triangles and 24 vertices at
// each stage. A test then changes just the fields whose text it wants to see.
MeshCookStats plain_mesh() {
  MeshCookStats m;
  m.name = "rock";
  m.triangles = 12;
  m.source_vertices = 24;
  m.stored_vertices = 24;
  m.drawn_vertices = 24;
  m.texture_size = 1024;
  return m;
}

TEST(CookReport, SummaryWithAndWithoutTexturesAndOrder) {
  CookReport r;
  r.hubo_size = 1234;
  r.gzipped_size = 999;
  r.meshes = {plain_mesh()};
  // Zero bones and clips are still printed, while the texture part is left out entirely when there
  // are no image sizes.
  EXPECT_EQ(cook_report_lines(r).at(0), "1234 bytes, 999 gzipped · 1 mesh(es), 0 bone(s), 0 clip(s)");
  r.vertex_cache_order = true;
  EXPECT_EQ(cook_report_lines(r).at(0),
            "1234 bytes, 999 gzipped · 1 mesh(es), 0 bone(s), 0 clip(s) · vertex-cache order");
  // The summary shows the count and the sum of these sizes: two entries, 100 + 250 = 350 bytes.
  r.image_sizes = {100, 250};
  r.bones = 3;
  r.clips.resize(2);
  const auto lines = cook_report_lines(r);
  // One summary, one mesh and two default clips make four lines.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(
      lines[0],
      "1234 bytes, 999 gzipped · 1 mesh(es), 3 bone(s), 2 clip(s), 2 texture(s) of 350 bytes · vertex-cache order");
  r.vertex_cache_order = false;
  EXPECT_EQ(cook_report_lines(r).at(0),
            "1234 bytes, 999 gzipped · 1 mesh(es), 3 bone(s), 2 clip(s), 2 texture(s) of 350 bytes");
  // The warnings are no line of their own.
  r.warnings = {"something was dropped"};
  EXPECT_EQ(cook_report_lines(r).size(), 4u);
}

TEST(CookReport, MeshLines) {
  MeshCookStats floats = plain_mesh();

  MeshCookStats shipped = plain_mesh();
  shipped.name = "body";
  shipped.skinned = true;
  shipped.position_bits = 14;
  shipped.uv_stored = true;
  shipped.uv_bits = 12;
  shipped.uv_error = 0.06251;
  shipped.normal_mode = 1;
  shipped.normal_bits = 10;
  shipped.normal_error = 0.2345;
  shipped.normal_error_95 = 0.1;
  shipped.texture = 0;
  shipped.cutoff = 0.5f;
  // Errors of position are held in metres and printed in millimetres: 0.00041234 becomes 0.412.
  shipped.position_error = 0.00041234;

  MeshCookStats rebuilt = plain_mesh();
  rebuilt.name = "hull";
  rebuilt.position_bits = 11;
  rebuilt.stored_vertices = 20;
  rebuilt.drawn_vertices = 30;
  rebuilt.normal_mode = 2;
  rebuilt.crease = 45;
  rebuilt.normal_error = 1.5;  // no 95% value: the largest stands for it
  rebuilt.texture = 1;
  rebuilt.uv_stored = true;
  rebuilt.uv_bits = 9;
  rebuilt.uv_error = 0.0;
  rebuilt.texture_size = 512;
  rebuilt.texture_size_known = true;

  CookReport r;
  r.meshes = {floats, shipped, rebuilt};
  const auto lines = cook_report_lines(r);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "rock: 12 tris, 24 → 24 stored → 24 drawn verts · pos f32, no normals · pos ≤ 0.000 mm");
  EXPECT_EQ(
      lines[2],
      "body (skinned): 12 tris, 24 → 24 stored → 24 drawn verts · pos 14b, uv 12b, normals 10b, texture 0 cut out "
      "under 0.50 · pos ≤ 0.412 mm, uv ≤ 0.063 texel (1024px, none: assumed), normal ≤ 0.23° (95% ≤ 0.10°)");
  // The texture size is printed bare because it is marked as known; the mesh before it keeps the
  // unset flag and so reads "assumed".
  EXPECT_EQ(lines[3],
            "hull: 12 tris, 24 → 20 stored → 30 drawn verts · pos 11b, uv 9b, normals rebuilt at 45°, texture 1 · "
            "pos ≤ 0.000 mm, uv ≤ 0.000 texel (512px), normal ≤ 1.50° (95% ≤ 1.50°)");
}

TEST(CookReport, ClipLinesAndBitRanges) {
  EXPECT_EQ(bit_range_text(std::nullopt), "—");
  EXPECT_EQ(bit_range_text(BitRange{12, 12}), "12b");
  EXPECT_EQ(bit_range_text(BitRange{10, 14}), "10–14b");

  ClipCookStats still;
  still.name = "idle";
  still.tracks = 2;
  // No rotation bits are set, so the rotation shows a dash but still prints its zero error.
  still.move_bits = BitRange{12, 12};
  still.move_error = 0.0002;
  still.scale_error = 9;  // not shown
  ClipCookStats walk;
  walk.name = "walk";
  walk.tracks = 5;
  walk.constant_tracks = 2;
  walk.rotation_bits = BitRange{11, 13};
  walk.rotation_error = 0.123456;
  walk.move_bits = BitRange{10, 14};
  walk.move_error = 0.0012344;
  CookReport r;
  r.clips = {still, walk};
  const auto lines = cook_report_lines(r);
  // With no meshes the clips follow the summary directly, at indices 1 and 2.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "clip idle: 2 tracks (0 constant) · rot — ≤ 0.0000°, move 12b ≤ 0.200 mm");
  EXPECT_EQ(lines[2], "clip walk: 5 tracks (2 constant) · rot 11–13b ≤ 0.1235°, move 10–14b ≤ 1.234 mm");
}

}  // namespace
}  // namespace vantolin::core
