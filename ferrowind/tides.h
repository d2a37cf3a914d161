// The ferrowind clip model: a tide holds channels, a channel holds keys in time order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/result.h"

namespace ferrowind {

template <class T>
using Result = vantolin::core::Result<T>;

// A key's list of numbers. Up to four are held inline, so the keys of vector, colour and
// rotation channels cost no heap block each; a longer list spills to the heap.
class Numbers {
 public:
  static constexpr size_t kInline = 4;

  Numbers() = default;
  Numbers(std::initializer_list<float> values) : Numbers(std::span<const float>(values.begin(), values.size())) {}
  explicit Numbers(std::span<const float> values) { assign(values); }
  Numbers(const Numbers& other) { assign(other.view()); }
  Numbers& operator=(const Numbers& other) {
    if (this != &other) assign(other.view());
    return *this;
  }
  Numbers(Numbers&& other) noexcept : size_(other.size_), inline_(other.inline_), spill_(std::move(other.spill_)) {
    other.size_ = 0;
  }
  Numbers& operator=(Numbers&& other) noexcept {
    if (this != &other) {
      size_ = other.size_;
      inline_ = other.inline_;
      spill_ = std::move(other.spill_);
      other.size_ = 0;
    }
    return *this;
  }
  ~Numbers() = default;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const float* data() const { return spill_ ? spill_.get() : inline_.data(); }
  float* data() { return spill_ ? spill_.get() : inline_.data(); }
  const float* begin() const { return data(); }
  const float* end() const { return data() + size_; }
  float operator[](size_t i) const { return data()[i]; }
  float& operator[](size_t i) { return data()[i]; }
  std::span<const float> view() const { return {data(), size_}; }
  // New elements are zero.
  void resize(size_t count);
  // Inline lists are set here, in the header, so that setting a key's value costs no call.
  void assign(std::span<const float> values) {
    if (values.size() > kInline) return assign_spilled(values);
    // A fixed-length loop: a short copy of a variable length would become a memcpy call.
    for (size_t i = 0; i < kInline; ++i) inline_[i] = i < values.size() ? values[i] : 0.0f;
    spill_.reset();
    size_ = static_cast<uint32_t>(values.size());
  }

  // Element-wise float equality: -0 equals 0, NaN equals nothing.
  friend bool operator==(const Numbers& a, const Numbers& b);

 private:
  void assign_spilled(std::span<const float> values);

  uint32_t size_ = 0;
  std::array<float, kInline> inline_{};
  std::unique_ptr<float[]> spill_;
};

struct Flag {
  bool value = false;
  friend bool operator==(const Flag&, const Flag&) = default;
};

struct Text {
  std::string value;
  friend bool operator==(const Text&, const Text&) = default;
};

// The value of a key, in this variant order.
using KeyValue = std::variant<Numbers, Flag, Text>;

// Stored as one byte; the codes are the enumerator values.
enum class ChannelKind : uint8_t {
  Number = 0,
  Vector2 = 1,
  Vector3 = 2,
  Vector4 = 3,
  Colour3 = 4,
  Colour4 = 5,
  Rotation = 6,
  Flag = 7,
  Text = 8,
};

inline constexpr uint8_t kLastChannelKind = 8;
// Ease codes run 0..25; the library stores and checks them only.
inline constexpr uint8_t kEaseCodes = 26;
// The hsv blend, allowed on Colour3 and Colour4 channels only.
inline constexpr uint8_t kHsvBlend = 1;

std::string_view kind_name(ChannelKind kind);
// Numbers per key: 1..4 for kinds Number..Rotation, 0 for Flag and Text.
size_t component_count(ChannelKind kind);
// Kinds Number..Colour4 store per-component minimums and maximums.
bool has_ranges(ChannelKind kind);
// Rotation 2..16, Flag and Text 0, every other kind 1..16.
bool bits_allowed(ChannelKind kind, uint8_t bits);
// Bytes of one key's value as stored; `bits` must be allowed for the kind.
size_t value_width(ChannelKind kind, uint8_t bits);

struct TideKey {
  KeyValue value;
  float time = 0;    // seconds
  uint8_t ease = 0;  // 0..25
  friend bool operator==(const TideKey&, const TideKey&) = default;
};

struct TideChannel {
  std::string target;    // the animated object
  std::string property;  // the animated property
  ChannelKind kind = ChannelKind::Number;
  uint8_t blend = 0;  // 0 ordinary, 1 hsv
  uint8_t bits = 0;   // quantisation width
  std::vector<TideKey> keys;
  friend bool operator==(const TideChannel&, const TideChannel&) = default;
};

struct TideLabel {
  std::string name;
  float value = 0;
  friend bool operator==(const TideLabel&, const TideLabel&) = default;
};

// One animation clip.
struct Tide {
  std::string name;
  float rate = 0;  // ticks per second; above zero key times may be stored as ticks
  float duration = 0;
  uint8_t flags = 0;  // 0 or 1
  std::vector<TideChannel> channels;
  std::vector<TideLabel> labels;
  friend bool operator==(const Tide&, const Tide&) = default;
};

// A key value as messages show it: Numbers([1.0, inf]), Flag(true), Text("walk").
std::string key_value_text(const KeyValue& value);

}  // namespace ferrowind
