// signed_edt against scipy's exact Euclidean transform of a mask and of its complement.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "sdf/distance_transforms.h"
#include "sdf/tests/blob_mask.h"
#include "foundation/tests/scratch.h"

namespace sdf {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::blob_mask;

// Debian's own Python, which has Debian's scipy (another python3 may come first on PATH).
constexpr const char* kPython = "/usr/bin/python3";

const char* kScipySigned = R"PY(
import sys
import numpy as np
from scipy import ndimage
src, dst, w, h = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
mask = np.fromfile(src, dtype=np.uint8).reshape(h, w) != 0
inside = ndimage.distance_transform_edt(mask) - 0.5
outside = -(ndimage.distance_transform_edt(~mask) - 0.5)
np.where(mask, inside, outside).astype(np.float64).tofile(dst)
)PY";

fs::path scratch(const std::string& name) { return vantolin::core::testing::scratch_dir(name); }

TEST(SignedEdtScipy, EqualsScipyOnRandomMasks) {
  ASSERT_EQ(std::system((std::string(kPython) + " -c 'import scipy.ndimage' >/dev/null 2>&1").c_str()), 0)
      << "Debian's python3-scipy is missing: run scripts/install-deps.sh";
  const fs::path dir = scratch("signed-edt-scipy");
  const fs::path script = dir / "signed.py";
  std::ofstream(script) << kScipySigned;
  constexpr std::size_t kSize = 512;
  std::mt19937 rng(512);
  std::bernoulli_distribution half(0.5), sparse(0.002);
  struct Mask {
    const char* name;
    Bytes mask;
  } masks[] = {{"blobs", blob_mask(rng, kSize, 40)}, {"fine blobs", blob_mask(rng, kSize, 7)},
               {"noise", {}}, {"sparse", {}}};
  for (auto& v : masks[2].mask = Bytes(kSize * kSize)) v = half(rng);
  for (auto& v : masks[3].mask = Bytes(kSize * kSize)) v = sparse(rng);

  for (const Mask& m : masks) {
    const fs::path in = dir / "mask.u8", out = dir / "signed.f64";
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(m.mask.data()), std::streamsize(m.mask.size()));
    const std::string cmd = std::string(kPython) + " " + script.string() + " " + in.string() + " " +
                            out.string() + " " + std::to_string(kSize) + " " + std::to_string(kSize);
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream file(out, std::ios::binary);
    std::vector<double> want(kSize * kSize);
    file.read(reinterpret_cast<char*>(want.data()), std::streamsize(want.size() * sizeof(double)));
    ASSERT_TRUE(file) << "scipy wrote too little for " << m.name;

    const std::vector<float> got = signed_edt(m.mask, kSize, kSize);
    std::size_t bad = 0;
    double worst = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      const double rel = std::fabs(double(got[i]) - want[i]) / std::fabs(want[i]);
      worst = std::max(worst, rel);
      if (!(rel <= 1e-6)) ++bad;
    }
    EXPECT_EQ(bad, 0u) << m.name << ": worst relative difference " << worst;
  }
}

}  // namespace
}  // namespace sdf
