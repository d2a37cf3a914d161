// The HUBO writer: the string table, the checks made before anything is written, the header
// and section table, and the order of the sections.
#include <limits>
#include <string>

#include "ferrowind/detail/texts.h"
#include "ferrowind/packed.h"
#include "foundation/utf8.h"
#include "hubo/detail/le_bytes.h"
#include "hubo/detail/writer_parts.h"
#include "hubo/write.h"

namespace hubo {

namespace {

using vantolin::core::fail;

// Builds the file in one growing byte vector. Names are interned and the model's ranges checked
// first; then the header, a zeroed section table and the sections are appended in ascending kind
// order. The start and end of each section are collected in spans, and the table is filled in from
// them at the end. Since kinds and spans are matched by position, the conditions that add a kind
// must agree with those that write its section.
constexpr uint32_t kStrings = 1, kMeshes = 2, kSkin = 3, kClips = 4, kRecipe = 6, kImages = 7;
constexpr size_t kLongestString = 65535;

std::string num(uint64_t v) { return std::to_string(v); }

}  // namespace

namespace detail {

// The index offered is the current size, so a new string gets the slot it is about to be pushed
// into, and a repeated one returns its first index: "a", "b", "a" give 0, 1, 0.
uint32_t StringTable::intern(std::string_view s) {
  const auto [it, added] = index_.try_emplace(s, static_cast<uint32_t>(strings_.size()));
  if (added) strings_.push_back(s);
  return it->second;
}

}  // namespace detail

Result<std::vector<uint8_t>> write_hubo(const HuboModel& model) {
  detail::StringTable strings;
  // Every name has to be interned before the strings section is written, because the meshes and
  // bones that refer to it by index come later; a string added after that would be absent from the
  // file.
  for (const HuboMesh& mesh : model.meshes) {
    strings.intern(mesh.name);
    strings.intern(mesh.material);
  }
  if (model.skin) {
    for (const HuboBone& bone : *model.skin) strings.intern(bone.name);
  }

  std::vector<uint32_t> kinds{kStrings, kMeshes};
  if (model.skin) kinds.push_back(kSkin);
  if (!model.clips.empty()) kinds.push_back(kClips);
  kinds.push_back(kRecipe);
  if (!model.images.empty()) kinds.push_back(kImages);

  for (const HuboMesh& mesh : model.meshes) {
    if (mesh.texture && *mesh.texture >= model.images.size()) {
      return fail(mesh.name + ": texture " + num(*mesh.texture) + ", but " + num(model.images.size()) + " images");
    }
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(mesh.cutoff >= 0 && mesh.cutoff <= 1)) {
      return fail(mesh.name + ": cutoff " + ferrowind::detail::plain_float_text(mesh.cutoff) + ", not 0..=1");
    }
  }

  std::vector<uint8_t> out{'H', 'U', 'B', 'O'};
  detail::put_u16(out, 2);
  detail::put_u16(out, model.vertex_cache_order ? 1 : 0);
  detail::put_u32(out, static_cast<uint32_t>(kinds.size()));
  // Reserves 12 bytes per section; offsets and lengths are not known until the sections are
  // written.
  out.resize(out.size() + 12 * kinds.size(), 0);

  std::vector<std::pair<size_t, size_t>> spans;  // per section: its start and end
  auto begin_section = [&] {
    // Padding goes in before the start is recorded, so it belongs to no section's length. None
    // follows the last section, whose end the reader requires to be the end of the file.
    detail::pad_to_4(out);
    spans.emplace_back(out.size(), 0);
  };
  auto end_section = [&] { spans.back().second = out.size(); };

  begin_section();
  detail::put_u32(out, static_cast<uint32_t>(strings.strings().size()));
  for (const std::string_view s : strings.strings()) {
    if (s.size() > kLongestString) return fail("a string of " + num(s.size()) + " bytes, longer than 65,535");
    // The reader refuses such a string, and the file must read back.
    if (!vantolin::core::is_valid_utf8(s)) return fail("a string of " + num(s.size()) + " bytes, not UTF-8");
    detail::put_u16(out, static_cast<uint16_t>(s.size()));
    detail::put_bytes(out, std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
  }
  end_section();

  begin_section();
  detail::put_u32(out, static_cast<uint32_t>(model.meshes.size()));
  for (const HuboMesh& mesh : model.meshes) {
    if (auto r = detail::write_mesh(mesh, strings, out); !r) return fail(r.error());
  }
  end_section();

  if (model.skin) {
    begin_section();
    detail::write_skin(*model.skin, strings, out);
    end_section();
  }
  if (!model.clips.empty()) {
    auto blob = ferrowind::pack_tides(model.clips);
    if (!blob) return fail("clips: " + blob.error());
    begin_section();
    detail::put_bytes(out, *blob);
    end_section();
  }
  begin_section();
  detail::put_u64(out, model.recipe);
  end_section();
  if (!model.images.empty()) {
    begin_section();
    if (auto r = detail::write_images(model.images, out); !r) return fail(r.error());
    end_section();
  }

  // Offsets and lengths are u32: a larger file could not be read back.
  if (out.size() > std::numeric_limits<uint32_t>::max()) {
    return fail("a file of " + num(out.size()) + " bytes, larger than 4,294,967,295");
  }
  // Overwrites the reserved table in place: entry 1 fills bytes 24 to 35. The size check above has
  // to come first, as it makes the casts to u32 lossless.
  for (size_t i = 0; i < kinds.size(); ++i) {
    std::vector<uint8_t> entry;
    detail::put_u32(entry, kinds[i]);
    detail::put_u32(entry, static_cast<uint32_t>(spans[i].first));
    detail::put_u32(entry, static_cast<uint32_t>(spans[i].second - spans[i].first));
    std::copy(entry.begin(), entry.end(), out.begin() + static_cast<ptrdiff_t>(12 + 12 * i));
  }
  return out;
}

}  // namespace hubo
