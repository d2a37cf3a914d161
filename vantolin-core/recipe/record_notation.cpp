// Value forms of the settings records in the notation: string lists, Bayer sizes, type names.
#include "vantolin-core/recipe/record_notation.h"

namespace vantolin::core::recipe_notation {

// Turns pieces of the settings notation into typed values and maps some settings type names to the
// enumeration names used for them. The two readers advance a shared NotationReader and return at
// the first failed step, passing its error on, so a caller gets either a whole value or an error.
// The name lookup stands apart and touches no reader.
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
  // An unlisted name comes back as the caller's own view, so it lives only as long as that text.
  return settings_type;
}

Result<std::vector<std::string>> read_string_list(NotationReader& r) {
  if (!r.eat('[')) return r.error("Expected a list of strings.");
  if (Result<void> e = r.enter(); !e) return fail(e.error());
  std::vector<std::string> list;
  while (true) {
    if (Result<void> s = r.skip_blank(); !s) return fail(s.error());
    // Tested before each item, which accepts both an empty list and a trailing comma, as in
    // `["a",]`.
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
  // Taken before the number is read, so that a rejected size such as 3 is reported from its first
  // digit.
  TextPosition start = r.position();
  Result<std::uint64_t> n = r.read_unsigned(std::numeric_limits<std::uint32_t>::max());
  if (!n) return fail(n.error());
  switch (*n) {
    case 2: return BayerMatrix::S2;
    case 4: return BayerMatrix::S4;
    case 8: return BayerMatrix::S8;
    case 16: return BayerMatrix::S16;
    default:
      return r.error_from(start,
                          "not a Bayer matrix size: " + std::to_string(*n) + " (2, 4, 8 or 16)");
  }
}

}  // namespace vantolin::core::recipe_notation
