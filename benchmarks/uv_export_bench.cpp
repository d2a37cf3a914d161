// The UV layout export of a 100,000-edge map at scale 4 over a 1024² texture (4096² out), beside
// ImageMagick drawing the same segments, 3.4 wide, from an MVG file onto a clear 4096² canvas
// (`convert -size 4096x4096 -background none mvg:edges.mvg null:`, no file written) in the same run.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"
#include "vantolin-core/model/qesh/uv.h"
#include "vantolin-ui/uv/export.h"

namespace {

using namespace vantolin;

constexpr int kQuads = 223;  // 2 × 223 × 224 = 99,904 edges
constexpr std::uint64_t kTexture = 1024;

const core::UvMap& grid_map() {
  static const core::UvMap map = [] {
    std::vector<float> corners;
    std::vector<std::uint32_t> offsets{0};
    const float step = 0.96f / kQuads;
    for (int y = 0; y < kQuads; ++y)
      for (int x = 0; x < kQuads; ++x) {
        // Corners computed from their lattice index, so neighbours share exactly the same UVs and weld.
        const float u0 = 0.02f + x * step, v0 = 0.02f + y * step, u1 = 0.02f + (x + 1) * step,
                    v1 = 0.02f + (y + 1) * step;
        corners.insert(corners.end(), {u0, v0, u1, v0, u1, v1, u0, v1});
        offsets.push_back(offsets.back() + 4);
      }
    std::vector<std::uint16_t> materials(std::size_t(kQuads) * kQuads, 0);
    return core::build_uv_map(std::move(corners), std::move(offsets), std::move(materials));
  }();
  return map;
}

const core::PaintGrid& texture() {
  static const core::PaintGrid grid = [] {
    core::PaintGrid g;
    g.grid = core::texture_grid(kTexture, kTexture);
    g.rgba.resize(kTexture * kTexture);
    for (std::uint64_t i = 0; i < g.rgba.size(); ++i) g.rgba[i] = 0xFF000000u | std::uint32_t(i * 2654435761u >> 8);
    return g;
  }();
  return grid;
}

const bench::ScratchDir& scratch() {
  static const bench::ScratchDir dir("uv-export-bench");
  return dir;
}

void BM_UvLayoutExport(benchmark::State& state) {
  ui::LayoutExportInput in;
  in.map = &grid_map();
  in.grid = &texture();
  in.texture_width = kTexture;
  in.texture_height = kTexture;
  in.scale = 4;
  for (auto _ : state) {
    const ui::LayoutImage image = ui::render_uv_layout(in);
    benchmark::DoNotOptimize(image.rgba.data());
  }
  state.counters["edges"] = double(grid_map().edge_count);
}
BENCHMARK(BM_UvLayoutExport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UvLayoutImageMagickPeer(benchmark::State& state) {
  const core::UvMap& map = grid_map();
  const auto mvg = scratch().path() / "edges.mvg";
  {
    std::ofstream out(mvg);
    out << "viewbox 0 0 4096 4096\nfill none\nstroke rgb(74,222,128)\nstroke-width 3.4\n";
    for (std::uint64_t e = 0; e < map.edge_count; ++e) {
      const std::uint32_t a = map.edges[2 * e], b = map.edges[2 * e + 1];
      out << "line " << map.vertex_uvs[2 * a] * 4096.0 << "," << (1 - map.vertex_uvs[2 * a + 1]) * 4096.0 << " "
          << map.vertex_uvs[2 * b] * 4096.0 << "," << (1 - map.vertex_uvs[2 * b + 1]) * 4096.0 << "\n";
    }
  }
  // This ImageMagick's policy refuses `-draw @file`; the same drawing read as an MVG image.
  const std::vector<std::string> command{"convert", "-size", "4096x4096", "-background", "none", "mvg:" + mvg.string(),
                                         "null:"};
  for (auto _ : state) {
    if (!bench::run_tool(command)) {
      state.SkipWithError("could not run ImageMagick's convert (scripts/install-deps.sh installs it)");
      return;
    }
  }
}
BENCHMARK(BM_UvLayoutImageMagickPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
