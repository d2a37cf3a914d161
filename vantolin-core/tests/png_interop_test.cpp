// The PNG reader against PIL on PngSuite, and the PNG writers against pngcheck and ImageMagick.
#include <gtest/gtest.h>

#include "vantolin-core/image/io/png_reader.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/tests/interop_tools.h"

namespace vantolin::core {
namespace {

using namespace testing;
using Bytes = std::vector<uint8_t>;

// VANTOLIN_SOURCE_DIR has to come from the build. Both suite tests assert that a known file exists
// here before using the folder, so a missing download fails with a hint on how to fetch it.
const fs::path kSuite = fs::path(VANTOLIN_SOURCE_DIR) / ".deps" / "pngsuite";

// Writes NAME.rgba (PIL's RGBA, 16-bit channels by their high byte) or NAME.err per PNG.
const char* kPilReference = R"PY(
import os, sys
from PIL import Image
src, dst = sys.argv[1], sys.argv[2]
for name in sorted(os.listdir(src)):
    if not name.endswith('.png'):
        continue
    out = os.path.join(dst, name)
    try:
        with open(os.path.join(src, name), 'rb') as f:
            depth = f.read()[24]
        im = Image.open(os.path.join(src, name))
        if im.info.get('interlace'):
            raise ValueError('interlaced')
        im.load()
        key = im.info.get('transparency')
        if im.mode in ('1', 'L') and depth < 8 and isinstance(key, int):
            # PIL compares the key with the scaled-up grey; the key is a raw sample.
            scaled = key * 255 // ((1 << depth) - 1)
            data = bytearray()
            for g in im.convert('L').getdata():
                data += bytes((g, g, g, 0 if g == scaled else 255))
        elif im.mode in ('I', 'I;16', 'I;16B'):
            px = list(im.getdata())
            data = bytearray()
            for v in px:
                g = v >> 8
                data += bytes((g, g, g, 0 if key is not None and v == key else 255))
        elif im.mode == 'RGB' and depth == 16 and isinstance(key, tuple):
            data = bytearray()
            hi = tuple(k >> 8 for k in key)
            for p in im.getdata():
                data += bytes(p) + bytes((0 if p == hi else 255,))
        else:
            data = im.convert('RGBA').tobytes()
        open(out + '.rgba', 'wb').write(bytes(data))
    except Exception as e:
        open(out + '.err', 'w').write(str(e))
)PY";

// PIL runs once over the whole folder and leaves one result per PNG; each file is then decoded
// here and compared byte for byte with that result.
TEST(PngInterop, PngSuiteDecodesAsPilDoes) {
  ASSERT_TRUE(fs::exists(kSuite / "basn0g01.png")) << "PngSuite missing: run scripts/fetch-pngsuite.sh";
  ASSERT_TRUE(have_pil()) << "PIL missing: run scripts/install-deps.sh";
  const fs::path out = scratch_dir("pngsuite-pil");
  write_text(out / "ref.py", kPilReference);
  // The script catches errors per file and still exits with 0, so this catches a script that could
  // not run at all. A single file PIL failed on shows up later as a missing .rgba.
  ASSERT_EQ(run(std::string(kPython) + " " + (out / "ref.py").string() + " " + kSuite.string() + " " + out.string()),
            0);
  int compared = 0, refused = 0;
  // The script skips names without .png but this loop does not, so anything else in the folder
  // must start with "invalid-" or it fails the decode check.
  for (const auto& entry : fs::directory_iterator(kSuite)) {
    const std::string name = entry.path().filename().string();
    const Bytes file = read_file(entry.path());
    auto ours = decode_png(file);
    // Byte 28 is the interlace field of IHDR: 8 signature bytes, 4 of length, 4 of type, 8 of
    // width and height, then depth, colour type, compression and filter. The size test keeps the
    // read in bounds for short files.
    const bool interlaced = file.size() > 28 && file[28] != 0;
    if (name.rfind("invalid-", 0) == 0) continue;  // their messages are checked below
    if (interlaced) {
      ASSERT_FALSE(ours.ok()) << name;
      EXPECT_EQ(
          ours.error(),
          "Unsupported PNG: Adam7 interlacing. Re-save it non-interlaced (\"interlace: none\" in most exporters).");
      ++refused;
      continue;
    }
    ASSERT_TRUE(ours.ok()) << name << ": " << ours.error();
    const fs::path ref = out / (name + ".rgba");
    ASSERT_TRUE(fs::exists(ref)) << name << ": PIL could not read it";
    const Bytes want = read_file(ref);
    ASSERT_EQ(ours->rgba.size(), want.size()) << name;
    // Starting at want.size() stands for "no difference", and the loop stops at the first
    // mismatch. The size assertion above keeps both indexes in range. Four bytes make a pixel, so
    // a mismatch at byte 130 is reported as pixel 32.
    size_t first_diff = want.size();
    for (size_t i = 0; i < want.size() && first_diff == want.size(); ++i) {
      if (ours->rgba[i] != want[i]) first_diff = i;
    }
    EXPECT_EQ(first_diff, want.size()) << name << " differs from PIL at pixel " << first_diff / 4;
    ++compared;
  }
  // Lower bounds on both counts, so that a folder holding just a few files cannot pass by
  // comparing next to nothing.
  EXPECT_GE(compared, 35);
  EXPECT_GE(refused, 3);
}

TEST(PngInterop, InvalidSuiteFilesGetTheirMessages) {
  ASSERT_TRUE(fs::exists(kSuite / "invalid-crc32.png")) << "PngSuite missing: run scripts/fetch-pngsuite.sh";
  // The texts must match exactly. In the palette case 255 entries allow indices 0 to 254, so index
  // 255 is the first one out of range.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"invalid-crc32.png", "Corrupt PNG: CRC mismatch in chunk \"IHDR\"."},
      {"invalid-trunc.png", "Truncated PNG: chunk \"IEND\" runs past the end of the file."},
      {"invalid-palette.png", "Corrupt PNG: palette index 255 at (15,15) exceeds the 255-entry palette."},
  };
  for (const auto& [name, message] : cases) {
    auto r = decode_png(read_file(kSuite / name));
    ASSERT_FALSE(r.ok()) << name;
    EXPECT_EQ(r.error(), message) << name;
  }
  // A missing IEND and a wrong zlib checksum are only warnings: both decode, to the same picture,
  // each saying what is wrong with its file.
  auto noend = decode_png(read_file(kSuite / "invalid-noend.png"));
  auto badsum = decode_png(read_file(kSuite / "invalid-zlib.png"));
  ASSERT_TRUE(noend.ok()) << noend.error();
  ASSERT_TRUE(badsum.ok()) << badsum.error();
  EXPECT_EQ(noend->warnings, std::vector<std::string>{"PNG has no IEND chunk; decoded what was there."});
  EXPECT_EQ(badsum->warnings,
            std::vector<std::string>{"PNG image data fails its zlib checksum (Adler-32); the pixels may be damaged."});
  EXPECT_EQ(badsum->rgba, noend->rgba);
}

