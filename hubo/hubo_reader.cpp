// The HUBO reader: header, section table, strings and recipe, and the order in which the
// sections are read and cross-checked.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "ferrowind/packed.h"
#include "foundation/utf8.h"
#include "hubo/detail/reader_parts.h"
#include "hubo/read.h"

namespace hubo {

namespace {

using detail::SectionCursor;
using vantolin::core::fail;

// Reads a whole HUBO file front to back and stops at the first failure. The header gives the
// section count, the table gives each section's byte range, and the sections are then parsed in
// ascending kind order. Strings come first because meshes and bones refer to them by index. Apart
// from the clips, which are unpacked as one blob, each section gets its own SectionCursor bounded
// to its range. Checks that need two sections, such as a mesh's texture against the images, wait
// until both are loaded.
constexpr uint16_t kVersion = 2;
// A kind is also the index into the eight-entry sections array, so a new kind above 7 needs that
// array, the count limit and the kind check changed together.
constexpr uint32_t kStrings = 1, kMeshes = 2, kSkin = 3, kClips = 4, kRecipe = 6, kImages = 7;
// Room reserved for the strings list, whatever its count claims.
constexpr size_t kReservedStrings = 65536;
// The smallest mesh record: its fixed part and the index byte length.
constexpr size_t kSmallestMesh = 64;

std::string num(uint64_t v) { return std::to_string(v); }

// A byte range in the file, with end exclusive. An absent section keeps present false, and its
// zero range must not be read.
struct Section {
  size_t begin = 0;
  size_t end = 0;
  bool present = false;
};

}  // namespace

namespace detail {

// Callers pass an index read in the same expression, so that read may already have failed.
// Checking the cursor first keeps the original failure instead of reporting a meaningless index.
// The returned pointer refers into strings and lives only as long as they do.
const std::string* lookup_string(SectionCursor& cursor, std::span<const std::string> strings, uint32_t index) {
  if (!cursor.ok()) return nullptr;
  if (index >= strings.size()) {
    cursor.fail(cursor.context() + ": string " + num(index) + ", but there are " + num(strings.size()));
    return nullptr;
  }
  return &strings[index];
}

}  // namespace detail

Result<HuboFile> read_hubo(std::span<const uint8_t> bytes) {
  SectionCursor header(bytes, 0, bytes.size(), "header");
  const auto magic = header.take_bytes(4);
  if (!header.ok()) return header.failure();
  if (!std::equal(magic.begin(), magic.end(), "HUBO")) return fail("header: not an HUBO file (wrong magic)");
  const uint16_t version = header.read_u16();
  if (!header.ok()) return header.failure();
  if (version != kVersion) return fail("header: version " + num(version) + ", this reader reads " + num(kVersion));
  const uint16_t flags = header.read_u16();
  if (!header.ok()) return header.failure();
  if (flags > 1) {
    // Two characters of prefix, four digits and the terminator take 7 bytes, as a 16-bit value
    // never needs more digits: flags of 2 print as 0x0002.
    char hex[8];
    std::snprintf(hex, sizeof hex, "%#06x", unsigned{flags});
    // printf drops the 0x of a zero; flags above 1 are never zero.
    return fail(std::string("header: unknown flags ") + hex);
  }
  const uint32_t count = header.read_u32();
  if (!header.ok()) return header.failure();
  // Keeps every index below within the eight-entry table arrays.
  if (count >= 8) return fail("header: " + num(count) + " sections, more than there are kinds");

  SectionCursor table(bytes, header.position(), bytes.size(), "section table");
  std::array<uint32_t, 8> kinds{}, offsets{}, lengths{};
  for (uint32_t i = 0; i < count; ++i) {
    kinds[i] = table.read_u32();
    offsets[i] = table.read_u32();
    lengths[i] = table.read_u32();
  }
  if (!table.ok()) return table.failure();

  std::array<Section, 8> sections{};
  uint32_t previous_kind = 0;
  // Where the header and table end, and so where the first section may start: with 3 sections, 12
  // + 36 = 48.
  uint64_t previous_end = 12 + 12 * uint64_t{count};
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t kind = kinds[i];
    if (kind == 0 || kind == 5 || kind > 7) return fail("section table: unknown kind " + num(kind));
    // Strictly rising kinds rule out duplicates as well, so no entry in sections is overwritten.
    if (kind <= previous_kind) {
      return fail("section table: kind " + num(kind) + " after kind " + num(previous_kind) + ", out of order or twice");
    }
    // Added in 64 bits, since the sum of two u32 values could wrap and pass the size check.
    const uint64_t end = uint64_t{offsets[i]} + lengths[i];
    if (end > bytes.size()) return fail("section " + num(kind) + ": runs past the end of the file");
    // The first comparison must come first: it keeps the unsigned subtraction from wrapping and
    // the scanned range from running backwards. If the previous section ends at 50, the next may
    // start at 52 only when bytes 50 and 51 are zero.
    const bool zero_gap = offsets[i] >= previous_end && offsets[i] - previous_end <= 3 &&
                          std::all_of(bytes.begin() + static_cast<ptrdiff_t>(previous_end), bytes.begin() + offsets[i],
                                      [](uint8_t b) { return b == 0; });
    if (!zero_gap) {
      return fail("section " + num(kind) + ": at offset " + num(offsets[i]) +
                  ", not right after the one before (which ends at " + num(previous_end) + ")");
    }
    sections[kind] = Section{offsets[i], static_cast<size_t>(end), true};
    previous_kind = kind;
    previous_end = end;
  }
  // The last section has to end exactly at the end of the file; the zero padding allowed between
  // sections is not allowed here.
  if (previous_end != bytes.size()) {
    return fail(num(bytes.size() - previous_end) + " byte(s) after the last section");
  }
  if (!sections[kStrings].present) return fail("no strings section");
  if (!sections[kMeshes].present) return fail("no meshes section");
  if (!sections[kRecipe].present) return fail("no recipe section");

