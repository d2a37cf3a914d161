// Rendering the UV layout export into an image and encoding it.
#include "vantolin-ui/uv/export.h"

#include <algorithm>
#include <cmath>

#include "vantolin-core/image/io/png_writer.h"

namespace vantolin::ui {

namespace {

// Rounds half up and keeps the side between 1 and 1e15: 3 at scale 0.5 is 1.5 and becomes 2. Zero,
// negative and NaN products give 1, and the upper cap keeps the cast to an integer defined.
std::uint64_t scaled_side(std::uint64_t base, double scale) {
  const double x = std::floor(double(base) * scale + 0.5);
  if (!(x > 0)) return 1;
  return std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::min(x, 1e15)));
}

std::uint8_t byte_of(double x) { return static_cast<std::uint8_t>(std::clamp(std::floor(x + 0.5), 0.0, 255.0)); }

// Sorts edges for the three drawing passes: Other is outside the exported slot, Inner has more
// than one face and Border exactly one.
enum class EdgeClass { Other, Inner, Border };

// An edge without a material entry counts as Other. An edge of the slot with no faces matches no
// class and is not drawn.
bool edge_in(const core::UvMap& map, std::uint64_t e, EdgeClass which, std::uint64_t slot) {
  const bool same = e < map.edge_material.size() && map.edge_material[e] == slot;
  const std::uint16_t faces = e < map.edge_faces.size() ? map.edge_faces[e] : 0;
  switch (which) {
    case EdgeClass::Other: return !same;
    case EdgeClass::Inner: return same && faces > 1;
    case EdgeClass::Border: return same && faces == 1;
  }
  return false;
}

}  // namespace

double layout_pass_strength(double strength, float wire_opacity) {
  // Rounds to thousandths, so 0.6 at opacity 0.333 is 0.1998 and becomes 0.2.
  return std::floor(strength * std::clamp(double(wire_opacity), 0.0, 1.0) * 1000 + 0.5) / 1000;
}

