// The TGA reader against files PIL writes, and the TGA writers against ImageMagick.
#include <gtest/gtest.h>

#include <set>

#include "vantolin-core/image/io/tga.h"
#include "vantolin-core/tests/interop_tools.h"

namespace vantolin::core {
namespace {

using namespace testing;
using Bytes = std::vector<uint8_t>;

// Saves one picture in every mode PIL writes as TGA, raw and run-length, bottom-left and
// top-left, each beside its RGBA as PIL sees it.
const char* kPilWriter = R"PY(
import sys, os
from PIL import Image
dst = sys.argv[1]
W, H = 37, 23
def pixel(x, y):
    return ((x // 3) * 20 % 256, (y // 2) * 23 % 256, (x // 5 + y // 4) * 40 % 256,
            255 if x < 6 else (1 + (x // 3) * (y // 3) * 9) % 256)
rgba = Image.new('RGBA', (W, H))
rgba.putdata([pixel(x, y) for y in range(H) for x in range(W)])
modes = {'RGBA': rgba, 'RGB': rgba.convert('RGB'), 'L': rgba.convert('L'), 'LA': rgba.convert('LA'),
         'P': rgba.convert('RGB').quantize(20)}
for mode, im in modes.items():
    for rle in (False, True):
        for orientation in (-1, 1):
            name = '%s-%s-%d' % (mode, 'rle' if rle else 'raw', orientation)
            im.save(os.path.join(dst, name + '.tga'), rle=rle, orientation=orientation)
            open(os.path.join(dst, name + '.rgba'), 'wb').write(im.convert('RGBA').tobytes())
)PY";

// PIL is the reference: each TGA it writes is decoded here and compared with the RGBA bytes PIL
// saved for the same picture. The types and origins seen are collected on the way, to prove that
// the set covered what it was meant to.
TEST(TgaInterop, ReadsEveryTypePilWrites) {
  ASSERT_TRUE(have_pil()) << "PIL missing: run scripts/install-deps.sh";
  const fs::path dir = scratch_dir("tga-pil");
  write_text(dir / "write.py", kPilWriter);
  ASSERT_EQ(run(std::string(kPython) + " " + (dir / "write.py").string() + " " + dir.string()), 0);
  std::set<int> types;
  std::set<int> origins;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // The folder also holds the script and the .rgba files.
    if (entry.path().extension() != ".tga") continue;
    const std::string name = entry.path().stem().string();
    const Bytes file = read_file(entry.path());
    auto ours = decode_tga(file);
    ASSERT_TRUE(ours.ok()) << name << ": " << ours.error();
    EXPECT_EQ(ours->rgba, read_file(dir / (name + ".rgba"))) << name;
    EXPECT_TRUE(ours->warnings.empty()) << name << ": " << ours->warnings.front();
    // Only the palette mode's name starts with P, and only those files should come back with a
    // palette.
    EXPECT_EQ(ours->palette.has_value(), name[0] == 'P') << name;
    types.insert(file[2]);
    origins.insert(static_cast<int>(ours->info.origin));
    ++files;
  }
  // Five modes, raw and run-length, in two orientations. This also catches a run that wrote
  // nothing, where the loop would pass without checking a file.
  EXPECT_EQ(files, 20);
  // Byte 2 of the header is the image type; the run-length types are the raw ones plus 8.
  EXPECT_EQ(types, (std::set<int>{1, 2, 3, 9, 10, 11}));
  EXPECT_EQ(origins, (std::set<int>{0, 1}));
}

TEST(TgaInterop, OurFilesReadBackInImageMagick) {
  ASSERT_TRUE(have_tool("convert")) << "ImageMagick missing: run scripts/install-deps.sh";
  const fs::path dir = scratch_dir("tga-imagemagick");
  const uint32_t w = 41, h = 13;
  Bytes opaque(w * h * 4), translucent, idx(w * h), expect_idx(w * h * 4);
  const Bytes pal = {200, 10, 10, 255, 10, 200, 10, 255, 10, 10, 200, 255, 90, 90, 90, 255};
  for (uint32_t i = 0; i < w * h; ++i) {
    const uint32_t x = i % w, y = i / w;
    // Red reaches 250 and green 228, while x * y goes up to 480 and wraps at 256, giving blue
    // abrupt changes.
    opaque[4 * i] = uint8_t((x / 4) * 25), opaque[4 * i + 1] = uint8_t(y * 19), opaque[4 * i + 2] = uint8_t(x * y);
    opaque[4 * i + 3] = 255;
    idx[i] = uint8_t((x / 3 + y) % 4);
    // Looks each index up in the palette, giving the true-colour picture the mapped file must read
    // back as.
    std::copy_n(&pal[4 * idx[i]], 4, &expect_idx[4 * i]);
  }
  Bytes clear_pal = pal, expect_clear(w * h * 4);
  // Entry 0 becomes fully clear and entry 1 half clear, to check alpha carried by the colour map.
  clear_pal[3] = 0, clear_pal[7] = 128;
  for (uint32_t i = 0; i < w * h; ++i) std::copy_n(&clear_pal[4 * idx[i]], 4, &expect_clear[4 * i]);
  translucent = opaque;
  Bytes all_clear = opaque;
  // Zero alpha everywhere with the colours kept: the comparison fails if either the alpha turns
  // opaque or the hidden colours are lost.
  for (uint32_t i = 0; i < w * h; ++i) all_clear[4 * i + 3] = 0;
  // Every seventh pixel is clear and the others range from 40 to 239, so the alpha is mixed but
  // never opaque.
  for (uint32_t i = 0; i < w * h; ++i) translucent[4 * i + 3] = uint8_t(i % 7 == 0 ? 0 : 40 + i % 200);
  struct Case {
    std::string name;
    Bytes tga, rgba;
  };
  std::vector<Case> cases;
  for (bool rle : {false, true}) {
    const std::string suffix = rle ? "-rle" : "-raw";
    cases.push_back({"rgb" + suffix, *encode_tga(opaque, w, h, rle), opaque});
    cases.push_back({"rgba" + suffix, *encode_tga(translucent, w, h, rle), translucent});
    cases.push_back({"mapped" + suffix, *encode_tga_colour_mapped(idx, pal, w, h, rle), expect_idx});
    cases.push_back({"clear" + suffix, *encode_tga(all_clear, w, h, rle), all_clear});
    cases.push_back({"mapped-alpha" + suffix, *encode_tga_colour_mapped(idx, clear_pal, w, h, rle), expect_clear});
  }
  for (const Case& c : cases) {
    // The file ends with a 17-character signature and a zero byte, which the range leaves out.
    ASSERT_EQ(std::string(c.tga.end() - 18, c.tga.end() - 1), "TRUEVISION-XFILE.");
    const fs::path p = dir / (c.name + ".tga"), raw = dir / (c.name + ".rgba");
    write_file(p, c.tga);
    // ImageMagick keeps TGA rows in file order and records the origin; -auto-orient applies it.
    ASSERT_EQ(run("convert " + p.string() + " -auto-orient -depth 8 RGBA:" + raw.string()), 0) << c.name;
    EXPECT_EQ(read_file(raw), c.rgba) << c.name;
  }
}

}  // namespace
}  // namespace vantolin::core
