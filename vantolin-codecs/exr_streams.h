// Memory streams for the OpenEXR library (a read-only view of file bytes, a growing output buffer), and
// the one place its exceptions become messages.
#pragma once

#include <OpenEXR/IexBaseExc.h>
#include <OpenEXR/ImfIO.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"

namespace vantolin::codecs::detail {

class MemoryInput final : public Imf::IStream {
 public:
  explicit MemoryInput(std::span<const uint8_t> bytes) : Imf::IStream("memory"), bytes_(bytes) {}

  bool read(char out[], int n) override {
    if (n < 0 || pos_ > bytes_.size() || bytes_.size() - pos_ < static_cast<size_t>(n)) {
      throw Iex::InputExc("The file ends too early.");
    }
    std::memcpy(out, bytes_.data() + pos_, static_cast<size_t>(n));
    pos_ += static_cast<size_t>(n);
    return pos_ < bytes_.size();
  }
  uint64_t tellg() override { return pos_; }
  void seekg(uint64_t pos) override { pos_ = pos; }  // checked by the next read

 private:
  std::span<const uint8_t> bytes_;
  uint64_t pos_ = 0;
};

class MemoryOutput final : public Imf::OStream {
 public:
  MemoryOutput() : Imf::OStream("memory") {}

  void write(const char in[], int n) override {
    if (n <= 0) return;
    if (bytes_.size() < pos_ + static_cast<size_t>(n)) bytes_.resize(pos_ + static_cast<size_t>(n));
    std::memcpy(bytes_.data() + pos_, in, static_cast<size_t>(n));
    pos_ += static_cast<size_t>(n);
  }
  uint64_t tellp() override { return pos_; }
  void seekp(uint64_t pos) override { pos_ = pos; }

  std::vector<uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t pos_ = 0;
};

// Runs `work`; whatever the library throws becomes `start` followed by its description.
template <class Work>
auto without_exceptions(std::string_view start, Work&& work) -> decltype(work()) {
  const auto failure = [&](std::string_view why) { return core::fail(std::string(start) + std::string(why)); };
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return failure("out of memory");
  } catch (const std::exception& e) {
    return failure(e.what());
  } catch (...) {
    return failure("the OpenEXR library failed");
  }
}

}  // namespace vantolin::codecs::detail