// One encoded file with what its readers must report. The name also becomes the file name on disk,
// and an empty `samples16` selects the 8-bit RGBA comparison in the ImageMagick test.
struct Written {
  std::string name;
  Bytes png;
  Bytes rgba;        // what every pixel must read back as
  std::string ihdr;  // "bit-depth colour-type" as ImageMagick reports them
  Bytes samples16;   // 16-bit grey: the samples, big-endian, as ImageMagick must give them
};

// Expected pixels are built beside the encoder input, not by decoding, so a matching mistake in
// writer and reader cannot hide. The seed restarts on each call, giving both tests the same
// pictures.
std::vector<Written> written_pngs() {
  std::vector<Written> out;
  uint32_t seed = 7;
  // The unsigned product wraps modulo 2^32, which leaves the low bits with short cycles; callers
  // therefore shift down to higher bits.
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  const uint32_t w = 45, h = 17;
  Bytes rgba(w * h * 4);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = &rgba[4 * (y * w + x)];
      p[0] = uint8_t(x * 5), p[1] = uint8_t(y * 15), p[2] = uint8_t((next() >> 16) & 0x3f);
      // The first ten columns are opaque. Beyond them row 0 has alpha 0 while red is still x * 5,
      // so the colour of fully transparent pixels must survive too. Larger products wrap: 44 * 16
      // = 704 gives 192.
      p[3] = uint8_t(x < 10 ? 255 : (x * y) & 0xff);
    }
  }
  out.push_back({"rgba8", *encodeRgba8(rgba, w, h, 9), rgba, "8 6", {}});
  // One palette size for each indexed bit depth: 2 entries need 1 bit, 4 need 2, 11 need 4 and 200
  // need 8.
  for (size_t entries : {2, 4, 11, 200}) {
    Bytes pal(entries * 4), idx(w * h), expect(w * h * 4);
    for (size_t e = 0; e < entries; ++e) {
      pal[4 * e] = uint8_t(e * 37), pal[4 * e + 1] = uint8_t(255 - e), pal[4 * e + 2] = uint8_t(e * 5);
      // Every third entry, from entry 1, gets its own alpha: 20 for entry 1, 80 for entry 4, and
      // 260 wrapped to 4 for entry 13.
      pal[4 * e + 3] = e % 3 == 1 ? uint8_t(e * 20) : 255;
    }
    for (size_t i = 0; i < idx.size(); ++i) {
      idx[i] = uint8_t((next() >> 12) % entries);
      std::copy_n(&pal[4 * idx[i]], 4, &expect[4 * i]);
    }
    // The expected depth follows the number of palette entries, not the highest index that happens
    // to occur in the picture.
    const int depth = entries <= 2 ? 1 : entries <= 4 ? 2 : entries <= 16 ? 4 : 8;
    out.push_back({"indexed" + std::to_string(entries),
                   *encodeIndexed(idx, pal, w, h, 6),
                   expect,
                   std::to_string(depth) + " 3",
                   {}});
  }
  for (bool sixteen : {false, true}) {
    std::vector<uint16_t> samples(w * h);
    Bytes expect(w * h * 4);
    for (size_t i = 0; i < samples.size(); ++i) {
      // The 16-bit ramp wraps past 65535: sample 675 is 65475 and sample 676 is 36. The 8-bit
      // samples stay within 0 to 255.
      samples[i] = sixteen ? uint16_t(i * 97) : uint16_t(i % 256);
      // The 8-bit view of a 16-bit sample is its high byte, without rounding: sample 3 is 291, or
      // 0x0123, and reads back as 1.
      const uint8_t g = uint8_t(sixteen ? samples[i] >> 8 : samples[i]);
      expect[4 * i] = expect[4 * i + 1] = expect[4 * i + 2] = g;
      expect[4 * i + 3] = 255;
    }
    Bytes be;
    for (uint16_t v : samples) be.insert(be.end(), {uint8_t(v >> 8), uint8_t(v)});
    out.push_back({sixteen ? "grey16" : "grey8", *encodeGrey(samples, w, h, sixteen, 3), expect,
                   sixteen ? "16 0" : "8 0", sixteen ? be : Bytes{}});
  }
  return out;
}

