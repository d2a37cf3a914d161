// The packed-tides reader: strings, shared key-time arrays, then the tides, with every
// failure located ("tide walk channel hips.rotation: kind 9").
#include <bit>
#include <string>

#include "ferrowind/detail/quaternion_word.h"
#include "ferrowind/detail/slots.h"
#include "ferrowind/detail/texts.h"
#include "ferrowind/packed.h"
#include "ferrowind/quant.h"

namespace ferrowind {

namespace {

using vantolin::core::fail;

// Turns one byte blob into a list of tides, or into a message that says where reading stopped. A
// reader is made for the one call, and its cursor walks the blob front to back. The string table
// comes first, then the time arrays, then the tides, whose channels refer back to both tables by
// index. A failing step records its message in the cursor and returns false, which passes up
// through the callers until read() returns that message. The tables, the last converted time array
// and the running text total are shared by the channels of the blob.
constexpr uint32_t kConstantTimes = 0xFFFFFFFF;
// Room reserved up front for the strings table, whatever its count claims.
constexpr size_t kReservedStrings = 65536;
// The most text all Text keys of one blob may hold together.
constexpr uint64_t kMaxTextBytes = uint64_t{64} << 20;

std::string num(uint64_t v) { return std::to_string(v); }

// Reads little-endian values; a read past the end records the short-read message and
// fails, after which the reader stops.
class ByteCursor {
 public:
  explicit ByteCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // Cannot wrap below zero: pos_ moves only in take_bytes, after the length has been checked.
  size_t remaining() const { return bytes_.size() - pos_; }
  const std::string& error() const { return error_; }
  // Returns false every time, so a caller can record the message and stop in a single return
  // statement.
  bool fail_with(std::string message) {
    error_ = std::move(message);
    return false;
  }

  // The next n bytes; n is counted in 64 bits so a claimed size never wraps.
  bool take_bytes(uint64_t n, std::string_view context, std::span<const uint8_t>& out) {
    // Compares with what is left rather than adding n to pos_, a sum that a huge n could wrap.
    // With 10 bytes and pos_ at 8, asking for 4 fails as "wanted 4 byte(s) at offset 8, only 2
    // remain", and pos_ stays where it was.
    if (n > remaining()) {
      return fail_with(std::string(context) + ": wanted " + num(n) + " byte(s) at offset " + num(pos_) + ", only " +
                       num(remaining()) + " remain");
    }
    // A view into the caller's blob, not a copy. The cast loses nothing, because n is now known to
    // be no larger than a size_t.
    out = bytes_.subspan(pos_, static_cast<size_t>(n));
    pos_ += static_cast<size_t>(n);
    return true;
  }
  bool read_u8(std::string_view context, uint8_t& out) {
    std::span<const uint8_t> b;
    if (!take_bytes(1, context, b)) return false;
    out = b[0];
    return true;
  }
  bool read_u16(std::string_view context, uint16_t& out) {
    std::span<const uint8_t> b;
    if (!take_bytes(2, context, b)) return false;
    out = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
  }
  bool read_u32(std::string_view context, uint32_t& out) {
    std::span<const uint8_t> b;
    if (!take_bytes(4, context, b)) return false;
    out = le32(b.data());
    return true;
  }
  bool read_f32(std::string_view context, float& out) {
    uint32_t bits;
    if (!read_u32(context, bits)) return false;
    // Reuses the bit pattern instead of converting the number: 0x3F800000 becomes 1.0.
    out = std::bit_cast<float>(bits);
    return true;
  }
  // n values read as one block of n * 4 bytes.
  bool read_u32s(uint64_t n, std::string_view context, std::vector<uint32_t>& out) {
    std::span<const uint8_t> b;
    if (!take_bytes(n * 4, context, b)) return false;
    // Resized only after the bytes were found to exist, so a count cannot ask for more memory than
    // the blob backs.
    out.resize(static_cast<size_t>(n));
    for (size_t i = 0; i < out.size(); ++i) out[i] = le32(b.data() + 4 * i);
    return true;
  }

