// The forms of the dither section and the Bayer matrix sizes.
#include "vantolin-core/common/settings/dither_settings.h"

#include "vantolin-core/common/settings/image_fields.h"

namespace vantolin::core {

// Passes whole DitherSettings records to the shared record codec for their JSON and diagnostic
// forms, and maps each BayerMatrix to its side or its name and a side back to its matrix.
nlohmann::json DitherSettings::to_json() const { return settings_codec::record_to_json(*this); }

Result<DitherSettings> DitherSettings::from_json(const nlohmann::json& value) {
  return settings_codec::record_from_json<DitherSettings>(value);
}

std::string DitherSettings::diagnostic_text() const { return settings_codec::record_diagnostic_text(*this); }

std::uint32_t bayer_matrix_size(BayerMatrix matrix) {
  switch (matrix) {
    case BayerMatrix::S2: return 2;
    case BayerMatrix::S4: return 4;
    case BayerMatrix::S8: return 8;
    case BayerMatrix::S16: return 16;
  }
  // Reached only by a value that matches no enumerator, such as one cast from a raw integer; it
  // gets the side of S4, the default matrix.
  return 4;
}

Result<BayerMatrix> bayer_matrix_from_size(std::uint32_t size) {
  switch (size) {
    case 2: return BayerMatrix::S2;
    case 4: return BayerMatrix::S4;
    case 8: return BayerMatrix::S8;
    case 16: return BayerMatrix::S16;
    // Refuses a side such as 6 instead of picking a neighbour.
    default: return fail("not a Bayer matrix size: " + std::to_string(size) + " (2, 4, 8 or 16)");
  }
}

std::string_view variant_name(BayerMatrix matrix) {
  switch (matrix) {
    case BayerMatrix::S2: return "S2";
    case BayerMatrix::S4: return "S4";
    case BayerMatrix::S8: return "S8";
    case BayerMatrix::S16: return "S16";
  }
  return "S4";
}

}  // namespace vantolin::core
