// The tide packer: checks the clips, then writes shared string and key-time tables and
// each channel in its most compact encoding (ticks on the grid, constant channels as one
// key, a one-byte shorthand for uniform eases, per-component ranges).
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ferrowind/detail/texts.h"
#include "ferrowind/packed.h"
#include "ferrowind/quant.h"

namespace ferrowind {

namespace {

using vantolin::core::fail;
using vantolin::core::Failure;

// Takes the place of a times index for a channel stored as one key without a times array.
constexpr uint32_t kConstantTimes = 0xFFFFFFFF;
constexpr size_t kMaxStringBytes = 65535;

std::string num(uint64_t v) { return std::to_string(v); }

// Shifting the bytes out puts the lowest first on any host: u32(30) appends 1E 00 00 00.
class Writer {
 public:
  std::vector<uint8_t> bytes;

  void u8(uint8_t v) { bytes.push_back(v); }
  void u16(uint16_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void f32(float v) { u32(std::bit_cast<uint32_t>(v)); }
  void append(std::span<const uint8_t> b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
};

// Strings in order of first appearance, found again by their exact bytes. The views point
// into the caller's tides, which outlive the call.
class StringTable {
 public:
  // A new string gets the current list size as its index; a repeated one adds nothing and gets its
  // earlier index back.
  uint32_t intern(std::string_view s) {
    const auto [it, added] = index_.try_emplace(s, static_cast<uint32_t>(strings_.size()));
    if (added) strings_.push_back(s);
    return it->second;
  }
  // Throws std::out_of_range for a string that was not interned, so pack_tides interns every name
  // and text before any channel is written.
  uint32_t index_of(std::string_view s) const { return index_.at(s); }
  const std::vector<std::string_view>& strings() const { return strings_; }

 private:
  std::vector<std::string_view> strings_;
  std::unordered_map<std::string_view, uint32_t> index_;
};

// Key-time arrays, one entry per distinct (kind, plane bytes).
class TimesTable {
 public:
  // The pointer stays good as the table grows, because std::unordered_map keeps its elements in
  // place when it rehashes.
  struct Entry {
    uint32_t count;
    const std::string* key;  // kind byte, then the planes; owned by the map
  };

  // The kind is part of the key because equal bytes can mean different times: four zero bytes are
  // two ticks or one float.
  uint32_t add(uint8_t kind, uint32_t count, std::span<const uint8_t> planes) {
    std::string key(1, static_cast<char>(kind));
    key.append(reinterpret_cast<const char*>(planes.data()), planes.size());
    const auto [it, added] = index_.try_emplace(std::move(key), static_cast<uint32_t>(entries_.size()));
    if (added) entries_.push_back({count, &it->first});
    return it->second;
  }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, uint32_t> index_;
};

std::string channel_context(const Tide& tide, const TideChannel& channel) {
  return tide.name + " " + channel.target + "." + channel.property;
}

bool value_fits(const KeyValue& value, ChannelKind kind) {
  switch (kind) {
    case ChannelKind::Flag: return std::holds_alternative<Flag>(value);
    case ChannelKind::Text: return std::holds_alternative<Text>(value);
    // The numeric kinds; check_channel refuses unknown ones before it calls this. NaN and infinity
    // are refused, since they would spoil the range and the codes scaled to it.
    default: {
      const auto* numbers = std::get_if<Numbers>(&value);
      if (!numbers || numbers->size() != component_count(kind)) return false;
      for (float v : *numbers) {
        if (!std::isfinite(v)) return false;
      }
      return true;
    }
  }
}

// Returns the first failure, or nothing. The kind is checked first, since the later checks and
// messages depend on it through kind_name, bits_allowed and component_count.
std::optional<Failure> check_channel(const Tide& tide, const TideChannel& channel) {
  const auto kind_byte = static_cast<uint8_t>(channel.kind);
  if (kind_byte > kLastChannelKind) {
    return fail(channel_context(tide, channel) + ": unknown kind " + num(kind_byte));
  }
  const std::string kind(kind_name(channel.kind));
  if (!bits_allowed(channel.kind, channel.bits)) {
    return fail(channel_context(tide, channel) + ": bits " + num(channel.bits) + ", not right for " + kind);
  }
  const bool colour = channel.kind == ChannelKind::Colour3 || channel.kind == ChannelKind::Colour4;
  if (channel.blend != 0 && !colour) {
    return fail(channel_context(tide, channel) + ": an hsv blend on a " + kind + " channel");
  }
  // The reader knows only the ordinary and the hsv blend.
  if (channel.blend > kHsvBlend) {
    return fail(channel_context(tide, channel) + ": blend " + num(channel.blend) + ", not right for " + kind);
  }
  for (size_t k = 0; k < channel.keys.size(); ++k) {
    const TideKey& key = channel.keys[k];
    if (!value_fits(key.value, channel.kind)) {
      return fail(channel_context(tide, channel) + ": key " + num(k) + "'s value " + key_value_text(key.value) +
                  " is not a " + kind);
    }
    // Equal times pass, so 0, 0.5, 0.5 is in order. The finite test is needed as well: a NaN
    // compares false either way and would slip through the comparison.
    if (!std::isfinite(key.time) || (k > 0 && key.time < channel.keys[k - 1].time)) {
      return fail(channel_context(tide, channel) + ": key " + num(k) + "'s time " + detail::plain_float_text(key.time) +
                  " is out of order");
    }
    if (key.ease >= kEaseCodes) {
      return fail(channel_context(tide, channel) + ": key " + num(k) + "'s ease " + num(key.ease) +
                  " is not an ease code");
    }
  }
  return std::nullopt;
}

// The first key must be at 0, the time the reader gives to a constant channel's one key. Values
// are compared before quantising, and -0 equals 0. A channel without keys is not constant, so
// write_channel can rely on a first key.
bool is_constant(const TideChannel& channel) {
  if (channel.keys.empty() || channel.keys[0].time != 0) return false;
  const KeyValue& first = channel.keys[0].value;
  for (const TideKey& key : channel.keys) {
    if (!(key.value == first)) return false;
  }
  return true;
}

// Times are stored as ticks only if all of them fit: at rate 30, 0 and 0.5 become ticks 0 and 15,
// but adding 0.51, which is tick 15.3, turns the whole array to seconds.
uint32_t choose_times(const Tide& tide, const TideChannel& channel, TimesTable& table) {
  if (is_constant(channel)) return kConstantTimes;
  std::vector<float> times(channel.keys.size());
  for (size_t k = 0; k < times.size(); ++k) times[k] = channel.keys[k].time;
  const auto count = static_cast<uint32_t>(times.size());
  std::optional<std::vector<uint16_t>> ticks;
  // The reader refuses ticks at a rate of zero or below.
  if (tide.rate > 0) ticks = seconds_to_ticks(times, tide.rate);
  Writer values;
  if (ticks) {
    for (uint16_t t : *ticks) values.u16(t);
    // The bytes are regrouped by position, so ticks 0 and 15 are stored as 0, 15, 0, 0. Channels
    // with the same result share one array.
    return table.add(0, count, shuffle_bytes(values.bytes, 2));
  }
  for (float t : times) values.f32(t);
  return table.add(1, count, shuffle_bytes(values.bytes, 4));
}

// Only uniform 0 and uniform 1 have a shorthand; uniform 3 still gives mode 2, with one byte per
// key. No keys give mode 0.
uint8_t ease_mode(std::span<const TideKey> keys) {
  bool all0 = true, all1 = true;
  for (const TideKey& key : keys) {
    all0 = all0 && key.ease == 0;
    all1 = all1 && key.ease == 1;
  }
  return all0 ? 0 : all1 ? 1 : 2;
}

void write_channel(const TideChannel& channel, uint32_t times_index, const StringTable& strings, Writer& out) {
  const bool constant = times_index == kConstantTimes;
  const std::span<const TideKey> keys(channel.keys.data(), constant ? 1 : channel.keys.size());
  // The reader accepts a constant channel only with ease mode 0.
  const uint8_t eases = constant ? 0 : ease_mode(keys);
  out.u32(strings.index_of(channel.target));
  out.u32(strings.index_of(channel.property));
  out.u8(static_cast<uint8_t>(channel.kind));
  out.u8(channel.blend);
  out.u8(channel.bits);
  out.u8(eases);
  out.u32(times_index);
  out.u32(static_cast<uint32_t>(keys.size()));

  const size_t components = component_count(channel.kind);
  std::array<float, 4> mins{}, maxs{};
  if (has_ranges(channel.kind)) {
    // Starting from the opposite infinities lets the first key set both ends; keys -1 and 3 give
    // the range -1..3.
    mins.fill(std::numeric_limits<float>::infinity());
    maxs.fill(-std::numeric_limits<float>::infinity());
    for (const TideKey& key : keys) {
      const Numbers& n = std::get<Numbers>(key.value);
      for (size_t c = 0; c < components; ++c) {
        if (n[c] < mins[c]) mins[c] = n[c];
        if (n[c] > maxs[c]) maxs[c] = n[c];
      }
    }
    for (size_t c = 0; c < components; ++c) out.f32(mins[c]);
    for (size_t c = 0; c < components; ++c) out.f32(maxs[c]);
  }

  // This must equal the number of bytes each key appends below, or the planes would mix bytes from
  // different positions.
  const size_t w = value_width(channel.kind, channel.bits);
  Writer records;
  records.bytes.reserve(w * keys.size());
  for (const TideKey& key : keys) {
    switch (channel.kind) {
      case ChannelKind::Rotation: {
        const Numbers& n = std::get<Numbers>(key.value);
        records.append(pack_quaternion({n[0], n[1], n[2], n[3]}, channel.bits).view());
        break;
      }
      case ChannelKind::Flag: records.u8(std::get<Flag>(key.value).value ? 1 : 0); break;
      case ChannelKind::Text: records.u32(strings.index_of(std::get<Text>(key.value).value)); break;
      default: {
        const Numbers& n = std::get<Numbers>(key.value);
        for (size_t c = 0; c < components; ++c) {
          // Each component takes two bytes whatever the bits, so a Vector3 at 8 bits still takes
          // six bytes a key.
          records.u16(quantize_component(n[c], mins[c], maxs[c], channel.bits));
        }
        break;
      }
    }
  }
  out.u32(static_cast<uint32_t>(records.bytes.size()));
  out.append(shuffle_bytes(records.bytes, w));
  // The reader expects ease bytes only in mode 2; written in another mode, they would be taken for
  // the fields that follow.
  if (eases == 2) {
    for (const TideKey& key : keys) out.u8(key.ease);
  }
}

}  // namespace

Result<std::vector<uint8_t>> pack_tides(std::span<const Tide> tides) {
  StringTable strings;
  for (const Tide& tide : tides) {
    // The reader knows only flag bit 0.
    if (tide.flags > 1) return fail(tide.name + ": flags " + num(tide.flags) + ", not 0 or 1");
    // All of a tide's channels are checked before its strings are interned, as std::get below
    // throws on a Text channel's key that holds another type.
    for (const TideChannel& channel : tide.channels) {
      if (auto failure = check_channel(tide, channel)) return *failure;
    }
    strings.intern(tide.name);
    for (const TideChannel& channel : tide.channels) {
      strings.intern(channel.target);
      strings.intern(channel.property);
      if (channel.kind != ChannelKind::Text) continue;
      for (const TideKey& key : channel.keys) strings.intern(std::get<Text>(key.value).value);
    }
    for (const TideLabel& label : tide.labels) strings.intern(label.name);
  }

  // The times table goes ahead of the tides in the blob, so each channel's choice is made first
  // and kept in times_of by tide and channel position.
  TimesTable times;
  std::vector<std::vector<uint32_t>> times_of(tides.size());
  for (size_t t = 0; t < tides.size(); ++t) {
    for (const TideChannel& channel : tides[t].channels) {
      times_of[t].push_back(choose_times(tides[t], channel, times));
    }
  }

  Writer out;
  out.u32(static_cast<uint32_t>(strings.strings().size()));
  for (std::string_view s : strings.strings()) {
    // Checked ahead of the cast to u16, which would cut 65,536 to 0.
    if (s.size() > kMaxStringBytes) {
      return fail("a string of " + num(s.size()) + " bytes, longer than 65,535");
    }
    // The reader refuses such a table, and the blob would be lost.
    if (!detail::is_utf8(s)) return fail("a string of " + num(s.size()) + " bytes, not UTF-8");
    out.u16(static_cast<uint16_t>(s.size()));
    out.append(std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
  }

  out.u32(static_cast<uint32_t>(times.entries().size()));
  for (const TimesTable::Entry& entry : times.entries()) {
    // The key's first byte is the kind and the rest the planes, so it is split again here.
    out.u8(static_cast<uint8_t>((*entry.key)[0]));
    out.u32(entry.count);
    out.append(std::span(reinterpret_cast<const uint8_t*>(entry.key->data()) + 1, entry.key->size() - 1));
  }

  out.u32(static_cast<uint32_t>(tides.size()));
  for (size_t t = 0; t < tides.size(); ++t) {
    const Tide& tide = tides[t];
    out.u32(strings.index_of(tide.name));
    out.f32(tide.rate);
    out.f32(tide.duration);
    out.u8(tide.flags);
    // Three reserved bytes; the reader refuses a tide where one is set.
    out.u8(0);
    out.u8(0);
    out.u8(0);
    out.u32(static_cast<uint32_t>(tide.channels.size()));
    for (size_t c = 0; c < tide.channels.size(); ++c) {
      write_channel(tide.channels[c], times_of[t][c], strings, out);
    }
    out.u32(static_cast<uint32_t>(tide.labels.size()));
    for (const TideLabel& label : tide.labels) {
      out.f32(label.value);
      out.u32(strings.index_of(label.name));
    }
  }
  // A member is not moved implicitly on return, so without std::move the whole blob would be
  // copied.
  return std::move(out.bytes);
}

}  // namespace ferrowind