  static uint32_t le32(const uint8_t* p) {
    // Each byte is widened to unsigned before its shift; a plain byte would promote to signed int,
    // and shifting it by 24 could reach the sign bit.
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  std::string error_;
};

// Doubles hold both a 16-bit tick and a 32-bit float exactly, so one vector serves both encodings.
// Ticks stay unconverted here because the rate belongs to the tide that uses the array.
struct TimeArray {
  bool ticks = false;
  std::vector<double> values;
};

// The value decoders read straight from the byte planes (byte j of key k at j * n + k), which
// is what undoing the planes and reading key by key gives.

void decode_rotations(std::span<const uint8_t> planes, std::span<const float> times, size_t w, uint8_t bits,
                      std::vector<TideKey>& keys) {
  const size_t n = times.size();
  keys.reserve(n);
  for (size_t k = 0; k < n; ++k) {
    uint64_t word = 0;
    // Gathers the w bytes of key k, lowest first. With n = 3, w = 2 and k = 1 they are planes[1]
    // and planes[4], the latter shifted by 8. The word has room for at most 8 bytes, and planes
    // must hold w * n of them, which read_channel checks beforehand.
    for (size_t j = 0; j < w; ++j) word |= uint64_t{planes[j * n + k]} << (8 * j);
    const std::array<double, 4> q = detail::unpack_quaternion_word(word, bits);
    const std::array<float, 4> v = {static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]),
                                    static_cast<float>(q[3])};
    TideKey& key = keys.emplace_back();
    key.time = times[k];
    // Relies on a new key's value already holding Numbers, since std::get does not switch the
    // alternative.
    std::get<Numbers>(key.value).assign(v);
  }
}

// dequantize_components over every component, with each component's step taken once.
void decode_components(std::span<const uint8_t> planes, std::span<const float> times, std::span<const float> mins,
                       std::span<const float> maxs, uint8_t bits, std::vector<TideKey>& keys) {
  const size_t n = times.size();
  keys.reserve(n);
  const size_t components = mins.size();
  // Room for four components, the most a channel decoded here may have.
  std::array<double, 4> steps{};
  for (size_t c = 0; c < components; ++c) steps[c] = detail::slot_step(mins[c], maxs[c], bits);
  std::array<float, 4> v{};
  for (size_t k = 0; k < n; ++k) {
    for (size_t c = 0; c < components; ++c) {
      // Component c owns two planes, low bytes in 2c and high bytes in 2c + 1, whatever the bit
      // count is. With n = 10, c = 1 and k = 3 the bytes are at 23 and 33.
      const auto s = static_cast<uint16_t>(planes[2 * c * n + k] | (planes[(2 * c + 1) * n + k] << 8));
      v[c] = detail::slot_value(s, steps[c], mins[c]);
    }
    TideKey& key = keys.emplace_back();
    key.time = times[k];
    std::get<Numbers>(key.value).assign({v.data(), components});
  }
}

// Good for one read: nothing resets the cursor, the tables or the text total.
class TidesReader {
 public:
  explicit TidesReader(std::span<const uint8_t> bytes) : cur_(bytes) {}

  Result<std::vector<Tide>> read() {
    std::vector<Tide> tides;
    // The order is the layout of the blob, and the short circuit stops at the first failure, so
    // its message is the one returned.
    if (!read_strings() || !read_times() || !read_tides(tides)) return fail(cur_.error());
    // The blob must be used up exactly; leftover bytes are an error even when all the tides were
    // read.
    if (cur_.remaining() > 0) return fail(num(cur_.remaining()) + " byte(s) after the last tide");
    return tides;
  }

 private:
  bool read_strings() {
    const std::string_view ctx = "strings";
    uint32_t count;
    if (!cur_.read_u32(ctx, count)) return false;
    // The count is not yet backed by bytes. A claim of 4,000,000,000 reserves 65,536 entries and
    // then fails when the blob runs out, while a genuine larger table simply grows the vector.
    strings_.reserve(std::min<size_t>(count, kReservedStrings));
    for (uint32_t i = 0; i < count; ++i) {
      uint16_t length;
      std::span<const uint8_t> bytes;
      if (!cur_.read_u16(ctx, length) || !cur_.take_bytes(length, ctx, bytes)) return false;
      std::string s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      if (!detail::is_utf8(s)) return cur_.fail_with("strings: not UTF-8");
      strings_.push_back(std::move(s));
    }
    return true;
  }

