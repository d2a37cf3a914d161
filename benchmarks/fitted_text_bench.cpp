// Cutting a text to its room, as every frame does for each cut name it draws: a long file name cut
// in its middle with its size kept, cut at its end, and one that fits, in a windowless context
// with the program's fonts.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <string>

#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/widgets/fitted_text.h"

namespace {

using namespace vantolin;

const std::string kName = "walk_cycle_exported_from_blender_final_version_two_2048.hdr — 2048×1024 · HDR";
const std::size_t kTail = std::string(" — 2048×1024 · HDR").size();

void fit_frames(benchmark::State& state, float room, ui::CutAt at, std::size_t tail) {
  ImGuiContext* context = ui::testing::create_headless_imgui(ImVec2(800, 600));
  ui::testing::use_app_fonts();
  ImGui::NewFrame();
  for (auto _ : state) benchmark::DoNotOptimize(ui::fit_text(kName, room, at, tail));
  ImGui::EndFrame();
  ImGui::DestroyContext(context);
}

void BM_FitTextMiddleKeepingTheSize(benchmark::State& state) { fit_frames(state, 220, ui::CutAt::Middle, kTail); }
BENCHMARK(BM_FitTextMiddleKeepingTheSize);

void BM_FitTextEnd(benchmark::State& state) { fit_frames(state, 220, ui::CutAt::End, 0); }
BENCHMARK(BM_FitTextEnd);

void BM_FitTextThatFits(benchmark::State& state) { fit_frames(state, 2000, ui::CutAt::Middle, kTail); }
BENCHMARK(BM_FitTextThatFits);

}  // namespace
