// The data URIs of glTF buffers and images, and the media type a URI implies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"

namespace vantolin::core {

// The bytes of a data URI: base64 (read leniently: "-" and "_" count as "+" and "/",
// other characters are skipped, "=" ends it) when the URI says "base64", else the payload
// as it stands. A URI without "data:" names a separate file, which is refused.
Result<std::vector<std::uint8_t>> decode_data_uri(std::string_view uri, std::string_view context);

// "image/{tail}" for the URI's media subtype or file extension ("image/jpeg" for jpg and
// jpeg; the case is kept); empty when the URI gives no tail.
std::string image_mime_from_uri(std::string_view uri);

}  // namespace vantolin::core
