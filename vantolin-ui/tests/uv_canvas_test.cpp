// The UV editor's main area in a windowless context: the draw batches of the wireframe and the
// vertices, culling, the vertex limit, the pattern textures, the frame's layout and its clicks,
// and the window-above test that keeps the canvas from reacting under a floating window.
#include "vantolin-ui/uv/canvas.h"

#include <gtest/gtest.h>

#include "vantolin-ui/tests/fake_textures.h"
#include "vantolin-ui/tests/fake_uv_store.h"
#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/imgui_driver.h"
#include "vantolin-ui/widgets/imgui_internals.h"

namespace vantolin::ui {
namespace {

class UvCanvas : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = testing::create_headless_imgui(ImVec2(1000, 700));
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  }
  void TearDown() override { ImGui::DestroyContext(context_); }

  // One frame drawing into a window's list; the vertices it added (of the colour, when given).
  template <class F>
  int vertices_drawn(F draw, std::optional<ImU32> colour = std::nullopt) {
    int count = 0;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1000, 700));
    ImGui::Begin("list");
    ImDrawList& list = *ImGui::GetWindowDrawList();
    const int before = list.VtxBuffer.Size;
    draw(list);
    for (int i = before; i < list.VtxBuffer.Size; ++i) count += !colour || list.VtxBuffer[i].col == *colour;
    ImGui::End();
    ImGui::Render();
    return count;
  }
  ImGuiContext* context_ = nullptr;
};

// n × n quads over the unit square, welded where they meet: (n + 1)² vertices, 2n(n + 1) edges.
core::UvMap grid_map(int n) {
  std::vector<std::array<float, 4>> quads;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) quads.push_back({float(x) / n, float(y) / n, float(x + 1) / n, float(y + 1) / n});
  return testing::quads_map(quads);
}

TEST_F(UvCanvas, EdgesAreCulledAndBatchedAsQuads) {
  const core::UvMap map = grid_map(10);
  UvViewTransform view{{0.5, 0.5}, 400, {400, 400}, {0, 0}};
  const auto all = [](std::uint64_t) { return true; };
  std::uint64_t drawn = 0;
  EXPECT_EQ(vertices_drawn([&](ImDrawList& l) {
              drawn = draw_uv_edges(l, map, view, {0, 0, 400, 400}, 1, {255, 0, 0, 255}, all);
            }),
            int(4 * map.edge_count));
  EXPECT_EQ(drawn, map.edge_count);
  // The left half of the canvas keeps the edges whose box touches it, edges on its border included.
  const int left = vertices_drawn([&](ImDrawList& l) {
    drawn = draw_uv_edges(l, map, view, {0, 0, 200, 400}, 1, {255, 0, 0, 255}, all);
  });
  EXPECT_EQ(left, 4 * 126);
  EXPECT_EQ(drawn, 126u);  // 6 vertical lines of 10 edges, and in 11 rows the 6 edges from x ≤ 200
  // A clear colour or a filter that takes nothing draws nothing.
  EXPECT_EQ(vertices_drawn([&](ImDrawList& l) {
              draw_uv_edges(l, map, view, {0, 0, 400, 400}, 1, {255, 0, 0, 0}, all);
            }),
            0);
  EXPECT_EQ(vertices_drawn([&](ImDrawList& l) {
              draw_uv_edges(l, map, view, {0, 0, 400, 400}, 1, {255, 0, 0, 255}, [](std::uint64_t) { return false; });
            }),
            0);
  // A vertex square is drawn until it lies more than h outside the canvas.
  // (x = 200 + (u - 0.5) × 400.)
  EXPECT_EQ(vertices_drawn([&](ImDrawList& l) {
              draw_uv_vertex(l, view, {0, 0, 400, 400}, {0.5 - 201.9 / 400, 0.5}, 2, {1, 2, 3, 255});
            }),
            4);
  EXPECT_EQ(vertices_drawn([&](ImDrawList& l) {
              draw_uv_vertex(l, view, {0, 0, 400, 400}, {0.5 - 202.1 / 400, 0.5}, 2, {1, 2, 3, 255});
            }),
            0);
}

TEST_F(UvCanvas, PatternTextures) {
  const std::vector<std::uint8_t> checker = uv_checker_rgba();
  const auto texel = [&](const std::vector<std::uint8_t>& t, int side, int x, int y) {
    const std::size_t i = (std::size_t(y) * side + std::size_t(x)) * 4;
    return std::array<int, 4>{t[i], t[i + 1], t[i + 2], t[i + 3]};
  };
  EXPECT_EQ(texel(checker, 16, 0, 0), (std::array<int, 4>{34, 37, 44, 255}));
  EXPECT_EQ(texel(checker, 16, 15, 15), (std::array<int, 4>{34, 37, 44, 255}));
  EXPECT_EQ(texel(checker, 16, 8, 0), (std::array<int, 4>{43, 47, 56, 255}));
  EXPECT_EQ(texel(checker, 16, 0, 8), (std::array<int, 4>{43, 47, 56, 255}));
  // The hatch: s = x + y + 1 on the band centres 6 and 14 is the full 26 of alpha; far from them clear.
  const std::vector<std::uint8_t> hatch = uv_hatch_rgba();
  EXPECT_EQ(texel(hatch, 10, 2, 3), (std::array<int, 4>{216, 162, 74, 26}));
  EXPECT_EQ(texel(hatch, 10, 6, 7), (std::array<int, 4>{216, 162, 74, 26}));
  EXPECT_EQ(texel(hatch, 10, 0, 0)[3], 0);
  EXPECT_EQ(texel(hatch, 10, 9, 0)[3], 0);  // s = 10: 4 / √2 from both bands
  // One texel off the band: d = 1/√2, coverage 0.79, alpha 21.
  EXPECT_EQ(texel(hatch, 10, 3, 3)[3], 21);
}

