// Writing a list of ZIP entries as a complete archive: local headers with data, central directory, end record.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vantolin-core/common/zip/zip.h"
#include "vantolin-core/common/zip/zip_bytes.h"

namespace vantolin::core {

using namespace zip_detail;

void ZipEntry::write_header(std::uint32_t local_header_offset, std::uint32_t signature, bool central,
                            std::vector<std::uint8_t>& out) const {
  put32(out, signature);
  if (central) put16(out, 20);  // version made by
  put16(out, 20);               // version needed to extract
  put16(out, 0x0800);           // the name is UTF-8
  put16(out, method);
  put16(out, time);
  put16(out, date);
  put32(out, crc32);
  put32(out, static_cast<std::uint32_t>(data.size()));
  put32(out, size);
  put16(out, static_cast<std::uint16_t>(name.size()));
  put16(out, 0);  // extra field length
  if (central) {
    put16(out, 0);                                               // comment length
    put16(out, 0);                                               // disk number
    put16(out, 0);                                               // internal attributes
    put32(out, !name.empty() && name.back() == '/' ? 0x10 : 0);  // MS-DOS folder attribute
    put32(out, local_header_offset);
  }
  out.insert(out.end(), name.begin(), name.end());
}

Result<std::vector<std::uint8_t>> write_zip(std::span<const ZipEntry> entries) {
  // An entry count of 65535 marks a ZIP64 archive to readers.
  if (entries.size() >= 0xFFFF) {
    return fail("too many entries for a zip archive (" + std::to_string(entries.size()) + "; at most 65534)");
  }
  std::uint64_t total = kEndRecordSize;
  for (const ZipEntry& entry : entries) {
    if (entry.name.size() > 0xFFFF) {
      return fail("an entry name of " + std::to_string(entry.name.size()) +
                  " bytes is too long for a zip archive (at most 65535)");
    }
    const std::span<const std::uint8_t> raw_name(reinterpret_cast<const std::uint8_t*>(entry.name.data()),
                                                 entry.name.size());
    if (auto checked = normalize_zip_path(raw_name); !checked) return fail(checked.error());
    if (entry.method != ZipEntry::kStored && entry.method != ZipEntry::kDeflated) {
      return fail(entry.name + ": compression method " + std::to_string(entry.method) +
                  " (only stored and deflated are read)");
    }
    total += kLocalHeaderSize + kCentralHeaderSize + 2 * entry.name.size() + entry.data.size();
  }
  if (total >= 0xFFFFFFFFu) {
    return fail("the archive would be 4 GB or larger (zip archives stay under 4 GB)");
  }

  std::vector<std::uint8_t> out, directory;
  out.reserve(total);
  for (const ZipEntry& entry : entries) {
    const auto offset = static_cast<std::uint32_t>(out.size());
    entry.write_header(offset, kLocalSignature, false, out);
    out.insert(out.end(), entry.data.begin(), entry.data.end());
    entry.write_header(offset, kCentralSignature, true, directory);
  }
  const auto directory_offset = static_cast<std::uint32_t>(out.size());
  out.insert(out.end(), directory.begin(), directory.end());
  put32(out, kEndSignature);
  put16(out, 0);  // number of this disk
  put16(out, 0);  // disk where the central directory starts
  put16(out, static_cast<std::uint16_t>(entries.size()));
  put16(out, static_cast<std::uint16_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, directory_offset);
  put16(out, 0);  // comment length
  return out;
}

}  // namespace vantolin::core
