// Reading a whole ZIP archive held in memory into its list of entries.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vantolin-core/common/zip/zip.h"
#include "vantolin-core/common/zip/zip_bytes.h"

namespace vantolin::core {

using namespace zip_detail;

// Finds the end record from the back of the archive, then follows the central directory it points
// to, and from each central header goes to the local header and the data behind it. Positions are
// 64-bit, so sums of 32-bit fields from the archive cannot wrap past a bounds check. The first
// failure drops the whole list. Data is copied as stored, and size and CRC-32 are only recorded
// here; ZipEntry::read_data compares them later.
Result<std::vector<ZipEntry>> read_zip(std::span<const std::uint8_t> archive) {
  const std::uint64_t length = archive.size();

  // The end record lies within its own size plus the longest comment of the end.
  const std::uint64_t window_start = length > 65557 ? length - 65557 : 0;
  const std::uint64_t window_end = length > kEndRecordSize ? length - kEndRecordSize : 0;
  std::uint64_t end = 0;
  bool found = false;
  // The condition compares before it decrements, so pos runs from window_end down to window_start
  // inclusive without passing below zero. With 100 bytes it visits 78 to 0. With fewer than 22 it
  // tries only 0, where the length test guards get32.
  for (std::uint64_t pos = window_end + 1; pos-- > window_start;) {
    if (pos + 4 <= length && get32(archive, pos) == kEndSignature) {
      end = pos;
      found = true;
      break;
    }
  }
  if (!found) return fail("not a zip archive (no end of central directory record)");
  // The fields read below end at offset 16 + 4 = 20; the comment length after them is not read.
  if (length - end < 20) return fail("the archive is truncated");

  const std::uint16_t count = get16(archive, end + 10);
  const std::uint32_t directory_size = get32(archive, end + 12);
  const std::uint32_t directory_offset = get32(archive, end + 16);
  // These all-ones values are the ZIP64 markers that the real number is kept elsewhere, so they
  // must not be used as sizes or offsets.
  if (directory_size == 0xFFFFFFFFu || count == 0xFFFF || directory_offset == 0xFFFFFFFFu) {
    return fail("a zip64 archive (only archives under 4 GB and 65535 entries are read)");
  }
  if (get16(archive, end + 4) != 0 || get16(archive, end + 6) != 0) {
    return fail("a multi-part (spanned) archive");
  }

  std::vector<ZipEntry> entries;
  // Every central header takes at least its fixed bytes, so this bounds the count.
  entries.reserve(std::min<std::uint64_t>(count, length / kCentralHeaderSize));
  // Entries that share their data could make copies far larger than the archive.
  std::uint64_t copied = 0;
  std::uint64_t pos = directory_offset;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (pos + 4 > length || get32(archive, pos) != kCentralSignature) {
      return fail("the central directory is damaged");
    }
    if (pos + kCentralHeaderSize > length) return fail("the archive is truncated");
    const std::uint16_t name_length = get16(archive, pos + 28);
    // The name length can be read only once the fixed part is known to fit, hence a second check
    // before the name is taken.
    if (pos + kCentralHeaderSize + name_length > length) return fail("the archive is truncated");

    const std::uint16_t flags = get16(archive, pos + 8);
    const std::uint16_t method = get16(archive, pos + 10);
    const std::uint16_t extra_length = get16(archive, pos + 30);
    const std::uint16_t comment_length = get16(archive, pos + 32);
    // Sizes and CRC come from the central header, as a local header may hold zeros when they were
    // written after the data.
    const std::uint32_t compressed_size = get32(archive, pos + 20);
    const std::uint64_t local = get32(archive, pos + 42);

    auto name = normalize_zip_path(archive.subspan(pos + kCentralHeaderSize, name_length));
    if (!name) return fail(name.error());
    if (flags & 1) return fail(*name + " is encrypted");
    if (method != ZipEntry::kStored && method != ZipEntry::kDeflated) {
      return fail(*name + " uses compression method " + std::to_string(method) +
                  " (only stored and deflated are read)");
    }
    if (local + 4 > length || get32(archive, local) != kLocalSignature) {
      return fail(*name + ": its local header is missing");
    }
    if (local + kLocalHeaderSize > length) return fail("the archive is truncated");
    // The local header has its own name and extra lengths, which can differ from the central ones.
    // With local at 100, a name of 5 and an extra field of 20, the data starts at 155.
    const std::uint64_t data_start = local + kLocalHeaderSize + get16(archive, local + 26) + get16(archive, local + 28);
    if (data_start + compressed_size > length) return fail("the archive is truncated");
    copied += compressed_size;
    // Tested before the copy, so all copies together stay within the archive's length. Two entries
    // sharing the same 600 bytes of a 1000-byte archive reach 1200 and fail.
    if (copied > length) return fail("the entries overlap \u2014 the archive is damaged");

    ZipEntry entry;
    entry.name = std::move(*name);
    const auto data = archive.subspan(data_start, compressed_size);
    entry.data.assign(data.begin(), data.end());
    entry.crc32 = get32(archive, pos + 16);
    entry.size = get32(archive, pos + 24);
    entry.method = method;
    entry.time = get16(archive, pos + 12);
    entry.date = get16(archive, pos + 14);
    entries.push_back(std::move(entry));

    // The extra field and comment are skipped unread; the checks at the top of the next round test
    // the new position.
    pos += kCentralHeaderSize + name_length + extra_length + comment_length;
  }
  return entries;
}

}  // namespace vantolin::core
