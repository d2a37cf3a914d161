// libFuzzer target: the packed-tides reader on any bytes; whatever it reads and the packer
// accepts must read back again.
#include <cstdlib>

#include "ferrowind/fuzz/tide_seeds.h"
#include "ferrowind/packed.h"
#include "foundation/fuzz_seeds.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  vantolin::core::write_fuzz_seeds(*argc, *argv, ferrowind::fuzzing::packed_tide_seeds());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto tides = ferrowind::unpack_tides(std::span<const uint8_t>(data, size));
  if (!tides) return 0;
  auto packed = ferrowind::pack_tides(*tides);
  if (!packed) return 0;  // the reader does not check key order or finite values; the packer does
  auto back = ferrowind::unpack_tides(*packed);
  if (!back || back->size() != tides->size()) std::abort();
  for (size_t t = 0; t < back->size(); ++t) {
    const ferrowind::Tide& a = (*tides)[t];
    const ferrowind::Tide& b = (*back)[t];
    if (a.name != b.name || a.flags != b.flags || a.labels.size() != b.labels.size() ||
        a.channels.size() != b.channels.size()) {
      std::abort();
    }
  }
  return 0;
}
