// Small broken archives made in code, each with the reason the ZIP reader gives for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vantolin-core/common/zip/zip.h"

namespace vantolin::ui::testing {

struct HostileArchive {
  std::string label;
  std::vector<std::uint8_t> bytes;
  std::string reason;
};

// An entry climbing out with "../", an end record counting more entries than there are, an
// archive cut before its end record, and an end record of garbage. Each holds "xx/b.png".
inline std::vector<HostileArchive> hostile_archives() {
  const std::vector<std::uint8_t> b = {'B'};
  auto entry = core::ZipEntry::create("xx/b.png", b, 0, 33);
  const std::vector<std::uint8_t> good = *core::write_zip(std::vector{*entry});
  const std::size_t end = good.size() - 22;
  const std::size_t central = good[end + 16] | (good[end + 17] << 8);

  std::vector<HostileArchive> out;
  HostileArchive climbing{"climbing", good, "the entry '../b.png' points outside the archive"};
  for (std::size_t name : {std::size_t{30}, central + 46}) climbing.bytes[name] = climbing.bytes[name + 1] = '.';
  out.push_back(climbing);
  HostileArchive counted{"counted", good, "the central directory is damaged"};
  counted.bytes[end + 8] = counted.bytes[end + 10] = 3;
  out.push_back(counted);
  HostileArchive cut{"cut",
                     std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(end + 10)),
                     "not a zip archive (no end of central directory record)"};
  out.push_back(cut);
  HostileArchive garbage{"garbage", good, "a multi-part (spanned) archive"};
  for (std::size_t i = end + 4; i < good.size(); ++i) garbage.bytes[i] = 0xA7;
  out.push_back(garbage);
  return out;
}

}  // namespace vantolin::ui::testing
