// Data URIs of glTF buffers and images: lenient base64, and media types from URIs.
#include "vantolin-core/model/gltf/read/data_uri.h"

namespace vantolin::core {

namespace {

// The six bits of a base64 character, either alphabet; -1 for any other character.
int base64_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  // The alphabet runs on from one range to the next: 'Z' is 25, 'a' is 26, 'z' is 51 and '0' is
  // 52.
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

std::vector<std::uint8_t> decode_base64(std::string_view text) {
  std::vector<std::uint8_t> out;
  // Four characters make three bytes, and the extra 3 covers an incomplete last group: 10
  // characters reserve 9 bytes where 7 are needed.
  out.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t bits = 0;
  int held = 0;
  for (unsigned char c : text) {
    if (c == '=') break;
    const int v = base64_value(c);
    if (v < 0) continue;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    held += 6;
    // For "TWFu", 'T' (19) and 'W' (22) give 12 bits with the value 1238; shifting by 4 yields 77,
    // the byte 'M', and the low 4 bits (6) wait for the next character. Bits left over at the end
    // are dropped.
    if (held >= 8) {
      held -= 8;
      out.push_back(static_cast<std::uint8_t>(bits >> held));
      bits &= (1u << held) - 1;
    }
  }
  return out;
}

bool is_word_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

Result<std::vector<std::uint8_t>> decode_data_uri(std::string_view uri, std::string_view context) {
  if (uri.find("data:") == std::string_view::npos) {
    return fail(std::string(context) + ": \"" + std::string(uri) +
                "\" is a separate file; only a GLB's own buffer and data URIs can be read here.");
  }
  const std::size_t comma = uri.find(',');
  if (comma == std::string_view::npos) return fail(std::string(context) + ": a data URI with no data.");
  std::string_view payload = uri.substr(comma + 1);
  // The data ends at a second comma if there is one. Without one, find returns npos and substr
  // keeps the whole payload.
  payload = payload.substr(0, payload.find(','));
  if (uri.find("base64") != std::string_view::npos) return decode_base64(payload);
  return std::vector<std::uint8_t>(payload.begin(), payload.end());
}

std::string image_mime_from_uri(std::string_view uri) {
  std::string_view tail;
  constexpr std::string_view kImage = "data:image/";
  if (uri.starts_with(kImage)) {
    std::size_t end = kImage.size();
    while (end < uri.size() && is_word_char(uri[end])) ++end;
    // For "data:image/png;base64,..." the scan stops at the semicolon and leaves "png".
    tail = uri.substr(kImage.size(), end - kImage.size());
  } else if (uri.starts_with("data:model/gltf+json")) {
    tail = "gltf";
  } else if (uri.starts_with("data:model/gltf-binary")) {
    tail = "glb";
  } else if (uri.starts_with("data:application/")) {
    tail = "bin";
  } else {
    tail = uri;
    // The folders are cut off before the dot is looked for, so a dot in a folder name is not taken
    // for the extension.
    const std::size_t slash = tail.find_last_of("/\\");
    if (slash != std::string_view::npos) tail.remove_prefix(slash + 1);
    const std::size_t dot = tail.rfind('.');
    if (dot != std::string_view::npos) tail.remove_prefix(dot + 1);
  }
  if (tail.empty()) return {};
  if (tail == "jpg" || tail == "jpeg") return "image/jpeg";
  return "image/" + std::string(tail);
}

}  // namespace vantolin::core
