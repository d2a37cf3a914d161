// ZIP entries: making one from bytes (raw deflate at level 6) and reading its bytes back.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <zlib.h>

#include "foundation/memory_budget.h"
#include "foundation/number_text.h"
#include "vantolin-core/common/zip/zip.h"
#include "vantolin-core/common/zip/zip_bytes.h"

namespace vantolin::core {
namespace {

// The raw deflate stream of the bytes, only when strictly shorter than them.
std::optional<std::vector<std::uint8_t>> deflate_if_shorter(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 2) return std::nullopt;
  z_stream zs{};
  if (deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
  std::vector<std::uint8_t> out(bytes.size() - 1);
  zs.next_in = const_cast<Bytef*>(bytes.data());
  zs.avail_in = static_cast<uInt>(bytes.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&zs, Z_FINISH);
  const std::size_t written = out.size() - zs.avail_out;
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) return std::nullopt;  // did not fit in fewer bytes
  out.resize(written);
  return out;
}

struct Inflated {
  std::vector<std::uint8_t> bytes;
  const char* status = nullptr;        // set when the decompressor failed
  std::optional<std::string> no_room;  // set when the output would not fit in memory
};

// Deflate's longest match, 258 bytes, takes at least two bits, so one byte of a stream inflates
// to at most 1032 bytes.
constexpr std::uint64_t kMaxInflateRatio = 1032;
constexpr std::size_t kInflateStep = std::size_t{1} << 20;

// Inflates a raw deflate stream to at most `limit` bytes, the size the archive declares. That size
// is checked against free memory before anything is inflated, bounded by what the stream could
// make, so a size that lies high never sizes an allocation alone.
Inflated inflate_limited(std::span<const std::uint8_t> in, std::uint32_t limit) {
  Inflated result;
  std::vector<std::uint8_t>& out = result.bytes;
  const std::uint64_t most = std::min<std::uint64_t>(limit, (std::uint64_t{in.size()} + 1) * kMaxInflateRatio);
  const std::string what = "Inflating it to " + std::to_string(most) + " bytes";
  if (auto room = check_memory_for(most, what); !room) {
    result.no_room = room.error();
    return result;
  }
  try {
    out.reserve(static_cast<std::size_t>(most));
  } catch (const std::bad_alloc&) {
    result.no_room = what + " needs " + format_byte_size(most) + " of memory, more than is free";
    return result;
  }
  z_stream zs{};
  if (inflateInit2(&zs, -15) != Z_OK) {
    result.status = "Failed";
    return result;
  }
  std::size_t produced = 0, in_pos = 0;
  std::uint8_t extra = 0;
  bool probing = false;  // output is full: any further byte is too much
  for (;;) {
    if (zs.avail_in == 0 && in_pos < in.size()) {
      const std::size_t n = std::min<std::size_t>(in.size() - in_pos, UINT_MAX);
      zs.next_in = const_cast<Bytef*>(in.data() + in_pos);
      zs.avail_in = static_cast<uInt>(n);
      in_pos += n;
    }
    if (!probing && produced == out.size()) {
      if (out.size() >= limit) {
        probing = true;
      } else {
        const std::size_t grown = std::min<std::size_t>(out.size() + kInflateStep, limit);
        // Only past the bound above: the old buffer and the grown one live at once while it moves.
        if (grown > out.capacity()) {
          const std::size_t wanted = std::min<std::size_t>(std::max(grown, out.capacity() * 2), limit);
          if (auto room = check_memory_for(std::uint64_t{out.size()} + wanted,
                                           "Inflating it to " + std::to_string(wanted) + " bytes");
              !room) {
            result.no_room = room.error();
            break;
          }
          out.reserve(wanted);
        }
        out.resize(grown);
      }
    }
    if (probing) {
      zs.next_out = &extra;
      zs.avail_out = 1;
    } else {
      zs.next_out = out.data() + produced;
      zs.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - produced, UINT_MAX));
    }
    const uInt out_before = zs.avail_out, in_before = zs.avail_in;
    const int rc = inflate(&zs, Z_NO_FLUSH);
    const std::size_t wrote = out_before - zs.avail_out;
    if (probing && wrote > 0) {
      result.status = "HasMoreOutput";
      break;
    }
    produced += wrote;
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      result.status = "Failed";
      break;
    }
    const bool progressed = wrote > 0 || zs.avail_in != in_before;
    if (!progressed && zs.avail_in == 0 && in_pos == in.size()) {
      result.status = "FailedCannotMakeProgress";
      break;
    }
  }
  inflateEnd(&zs);
  out.resize(produced);
  return result;
}

std::string method_message(const std::string& name, std::uint16_t method) {
  return name + ": compression method " + std::to_string(method) + " (only stored and deflated are read)";
}

}  // namespace

Result<ZipEntry> ZipEntry::create(std::string name, std::span<const std::uint8_t> bytes, std::uint16_t time,
                                  std::uint16_t date) {
  // 0xFFFFFFFF in a size field means ZIP64 to other readers.
  if (bytes.size() >= 0xFFFFFFFFu) {
    return fail(name + ": " + std::to_string(bytes.size()) +
                " bytes is too large for a zip archive (entries stay under 4 GB)");
  }
  ZipEntry entry;
  entry.name = std::move(name);
  entry.crc32 = zip_detail::crc32_of(bytes);
  entry.size = static_cast<std::uint32_t>(bytes.size());
  entry.time = time;
  entry.date = date;
  if (auto deflated = deflate_if_shorter(bytes)) {
    entry.data = std::move(*deflated);
    entry.method = kDeflated;
  } else {
    entry.data.assign(bytes.begin(), bytes.end());
    entry.method = kStored;
  }
  return entry;
}

std::string ZipEntry::too_large_text(std::uint64_t max_bytes) const {
  return name + " holds " + format_thousands(size) + " bytes, more than the " + format_thousands(max_bytes) +
         " this tool reads from an archive";
}

Result<std::vector<std::uint8_t>> ZipEntry::read_data(std::uint64_t max_bytes) const {
  if (size > max_bytes) return fail(too_large_text(max_bytes));
  std::vector<std::uint8_t> bytes;
  if (method == kStored) {
    bytes = data;
  } else if (method == kDeflated) {
    Inflated inflated = inflate_limited(data, size);
    if (inflated.no_room) return fail(name + ": " + *inflated.no_room);
    if (inflated.status) {
      return fail(name + ": the deflated data is damaged (" + inflated.status + ")");
    }
    bytes = std::move(inflated.bytes);
  } else {
    return fail(method_message(name, method));
  }
  if (bytes.size() != size) {
    return fail(name + ": " + std::to_string(bytes.size()) + " bytes where the archive says " + std::to_string(size));
  }
  if (zip_detail::crc32_of(bytes) != crc32) {
    return fail(name + ": the CRC does not match \u2014 the archive is damaged");
  }
  return bytes;
}

}  // namespace vantolin::core