  bool read_times() {
    const std::string_view ctx = "times";
    uint32_t count;
    if (!cur_.read_u32(ctx, count)) return false;
    for (uint32_t a = 0; a < count; ++a) {
      uint8_t kind;
      uint32_t n;
      if (!cur_.read_u8(ctx, kind) || !cur_.read_u32(ctx, n)) return false;
      if (kind > 1) return cur_.fail_with("times: kind " + num(kind));
      const size_t w = kind == 0 ? 2 : 4;
      std::span<const uint8_t> planes;
      // The product is taken in 64 bits, since a 32-bit n times 4 can exceed 32 bits. Passing this
      // check also bounds the resize below.
      if (!cur_.take_bytes(uint64_t{n} * w, ctx, planes)) return false;
      const std::vector<uint8_t> records = unshuffle_bytes(planes, w);
      TimeArray array{.ticks = kind == 0};
      array.values.resize(n);
      for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = records.data() + i * w;
        // Kind 0 is an unsigned 16-bit tick, so bytes 0x2C 0x01 give 300; kind 1 is a float's
        // bits.
        array.values[i] = kind == 0 ? static_cast<double>(p[0] | (p[1] << 8))
                                    : static_cast<double>(std::bit_cast<float>(ByteCursor::le32(p)));
      }
      times_.push_back(std::move(array));
    }
    return true;
  }

  // The last valid index is one below the table size: index 5 of 5 strings fails.
  bool string_at(uint32_t index, std::string_view context, std::string& out) {
    if (index >= strings_.size()) {
      return cur_.fail_with(std::string(context) + ": string " + num(index) + ", but there are " +
                            num(strings_.size()));
    }
    out = strings_[index];
    return true;
  }

  bool read_string(std::string_view context, std::string& out) {
    uint32_t index;
    return cur_.read_u32(context, index) && string_at(index, context, out);
  }

  bool read_tides(std::vector<Tide>& tides) {
    uint32_t count;
    if (!cur_.read_u32("tides", count)) return false;
    for (uint32_t t = 0; t < count; ++t) {
      Tide tide;
      // The name is needed to build the context, so a failure here is reported under plain "tide".
      if (!read_string("tide", tide.name)) return false;
      const std::string ctx = "tide " + tide.name;
      std::span<const uint8_t> flags;
      if (!cur_.read_f32(ctx, tide.rate) || !cur_.read_f32(ctx, tide.duration) || !cur_.take_bytes(4, ctx, flags)) {
        return false;
      }
      // The first byte may be 0 or 1, and the other three must be zero.
      if (flags[0] > 1 || flags[1] != 0 || flags[2] != 0 || flags[3] != 0) {
        return cur_.fail_with(ctx + ": unknown flags or a reserved byte set");
      }
      tide.flags = flags[0];
      uint32_t channels;
      if (!cur_.read_u32(ctx, channels)) return false;
      for (uint32_t c = 0; c < channels; ++c) {
        TideChannel channel;
        // The rate goes along because a channel may use a tick array, which needs it to become
        // seconds.
        if (!read_channel(ctx, tide.rate, channel)) return false;
        tide.channels.push_back(std::move(channel));
      }
      uint32_t labels;
      if (!cur_.read_u32(ctx, labels)) return false;
      for (uint32_t l = 0; l < labels; ++l) {
        TideLabel label;
        if (!cur_.read_f32(ctx, label.value) || !read_string(ctx, label.name)) return false;
        tide.labels.push_back(std::move(label));
      }
      tides.push_back(std::move(tide));
    }
    return true;
  }

