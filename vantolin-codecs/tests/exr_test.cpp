// The OpenEXR adapter against the OpenEXR tools, tinyexr, and files written here with the Imf API.
#include "vantolin-codecs/exr.h"

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfDeepFrameBuffer.h>
#include <OpenEXR/ImfDeepScanLineOutputFile.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfPartType.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tinyexr.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "vantolin-codecs/exr_streams.h"
#include "vantolin-codecs/tests/codec_fixtures.h"

namespace vantolin::codecs {
namespace {

using namespace testing;

// The refusal tests treat this as a fixed start: where the reason is the library's own wording
// they check only this prefix and that something follows it, elsewhere they compare the complete
// message.
constexpr const char* kReadFailure = "This OpenEXR file could not be read: ";

// Values that show the rounding to 16-bit floats; the picture repeats them.
core::HdrImage sample_image(uint32_t width, uint32_t height) {
  const float inf = std::numeric_limits<float>::infinity();
  // The largest finite half is 65504, so 65519 and 65520 lie on either side of the point where
  // rounding turns to infinity, and 1e-8 is too small for a half and becomes zero. The negative
  // zero is there because same_floats compares bits and would notice a lost sign.
  const float values[] = {0.1f, -2.5f, 1e-8f, 70000.f, -70000.f, 65519.f, 65520.f, 1e-6f, 0.333f, 1.f, 0.f, -0.f, inf};
  core::HdrImage image{std::vector<float>(size_t{width} * height * 4), width, height};
  // With 13 values and a step of 7, which shares no factor with 13, any 13 floats in a row from a
  // multiple of 13 use each value once, and i / 13 shifts the start of the next run by one. For i
  // = 13 the index is (91 + 1) % 13 = 1 and the factor 1 + 3, giving -2.5 * 4 = -10. The factor is
  // never zero, so infinity cannot turn into NaN here.
  for (size_t i = 0; i < image.data.size(); ++i)
    image.data[i] = values[(i * 7 + i / 13) % std::size(values)] * (1 + float(i % 5));
  return image;
}

// EXPECT is used because the ASSERT macros need a void function. After a failure the caller
// carries on with an empty file, so later checks in the same test may fail as a consequence.
Bytes written(const core::HdrImage& image) {
  auto out = write_exr(image);
  EXPECT_TRUE(out.ok()) << (out.ok() ? "" : out.error());
  return out.ok() ? *out : Bytes{};
}

// A failed read is recorded and yields an image without pixels, so callers compare sizes as well
// as data.
core::HdrImage read_back(const Bytes& bytes) {
  auto out = read_exr(bytes);
  EXPECT_TRUE(out.ok()) << (out.ok() ? "" : out.error());
  return out.ok() ? *out : core::HdrImage{};
}

// Equality is by bit pattern, which keeps 0 and -0 apart. NaN is the exception: any NaN matches
// any other, whatever its payload.
bool same_floats(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::isnan(a[i]) ? !std::isnan(b[i]) : std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i]))
      return false;
  }
  return true;
}

// One channel of a file made here: its name, sample type and a value per pixel.
struct Plane {
  std::string name;
  Imf::PixelType type;
  std::vector<float> values;
};

