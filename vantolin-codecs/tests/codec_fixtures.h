// Pictures made in code and the PNM files the command-line codecs read and write.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-core/image/image_source.h"
#include "vantolin-core/tests/interop_tools.h"

namespace vantolin::codecs::testing {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using core::testing::read_file;
using core::testing::run;
using core::testing::scratch_dir;
using core::testing::write_file;

// Gradients, edges and grain, so every block and both chroma planes carry detail. Alpha is 255
// unless `translucent`, which adds a clear square and a soft ramp.
inline core::RgbaPixels test_picture(uint32_t width, uint32_t height, bool translucent = false) {
  core::RgbaPixels p{Bytes(size_t{width} * height * 4), width, height};
  uint32_t seed = 12345;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int grain = int(seed >> 27) - 16;
      uint8_t* px = &p.rgba[(size_t{y} * width + x) * 4];
      const bool disc =
          (x - width / 2.0) * (x - width / 2.0) + (y - height / 3.0) * (y - height / 3.0) < width * height / 10.0;
      auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
      px[0] = clamp(int(255 * x / std::max(1u, width - 1)) + grain);
      px[1] = clamp(disc ? 200 + grain : int(255 * y / std::max(1u, height - 1)) / 2 + grain);
      px[2] = clamp(((x / 7 + y / 5) % 2 ? 40 : 180) + grain);
      px[3] = 255;
      if (translucent) {
        if (x < width / 4 && y < height / 4) px[3] = 0;
        else if (y > height * 3 / 4) px[3] = static_cast<uint8_t>(255 * x / std::max(1u, width - 1));
      }
    }
  }
  return p;
}

// P6 (RGB, alpha dropped) or P7 RGB_ALPHA.
inline void write_pnm(const fs::path& path, const core::RgbaPixels& p, bool alpha) {
  std::string head = alpha ? "P7\nWIDTH " + std::to_string(p.width) + "\nHEIGHT " + std::to_string(p.height) +
                                 "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"
                           : "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
  Bytes out(head.begin(), head.end());
  for (size_t i = 0; i < p.rgba.size(); i += 4)
    out.insert(out.end(), p.rgba.begin() + i, p.rgba.begin() + i + (alpha ? 4 : 3));
  write_file(path, out);
}

// A P5, P6 or P7 file as RGBA; grey is spread to R, G and B, a missing alpha is 255.
inline std::optional<core::RgbaPixels> read_pnm(const fs::path& path) {
  const Bytes b = read_file(path);
  size_t pos = 0;
  auto word = [&]() {
    std::string w;
    while (pos < b.size() && std::isspace(b[pos])) ++pos;
    while (pos < b.size() && !std::isspace(b[pos])) w += char(b[pos++]);
    return w;
  };
  const std::string magic = word();
  uint32_t width = 0, height = 0, depth = 0;
  if (magic == "P5" || magic == "P6") {
    width = std::stoul(word());
    height = std::stoul(word());
    if (word() != "255") return std::nullopt;
    depth = magic == "P5" ? 1 : 3;
  } else if (magic == "P7") {
    for (std::string key = word(); key != "ENDHDR" && pos < b.size(); key = word()) {
      const std::string value = word();
      if (key == "WIDTH") width = std::stoul(value);
      if (key == "HEIGHT") height = std::stoul(value);
      if (key == "DEPTH") depth = std::stoul(value);
      if (key == "TUPLTYPE") continue;
    }
  } else {
    return std::nullopt;
  }
  ++pos;  // the one white-space byte before the samples
  const size_t count = size_t{width} * height;
  if (depth == 0 || b.size() < pos + count * depth) return std::nullopt;
  core::RgbaPixels p{Bytes(count * 4), width, height};
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* s = &b[pos + i * depth];
    uint8_t* d = &p.rgba[i * 4];
    d[0] = s[0];
    d[1] = depth >= 3 ? s[1] : s[0];
    d[2] = depth >= 3 ? s[2] : s[0];
    d[3] = depth == 4 ? s[3] : depth == 2 ? s[1] : 255;
  }
  return p;
}

// What a command printed on its standard output.
inline std::string output_of(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) text.append(buf, n);
    ::pclose(pipe);
  }
  return text;
}

// The tool is installed by scripts/install-deps.sh; without it the comparison fails.
inline void require_tool(const std::string& name) {
  ASSERT_TRUE(core::testing::have_tool(name)) << name << " is missing: run scripts/install-deps.sh";
}

}  // namespace vantolin::codecs::testing