  // Reads the fields strictly in blob order, checking each one before later steps depend on it.
  // The kind decides which blends and bit counts are allowed, whether ranges follow and how wide a
  // value is.
  bool read_channel(const std::string& tide_ctx, float rate, TideChannel& channel) {
    if (!read_string(tide_ctx, channel.target) || !read_string(tide_ctx, channel.property)) {
      return false;
    }
    const std::string ctx = tide_ctx + " channel " + channel.target + "." + channel.property;
    uint8_t kind_byte, blend, bits, ease_mode;
    if (!cur_.read_u8(ctx, kind_byte)) return false;
    // Must come before the cast, as everything below picks its behaviour from the kind.
    if (kind_byte > kLastChannelKind) return cur_.fail_with(ctx + ": kind " + num(kind_byte));
    const auto kind = static_cast<ChannelKind>(kind_byte);
    const std::string kind_text(kind_name(kind));
    if (!cur_.read_u8(ctx, blend)) return false;
    const bool colour = kind == ChannelKind::Colour3 || kind == ChannelKind::Colour4;
    if (blend != 0 && !(blend == kHsvBlend && colour)) {
      return cur_.fail_with(ctx + ": blend " + num(blend) + " for a " + kind_text);
    }
    if (!cur_.read_u8(ctx, bits)) return false;
    if (!bits_allowed(kind, bits)) {
      return cur_.fail_with(ctx + ": bits " + num(bits) + " for a " + kind_text);
    }
    if (!cur_.read_u8(ctx, ease_mode)) return false;
    // Modes 0 and 1 are themselves the ease given to all keys; mode 2 means one ease byte per key
    // after the values.
    if (ease_mode > 2) return cur_.fail_with(ctx + ": eases " + num(ease_mode));
    channel.kind = kind;
    channel.blend = blend;
    channel.bits = bits;

    uint32_t times_index, key_count;
    if (!cur_.read_u32(ctx, times_index) || !cur_.read_u32(ctx, key_count)) return false;
    // Static, because times is a span and must not point at storage that ends with the branch
    // below. A constant channel's single key sits at time 0.
    static constexpr float kConstantTime[1] = {0.0f};
    std::span<const float> times;
    if (times_index == kConstantTimes) {
      if (ease_mode != 0 || key_count != 1) {
        return cur_.fail_with(ctx + ": constant, with " + num(key_count) + " keys and eases " + num(ease_mode));
      }
      times = kConstantTime;
    } else {
      if (times_index >= times_.size()) {
        return cur_.fail_with(ctx + ": times " + num(times_index) + ", but " + num(times_.size()) + " arrays");
      }
      const TimeArray& array = times_[times_index];
      // The decoders take their key count from times, while the value size is checked against
      // key_count, so the two must agree.
      if (key_count != array.values.size()) {
        return cur_.fail_with(ctx + ": " + num(key_count) + " keys, but its times hold " + num(array.values.size()));
      }
      // Only ticks need a positive rate; float times are accepted at any rate.
      if (array.ticks && rate <= 0) {
        return cur_.fail_with(ctx + ": ticks at a rate of " + detail::plain_float_text(rate));
      }
      // The channels of a clip mostly share one array: convert it once per rate.
      if (times_index != seconds_of_ || std::bit_cast<uint32_t>(rate) != seconds_rate_) {
        seconds_ = ticks_to_seconds(array.values, array.ticks, rate);
        seconds_of_ = times_index;
        // Kept as bits, so the cache test asks for the identical rate rather than a numerically
        // equal one.
        seconds_rate_ = std::bit_cast<uint32_t>(rate);
      }
      // Views the cached vector, which the next conversion replaces; the decoders copy the times
      // into the keys before that.
      times = seconds_;
    }
    // From here the key count is bounded by bytes that exist: the times array above, or 1.

    const size_t components = component_count(kind);
    std::vector<float> mins, maxs;
    if (has_ranges(kind)) {
      std::vector<uint32_t> raw;
      // All the minimums come first, then all the maximums. Kinds without ranges leave both
      // vectors empty.
      if (!cur_.read_u32s(components, ctx, raw)) return false;
      for (uint32_t b : raw) mins.push_back(std::bit_cast<float>(b));
      if (!cur_.read_u32s(components, ctx, raw)) return false;
      for (uint32_t b : raw) maxs.push_back(std::bit_cast<float>(b));
    }
    const size_t w = value_width(kind, bits);
    uint32_t value_bytes;
    if (!cur_.read_u32(ctx, value_bytes)) return false;
    // The decoders index planes without checks of their own and rely on this equality. With w = 6
    // and 10 keys, only 60 passes.
    if (uint64_t{value_bytes} != uint64_t{w} * key_count) {
      return cur_.fail_with(ctx + ": " + num(value_bytes) + " value bytes for " + num(key_count) + " keys");
    }
    std::span<const uint8_t> planes;
    if (!cur_.take_bytes(value_bytes, ctx, planes)) return false;

    // Keys are built in one pass, each key's time and value together.
    switch (kind) {
      case ChannelKind::Rotation: decode_rotations(planes, times, w, bits, channel.keys); break;
      case ChannelKind::Flag:
        if (!decode_flags(planes, times, ctx, channel.keys)) return false;
        break;
      case ChannelKind::Text:
        if (!decode_texts(planes, times, ctx, channel.keys)) return false;
        break;
      default: decode_components(planes, times, mins, maxs, bits, channel.keys); break;
    }

    if (ease_mode == 2) {
      std::span<const uint8_t> eases;
      // Each decoder has added one key per time, so there are key_count keys to match these bytes.
      if (!cur_.take_bytes(key_count, ctx, eases) || !read_eases(eases, ctx, channel.keys)) {
        return false;
      }
    } else {
      for (TideKey& key : channel.keys) key.ease = ease_mode;
    }
    return true;
  }

