// Writing a failure into the caller's error buffer (detail of the bridge functions).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace vantolin::draco_bridge::detail {

// The first size − 1 bytes of the message and a zero; nothing without a buffer.
inline void write_error(std::string_view message, char* error, std::size_t error_size) {
  if (!error || error_size == 0) return;
  const std::size_t n = std::min(message.size(), error_size - 1);
  std::memcpy(error, message.data(), n);
  error[n] = '\0';
}

}  // namespace vantolin::draco_bridge::detail