// Writes an uncropped scan-line file in memory, with the window serving as both data and display
// window. Every plane must hold width * height values in row order from the window's top left
// corner; nothing here checks that. The name matters only when the file is later combined with
// others, since the parts of a multi-part file need distinct names.
Bytes exr_file(const Imath::Box2i& window, const std::vector<Plane>& planes, const std::string& name = "") {
  Imf::Header header(window, window);
  if (!name.empty()) header.setName(name);
  for (const Plane& p : planes) header.channels().insert(p.name, Imf::Channel(p.type));
  // Both corners of a Box2i belong to it, so a window from -10 to 9 is 20 pixels wide.
  const int width = window.max.x - window.min.x + 1;
  std::vector<std::vector<uint32_t>> store;  // 4 bytes a sample whatever the type
  Imf::FrameBuffer frame;
  for (const Plane& p : planes) {
    // The reference points into the outer vector, which the next emplace_back may reallocate, so
    // it must not be kept beyond this pass. The sample buffers themselves stay where they are when
    // the outer vector grows.
    auto& s = store.emplace_back(p.values.size());
    for (size_t i = 0; i < s.size(); ++i) {
      // Integers are converted by value (7.f becomes 7), while floats and halves are stored as
      // their bit patterns in the same 32-bit slot.
      if (p.type == Imf::UINT) s[i] = uint32_t(p.values[i]);
      if (p.type == Imf::FLOAT) s[i] = std::bit_cast<uint32_t>(p.values[i]);
      if (p.type == Imf::HALF) s[i] = Imath::half(p.values[i]).bits();
    }
  }
  // Slice::Make shifts the base pointer by the window's origin, so pixel (-10, -10) of an offset
  // window still lands on the first slot. The strides are 4 bytes per sample and 4 * width per
  // line for all three types.
  for (size_t c = 0; c < planes.size(); ++c) {
    // Halves sit in the low two bytes of each 4-byte slot (little-endian).
    frame.insert(planes[c].name, Imf::Slice::Make(planes[c].type, store[c].data(), window, 4, 4 * size_t(width)));
  }
  detail::MemoryOutput stream;
  {
    // The inner block ends the file's life before take(): the destructor goes back and fills in
    // the chunk offset table, and bytes taken earlier would lack it.
    Imf::OutputFile file(stream, header, 0);
    file.setFrameBuffer(frame);
    file.writePixels(window.max.y - window.min.y + 1);
  }
  return stream.take();
}

std::vector<float> ramp(size_t n, float from, float step) {
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = from + step * float(i);
  return v;
}

// Reads a little-endian number of up to 8 bytes by starting at the highest byte and shifting down:
// the bytes 10 00 00 00 in hex give 16. There is no bounds check, so the caller must know that the
// range lies inside the file.
uint64_t le(const Bytes& b, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + size_t(i)];
  return v;
}

// Where the chunk offset table starts: after the attributes and their closing zero.
size_t end_of_header(const Bytes& b) {
  // The first 8 bytes are the magic number and the version field, 4 bytes each.
  size_t pos = 8;
  // An attribute is a zero-ended name, a zero-ended type, a 4-byte size and that many bytes of
  // value. A zero byte where a name should begin ends the list. This holds for the single-part
  // files written here; a multi-part file has several headers in a row.
  while (b[pos] != 0) {
    pos += std::strlen(reinterpret_cast<const char*>(&b[pos])) + 1;
    pos += std::strlen(reinterpret_cast<const char*>(&b[pos])) + 1;
    pos += 4 + le(b, pos, 4);
  }
  return pos + 1;
}

TEST(ExrWrite, TheFileIsWhatExrheaderDescribes) {
  require_tool("exrheader");
  const fs::path dir = scratch_dir("exr-header");
  const Bytes file = written(sample_image(23, 40));
  write_file(dir / "x.exr", file);
  const std::string header = output_of("exrheader " + (dir / "x.exr").string());
  for (const char* line :
       {"channels (type chlist):\n"
        "    A, 16-bit floating-point, sampling 1 1, plinear\n"
        "    B, 16-bit floating-point, sampling 1 1\n"
        "    G, 16-bit floating-point, sampling 1 1\n"
        "    R, 16-bit floating-point, sampling 1 1\n",
        "compression (type compression): zip, multi-scanline blocks\n", "dataWindow (type box2i): (0 0) - (22 39)\n",
        "displayWindow (type box2i): (0 0) - (22 39)\n", "lineOrder (type lineOrder): increasing y\n",
        "name (type string): \"rgba\"\n", "pixelAspectRatio (type float): 1\n",
        "screenWindowCenter (type v2f): (0 0)\n", "screenWindowWidth (type float): 1\n"}) {
    // The fragments must appear word for word, so the test depends on exrheader's wording. The
    // 23×40 image shows as (22 39) because the far corner is inclusive.
    EXPECT_NE(header.find(line), std::string::npos) << line << "\nin\n" << header;
  }
  // A tiled file would carry a tiles attribute in this listing.
  EXPECT_EQ(header.find("tiles"), std::string::npos);

  // Three chunks of 16, 16 and 8 lines, top first.
  const size_t table = end_of_header(file);
  for (int i = 0; i < 3; ++i) {
    const uint64_t chunk = le(file, table + 8 * size_t(i), 8);
    // Checked before the chunk is read, because le() would otherwise index past the end on a wrong
    // offset.
    ASSERT_LT(chunk + 8, file.size());
    // A scan-line chunk begins with the y of its first line: 0, 16 and 32 here.
    EXPECT_EQ(le(file, chunk, 4), uint64_t(16 * i));
  }
  EXPECT_NE(le(file, table + 24, 4), 48u);  // the first chunk follows the table: no fourth entry
}