struct FrameRig {
  FrameRig() {
    store.map = grid_map(250);  // 251 001 vertex ids in the fake's own quads: past the drawing limit
    store.description = testing::described(store.map, false);
  }
  testing::FakeUvStore store;
  UvViewState view;
  core::MessageLog log;
  testing::FakeTexturePort port;
};

TEST_F(UvCanvas, AMapPastTheVertexLimitDrawsNoVertexSquares) {
  FrameRig rig;
  ASSERT_GT(rig.store.map.vertex_count, kUvMaxDrawnVertices);
  rig.view.zoom = 500;
  rig.view.fit_pending = false;
  rig.view.selection = {0, 1, 2};
  const ImU32 square = IM_COL32(255, 157, 60, 255);  // selected vertices; selected edges are at alpha 242
  const auto frame = [&](std::optional<ImU32> colour) {
    return vertices_drawn(
        [&](ImDrawList&) {
          uv_editor_frame({0, 0, 1000, 700}, rig.view, rig.store, rig.store.description, rig.log, &rig.port);
        },
        colour);
  };
  EXPECT_EQ(frame(square), 0);
  EXPECT_GT(frame(std::nullopt), 4 * 100000);  // its edges are drawn, as quads
  // The same selection on a small map: three squares of 4 vertices each.
  rig.store.map = grid_map(5);
  rig.store.description = testing::described(rig.store.map, false);
  EXPECT_EQ(frame(square), 12);
  rig.view.selection.insert(rig.store.map.vertex_count + 5);  // an id of no vertex draws nothing
  EXPECT_EQ(frame(square), 12);
}

TEST_F(UvCanvas, TheFrameLaysOutTheCanvasAndFitsIt) {
  FrameRig rig;
  rig.store.map = grid_map(2);
  rig.store.description = testing::described(rig.store.map, false);
  vertices_drawn([&](ImDrawList&) {
    uv_editor_frame({100, 50, 900, 650}, rig.view, rig.store, rig.store.description, rig.log, &rig.port);
  });
  const auto& c = rig.view.canvas_rect;
  EXPECT_EQ(c[0], 100);
  EXPECT_EQ(c[2], 900);
  EXPECT_EQ(c[3], 650 - kUvStatusHeight);
  EXPECT_GT(c[1], 50 + 40);  // below the header rows
  EXPECT_EQ(rig.view.view_size[0], 800);
  EXPECT_FALSE(rig.view.fit_pending);
  EXPECT_DOUBLE_EQ(rig.view.zoom, std::clamp(0.88 * std::min(800.0, double(c[3] - c[1])), 8.0, 60000.0));
  EXPECT_EQ(rig.view.centre, (std::array<double, 2>{0.5, 0.5}));
  // With no room for a canvas the view size and the fit wait.
  UvViewState squeezed;
  vertices_drawn([&](ImDrawList&) {
    uv_editor_frame({0, 0, 300, 20}, squeezed, rig.store, rig.store.description, rig.log, &rig.port);
  });
  EXPECT_EQ(squeezed.view_size, (std::array<double, 2>{1, 1}));
  EXPECT_TRUE(squeezed.fit_pending);
}

TEST_F(UvCanvas, AClickOnTheCanvasSelectsAndAWindowAboveIt) {
  FrameRig rig;
  rig.store.map = testing::quads_map({{0.25f, 0.25f, 0.75f, 0.75f}});
  rig.store.description = testing::described(rig.store.map, false);
  bool floating = false;
  bool above = false;
  testing::UiDriver driver([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1000, 700));
    ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
    uv_editor_frame({0, 0, 1000, 700}, rig.view, rig.store, rig.store.description, rig.log, &rig.port);
    const ImVec2 probe(520, 420);
    above = imgui_internals::other_window_above(probe);
    ImGui::End();
    if (floating) {
      ImGui::SetNextWindowPos(ImVec2(500, 400));
      ImGui::SetNextWindowSize(ImVec2(100, 100));
      ImGui::Begin("floating", nullptr, ImGuiWindowFlags_NoDecoration);
      ImGui::End();
    }
  });
  driver.frame();
  driver.frame();
  const UvViewTransform t = rig.view.transform({rig.view.canvas_rect[0], rig.view.canvas_rect[1]});
  const std::array<float, 2> corner = uv_to_canvas(t, {0.25, 0.25});
  driver.click_at(ImVec2(corner[0], corner[1]));
  ASSERT_EQ(rig.view.selection.size(), 1u);
  EXPECT_FALSE(above);
  floating = true;
  driver.frame();
  driver.frame();
  EXPECT_TRUE(above);
}

}  // namespace
}  // namespace vantolin::ui