// The exit status is the whole check here; pixel values are compared in the ImageMagick test.
TEST(PngInterop, WrittenFilesPassPngcheck) {
  ASSERT_TRUE(have_tool("pngcheck")) << "pngcheck missing: run scripts/install-deps.sh";
  const fs::path dir = scratch_dir("png-pngcheck");
  for (const Written& w : written_pngs()) {
    const fs::path p = dir / (w.name + ".png");
    write_file(p, w.png);
    EXPECT_EQ(run("pngcheck -q " + p.string()), 0) << w.name;
  }
}

TEST(PngInterop, WrittenFilesDecodeIdenticallyInImageMagick) {
  ASSERT_TRUE(have_tool("convert") && have_tool("identify")) << "ImageMagick missing: run scripts/install-deps.sh";
  const fs::path dir = scratch_dir("png-imagemagick");
  for (const Written& w : written_pngs()) {
    const fs::path p = dir / (w.name + ".png"), raw = dir / (w.name + ".rgba"), info = dir / (w.name + ".txt");
    write_file(p, w.png);
    // 16-bit grey is compared at full depth, because `rgba` holds just the high bytes and would
    // not reveal a wrong low byte.
    if (w.samples16.empty()) {
      ASSERT_EQ(run("convert " + p.string() + " -depth 8 RGBA:" + raw.string()), 0) << w.name;
      EXPECT_EQ(read_file(raw), w.rgba) << w.name;
    } else {
      ASSERT_EQ(run("convert " + p.string() + " -depth 16 -endian MSB GRAY:" + raw.string()), 0) << w.name;
      EXPECT_EQ(read_file(raw), w.samples16) << w.name;
    }
    // The quotes keep the shell from splitting the format at its space. The format has no newline,
    // so the whole output must equal a text such as "8 6".
    ASSERT_EQ(run("identify -format '%[png:IHDR.bit-depth-orig] %[png:IHDR.color-type-orig]' " + p.string() + " > " +
                  info.string()),
              0);
    const Bytes text = read_file(info);
    EXPECT_EQ(std::string(text.begin(), text.end()), w.ihdr) << w.name;
    // Our reader agrees too.
    auto back = decode_png(w.png);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->rgba, w.rgba) << w.name;
  }
}