TEST(ExrWrite, ValuesAreRoundedToHalvesAsTinyexrReadsThem) {
  const core::HdrImage image = sample_image(31, 19);
  const Bytes file = written(image);
  float* rgba = nullptr;
  int width = 0, height = 0;
  const char* err = nullptr;
  ASSERT_EQ(LoadEXRFromMemory(&rgba, &width, &height, file.data(), file.size(), &err), TINYEXR_SUCCESS)
      << (err ? err : "");
  // Copied and freed before the assertions that follow, since a failing ASSERT leaves the test at
  // once and would leak the buffer.
  const std::vector<float> peer(rgba, rgba + size_t(width) * size_t(height) * 4);
  std::free(rgba);
  ASSERT_EQ(width, 31);
  ASSERT_EQ(height, 19);
  const core::HdrImage back = read_back(file);
  EXPECT_EQ(back.width, 31u);
  EXPECT_EQ(back.height, 19u);
  // Both sides decode the same file, so this compares the two readers bit for bit; the rounding
  // done by the writer is checked separately below.
  EXPECT_TRUE(same_floats(back.data, peer));

  // Round to nearest, ties to even: 65519 is 65504, from 65520 on infinity; below 2^-25 zero.
  const float inf = std::numeric_limits<float>::infinity();
  // Near the top halves are 32 apart, so 65520 is midway between 65504 and the next step, 65536,
  // which does not exist and becomes infinity. At the bottom 2.9802322e-8 is 2^-25, midway between
  // zero and the smallest half 2^-24; the tie goes to zero, while 2.99e-8 just above it goes up to
  // 5.9604645e-8.
  const std::pair<float, float> cases[] = {
      {0.1f, 0.0999755859375f},  {70000.f, inf}, {-70000.f, -inf},     {1e-8f, 0.f},
      {65519.f, 65504.f},        {65520.f, inf}, {-65519.f, -65504.f}, {2.9802322e-8f, 0.f},
      {2.99e-8f, 5.9604645e-8f}, {1.f, 1.f}};
  // One row with a pixel per case: the value goes in red and the other channels stay 1.
  core::HdrImage one{std::vector<float>(std::size(cases) * 4, 1.f), uint32_t(std::size(cases)), 1};
  for (size_t i = 0; i < std::size(cases); ++i) one.data[i * 4] = cases[i].first;
  const core::HdrImage got = read_back(written(one));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(got.data[i * 4], cases[i].second) << cases[i].first;
  // NaN has its own check because it equals nothing, itself included, so it could not stand in the
  // table compared with EXPECT_EQ.
  one.data[0] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(std::isnan(read_back(written(one)).data[0]));
}