LayoutImage render_uv_layout(const LayoutExportInput& input) {
  const bool textured = input.grid != nullptr;
  // Without a grid there is no texture size to go by, so the layout is drawn on a base of 256 by
  // 256.
  const std::uint64_t bw = textured ? input.texture_width : 256;
  const std::uint64_t bh = textured ? input.texture_height : 256;
  LayoutImage image;
  image.width = scaled_side(bw, input.scale);
  image.height = scaled_side(bh, input.scale);
  const std::uint64_t W = image.width, H = image.height;
  // Starts fully transparent, and stays so wherever neither texture nor wire is drawn.
  image.rgba.assign(W * H * 4, 0);

  if (textured && input.draw_texture && bw > 0 && bh > 0) {
    const core::TexelGrid& g = input.grid->grid;
    const std::vector<std::uint32_t> texels =
        grid_window_rgba(*input.grid, input.palette, std::int64_t(g.origin_x), std::int64_t(g.origin_y), bw, bh);
    for (std::uint64_t y = 0; y < H; ++y) {
      const std::uint64_t ty = std::min(bh - 1, bh * y / H);
      for (std::uint64_t x = 0; x < W; ++x) {
        // Nearest-texel scaling in integers: for a texture 4 wide drawn 8 wide, column 5 reads
        // texel 4 * 5 / 8 = 2.
        const std::uint64_t tx = std::min(bw - 1, bw * x / W);
        const std::uint32_t p = texels[ty * bw + tx];
        std::uint8_t* out = &image.rgba[(y * W + x) * 4];
        for (int c = 0; c < 4; ++c) out[c] = std::uint8_t(p >> (8 * c));
      }
    }
  }

  if (!input.draw_uvs || input.map == nullptr) return image;
  const core::UvMap& map = *input.map;
  struct Pass {
    EdgeClass edges;
    double width;
    double strength;
  };
  // Passes run from faint to strong, so border edges end up on top. The minimum widths keep lines
  // visible at small scales; at scale 4 the widths are 2, 2 and 3.4.
  const Pass passes[] = {{EdgeClass::Other, std::max(input.scale * 0.5, 1.0), 0.18},
                         {EdgeClass::Inner, std::max(input.scale * 0.5, 1.0), 0.6},
                         {EdgeClass::Border, std::max(input.scale * 0.85, 1.5), 1.0}};
  // Each pass gathers its coverage here before blending, keeping the maximum per pixel. Crossing
  // or repeated edges therefore do not darken where they meet.
  std::vector<float> coverage(W * H);
  const std::uint64_t edge_count = std::min<std::uint64_t>(map.edge_count, map.edges.size() / 2);
  const std::uint64_t vertices = map.vertex_uvs.size() / 2;
  for (const Pass& pass : passes) {
    std::fill(coverage.begin(), coverage.end(), 0.0f);
    const double w = pass.width;
    // Coverage ends at w / 2 + 0.5 from the line, so this margin makes the bounding box take in
    // every pixel the edge can touch.
    const double reach = w / 2 + 1;
    const double cap = std::min(w, 1.0);
    bool any = false;
    for (std::uint64_t e = 0; e < edge_count; ++e) {
      if (!edge_in(map, e, pass.edges, input.slot)) continue;
      const std::uint64_t a = map.edges[2 * e], b = map.edges[2 * e + 1];
      if (a >= vertices || b >= vertices) continue;
      any = true;
      const double ax = double(map.vertex_uvs[2 * a]) * double(W);
      const double ay = (1 - double(map.vertex_uvs[2 * a + 1])) * double(H);
      const double bx = double(map.vertex_uvs[2 * b]) * double(W);
      const double by = (1 - double(map.vertex_uvs[2 * b + 1])) * double(H);
      const double x_lo = std::max(0.0, std::floor(std::min(ax, bx) - reach));
      const double x_hi = std::min(double(W), std::ceil(std::max(ax, bx) + reach));
      const double y_lo = std::max(0.0, std::floor(std::min(ay, by) - reach));
      const double y_hi = std::min(double(H), std::ceil(std::max(ay, by) + reach));
      // Skips edges wholly outside the image, and NaN bounds too, before the limits are cast to
      // integers.
      if (!(x_lo < x_hi) || !(y_lo < y_hi)) continue;
      const double dx = bx - ax, dy = by - ay;
      const double len2 = dx * dx + dy * dy;
      for (auto row = std::uint64_t(y_lo); row < std::uint64_t(y_hi); ++row) {
        const double py = double(row) + 0.5;
        for (auto col = std::uint64_t(x_lo); col < std::uint64_t(x_hi); ++col) {
          const double px = double(col) + 0.5;
          double t = 0;
          // Finds the nearest point on the segment, clamped to its ends. An edge of zero length
          // keeps t at 0 and is drawn as a dot, without a division by zero.
          if (len2 > 0) t = std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0);
          const double qx = ax + t * dx - px, qy = ay + t * dy - py;
          const double d = std::sqrt(qx * qx + qy * qy);
          // Full coverage inside the line, falling to zero over one pixel at its rim: with w 2, a
          // pixel centre 1.2 away gets 1 + 0.5 - 1.2 = 0.3.
          const double c = std::min(std::clamp(w / 2 + 0.5 - d, 0.0, 1.0), cap);
          float& into = coverage[row * W + col];
          into = std::max(into, float(c));
        }
      }
    }
    if (!any) continue;
    const double s = layout_pass_strength(pass.strength, input.wire_opacity);
    for (std::uint64_t i = 0; i < W * H; ++i) {
      const double c = coverage[i];
      if (!(c > 0)) continue;
      std::uint8_t* px = &image.rgba[i * 4];
      const double D = c * s;
      const double A = px[3] / 255.0;
      // Blends the wire over the pixel with straight alpha. On a transparent pixel with D 0.6, E
      // is 0.6, the colour is the pure wire colour and alpha becomes 153. On an opaque one E is 1
      // and the colours mix 0.6 to 0.4.
      const double E = (1 - D) * A + D;
      if (!(E > 0)) continue;
      for (int k = 0; k < 3; ++k) px[k] = byte_of((px[k] * A * (1 - D) + input.wire_rgb[k] * D) / E);
      px[3] = byte_of(E * 255);
    }
  }
  return image;
}

core::Result<std::vector<std::uint8_t>> encode_layout_png(const LayoutImage& image) {
  // Checked before the casts below, which would silently cut a larger side down to 32 bits.
  if (image.width > 0xFFFFFFFFu || image.height > 0xFFFFFFFFu)
    return core::fail("the layout image is too large for a PNG");
  return core::encodeRgba8(image.rgba, std::uint32_t(image.width), std::uint32_t(image.height), 6);
}

// The mesh key "body" with the layout alone gives body_uv.png. The key goes in unchanged, so any
// characters in it end up in the name.
std::string layout_file_name(std::string_view mesh_key, ExportContents contents) {
  const char* word = contents == ExportContents::Texture  ? "texture"
                     : contents == ExportContents::Layout ? "uv"
                                                          : "uv-over-texture";
  return std::string(mesh_key) + "_" + word + ".png";
}

}  // namespace vantolin::ui