// Files large enough to be compressed in pieces, at sizes on either side of the first cut: pngcheck
// passes them, and PIL and our reader give back every pixel.
TEST(PngInterop, FilesWrittenInPiecesReadBackEverywhere) {
  ASSERT_TRUE(have_tool("pngcheck")) << "pngcheck missing: run scripts/install-deps.sh";
  ASSERT_TRUE(have_pil()) << "PIL missing: run scripts/install-deps.sh";
  const fs::path dir = scratch_dir("png-pieces");
  // Exits with 0 on equal pixels and 1 on a difference; an uncaught Python exception also gives a
  // nonzero status, so an unreadable file fails as well.
  write_text(dir / "same.py", R"PY(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
sys.exit(0 if im.convert('RGBA').tobytes() == open(sys.argv[2], 'rb').read() else 1)
)PY");
  uint32_t seed = 11;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  // Height times row length decides the size: 1025 * 1023 is 1,048,575, one byte under 2^20, and
  // 1025 * 1024 is above it. For RGBA, 2049 * 511 and 2049 * 512 lie on either side of it too. The
  // tallest of each kind exceeds 2^21.
  struct Size {
    bool indexed;
    uint32_t width, height;
  };
  // Rows of 1025 bytes (indexed) and 2049 (RGBA): the cut into two pieces falls between these heights.
  for (const Size s : {Size{true, 1024, 1023}, Size{true, 1024, 1024}, Size{true, 1024, 2049}, Size{false, 512, 511},
                       Size{false, 512, 512}, Size{false, 512, 1300}}) {
    const std::string name =
        (s.indexed ? "indexed-" : "rgba-") + std::to_string(s.width) + "x" + std::to_string(s.height);
    Bytes png, expect(size_t{s.width} * s.height * 4);
    if (s.indexed) {
      // A full 256-entry palette makes any byte a valid index, so the index sums below may wrap
      // freely.
      Bytes pal(256 * 4), idx(size_t{s.width} * s.height);
      for (size_t e = 0; e < 256; ++e)
        pal[4 * e] = uint8_t(e), pal[4 * e + 1] = uint8_t(e * 7), pal[4 * e + 2] = uint8_t(255 - e),
                pal[4 * e + 3] = e < 5 ? uint8_t(e * 50) : 255;
      // The index grows by one every 4 columns and every 8 rows, plus noise of 0 to 3: column 20
      // of row 8 gives 5 + 1 + noise, so 6 to 9.
      for (size_t i = 0; i < idx.size(); ++i) {
        // Smooth runs broken by noise, as dithered indices are.
        idx[i] = uint8_t((i % s.width) / 4 + (i / s.width) / 8 + ((next() >> 20) % 4));
        std::copy_n(&pal[4 * idx[i]], 4, &expect[4 * i]);
      }
      png = *encodeIndexed(idx, pal, s.width, s.height, 9);
    } else {
      // Alpha runs from 200 to 206. Colour bytes share i / 9 in runs of nine, with noise in the
      // low four bits; `next` is not called for alpha bytes.
      for (size_t i = 0; i < expect.size(); ++i)
        expect[i] = uint8_t(i % 4 == 3 ? 200 + i % 7 : (i / 9) ^ (next() >> 28));
      // `expect` is both the encoder's input and the expected result, since RGBA is stored without
      // a palette.
      png = *encodeRgba8(expect, s.width, s.height, 9);
    }
    const fs::path p = dir / (name + ".png"), raw = dir / (name + ".rgba");
    write_file(p, png);
    write_file(raw, expect);
    EXPECT_EQ(run("pngcheck -q " + p.string()), 0) << name;
    EXPECT_EQ(run(std::string(kPython) + " " + (dir / "same.py").string() + " " + p.string() + " " + raw.string()), 0)
        << name;
    auto back = decode_png(png);
    ASSERT_TRUE(back.ok()) << name << ": " << back.error();
    // The reader warns when the Adler-32 sum is wrong or absent, so an empty list also shows that
    // the sum covers the joined pieces correctly.
    EXPECT_TRUE(back->warnings.empty()) << name;
    EXPECT_EQ(back->rgba, expect) << name;
  }
}

}  // namespace
}  // namespace vantolin::core
