// The byte layout of a written animation GLB: compact bufferViews, clip accessors, the container.
#include "vantolin-core/model/anim/layout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "vantolin-core/model/anim/js_value.h"
#include "foundation/number_text.h"
#include "vantolin-core/common/json/json_writer.h"

namespace vantolin::core {
namespace {

// Builds an animation GLB in stages that share one AnimBin. compact_buffer_views lays out the
// source views still in use, write_clip_animations appends the clips' data behind them as one
// further view, and pack_anim_glb checks the final length before it allocates and fills the file.
// BIN lengths are saturating sums, so an enormous claimed view fails that check instead of
// wrapping to a small number. The accessor indices written into the samplers hold only if the
// caller places the returned accessors from `base` on.
constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();

// Compares against `kMax64 - b`, which cannot wrap, where testing `a + b` could.
std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) { return a > kMax64 - b ? kMax64 : a + b; }

void put_u32(std::uint8_t* at, std::uint32_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
  at[2] = static_cast<std::uint8_t>(v >> 16);
  at[3] = static_cast<std::uint8_t>(v >> 24);
}

// Math.fround: to the nearest single, ties to even, beyond the largest single an infinity.
float to_float32(double v) {
  constexpr double kMax = std::numeric_limits<float>::max();
  // Casting a double outside the range of float is undefined, so only values within it, and NaN,
  // are cast directly.
  if (std::fabs(v) <= kMax || v != v) return static_cast<float>(v);
  // Half a unit in the last place above the largest single rounds to infinity.
  const bool to_infinity = std::fabs(v) >= kMax + 0x1p103;
  // Values between the largest single and that halfway point round back to the largest single.
  const float magnitude = to_infinity ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::max();
  return v < 0 ? -magnitude : magnitude;
}

// clamp(v, -1, 1) × 32767 rounded as Math.round rounds; NaN gives 0.
std::int16_t to_normalized_short(double v) {
  if (v != v) return 0;
  const double c = std::clamp(v, -1.0, 1.0) * 32767;
  const double f = std::floor(c);
  // Halves go up, not away from zero: 0.5 scales to 16383.5 and gives 16384, while -0.5 scales to
  // -16383.5 and gives -16383.
  return static_cast<std::int16_t>(c - f >= 0.5 ? f + 1 : f);
}

void for_each_object(JsonObject& root, const std::function<void(JsonObject&)>& visit) {
  visit(root);
  for (auto& member : root) json_for_each_object(member.value, visit);
}

// Gives null for a width that has no glTF type, which append_anim_accessor turns into an error.
const char* type_for_width(std::uint64_t width) {
  switch (width) {
    case 1: return "SCALAR";
    case 2: return "VEC2";
    case 3: return "VEC3";
    case 4: return "VEC4";
    case 9: return "MAT3";
    case 16: return "MAT4";
    default: return nullptr;
  }
}

// Key times as the sharing map compares them: 0 equals -0, NaN equals NaN.
std::uint64_t time_bits(double t) {
  if (t != t) return 0x7FF8000000000000u;
  return std::bit_cast<std::uint64_t>(t == 0 ? 0.0 : t);
}

// Hashes through time_bits just as TimesEqual compares, so equal lists have equal hashes, as the
// map requires. Changing one of the two means changing the other.
struct TimesHash {
  std::size_t operator()(std::span<const double> times) const {
    std::uint64_t h = 1469598103934665603u ^ times.size();
    for (double t : times) h = (h ^ time_bits(t)) * 1099511628211u;
    return static_cast<std::size_t>(h);
  }
};

// Compares bits because NaN == NaN is false: a list holding a NaN would otherwise never match
// itself.
struct TimesEqual {
  bool operator()(std::span<const double> a, std::span<const double> b) const {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (time_bits(a[i]) != time_bits(b[i])) return false;
    }
    return true;
  }
};

}  // namespace

// ---- AnimBin ----

void AnimBin::pad_to_4() {
  // Only the size grows, from 13 to 16 for example. No piece covers the gap, so it keeps the zeros
  // of the output buffer.
  if (size_ % 4 != 0) size_ = add_saturating(size_, 4 - size_ % 4);
}

