// The Animations workspace's start-up variables: the chosen animation and a decimation for every clip.
#include "vantolin-ui/animations/start_env.h"

#include <charconv>
#include <cstdlib>

namespace vantolin::ui {

namespace {

std::optional<std::uint64_t> index_of(const std::string& text) {
  std::string_view digits(text);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// A decimal with an optional sign, fraction and exponent, nothing around it.
std::optional<double> number_of(const std::string& text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++exponent;
    if (exponent == 0) return std::nullopt;
  }
  if (i != n) return std::nullopt;
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

void apply_start_animation(AnimationsWorkspace& animations, const std::optional<std::string>& index) {
  if (!index) return;
  const std::optional<std::uint64_t> value = index_of(*index);
  if (!value) return;
  animations.animation_index = *value;
  animations.playhead = 0;
  animations.playing = true;
}

void apply_start_anim_decimate(AnimationsWorkspace& animations, const std::optional<std::string>& number) {
  if (!number) return;
  const std::optional<double> value = number_of(*number);
  if (!value) return;
  std::vector<std::uint64_t> ids;
  for (const ClipEntry& clip : animations.clips) ids.push_back(clip.id);
  for (std::uint64_t id : ids) {
    core::AnimationOptimizeSettings settings = find_clip(animations, id)->settings;
    settings.rot_deg = *value;
    settings.decimate = true;
    settings.quantize_rotations = true;
    set_clip_settings(animations, id, std::move(settings));
  }
}

}  // namespace vantolin::ui
