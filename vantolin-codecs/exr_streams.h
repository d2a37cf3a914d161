// Memory streams for the OpenEXR library: a read-only view of file bytes and a growing output buffer.
#pragma once

#include <OpenEXR/IexBaseExc.h>
#include <OpenEXR/ImfIO.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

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

}  // namespace vantolin::codecs::detail