void AnimBin::append_source(std::span<const std::uint8_t> source, std::uint64_t offset, std::uint64_t length) {
  // Both ends are clamped to the source while the size grows by the full `length`. From 100 source
  // bytes, offset 90 and length 20 store a piece of 10 bytes and leave 10 zeros; an offset past
  // the end stores no piece at all.
  const std::uint64_t from = std::min<std::uint64_t>(offset, source.size());
  const std::uint64_t to = std::min<std::uint64_t>(add_saturating(offset, length), source.size());
  if (to > from) pieces_.push_back(Piece{size_, source.subspan(from, to - from), 0, to - from});
  size_ = add_saturating(size_, length);
}

void AnimBin::append_values(std::span<const double> values, bool normalized_short) {
  // Pieces remember an offset into encoded_, not a pointer, because later appends may reallocate
  // it.
  const std::uint64_t start = encoded_.size();
  if (normalized_short) {
    for (double v : values) {
      // Going through the unsigned type keeps the two's complement bits for the byte split: -32767
      // is 0x8001, written as 01 80.
      const auto s = static_cast<std::uint16_t>(to_normalized_short(v));
      encoded_.push_back(static_cast<std::uint8_t>(s));
      encoded_.push_back(static_cast<std::uint8_t>(s >> 8));
    }
  } else {
    encoded_.resize(start + 4 * values.size());
    std::uint8_t* at = encoded_.data() + start;
    for (double v : values) {
      put_u32(at, std::bit_cast<std::uint32_t>(to_float32(v)));
      at += 4;
    }
  }
  const std::uint64_t length = encoded_.size() - start;
  if (length > 0) pieces_.push_back(Piece{size_, {}, start, length});
  size_ = add_saturating(size_, length);
}

void AnimBin::write_to(std::span<std::uint8_t> out) const {
  for (const Piece& piece : pieces_) {
    // An empty source can mark encoded bytes because append_source never stores a piece without
    // any source bytes.
    const std::uint8_t* from = piece.source.empty() ? encoded_.data() + piece.encoded_offset : piece.source.data();
    std::memcpy(out.data() + piece.at, from, piece.length);
  }
}

std::vector<std::uint8_t> AnimBin::bytes() const {
  std::vector<std::uint8_t> out(size_);
  write_to(out);
  return out;
}

// ---- bufferViews ----

Result<CompactViews> compact_buffer_views(JsonObject& root, std::span<const std::uint8_t> source_bin) {
  // Kept as doubles, not indices, so that a reference such as 1.5 can be quoted in the error
  // message.
  std::vector<double> referenced;
  for_each_object(root, [&](JsonObject& object) {
    const JsonValue* v = object.get("bufferView");
    if (v && v->if_number()) referenced.push_back(*v->if_number());
  });
  // A total order even with NaN, for which plain `<` would break the ordering std::sort requires.
  // Then -0 and 0 lie side by side and the `==` below merges them.
  std::sort(referenced.begin(), referenced.end(), [](double a, double b) { return std::strong_order(a, b) < 0; });
  referenced.erase(std::unique(referenced.begin(), referenced.end(), [](double a, double b) { return a == b; }),
                   referenced.end());

  const JsonValue* old_value = root.get("bufferViews");
  const JsonArray empty;
  const JsonArray& old_views = old_value && old_value->if_array() ? *old_value->if_array() : empty;
  CompactViews out;
  for (double x : referenced) {
    auto index = index_value(x);
    const JsonObject* view = index && *index < old_views.size() ? old_views[*index].if_object() : nullptr;
    if (!view) return fail("bufferView " + js_number_to_string(x) + " is missing");
    const JsonValue* buffer = view->get("buffer");
    // Absent, null and 0 all mean the GLB's own BIN; anything else is refused.
    if (buffer && !buffer->is_null() && !(buffer->if_number() && *buffer->if_number() == 0)) {
      return fail("a GLB with more than one buffer is not supported");
    }
    // Each view starts on a multiple of 4, so padding must come before the start is read.
    out.bin.pad_to_4();
    const std::uint64_t start = out.bin.size();
    const JsonValue* offset_value = view->get("byteOffset");
    // An absent or null offset counts as 0, whereas the length has to be given.
    std::optional<std::uint64_t> offset =
        !offset_value || offset_value->is_null() ? std::optional<std::uint64_t>(0) : json_index(offset_value);
    auto length = json_index(view->get("byteLength"));
    if (!offset || !length) {
      return fail("bufferView " + js_number_to_string(x) + ": invalid byteOffset or byteLength");
    }
    out.bin.append_source(source_bin, *offset, *length);
    // Copying the whole view keeps its other members, such as "byteStride"; only its place in the
    // BIN is new.
    JsonObject copy = *view;
    copy.insert("buffer", JsonValue(0));
    copy.insert("byteOffset", JsonValue(static_cast<double>(start)));
    out.buffer_views.push_back(JsonValue(std::move(copy)));
  }

  for_each_object(root, [&](JsonObject& object) {
    JsonValue* v = object.get("bufferView");
    if (!v || !v->if_number()) return;
    // Views were written in sorted order, so a reference's position is its new index: members 5,
    // 2, 5 give the list 2, 5 and become 1, 0, 1. Each one is found, since the first pass
    // collected the same members.
    auto at = std::lower_bound(referenced.begin(), referenced.end(), *v->if_number());
    *v = JsonValue(static_cast<double>(at - referenced.begin()));
  });
  return out;
}

