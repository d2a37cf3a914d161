// The art tree the recipe tests share, written on the memory host as folders or inside a .zip.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "vantolin-core/common/zip/zip.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"

namespace vantolin::ui::testing {

inline Bytes text_file(std::string_view text) { return Bytes(text.begin(), text.end()); }

// art/folder.recipe.ron sets palette size 8, art/props/folder.recipe.ron dither none, and
// art/props/barrel.png.recipe.ron resize 64×64; barrel.png and crate.png are 8×8 PNGs.
inline std::vector<std::pair<std::string, Bytes>> art_tree() {
  return {
      {"art/folder.recipe.ron", text_file("(settings: (palette: (size: 8)))\n")},
      {"art/props/folder.recipe.ron", text_file("(settings: (dither: (method: none)))\n")},
      {"art/props/barrel.png.recipe.ron", text_file("(settings: (resize: (enabled: true, width: 64, height: 64)))\n")},
      {"art/props/barrel.png", *png_file(8, 8)},
      {"art/props/crate.png", *png_file(8, 8)},
  };
}

// The tree under `root`: "/disk" as folders, "/z/art.zip" as an archive. Gives the folder that
// holds "art".
inline std::string write_art_tree(FakeHost& host, const std::string& root,
                                  std::vector<std::pair<std::string, Bytes>> files = art_tree()) {
  if (!root.ends_with(".zip")) {
    for (auto& [name, bytes] : files) host.fs.files[root + "/" + name] = std::move(bytes);
    for (const char* dir : {"", "/art", "/art/props"}) host.fs.dirs.insert(root + dir);
    return root;
  }
  std::vector<core::ZipEntry> entries;
  for (auto& [name, bytes] : files) entries.push_back(*core::ZipEntry::create(name, bytes, 0, 33));
  host.fs.files[root] = *core::write_zip(entries);
  host.fs.dirs.insert(std::filesystem::path(root).parent_path().string());
  return root;
}

}  // namespace vantolin::ui::testing
