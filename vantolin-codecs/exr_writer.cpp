// Writing OpenEXR files into memory with the Imf API: one scan-line part of 16-bit floats, ZIP blocks.
#include "vantolin-codecs/exr.h"

#include <Imath/half.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfOutputFile.h>

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>

#include "vantolin-codecs/exr_streams.h"

namespace vantolin::codecs {

namespace {

constexpr std::string_view kWriteFailure = "The OpenEXR file could not be written: ";

core::Failure write_failure(std::string_view why) { return core::fail(std::string(kWriteFailure) + std::string(why)); }

// A ZIP block holds 16 scan lines; the halves are made one block at a time.
constexpr uint32_t kBlockLines = 16;

std::vector<uint8_t> write_file(const core::HdrImage& image) {
  Imf::Header header(static_cast<int>(image.width), static_cast<int>(image.height));
  header.setName("rgba");
  header.compression() = Imf::ZIP_COMPRESSION;
  header.lineOrder() = Imf::INCREASING_Y;
  for (const char* name : {"R", "G", "B"}) header.channels().insert(name, Imf::Channel(Imf::HALF, 1, 1, false));
  header.channels().insert("A", Imf::Channel(Imf::HALF, 1, 1, true));

  detail::MemoryOutput stream;
  {
    Imf::OutputFile file(stream, header, 0);  // no threads: compressed on this one
    const size_t row = size_t{image.width} * 4;
    std::vector<Imath::half> block(row * std::min(kBlockLines, image.height));
    for (uint32_t y0 = 0; y0 < image.height; y0 += kBlockLines) {
      const uint32_t lines = std::min(kBlockLines, image.height - y0);
      // Imath's half() rounds to nearest, ties to even; the library's own float slices would send
      // everything above 65504 to infinity.
      const float* from = image.data.data() + size_t{y0} * row;
      std::transform(from, from + size_t{lines} * row, block.begin(), [](float v) { return Imath::half(v); });
      Imf::FrameBuffer frame;
      const size_t pixel = 4 * sizeof(Imath::half);
      const char* names[] = {"R", "G", "B", "A"};
      for (size_t c = 0; c < 4; ++c) {
        frame.insert(names[c], Imf::Slice::Make(Imf::HALF, block.data() + c, Imath::V2i(0, static_cast<int>(y0)),
                                                image.width, lines, pixel, pixel * image.width));
      }
      file.setFrameBuffer(frame);
      file.writePixels(static_cast<int>(lines));
    }
  }  // the offset table is written as the file closes
  return stream.take();
}

}  // namespace

core::Result<std::vector<uint8_t>> write_exr(const core::HdrImage& image) {
  if (image.width > INT_MAX || image.height > INT_MAX) return write_failure("the image is too large for OpenEXR.");
  if (image.data.size() != uint64_t{image.width} * image.height * 4) {
    return write_failure("the image holds " + std::to_string(image.data.size()) + " values for " +
                         std::to_string(image.width) + "×" + std::to_string(image.height) + ".");
  }
  return detail::without_exceptions(kWriteFailure,
                                    [&]() -> core::Result<std::vector<uint8_t>> { return write_file(image); });
}

}  // namespace vantolin::codecs