  auto cursor_of = [&](uint32_t kind, std::string context) {
    return SectionCursor(bytes, sections[kind].begin, sections[kind].end, std::move(context));
  };

  SectionCursor strings_cursor = cursor_of(kStrings, "strings");
  std::vector<std::string> strings;
  const uint32_t string_count = strings_cursor.read_u32();
  // Each string takes at least its 2-byte length.
  strings.reserve(std::min<size_t>({string_count, kReservedStrings, strings_cursor.remaining() / 2}));
  // A count larger than the data holds ends the loop at the first failed read, and that failure is
  // returned after the loop.
  for (uint32_t i = 0; i < string_count && strings_cursor.ok(); ++i) {
    const uint16_t length = strings_cursor.read_u16();
    const auto text = strings_cursor.take_bytes(length);
    if (!strings_cursor.ok()) break;
    std::string s(text.begin(), text.end());
    if (!vantolin::core::is_valid_utf8(s)) return fail("strings: not UTF-8");
    strings.push_back(std::move(s));
  }
  strings_cursor.expect_end();
  if (!strings_cursor.ok()) return strings_cursor.failure();

  HuboFile file;
  file.vertex_cache_order = (flags & 1) != 0;
  SectionCursor meshes = cursor_of(kMeshes, "meshes");
  const uint32_t mesh_count = meshes.read_u32();
  if (!meshes.ok()) return meshes.failure();
  // Bounded by what the remaining bytes could hold, so a false mesh_count cannot force a huge
  // allocation.
  file.meshes.reserve(std::min<size_t>(mesh_count, meshes.remaining() / kSmallestMesh));
  for (uint32_t i = 0; i < mesh_count; ++i) {
    auto mesh = detail::read_mesh(meshes, strings);
    if (!mesh) return fail(mesh.error());
    file.meshes.push_back(std::move(*mesh));
    // read_mesh leaves the cursor's context set to its own mesh, which would put that mesh's name
    // on a failure of expect_end.
    meshes.set_context("meshes");
  }
  meshes.expect_end();
  if (!meshes.ok()) return meshes.failure();

  if (sections[kSkin].present) {
    SectionCursor skin = cursor_of(kSkin, "skin");
    auto bones = detail::read_skin(skin, strings);
    if (!skin.ok()) return skin.failure();
    file.skin = std::move(bones);
  }
  if (sections[kClips].present) {
    const Section& s = sections[kClips];
    auto clips = ferrowind::unpack_tides(bytes.subspan(s.begin, s.end - s.begin));
    if (!clips) return fail("clips: " + clips.error());
    file.clips = std::move(*clips);
  }
  SectionCursor recipe = cursor_of(kRecipe, "recipe");
  file.recipe = recipe.read_u64();
  recipe.expect_end();
  if (!recipe.ok()) return recipe.failure();
  if (sections[kImages].present) {
    SectionCursor images = cursor_of(kImages, "images");
    auto list = detail::read_images(images);
    if (!images.ok()) return images.failure();
    file.images = std::move(list);
  }

  // Images are read after the meshes, so texture indices can only be checked now. Without an
  // images section the list is empty and any texture index fails.
  for (const StoredMesh& mesh : file.meshes) {
    if (mesh.texture && *mesh.texture >= file.images.size()) {
      return fail("mesh " + mesh.name + ": texture " + num(*mesh.texture) + ", but " + num(file.images.size()) +
                  " images");
    }
  }
  return file;
}

}  // namespace hubo