  bool decode_flags(std::span<const uint8_t> planes, std::span<const float> times, const std::string& ctx,
                    std::vector<TideKey>& keys) {
    keys.reserve(times.size());
    for (size_t k = 0; k < times.size(); ++k) {
      // A byte other than 0 or 1 is refused rather than taken as true.
      if (planes[k] > 1) return cur_.fail_with(ctx + ": flag byte " + num(planes[k]));
      TideKey& key = keys.emplace_back();
      key.time = times[k];
      key.value = Flag{planes[k] == 1};
    }
    return true;
  }

  bool decode_texts(std::span<const uint8_t> planes, std::span<const float> times, const std::string& ctx,
                    std::vector<TideKey>& keys) {
    const size_t n = times.size();
    auto index_of = [&](size_t k) {
      // The four index bytes of key k lie n apart, lowest first. With n = 2 and k = 1 they are at
      // 1, 3, 5 and 7.
      return uint32_t{planes[k]} | uint32_t{planes[n + k]} << 8 | uint32_t{planes[2 * n + k]} << 16 |
             uint32_t{planes[3 * n + k]} << 24;
    };
    // Every key holds its own copy of its text, so four bytes of index could each copy
    // 65,535 bytes: the copies are counted before any is made.
    for (size_t k = 0; k < n; ++k) {
      const uint32_t index = index_of(k);
      if (index >= strings_.size()) {
        std::string unused;
        // Called for its message: the index is already known to be out of range, so this returns
        // false.
        return string_at(index, ctx, unused);
      }
      // The total runs across all the channels of the blob, and a string used by ten keys counts
      // ten times. A total of exactly the limit still passes.
      text_bytes_ += strings_[index].size();
      if (text_bytes_ > kMaxTextBytes) {
        return cur_.fail_with(ctx + ": key texts of more than 67,108,864 bytes");
      }
    }
    keys.reserve(n);
    for (size_t k = 0; k < n; ++k) {
      TideKey& key = keys.emplace_back();
      key.time = times[k];
      key.value = Text{strings_[index_of(k)]};
    }
    return true;
  }

  bool read_eases(std::span<const uint8_t> bytes, const std::string& ctx, std::vector<TideKey>& keys) {
    for (size_t k = 0; k < bytes.size(); ++k) {
      // kEaseCodes is the first invalid code, not the last valid one.
      if (bytes[k] >= kEaseCodes) return cur_.fail_with(ctx + ": ease " + num(bytes[k]));
      keys[k].ease = bytes[k];
    }
    return true;
  }

  ByteCursor cur_;
  std::vector<std::string> strings_;
  std::vector<TimeArray> times_;
  // The last array turned into seconds, and the rate (as bits) it was turned at.
  std::vector<float> seconds_;
  // Starts at the constant marker, which never reaches the cache test, so the first shared array
  // is always converted.
  uint32_t seconds_of_ = kConstantTimes;
  uint32_t seconds_rate_ = 0;
  uint64_t text_bytes_ = 0;
};

}  // namespace

Result<std::vector<Tide>> unpack_tides(std::span<const uint8_t> bytes) { return TidesReader(bytes).read(); }

}  // namespace ferrowind
