// libFuzzer target: the ZORB reader on any bytes; whatever it accepts the writer must write back.
#include <cstdlib>

#include "foundation/fuzz_seeds.h"
#include "zorb/zorb.h"

namespace {

// Planes our writer makes: opaque and with a transparent entry, a flat run and noise (each pixel
// encoding gets its turn), opaque ones with a distance-field plane of each depth (its levels are
// the coverage, so those have no transparent entry).
std::vector<std::string> zorb_seeds() {
  std::vector<std::string> seeds;
  const std::vector<uint8_t> opaque = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255};
  const std::vector<uint8_t> clear = {0, 0, 0, 0, 10, 20, 30, 255, 200, 100, 0, 255};
  struct Plane {
    uint32_t w, h;
    const std::vector<uint8_t>* palette;
    bool noisy;
    uint8_t sdf_bits;
  };
  for (const Plane& p : {Plane{4, 4, &opaque, false, 0}, Plane{9, 5, &opaque, true, 0}, Plane{8, 8, &opaque, true, 1},
                         Plane{16, 2, &opaque, false, 2}, Plane{3, 7, &opaque, true, 3}, Plane{1, 1, &clear, false, 0},
                         Plane{5, 3, &clear, true, 0}}) {
    const size_t colours = p.palette->size() / 4;
    std::vector<uint8_t> indices(size_t{p.w} * p.h);
    for (size_t i = 0; i < indices.size(); ++i)
      indices[i] = uint8_t(p.noisy ? (i * 7 + i / 3) % colours : i / 8 % colours);
    std::optional<zorb::SdfPlane> sdf;
    if (p.sdf_bits > 0) {
      sdf = zorb::SdfPlane{.levels = std::vector<uint8_t>(indices.size()), .bits = p.sdf_bits};
      for (size_t i = 0; i < indices.size(); ++i) sdf->levels[i] = uint8_t(i % (1u << p.sdf_bits));
    }
    auto bytes = zorb::encodeZorb(indices, *p.palette, p.w, p.h, sdf);
    if (bytes) seeds.emplace_back(bytes->begin(), bytes->end());
  }
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  vantolin::core::write_fuzz_seeds(*argc, *argv, zorb_seeds());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto image = zorb::decode_zorb(std::span<const uint8_t>(data, size));
  if (!image) return 0;
  const std::vector<uint8_t> rgba = image->to_rgba();
  auto written = zorb::encodeZorb(image->indices, image->palette, image->width, image->height, image->sdf);
  if (!written) std::abort();
  auto back = zorb::decode_zorb(*written);
  if (!back || back->to_rgba() != rgba || back->sdf != image->sdf) std::abort();
  // The writer's file is canonical: writing what it reads gives the same bytes.
  auto twice = zorb::encodeZorb(back->indices, back->palette, back->width, back->height, back->sdf);
  if (!twice || *twice != *written) std::abort();
  return 0;
}