// ---- clip accessors ----

Result<std::uint64_t> append_anim_accessor(AnimBin& bin, AccessorContext& context, std::span<const double> values,
                                           std::uint64_t width, bool normalized, bool with_min_max) {
  // Must precede the division below: a width of 0 has no type and fails here.
  const char* type = type_for_width(width);
  if (!type) return fail("unsupported component count: " + std::to_string(width));
  const std::uint64_t count = values.size() / width;
  bin.pad_to_4();
  // Relative to the region, since the animation view's own "byteOffset" already carries
  // region_start: with a region at 100, data at 148 gets 48.
  const std::uint64_t byte_offset = bin.size() - context.region_start;
  bin.append_values(values, normalized);

  JsonObject accessor;
  accessor.insert("bufferView", JsonValue(static_cast<double>(context.view_index)));
  accessor.insert("byteOffset", JsonValue(static_cast<double>(byte_offset)));
  accessor.insert("componentType", JsonValue(normalized ? 5122 : 5126));
  accessor.insert("count", JsonValue(static_cast<double>(count)));
  accessor.insert("type", JsonValue(type));
  if (normalized) accessor.insert("normalized", JsonValue(true));
  if (with_min_max) {
    // Takes the first and last value instead of searching, which is right only for ascending
    // scalars; the key times are the one caller that asks for it. An empty list gives null for
    // both.
    accessor.insert("min", JsonArray{values.empty() ? JsonValue() : JsonValue(values.front())});
    accessor.insert("max", JsonArray{count == 0 ? JsonValue() : JsonValue(values[count - 1])});
  }
  context.accessors.push_back(JsonValue(std::move(accessor)));
  // The index in the final list: with a base of 10, the third accessor added is 12.
  return context.base + context.accessors.size() - 1;
}

