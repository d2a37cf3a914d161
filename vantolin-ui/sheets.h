// The Sheets workspace state: the pack and split settings; nothing packed or split yet.
#pragma once

#include <cstdint>
#include <string>

namespace vantolin::ui {

struct PackSettings {
  double max_size = 2048;
  bool power_of_two = false;
  bool square = false;
  bool rotate90 = false;
  bool rotate_free = false;
  double margin = 0;
  double padding = 0;
  double extrude = 0;
  double sprite_max = 0;
  bool trim = true;
  double alpha_threshold = 0;
  double scale = 100;  // per cent
};

struct SplitSettings {
  std::string mode = "regions";
  double cell_width = 32;
  double cell_height = 32;
  double offset_x = 0;
  double offset_y = 0;
  double spacing_x = 0;
  double spacing_y = 0;
  double gap = 0;
  double padding = 0;
  double min_size = 2;
  bool skip_empty = true;
  bool trim = false;
  double alpha_threshold = 0;
};

struct SheetsWorkspace {
  PackSettings pack;
  SplitSettings split;
};

}  // namespace vantolin::ui
