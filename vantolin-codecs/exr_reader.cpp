// Reading OpenEXR files from memory with the Imf API: the first part with R, G and B, as float RGBA.
#include "vantolin-codecs/exr.h"

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputPart.h>
#include <OpenEXR/ImfMultiPartInputFile.h>
#include <OpenEXR/ImfPartType.h>
#include <OpenEXR/ImfVersion.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/memory_budget.h"
#include "vantolin-codecs/exr_streams.h"
#include "vantolin-core/image/io/image_limits.h"

namespace vantolin::codecs {

namespace {

constexpr std::string_view kReadFailure = "This OpenEXR file could not be read: ";

core::Failure read_failure(std::string_view why) { return core::fail(std::string(kReadFailure) + std::string(why)); }

core::Failure window_too_large(uint64_t width, uint64_t height) {
  return read_failure("its data window is " + std::to_string(width) + "×" + std::to_string(height) +
                      ", more than the 268,435,456 pixels this tool opens.");
}

bool too_many_pixels(uint64_t width, uint64_t height) {
  return width > 0 && height > 0 && width > core::kMaxDecodedPixels / height;
}

uint32_t le32(std::span<const uint8_t> b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

// The headers are walked before the library opens the file: it allocates each attribute's declared
// size before reading it, and opening reads the chunk tables, where a patched window would fail with
// a less helpful message. Anything else malformed is left to the library to report.
std::optional<core::Failure> header_refusal(std::span<const uint8_t> b) {
  if (b.size() < 8 || !Imf::isImfMagic(reinterpret_cast<const char*>(b.data()))) return std::nullopt;
  const bool multi_part = Imf::isMultiPart(static_cast<int>(le32(b, 4)));
  size_t pos = 8;
  // A name or type: at most 255 bytes and a terminating zero.
  auto text = [&](std::string_view& out) {
    const auto* start = reinterpret_cast<const char*>(b.data() + pos);
    const size_t room = std::min<size_t>(b.size() - pos, 256);
    const void* zero = std::memchr(start, 0, room);
    if (zero == nullptr) return false;
    out = std::string_view(start, static_cast<size_t>(static_cast<const char*>(zero) - start));
    pos += out.size() + 1;
    return true;
  };
  while (pos < b.size() && b[pos] != 0) {  // one header per part; an empty one ends the list
    while (true) {
      if (pos >= b.size()) return std::nullopt;
      if (b[pos] == 0) {
        ++pos;
        break;
      }
      std::string_view name, type;
      if (!text(name) || !text(type) || b.size() - pos < 4) return std::nullopt;
      const uint32_t size = le32(b, pos);
      pos += 4;
      if (size > b.size() - pos) return read_failure("an attribute of its header runs past the end of the file.");
      if (name == "dataWindow" && type == "box2i" && size == 16) {
        const auto coord = [&](size_t i) { return int64_t{static_cast<int32_t>(le32(b, pos + 4 * i))}; };
        const int64_t width = coord(2) - coord(0) + 1;
        const int64_t height = coord(3) - coord(1) + 1;
        if (width > 0 && height > 0 && too_many_pixels(uint64_t(width), uint64_t(height))) {
          return window_too_large(uint64_t(width), uint64_t(height));
        }
      }
      pos += size;
    }
    if (!multi_part) break;
  }
  return std::nullopt;
}

// Process-wide limits of the library, set once before the first file is opened.
void set_library_limits() {
  static std::once_flag once;
  std::call_once(once, [] {
    Imf::Header::setMaxImageSize(static_cast<int>(core::kMaxDecodedPixels), static_cast<int>(core::kMaxDecodedPixels));
    Imf::Header::setMaxTileSize(16384, 16384);
  });
}

bool has_channel(const Imf::Header& header, const char* name) { return header.channels().findChannel(name) != nullptr; }

core::Result<core::HdrImage> read_part(Imf::MultiPartInputFile& file) {
  int chosen = -1;
  for (int i = 0; i < file.parts(); ++i) {
    const Imf::Header& header = file.header(i);
    if (header.hasType() && Imf::isDeepData(header.type())) {
      return read_failure("it holds deep data, which this tool does not open.");
    }
    if (chosen < 0 && has_channel(header, "R") && has_channel(header, "G") && has_channel(header, "B")) chosen = i;
  }
  if (chosen < 0) return read_failure("no part of it has R, G and B channels.");
  const Imf::Header& header = file.header(chosen);
  const Imath::Box2i window = header.dataWindow();
  const int64_t width = int64_t{window.max.x} - window.min.x + 1;
  const int64_t height = int64_t{window.max.y} - window.min.y + 1;
  if (width <= 0 || height <= 0) return read_failure("its data window is empty.");
  if (too_many_pixels(uint64_t(width), uint64_t(height))) return window_too_large(uint64_t(width), uint64_t(height));

  // Our float pixels, and as much again for what the library holds while it reads them.
  if (auto room = core::check_memory_for(uint64_t(width) * uint64_t(height) * 32,
                                         "An OpenEXR of " + std::to_string(width) + "×" + std::to_string(height));
      !room)
    return core::fail(room.error());
  core::HdrImage image;
  image.width = static_cast<uint32_t>(width);
  image.height = static_cast<uint32_t>(height);
  image.data.assign(size_t(width) * size_t(height) * 4, 0.0f);
  Imf::FrameBuffer frame;
  const size_t pixel = 4 * sizeof(float);
  const char* names[] = {"R", "G", "B", "A"};
  for (size_t c = 0; c < 4; ++c) {
    frame.insert(names[c], Imf::Slice::Make(Imf::FLOAT, image.data.data() + c, window, pixel, pixel * size_t(width), 1,
                                            1, c == 3 ? 1.0 : 0.0));
  }
  Imf::InputPart part(file, chosen);
  part.setFrameBuffer(frame);
  part.readPixels(window.min.y, window.max.y);
  return image;
}

}  // namespace

core::Result<core::HdrImage> read_exr(std::span<const uint8_t> bytes) {
  if (auto refusal = header_refusal(bytes)) return std::move(*refusal);
  set_library_limits();
  return detail::without_exceptions(kReadFailure, [&]() -> core::Result<core::HdrImage> {
    detail::MemoryInput stream(bytes);
    Imf::MultiPartInputFile file(stream, 0);  // no threads: decompressed on this one
    return read_part(file);
  });
}

}  // namespace vantolin::codecs
