// The window sizes the screens are laid out for: two that people run it at, and the least the
// window allows.
#pragma once

#include <string>

#include <gtest/gtest.h>
#include <imgui.h>

namespace vantolin::ui::testing {

inline auto window_sizes() { return ::testing::Values(ImVec2(1440, 900), ImVec2(1280, 720), ImVec2(800, 600)); }

inline std::string window_size_name(const ::testing::TestParamInfo<ImVec2>& size) {
  return std::to_string(int(size.param.x)) + "x" + std::to_string(int(size.param.y));
}

}  // namespace vantolin::ui::testing
