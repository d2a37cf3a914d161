// The UV layout export: sizes, the texture's scaling, the wireframe's passes, compared with
// ImageMagick, PIL and numpy where they can judge it.
#include "vantolin-ui/uv/export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "vantolin-core/image/io/png_reader.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-ui/tests/fake_uv_store.h"

namespace vantolin::ui {
namespace {

namespace t = core::testing;
using testing::quads_map;

// A repeatable test picture: the same size and seed give the same texels on every run. The texture
// sits inside a larger grid with margin cells on each side, so 10 by 6 with margin 2 makes a grid
// of 14 by 10.
core::PaintGrid rgba_grid(std::uint64_t w, std::uint64_t h, std::uint64_t margin, std::uint32_t seed = 1) {
  core::PaintGrid grid;
  grid.grid = {w + 2 * margin, h + 2 * margin, w, h, margin, margin};
  // Fills the margin too, with a value that would show up in the output if the export read from
  // outside the texture.
  grid.rgba.assign(grid.grid.grid_width * grid.grid.grid_height, 0xDEADBEEF);
  for (std::uint64_t y = 0; y < h; ++y)
    for (std::uint64_t x = 0; x < w; ++x) {
      const std::uint32_t v = seed * 2654435761u ^ std::uint32_t(x * 97 + y * 13131);
      // The top byte is alpha, so setting the highest bit gives every texel an alpha of at least
      // 128 and none is fully clear.
      grid.rgba[(y + margin) * grid.grid.grid_width + x + margin] = v | 0x80000000u;
    }
  return grid;
}

// Cuts the texture out of its margin without going through the export, so the two can be compared.
// The lowest byte of a texel comes first, which gives the R, G, B, A order a PNG wants.
std::vector<std::uint8_t> texture_bytes(const core::PaintGrid& grid) {
  const auto& g = grid.grid;
  std::vector<std::uint8_t> out;
  for (std::uint64_t y = 0; y < g.texture_height; ++y)
    for (std::uint64_t x = 0; x < g.texture_width; ++x) {
      const std::uint32_t v = grid.rgba[(y + g.origin_y) * g.grid_width + x + g.origin_x];
      for (int c = 0; c < 4; ++c) out.push_back(std::uint8_t(v >> (8 * c)));
    }
  return out;
}

TEST(UvExport, FileNamesAndPassStrengths) {
  EXPECT_EQ(layout_file_name("12", ExportContents::Layout), "12_uv.png");
  EXPECT_EQ(layout_file_name("12", ExportContents::Texture), "12_texture.png");
  EXPECT_EQ(layout_file_name("7", ExportContents::Both), "7_uv-over-texture.png");
  // A value outside the enum gets the name used for Both.
  EXPECT_EQ(layout_file_name("7", ExportContents(9)), "7_uv-over-texture.png");
  // The strength is the pass times the opacity, capped at 1. As a double 0.9f is about 0.89999998,
  // so a plain product would miss 0.162 by far more than the few units in the last place DOUBLE_EQ
  // allows; the result must not carry the float's error.
  EXPECT_DOUBLE_EQ(layout_pass_strength(0.18, 0.9f), 0.162);
  EXPECT_DOUBLE_EQ(layout_pass_strength(0.6, 0.9f), 0.54);
  EXPECT_DOUBLE_EQ(layout_pass_strength(1.0, 0.9f), 0.9);
  EXPECT_DOUBLE_EQ(layout_pass_strength(1.0, 3.0f), 1.0);
}

TEST(UvExport, SizesFollowTheTextureAndTheScale) {
  const core::UvMap map = quads_map({{0.25f, 0.25f, 0.75f, 0.75f}});
  const core::PaintGrid grid = rgba_grid(10, 6, 2);
  struct Case {
    bool textured;
    double scale;
    std::uint64_t w, h;
  };
  // Without a grid the base is 256, whatever the texture size says: 256 × 4 = 1024. With one it is
  // the texture's size, not the larger grid's: 10 × 2.25 = 22.5 becomes 23 and 6 × 2.25 = 13.5
  // becomes 14. Zero and negative scales still give one pixel.
  const Case cases[] = {{false, 4, 1024, 1024}, {false, 1, 256, 256}, {true, 1, 10, 6},
                        {true, 2.25, 23, 14},   {true, 0, 1, 1},      {true, -3, 1, 1}};
  for (const Case& c : cases) {
    LayoutExportInput in;
    in.map = &map;
    in.grid = c.textured ? &grid : nullptr;
    in.texture_width = 10;
    in.texture_height = 6;
    in.scale = c.scale;
    const LayoutImage image = render_uv_layout(in);
    EXPECT_EQ(image.width, c.w) << c.scale;
    EXPECT_EQ(image.height, c.h) << c.scale;
    EXPECT_EQ(image.rgba.size(), c.w * c.h * 4);
  }
  // Without a grid a texture export is clear.
  LayoutExportInput bare;
  bare.map = &map;
  bare.draw_uvs = false;
  const LayoutImage clear = render_uv_layout(bare);
  EXPECT_TRUE(std::all_of(clear.rgba.begin(), clear.rgba.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(UvExport, AnEdgeOnTheBorderComposesAtThePassStrength) {
  // One quad of slot 0: all four edges are borders, 1.5 wide at scale 1 over 256².
  const core::UvMap map = quads_map({{0.25f, 0.25f, 0.75f, 0.75f}});
  LayoutExportInput in;
  in.map = &map;
  in.scale = 1;
  in.draw_texture = false;
  const LayoutImage image = render_uv_layout(in);
  // The left edge lies on x = 64; the pixel whose centre is 0.5 from it has coverage 0.75 + 0.5 − 0.5.
  const std::uint8_t* px = &image.rgba[(128 * 256 + 64) * 4];
  // The colour is stored at full strength and only the alpha carries the coverage. Had the colour
  // been multiplied by alpha, the red here would be about 50 instead of 74.
  EXPECT_EQ(px[0], 74);
  EXPECT_EQ(px[1], 222);
  EXPECT_EQ(px[2], 128);
  EXPECT_EQ(px[3], 172);                                // 0.75 × 0.9 × 255
  EXPECT_EQ(image.rgba[(128 * 256 + 128) * 4 + 3], 0);  // inside the quad: nothing

  // The same quad as another slot's: the faint pass, 1 wide, coverage 0.5.
  in.slot = 1;
  const LayoutImage other = render_uv_layout(in);
  EXPECT_EQ(other.rgba[(128 * 256 + 64) * 4 + 3], 21);  // 0.5 × 0.162 × 255
}

TEST(UvExport, AnEdgeOfOnePointIsARoundSpot) {
  core::UvMap map = quads_map({{0.5f, 0.5f, 0.75f, 0.75f}});
  // Puts every vertex on the same point, so all four edges have length zero. Finding the nearest
  // point of such an edge cannot divide by its length; it has to fall back to the distance from
  // the point itself.
  for (std::uint64_t v = 0; v < map.vertex_count; ++v) map.set_vertex_uv(v, 0.5, 0.5);
  LayoutExportInput in;
  in.map = &map;
  in.scale = 4;  // border width 3.4 on 1024²
  in.draw_texture = false;
  const LayoutImage image = render_uv_layout(in);
  // Coverage is half the width plus 0.5 minus the distance, so it runs out at 1.7 + 0.5 = 2.2. The
  // farthest pixel inside, 1.5 off both ways, is 2.12 away: a coverage near 0.08, still well above
  // zero after rounding. The next one is 2.55 away and stays clear.
  const double reach = 3.4 / 2 + 0.5;
  for (std::uint64_t y = 500; y < 524; ++y)
    for (std::uint64_t x = 500; x < 524; ++x) {
      const double d = std::hypot(x + 0.5 - 512, y + 0.5 - 512);
      const std::uint8_t alpha = image.rgba[(y * 1024 + x) * 4 + 3];
      if (d < reach) EXPECT_GT(alpha, 0) << x << "," << y;
      if (d >= reach) EXPECT_EQ(alpha, 0) << x << "," << y;
    }
}

TEST(UvExport, TextureAtOneIsTheTextureAsImageMagickSeesIt) {
  ASSERT_TRUE(t::have_tool("compare")) << "ImageMagick comes from scripts/install-deps.sh";
  // Width and height differ, so swapping them would show, and the margin of 5 puts the texture's
  // first texel away from the grid's.
  const core::PaintGrid grid = rgba_grid(37, 21, 5, 7);
  const auto dir = t::scratch_dir("uv-export-texture");
  t::write_file(dir / "source.png", core::encodeRgba8(texture_bytes(grid), 37, 21, 6).value());
  LayoutExportInput in;
  in.grid = &grid;
  in.texture_width = 37;
  in.texture_height = 21;
  in.scale = 1;
  in.draw_uvs = false;
  const LayoutImage image = render_uv_layout(in);
  t::write_file(dir / "export.png", encode_layout_png(image).value());
  const auto out = dir / "ae.txt";
  // compare prints its figure, the number of pixels that differ, on the error stream, hence the
  // redirect; null: throws the difference picture away. The verdict is read from the file, not
  // from the exit code.
  t::run("compare -metric AE '" + (dir / "source.png").string() + "' '" + (dir / "export.png").string() +
         "' null: 2> '" + out.string() + "'");
  std::ifstream in_file(out);
  std::string ae;
  in_file >> ae;
  EXPECT_EQ(ae, "0");
}

TEST(UvExport, ThreeByThreeAtTwoIsPilsNearestResize) {
  ASSERT_TRUE(t::have_pil()) << "PIL comes from scripts/install-deps.sh";
  core::PaintGrid grid;
  grid.kind = core::PaintKind::Indices;
  grid.grid = {5, 5, 3, 3, 1, 1};
  // The palette below has entries 0 to 8, so the margin's 9 points past its end and a margin cell
  // could not pass for a texel.
  grid.indices.assign(25, 9);
  for (std::uint64_t y = 0; y < 3; ++y)
    for (std::uint64_t x = 0; x < 3; ++x) grid.indices[(y + 1) * 5 + x + 1] = std::uint8_t(y * 3 + x);
  std::vector<std::uint8_t> palette;
  for (int i = 0; i < 9; ++i) palette.insert(palette.end(), {std::uint8_t(i * 28), std::uint8_t(255 - i * 20), 7, 255});
  const auto dir = t::scratch_dir("uv-export-nearest");
  std::vector<std::uint8_t> source;
  // Texel (x, y) holds index 3y + x, so the source picture is simply the nine palette colours in
  // order. All nine differ, so a misplaced block cannot match by luck.
  for (int i = 0; i < 9; ++i) source.insert(source.end(), palette.begin() + i * 4, palette.begin() + i * 4 + 4);
  t::write_file(dir / "source.png", core::encodeRgba8(source, 3, 3, 6).value());

  LayoutExportInput in;
  in.grid = &grid;
  in.palette = palette;
  in.texture_width = 3;
  in.texture_height = 3;
  in.scale = 2;
  in.draw_uvs = false;
  const LayoutImage image = render_uv_layout(in);
  ASSERT_EQ(image.width, 6u);
  ASSERT_EQ(image.height, 6u);
  t::write_file(dir / "export.png", encode_layout_png(image).value());
  // Scaling by two must turn each texel into a 2 by 2 block with no blending. The script leaves
  // with 0 when all 36 pixels agree and with 3 otherwise.
  const std::string script =
      std::string(t::kPython) + " -c \"from PIL import Image; a = Image.open('" + (dir / "source.png").string() +
      "').convert('RGBA').resize((6, 6), Image.NEAREST); b = Image.open('" + (dir / "export.png").string() +
      "').convert('RGBA'); raise SystemExit(0 if list(a.getdata()) == list(b.getdata()) else 3)\"";
  EXPECT_EQ(t::run(script), 0);
}

TEST(UvExport, LayoutLinesLieOnTheEdgesAsNumpyMeasuresThem) {
  ASSERT_EQ(t::run(std::string(t::kPython) + " -c 'import numpy, PIL' >/dev/null 2>&1"), 0)
      << "numpy and PIL come from scripts/install-deps.sh";
  // A quad and a triangle of slot 0 sharing an edge, and a quad of slot 1.
  std::vector<float> corners{0.1f, 0.1f, 0.5f,  0.1f,  0.5f,  0.6f,  0.1f, 0.6f,  // quad
                             0.5f, 0.1f, 0.9f,  0.35f, 0.5f,  0.6f,               // triangle
                             0.6f, 0.7f, 0.95f, 0.7f,  0.95f, 0.97f, 0.6f, 0.97f};
  // Corners 0–3, 4–6 and 7–10 make the three faces. The edge from (0.5, 0.1) to (0.5, 0.6) belongs
  // to both the quad and the triangle, so it counts as an inner edge and not as a border.
  core::UvMap map = core::build_uv_map(std::move(corners), {0, 4, 7, 11}, {0, 0, 1});
  // At scale 1 both widths rest on their minimums, 1.5 and 1. At 2 the border has grown to 1.7
  // while the others are still 1, and at 8 they are 6.8 and 4.
  for (const double scale : {1.0, 2.0, 8.0}) {
    LayoutExportInput in;
    in.map = &map;
    in.scale = scale;
    in.draw_texture = false;
    const LayoutImage image = render_uv_layout(in);
    const auto dir = t::scratch_dir("uv-export-lines");
    t::write_file(dir / "layout.png", encode_layout_png(image).value());
    std::ostringstream edges;
    for (std::uint64_t e = 0; e < map.edge_count; ++e) {
      const std::uint32_t a = map.edges[2 * e], b = map.edges[2 * e + 1];
      const bool same = map.edge_material[e] == 0;
      // Works the width out again apart from the export: an edge of the shown slot with just one
      // face is a border and wider; inner edges and those of other slots get the thin line.
      const double w = same && map.edge_faces[e] == 1 ? std::max(scale * 0.85, 1.5) : std::max(scale * 0.5, 1.0);
      // Edge ends are written in image pixels. Image rows run downward while v runs upward, hence
      // the 1 − v.
      edges << map.vertex_uvs[2 * a] * double(image.width) << " "
            << (1 - map.vertex_uvs[2 * a + 1]) * double(image.height) << " "
            << map.vertex_uvs[2 * b] * double(image.width) << " "
            << (1 - map.vertex_uvs[2 * b + 1]) * double(image.height) << " " << w << "\n";
    }
    t::write_text(dir / "edges.txt", edges.str());
    // Two checks that need each other. Each pixel with any alpha must lie within half a width plus
    // 0.5 of some edge, and each edge's midpoint must be covered. An empty picture would pass the
    // first alone, a fully painted one the second.
    t::write_text(dir / "check.py", R"(import sys, numpy as np
from PIL import Image
alpha = np.asarray(Image.open(sys.argv[1]).convert('RGBA'))[:, :, 3]
edges = np.loadtxt(sys.argv[2], ndmin=2)
ys, xs = np.nonzero(alpha)
px, py = xs + 0.5, ys + 0.5
slack = np.full(px.shape, np.inf)
for ax, ay, bx, by, w in edges:
    dx, dy = bx - ax, by - ay
    t = np.clip(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0, 1)
    d = np.hypot(ax + t * dx - px, ay + t * dy - py)
    slack = np.minimum(slack, d - (w / 2 + 0.5))
    mx, my = int((ax + bx) / 2), int((ay + by) / 2)
    if alpha[my, mx] == 0:
        print('midpoint not covered', ax, ay, bx, by); sys.exit(4)
if slack.size and slack.max() > 1e-6:
    print('pixel off every edge by', slack.max()); sys.exit(5)
)");
    EXPECT_EQ(t::run(std::string(t::kPython) + " '" + (dir / "check.py").string() + "' '" +
                     (dir / "layout.png").string() + "' '" + (dir / "edges.txt").string() + "'"),
              0)
        << "scale " << scale;
  }
}

TEST(UvExport, BothDrawsTheWireOverTheScaledTexture) {
  const core::UvMap map = quads_map({{0.25f, 0.25f, 0.75f, 0.75f}});
  core::PaintGrid grid;
  grid.grid = core::texture_grid(4, 4);
  grid.rgba.assign(16, 0xFF0000FFu);  // opaque red
  LayoutExportInput in;
  in.map = &map;
  in.grid = &grid;
  in.texture_width = 4;
  in.texture_height = 4;
  in.scale = 16;  // 64², border 13.6 wide
  const LayoutImage image = render_uv_layout(in);
  // The edge lies on x = 0.25 × 64 = 16 and this pixel's centre is 0.5 from it. The coverage, 6.8
  // + 0.5 − 0.5, is far over 1 and is held at 1, leaving the plain pass strength of 0.9.
  const std::uint8_t* on_line = &image.rgba[(32 * 64 + 16) * 4];
  EXPECT_EQ(on_line[3], 255);
  // 0.9 of the wire over red: (255 × 0.1 + 74 × 0.9) = 92.1.
  EXPECT_EQ(on_line[0], 92);
  // Green and blue have nothing beneath them in the red: 222 × 0.9 = 199.8 and 128 × 0.9 = 115.2.
  EXPECT_EQ(on_line[1], 200);
  EXPECT_EQ(on_line[2], 115);
  // The middle of the quad is about 16 pixels from its nearest edge, beyond the line's reach of
  // 6.8 + 0.5, so the texture shows unchanged.
  const std::uint8_t* inside = &image.rgba[(32 * 64 + 32) * 4];
  EXPECT_EQ(std::vector<std::uint8_t>(inside, inside + 4), (std::vector<std::uint8_t>{255, 0, 0, 255}));
}

}  // namespace
}  // namespace vantolin::ui
