// Value forms of the settings records in the notation: string lists, Bayer sizes, type names.
#include "vantolin-core/common/recipe/record_notation.h"

namespace vantolin::core::recipe_notation {

// Reads the field values that need a small parser of their own: string lists, matrix sizes, signed
// 32-bit numbers and payloads in parentheses. Each reader starts at the reader's current position
// and returns the value or the first error; nothing here rewinds, so after an error the text
// already taken stays taken. The bracketed forms pair enter() after the opening bracket with
// leave() after the closing one. The name table serves error messages only by mapping one type
// name to another: "SdfMask" gives "MaskEdge", and a name not in the table comes back as the same
// view, still owned by the caller.
std::string_view enumeration_name(std::string_view settings_type) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> renamed = {{
      {"ChannelStorage", "AlphaStorage"},
      {"ResizeEdge", "EdgeMode"},
      {"PaletteMethod", "SplitMethod"},
      {"PaletteSpace", "MetricSpace"},
      {"SdfChannel", "MaskChannel"},
      {"SdfMask", "MaskEdge"},
      {"SdfMethod", "DistanceMethod"},
      {"SdfDownscale", "DownscaleFilter"},
      {"MeshFormat", "ModelFormat"},
      {"VertexReorder", "Reorder"},
  }};
  for (const auto& [from, to] : renamed) {
    if (from == settings_type) return to;
  }
  return settings_type;
}

Result<std::vector<std::string>> read_string_list(NotationReader& r) {
  if (!r.eat('[')) return r.error("Expected a list of strings.");
  if (Result<void> e = r.enter(); !e) return fail(e.error());
  std::vector<std::string> list;
  while (true) {
    if (Result<void> s = r.skip_blank(); !s) return fail(s.error());
    // Tested before an item is read, so `[]` gives an empty list, and `["a",]` gives one item
    // because the comma leads back to this test.
    if (r.eat(']')) break;
    Result<std::string> item = r.read_string();
    if (!item) return fail(item.error());
    list.push_back(std::move(*item));
    if (Result<void> s = r.skip_blank(); !s) return fail(s.error());
    if (r.eat(',')) continue;
    if (r.eat(']')) break;
    return r.error("Expected `,` or `]`.");
  }
  r.leave();
  return list;
}

Result<BayerMatrix> read_bayer_matrix(NotationReader& r) {
  // Kept so that a number that parses but is no size, such as 3, is reported from where it began
  // and not from after it.
  TextPosition start = r.position();
  Result<std::uint64_t> n = r.read_unsigned(std::numeric_limits<std::uint32_t>::max());
  if (!n) return fail(n.error());
  switch (*n) {
    case 2: return BayerMatrix::S2;
    case 4: return BayerMatrix::S4;
    case 8: return BayerMatrix::S8;
    case 16: return BayerMatrix::S16;
    default: return r.error_from(start, "not a Bayer matrix size: " + std::to_string(*n) + " (2, 4, 8 or 16)");
  }
}

Result<std::int32_t> read_i32(NotationReader& r) {
  TextPosition start = r.position();
  // Read as a general value first, because its kind decides which limit matters. 2147483648 as
  // UInt fails the upper test, and -2147483648 as Int just passes the lower one. A value of any
  // other kind falls through to the error.
  Result<RecipeValue> n = r.read_value();
  if (!n) return fail(n.error());
  if (n->kind() == RecipeKind::UInt &&
      n->as_uint() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    return static_cast<std::int32_t>(n->as_uint());
  }
  if (n->kind() == RecipeKind::Int && n->as_int() >= std::numeric_limits<std::int32_t>::min()) {
    return static_cast<std::int32_t>(n->as_int());
  }
  return r.error_from(start, "Expected a whole number from -2147483648 to 2147483647.");
}

Result<void> read_payload(NotationReader& r, std::string_view variant, const std::function<Result<void>()>& read) {
  if (Result<void> s = r.skip_blank(); !s) return s;
  if (!r.eat('(')) return r.error("Expected `(` after `" + std::string(variant) + "`.");
  if (Result<void> e = r.enter(); !e) return e;
  if (Result<void> s = r.skip_blank(); !s) return s;
  // The callback takes the payload alone and returns just success or failure, so it has to store
  // the value itself through what it captures.
  if (Result<void> value = read(); !value) return value;
  if (Result<void> s = r.skip_blank(); !s) return s;
  // One trailing comma is allowed: `(5,)` passes, while in `(5,,)` the second comma meets the test
  // for `)` and fails.
  if (r.eat(',')) {
    if (Result<void> s = r.skip_blank(); !s) return s;
  }
  if (!r.eat(')')) return r.error("Expected closing `)` of `" + std::string(variant) + "(`.");
  r.leave();
  return ok();
}

Result<double> read_crease(NotationReader& r, UnknownKeys& unknown, const KeyPath& path) {
  static constexpr std::array<std::string_view, 1> keys = {"crease"};
  if (Result<void> s = r.skip_blank(); !s) return fail(s.error());
  if (!r.eat('(')) return r.error("Expected `(` after `rebuild`.");
  if (Result<void> e = r.enter(); !e) return fail(e.error());
  // Stays empty until the key is met, which tells a missing crease from one written as 0.
  std::optional<double> crease;
  Result<void> fields = r.read_fields("rebuild", keys, path, unknown, [&](std::size_t, const KeyPath&) -> Result<void> {
    Result<double> x = r.read_f64();
    if (!x) return fail(x.error());
    crease = *x;
    return ok();
  });
  if (!fields) return fail(fields.error());
  if (!crease) return r.error("Missing field `crease` of `rebuild`.");
  // Reading the fields stops in front of the `)`, so it is taken here.
  if (!r.eat(')')) return r.error("Expected closing `)` of `rebuild(`.");
  r.leave();
  return *crease;
}

}  // namespace vantolin::core::recipe_notation
