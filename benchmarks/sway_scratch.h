// Benchmark helper: a scratch folder holding one sway GLB (a skinned grid with one long clip),
// made on first use and removed at exit, and files read whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchmarks/scratch_dir.h"
#include "vantolin-core/tests/anim_sway_glb.h"

namespace vantolin::bench {

struct SwayScratch {
  ScratchDir folder;
  std::filesystem::path dir;
  std::filesystem::path input;
  SwayScratch(const std::string& name, int joints, int keys, int columns, int rows)
      : folder("vantolin-" + name), dir(folder.path()), input(dir / "sway.glb") {
    const auto glb = core::testing::make_sway_glb(joints, keys, columns, rows);
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(glb.data()), std::streamsize(glb.size()));
  }
};

inline std::vector<std::uint8_t> read_all(const std::filesystem::path& p) {
  std::vector<std::uint8_t> bytes(std::filesystem::file_size(p));
  std::ifstream(p, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  return bytes;
}

}  // namespace vantolin::bench
