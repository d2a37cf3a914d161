// The channel kinds: names, component counts, widths and allowed quantisation bits.
#include "ferrowind/quant.h"
#include "ferrowind/tides.h"

namespace ferrowind {

namespace {

struct KindRow {
  std::string_view name;
  uint8_t components;
  uint8_t min_bits, max_bits;
};

// Indexed by the enumerator's value, so the rows must stay in the order of ChannelKind. Flag and
// Text accept only 0 bits.
constexpr KindRow kKinds[] = {
    {"Number", 1, 1, 16},  {"Vector2", 2, 1, 16},  {"Vector3", 3, 1, 16}, {"Vector4", 4, 1, 16}, {"Colour3", 3, 1, 16},
    {"Colour4", 4, 1, 16}, {"Rotation", 4, 2, 16}, {"Flag", 0, 0, 0},     {"Text", 0, 0, 0},
};

const KindRow& row(ChannelKind kind) { return kKinds[static_cast<uint8_t>(kind)]; }

}  // namespace

std::string_view kind_name(ChannelKind kind) { return row(kind).name; }

size_t component_count(ChannelKind kind) { return row(kind).components; }

// Values 0 to 5 are Number to Colour4; adding or moving a kind means revisiting this bound.
bool has_ranges(ChannelKind kind) { return static_cast<uint8_t>(kind) <= 5; }

bool bits_allowed(ChannelKind kind, uint8_t bits) { return bits >= row(kind).min_bits && bits <= row(kind).max_bits; }

// Numeric components take a two-byte slot whatever their bits, so a Vector3 is 6 bytes. A Rotation
// does depend on bits: at 10 it takes (30 + 9) / 8 = 4.
size_t value_width(ChannelKind kind, uint8_t bits) {
  switch (kind) {
    case ChannelKind::Rotation: return packed_quaternion_size(bits);
    case ChannelKind::Flag: return 1;
    case ChannelKind::Text: return 4;
    default: return 2 * component_count(kind);
  }
}

}  // namespace ferrowind