Result<ClipAnimations> write_clip_animations(std::span<const ClipToWrite> clips, AnimBin& bin, JsonArray& views,
                                             std::uint64_t base) {
  bin.pad_to_4();
  // The view's index is fixed here but the view is pushed only at the end, so nothing else may be
  // added to `views` in between. Padding first makes the region start on a multiple of 4.
  AccessorContext context{bin.size(), views.size(), base, {}};
  // Keys are spans into the clips' own time lists, so nothing is copied, and the clips must stay
  // unchanged while the map lives. It sits outside the loop, so clips share times with each other
  // too.
  std::unordered_map<std::span<const double>, std::uint64_t, TimesHash, TimesEqual> shared_times;
  ClipAnimations out;
  for (const ClipToWrite& clip : clips) {
    JsonArray samplers, channels;
    for (const AnimChannel& channel : clip.channels) {
      std::uint64_t input;
      if (auto found = shared_times.find(channel.times); found != shared_times.end()) {
        input = found->second;
      } else {
        auto written = append_anim_accessor(bin, context, channel.times, 1, false, true);
        if (!written) return fail(written.error());
        input = *written;
        shared_times.emplace(channel.times, input);
      }
      // glTF stores morph weights as scalars, one element per target and key: 2 keys of 3 targets
      // make a count of 6.
      const std::uint64_t width = channel.path.is<TargetPath::Weights>() ? 1 : channel.components;
      auto output = append_anim_accessor(bin, context, channel.values, width, channel.quantized, false);
      if (!output) return fail(output.error());

      JsonObject sampler;
      sampler.insert("input", JsonValue(static_cast<double>(input)));
      sampler.insert("interpolation", JsonValue(channel.interpolation.word()));
      sampler.insert("output", JsonValue(static_cast<double>(*output)));
      JsonObject target;
      target.insert("node", JsonValue(static_cast<double>(channel.node)));
      target.insert("path", JsonValue(channel.path.word()));
      JsonObject written_channel;
      // Read before the sampler is pushed, so each channel points at the sampler of the same
      // position within its own animation.
      written_channel.insert("sampler", JsonValue(static_cast<double>(samplers.size())));
      written_channel.insert("target", JsonValue(std::move(target)));
      samplers.push_back(JsonValue(std::move(sampler)));
      channels.push_back(JsonValue(std::move(written_channel)));
    }
    JsonObject animation;
    animation.insert("name", JsonValue(clip.name));
    animation.insert("channels", JsonValue(std::move(channels)));
    animation.insert("samplers", JsonValue(std::move(samplers)));
    const JsonValue* extras = clip.source ? clip.source->get("extras") : nullptr;
    if (extras) animation.insert("extras", extras->clone());
    out.animations.push_back(JsonValue(std::move(animation)));
  }
  if (!context.accessors.empty()) {
    JsonObject view;
    view.insert("buffer", JsonValue(0));
    view.insert("byteOffset", JsonValue(static_cast<double>(context.region_start)));
    // Covers everything appended since region_start, so only clip data may enter the BIN during
    // this call.
    view.insert("byteLength", JsonValue(static_cast<double>(bin.size() - context.region_start)));
    views.push_back(JsonValue(std::move(view)));
  }
  out.accessors = std::move(context.accessors);
  return out;
}

// ---- container ----

Result<std::vector<std::uint8_t>> pack_anim_glb(const JsonObject& root, const AnimBin& bin, std::uint64_t max_bytes) {
  std::string json;
  write_json_object(root, nullptr, json);
  const std::uint64_t json_padded = (json.size() + 3) / 4 * 4;
  const std::uint64_t bin_length = bin.size();
  // The outer `% 4` turns a padding of 4 into 0 when the length is already a multiple of 4.
  const std::uint64_t bin_padded = add_saturating(bin_length, (4 - bin_length % 4) % 4);
  // 20 is the file header plus the JSON chunk header, and 28 adds the BIN chunk header. A JSON of
  // 21 bytes and a BIN of 10 make 28 + 24 + 12 = 64.
  const std::uint64_t total = bin_length == 0 ? 20 + json_padded : add_saturating(28 + json_padded, bin_padded);
  // Has to come before the allocation, since a view may claim any length. With a limit of at most
  // kGlbMaxBytes it also keeps the 32-bit casts below exact.
  if (total > max_bytes) {
    return fail("the written file would be " + std::to_string(total) + " bytes, more than a .glb can hold");
  }
  // The zero fill is needed: write_to skips padding and missing source tails, and the BIN's final
  // padding is not written either.
  std::vector<std::uint8_t> out(total, 0);
  std::memcpy(out.data(), "glTF", 4);
  put_u32(out.data() + 4, 2);
  put_u32(out.data() + 8, static_cast<std::uint32_t>(total));
  put_u32(out.data() + 12, static_cast<std::uint32_t>(json_padded));
  put_u32(out.data() + 16, 0x4E4F534A);
  std::memcpy(out.data() + 20, json.data(), json.size());
  std::memset(out.data() + 20 + json.size(), ' ', json_padded - json.size());
  if (bin_length > 0) {
    std::uint8_t* chunk = out.data() + 20 + json_padded;
    put_u32(chunk, static_cast<std::uint32_t>(bin_padded));
    put_u32(chunk + 4, 0x004E4942);
    bin.write_to(std::span<std::uint8_t>(chunk + 8, bin_length));
  }
  return out;
}

}  // namespace vantolin::core
