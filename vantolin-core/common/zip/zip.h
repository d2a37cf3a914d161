// ZIP archives held in memory: the entry record, the reader, the writer, names and DOS times.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"

namespace vantolin::core {

// The most an entry is inflated to when its reader sets no lower bound: a read on the
// interface thread then ends within a fraction of a second.
inline constexpr std::uint64_t kMaxEntryBytes = std::uint64_t{256} << 20;

// One member of an archive. Its data stays in the form it has in the archive.
struct ZipEntry {
  std::string name;                // "/"-separated; a name ending in "/" is a folder entry
  std::vector<std::uint8_t> data;  // the stored bytes, or the raw deflate stream
  std::uint32_t crc32 = 0;         // CRC-32 of the uncompressed bytes
  std::uint32_t size = 0;          // length of the uncompressed bytes
  std::uint16_t method = 0;        // 0 stored, 8 deflated
  std::uint16_t time = 0;          // MS-DOS time
  std::uint16_t date = 0;          // MS-DOS date

  static constexpr std::uint16_t kStored = 0;
  static constexpr std::uint16_t kDeflated = 8;

  // A new entry of the bytes: deflated at level 6 when that makes them strictly
  // shorter, else stored. Fails only for 4 GB of bytes or more.
  static Result<ZipEntry> create(std::string name, std::span<const std::uint8_t> bytes, std::uint16_t time,
                                 std::uint16_t date);

  // The uncompressed bytes, checked against the entry's size and CRC-32. An entry whose size
  // passes `max_bytes` is refused before anything is inflated.
  Result<std::vector<std::uint8_t>> read_data(std::uint64_t max_bytes = kMaxEntryBytes) const;

  // "a.png holds 4,294,967,294 bytes, more than the 268,435,456 this tool reads from an archive"
  std::string too_large_text(std::uint64_t max_bytes) const;

  // Appends the local (or central) header of this entry with its name.
  void write_header(std::uint32_t local_header_offset, std::uint32_t signature, bool central,
                    std::vector<std::uint8_t>& out) const;

  bool operator==(const ZipEntry&) const = default;
};

// The entries of a whole archive, in central directory order.
Result<std::vector<ZipEntry>> read_zip(std::span<const std::uint8_t> archive);

// The bytes of a complete archive of the entries, in list order. Refuses what the
// reader would refuse: 65535 entries or more, names it rejects or longer than
// 65535 bytes, methods other than stored and deflated, 4 GB or more.
Result<std::vector<std::uint8_t>> write_zip(std::span<const ZipEntry> entries);

struct DosDateTime {
  std::uint16_t time = 0;
  std::uint16_t date = 33;  // 1980-01-01
  bool operator==(const DosDateTime&) const = default;
};

// The DOS time and date of a text such as 2026-12-20T13:10:29Z; 1980-01-01
// 00:00:00 when the text does not hold such a time.
DosDateTime dos_datetime_from_text(std::string_view text);

// The name an entry gets from the raw name bytes of an archive: UTF-8 (invalid
// sequences become U+FFFD) with "\" turned into "/"; names that would leave the
// archive's folder are refused.
Result<std::string> normalize_zip_path(std::span<const std::uint8_t> raw_name);

}  // namespace vantolin::core