TEST(ExrRead, ChannelsAndWindowsAsStored) {
  // Inclusive corners again: 5 × 3 pixels, the 15 values of n.
  const Imath::Box2i small({0, 0}, {4, 2});
  const size_t n = 15;
  struct Case {
    const char* what;
    Bytes file;
    core::HdrImage expected;
  };
  // Interleaves four planes of equal length into the RGBA order that read_exr returns.
  auto rgba = [](std::vector<float> r, std::vector<float> g, std::vector<float> b, std::vector<float> a, uint32_t w,
                 uint32_t h) {
    core::HdrImage image{std::vector<float>(r.size() * 4), w, h};
    for (size_t i = 0; i < r.size(); ++i) {
      image.data[i * 4] = r[i];
      image.data[i * 4 + 1] = g[i];
      image.data[i * 4 + 2] = b[i];
      image.data[i * 4 + 3] = a[i];
    }
    return image;
  };
  // The r and g ramps move in steps of 1/2 and 1/8 and fit a half exactly, so the 16-bit case can
  // expect them unchanged. The b ramp starts at 100000, beyond the range of a half, so a reader
  // that passed 32-bit channels through halves would fail.
  const auto r = ramp(n, 0.25f, 0.5f), g = ramp(n, -3.f, 0.125f), b = ramp(n, 1e5f, 3.f);
  const Imath::Box2i offset({-10, -10}, {9, 9});
  // Every pixel has a different value, so reading the offset window from the wrong origin would
  // show up as a shift.
  const auto ro = ramp(400, 0.f, 1.f);
  // In the extra-channel case A holds r, which tells a stored alpha from the default of 1, and
  // diffuse.R holds b, so mistaking it for the plain R changes the result. The integers up to
  // 1000014 are exact in a 32-bit float.
  const Case cases[] = {
      {"RGB only: alpha is 1", exr_file(small, {{"R", Imf::FLOAT, r}, {"G", Imf::FLOAT, g}, {"B", Imf::FLOAT, b}}),
       rgba(r, g, b, std::vector<float>(n, 1.f), 5, 3)},
      {"32-bit unsigned integers by value",
       exr_file(small, {{"R", Imf::UINT, std::vector<float>(n, 7.f)},
                        {"G", Imf::UINT, ramp(n, 0, 1)},
                        {"B", Imf::UINT, ramp(n, 1e6f, 1)},
                        {"A", Imf::UINT, std::vector<float>(n, 0)}}),
       rgba(std::vector<float>(n, 7.f), ramp(n, 0, 1), ramp(n, 1e6f, 1), std::vector<float>(n, 0), 5, 3)},
      {"16-bit floats exactly",
       exr_file(small, {{"R", Imf::HALF, r},
                        {"G", Imf::HALF, g},
                        {"B", Imf::HALF, std::vector<float>(n, 0.1f)},
                        {"A", Imf::HALF, std::vector<float>(n, 0.5f)}}),
       rgba(r, g, std::vector<float>(n, 0.0999755859375f), std::vector<float>(n, 0.5f), 5, 3)},
      {"extra channels are dropped",
       exr_file(small, {{"R", Imf::FLOAT, r},
                        {"G", Imf::FLOAT, g},
                        {"B", Imf::FLOAT, b},
                        {"Z", Imf::FLOAT, g},
                        {"A", Imf::FLOAT, r},
                        {"diffuse.R", Imf::FLOAT, b}}),
       rgba(r, g, b, r, 5, 3)},
      {"a window from (-10, -10) starts at its own corner",
       exr_file(offset, {{"R", Imf::FLOAT, ro}, {"G", Imf::FLOAT, ro}, {"B", Imf::FLOAT, ro}}),
       rgba(ro, ro, ro, std::vector<float>(400, 1.f), 20, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const core::HdrImage got = read_back(c.file);
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.height, c.expected.height);
    EXPECT_TRUE(same_floats(got.data, c.expected.data));
  }
}

TEST(ExrRead, TiledMipMapsAndMultiPartFilesFromTheOpenExrTools) {
  require_tool("exrmaketiled");
  require_tool("exrmultipart");
  const fs::path dir = scratch_dir("exr-tools");
  const core::HdrImage image = sample_image(70, 45);
  write_file(dir / "rgba.exr", written(image));
  // The reference is the file read back, not the sample image, because writing has already rounded
  // the values to halves.
  const core::HdrImage halves = read_back(read_file(dir / "rgba.exr"));

  // 70×45 is no multiple of 16: the last column of tiles is 6 pixels wide and the last row 13
  // high, so partly filled tiles are read too.
  ASSERT_EQ(run("exrmaketiled -m -t 16 16 " + (dir / "rgba.exr").string() + " " + (dir / "tiled.exr").string()), 0);
  EXPECT_NE(output_of("exrheader " + (dir / "tiled.exr").string()).find("mip-map"), std::string::npos);
  const core::HdrImage tiled = read_back(read_file(dir / "tiled.exr"));
  // The full-size level must be returned, not one of the smaller mip-map levels.
  EXPECT_EQ(tiled.width, 70u);
  EXPECT_EQ(tiled.height, 45u);
  EXPECT_TRUE(same_floats(tiled.data, halves.data));

  // The first part has only Y, so the second is read.
  const Imath::Box2i window({0, 0}, {69, 44});
  write_file(dir / "y.exr", exr_file(window, {{"Y", Imf::HALF, ramp(70 * 45, 0, 0.01f)}}, "luma"));
  // The order after -i is the order of the parts, which puts the Y-only file first. Its name
  // "luma" differs from the "rgba" that write_exr stores.
  ASSERT_EQ(run("exrmultipart -combine -i " + (dir / "y.exr").string() + " " + (dir / "rgba.exr").string() + " -o " +
                (dir / "both.exr").string() + " >/dev/null"),
            0);
  // Parts are counted from 0, so "part 1:" proves that the combined file really has a second one.
  EXPECT_NE(output_of("exrheader " + (dir / "both.exr").string()).find("part 1:"), std::string::npos);
  const core::HdrImage second = read_back(read_file(dir / "both.exr"));
  EXPECT_EQ(second.width, 70u);
  EXPECT_TRUE(same_floats(second.data, halves.data));
}

// A deep file of one pixel with one sample.
Bytes deep_file() {
  Imf::Header header(1, 1);
  header.setType(Imf::DEEPSCANLINE);
  header.compression() = Imf::ZIPS_COMPRESSION;
  for (const char* c : {"R", "G", "B"}) header.channels().insert(c, Imf::Channel(Imf::FLOAT));
  unsigned int count = 1;
  float sample = 0.5f;
  float* pointer = &sample;
  Imf::DeepFrameBuffer frame;
  // Deep data needs the number of samples per pixel as a slice of its own, besides the channels.
  frame.insertSampleCountSlice(Imf::Slice(Imf::UINT, reinterpret_cast<char*>(&count), sizeof count, sizeof count));
  for (const char* c : {"R", "G", "B"}) {
    // A deep slice addresses an array of pointers, one per pixel, each leading to that pixel's
    // samples. With one pixel, the three channels can share one pointer and one value.
    frame.insert(c, Imf::DeepSlice(Imf::FLOAT, reinterpret_cast<char*>(&pointer), sizeof pointer, sizeof pointer,
                                   sizeof(float)));
  }
  detail::MemoryOutput stream;
  {
    Imf::DeepScanLineOutputFile file(stream, header, 0);
    file.setFrameBuffer(frame);
    file.writePixels(1);
  }
  return stream.take();
}

// The library would allocate the declared 2 GB before finding the file too short.
Bytes long_attribute(Bytes file) {
  // The length is given because the text holds zero bytes; without it the string would end after
  // "name". 4 + 1 + 6 + 1 makes 12.
  const std::string key("name\0string\0", 12);
  const auto at = std::search(file.begin(), file.end(), key.begin(), key.end());
  EXPECT_NE(at, file.end());
  const uint32_t size = 0x7fff0000;
  // The 4-byte size follows directly after the type's zero. Only this field changes, so the file
  // keeps its length while the header claims nearly 2 GB.
  std::memcpy(&*(at + ptrdiff_t(key.size())), &size, 4);
  return file;
}

TEST(ExrRead, FilesWithoutRgbOrNotFlatAreRefused) {
  const Imath::Box2i w({0, 0}, {3, 3});
  const auto v = ramp(16, 0, 1);
  const Bytes good = written(sample_image(8, 20));
  const struct {
    const char* what;
    Bytes file;
    std::string message;  // after the common start
  } cases[] = {
      {"only Y", exr_file(w, {{"Y", Imf::HALF, v}}), "no part of it has R, G and B channels."},
      {"lower-case names", exr_file(w, {{"r", Imf::FLOAT, v}, {"g", Imf::FLOAT, v}, {"b", Imf::FLOAT, v}}),
       "no part of it has R, G and B channels."},
      {"R and G only", exr_file(w, {{"R", Imf::FLOAT, v}, {"G", Imf::FLOAT, v}}),
       "no part of it has R, G and B channels."},
      {"deep", deep_file(), "it holds deep data, which this tool does not open."},
      {"an attribute longer than the file", long_attribute(good),
       "an attribute of its header runs past the end of the file."},
      {"empty", {}, ""},
      {"a PNG", {0x89, 'P', 'N', 'G', 13, 10, 26, 10}, ""},
      {"cut in the header", Bytes(good.begin(), good.begin() + 60), ""},
      {"cut in the pixels", Bytes(good.begin(), good.end() - 40), ""},
  };
  // An empty message means that the wording is the library's own: then only the common start is
  // fixed and some reason must follow it.
  for (const auto& c : cases) {
    auto out = read_exr(c.file);
    ASSERT_FALSE(out.ok()) << c.what;
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(out.error().rfind(kReadFailure, 0), 0u) << out.error();
    EXPECT_GT(out.error().size(), std::strlen(kReadFailure)) << c.what;
    if (!c.message.empty()) {
      EXPECT_EQ(out.error(), kReadFailure + c.message) << c.what;
    }
  }
}

// Our own file with its data window's far corner moved.
Bytes with_window_corner(Bytes file, int32_t x, int32_t y) {
  // 10 + 1 + 5 + 1 makes 17 with both zero bytes, as in long_attribute.
  const std::string key("dataWindow\0box2i\0", 17);
  const auto at = std::search(file.begin(), file.end(), key.begin(), key.end());
  EXPECT_NE(at, file.end());
  // The extra 4 skips the attribute's size. The box is then x and y of the near corner followed by
  // x and y of the far one, 4 bytes each, which puts the far corner at 8 and 12.
  const size_t box = size_t(at - file.begin()) + key.size() + 4;
  std::memcpy(&file[box + 8], &x, 4);
  std::memcpy(&file[box + 12], &y, 4);
  return file;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Some compilers announce a sanitizer by a macro, others through __has_feature. The second test is
// nested because a compiler without __has_feature could not parse the call on the same line as the
// defined() check.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

TEST(ExrRead, AHugeDataWindowIsRefusedBeforeAnythingIsAllocated) {
  const Bytes ours = written(sample_image(16, 16));
  auto refusal = [](const std::string& size) {
    return std::string(kReadFailure) + "its data window is " + size +
           ", more than the 268,435,456 pixels this tool opens.";
  };
  // The limit is 16384 × 16384 = 2^28 pixels, so 16385×16384 is over by a single column. The last
  // case has sides of 2^31, one more than a signed 32-bit integer holds, so the size must be
  // worked out in a wider type to be reported correctly.
  const struct {
    int32_t x, y;
    std::string size;
  } cases[] = {{99999, 99999, "100000×100000"},
               {16384, 16383, "16385×16384"},
               {(1 << 28) - 1, 1, "268435456×2"},
               {2147483647, 2147483647, "2147483648×2147483648"}};
  for (const auto& c : cases) {
    auto out = read_exr(with_window_corner(ours, c.x, c.y));
    ASSERT_FALSE(out.ok()) << c.size;
    EXPECT_EQ(out.error(), refusal(c.size));
  }

  // The same under a 2 GB address-space limit (as `ulimit -v 2000000`), in a child process. The
  // sanitizers reserve far more address space than that for themselves.
  if (kSanitized) return;
  // Prepared before the fork, while memory is not yet limited.
  const Bytes huge = with_window_corner(ours, 99999, 99999);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child reports only through its exit status and leaves by _exit, so it never returns into
  // the test runner or runs the parent's exit handlers.
  if (child == 0) {
    const rlimit limit{2000000ull * 1024, 2000000ull * 1024};
    ::setrlimit(RLIMIT_AS, &limit);
    // If the pixels were allocated before the check, the limit would make that fail and the
    // message would not be the expected refusal.
    auto again = read_exr(huge);
    ::_exit(!again.ok() && again.error() == refusal("100000×100000") ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Both halves are needed: a child killed by a signal has no exit status to trust.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(ExrWrite, FailuresAreMessages) {
  auto empty = write_exr(core::HdrImage{});
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error().rfind("The OpenEXR file could not be written: ", 0), 0u) << empty.error();
  // 2×2 pixels need 16 floats, so 15 is one short.
  auto short_data = write_exr(core::HdrImage{std::vector<float>(15), 2, 2});
  ASSERT_FALSE(short_data.ok());
  EXPECT_EQ(short_data.error(), "The OpenEXR file could not be written: the image holds 15 values for 2×2.");
}

}  // namespace
}  // namespace vantolin::codecs
