// The pre-flight check of a texture's size and palette before it is written as ZORB.
#include <charconv>
#include <string>

#include "zorb/zorb.h"

namespace zorb {
namespace {

// The shortest decimal that reads back, so a 10-byte palette counts 2.5 entries.
std::string shortest(double v) {
  char buf[32];
  // to_chars writes no terminating zero, so `end` marks where the text stops.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}

}  // namespace

// Problems are collected in a fixed order instead of stopping at the first; an empty list means
// none was found.
std::vector<std::string> zorb_problems(uint32_t width, uint32_t height,
                                       std::optional<std::span<const uint8_t>> palette) {
  std::vector<std::string> out;
  if (width < 1 || width > 256 || height < 1 || height > 256) {
    out.push_back(std::to_string(width) + "×" + std::to_string(height) +
                  " is outside ZORB's 1–256 range in each axis — resize first.");
  }
  // A missing palette ends the check, while an empty one goes on and is reported as having 0
  // entries.
  if (!palette) {
    out.push_back("The image is not quantised — ZORB is an indexed format. Turn the palette on.");
    return out;
  }
  // The division keeps fractions: 10 bytes count as 2.5 entries, which passes this range test, and
  // encodeZorb refuses such a palette with its own message.
  const double entries = static_cast<double>(palette->size()) / 4;
  if (entries < 1 || entries > 256) {
    out.push_back("The palette has " + shortest(entries) + " entries; ZORB allows 1–256.");
  }
  size_t partly = 0;
  size_t clear = 0;
  // Bytes left over after the last whole entry have no alpha to look at and are skipped.
  for (size_t e = 0; e + 4 <= palette->size(); e += 4) {
    const uint8_t a = (*palette)[e + 3];
    if (a == 0) ++clear;
    else if (a != 255) ++partly;
  }
  if (partly > 0) {
    out.push_back(std::to_string(partly) + " palette " + (partly == 1 ? "entry is" : "entries are") +
                  " partly transparent. ZORB carries exactly one bit of alpha — switch the alpha "
                  "mode to Binary and watch what it does to the edges.");
  }
  // One fully transparent entry is allowed, so only the second makes a problem.
  if (clear >= 2) {
    out.push_back(std::to_string(clear) +
                  " palette entries are fully transparent, and ZORB has room for one. Switch the "
                  "alpha mode to Binary, which reserves a single transparent index.");
  }
  return out;
}

}  // namespace zorb
