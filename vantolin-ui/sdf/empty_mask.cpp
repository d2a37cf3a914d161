// Why a distance field has no edge: the channel, inverted or not, is on one side of the threshold
// at every pixel, and which of the mask settings would give the image an edge.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "sdf/sdf.h"
#include "vantolin-core/common/settings/float_text.h"
#include "vantolin-ui/sdf/workspace.h"

namespace vantolin::ui {

namespace {

constexpr std::array<SdfChannel, 5> kChannels = {SdfChannel::Alpha, SdfChannel::Red, SdfChannel::Green,
                                                 SdfChannel::Blue, SdfChannel::Luma};

// The lowest and highest coverage of one channel, as the mask reads it (not inverted).
struct Span {
  float low = std::numeric_limits<float>::infinity();
  float high = -std::numeric_limits<float>::infinity();
};

// One pass over the pixels for every channel; the same arithmetic as the mask's own.
std::array<Span, 5> channel_spans(std::span<const std::uint8_t> rgba) {
  std::array<Span, 5> spans;
  const std::size_t count = rgba.size() / 4;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = rgba.data() + 4 * i;
    const float values[5] = {float(p[3]) / 255.0f, float(p[0]) / 255.0f, float(p[1]) / 255.0f, float(p[2]) / 255.0f,
                             (0.2126f * float(p[0]) + 0.7152f * float(p[1]) + 0.0722f * float(p[2])) / 255.0f};
    for (std::size_t c = 0; c < 5; ++c) {
      spans[c].low = std::min(spans[c].low, values[c]);
      spans[c].high = std::max(spans[c].high, values[c]);
    }
  }
  return spans;
}

// The span as the mask reads it, inverted or not.
Span read_as(Span span, bool invert) { return invert ? Span{1.0f - span.high, 1.0f - span.low} : span; }

// Inside is at or above the threshold: an edge needs a pixel on each side.
bool has_edge(Span span, float threshold) { return span.low < threshold && threshold <= span.high; }

// A short threshold that gives the span an edge: on the panel slider's steps of 0.01 when one
// does (halfway first, else the lowest step above the low end), else with more decimals; else the
// high end itself.
double threshold_within(Span span) {
  const auto gives_edge = [&](double t) { return has_edge(span, float(::sdf::threshold_used(t))); };
  for (double scale = 100; scale <= 1e6; scale *= 10) {
    const double halfway = std::round((double(span.low) + double(span.high)) / 2 * scale) / scale;
    if (gives_edge(halfway)) return halfway;
    const double above = (std::floor(double(span.low) * scale) + 1) / scale;
    if (gives_edge(above)) return above;
  }
  return span.high;
}

std::string joined_or(const std::vector<std::string_view>& words) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += i + 1 == words.size() ? " or " : ", ";
    out += words[i];
  }
  return out;
}

}  // namespace

std::optional<std::string> empty_mask_note(std::span<const std::uint8_t> rgba, const SdfSettings& settings) {
  if (rgba.size() < 4) return std::nullopt;
  const std::array<Span, 5> spans = channel_spans(rgba);
  const auto index =
      static_cast<std::size_t>(std::find(kChannels.begin(), kChannels.end(), settings.channel) - kChannels.begin());
  const std::size_t chosen = index < kChannels.size() ? index : 0;
  const float threshold = float(::sdf::threshold_used(settings.threshold));
  const Span read = read_as(spans[chosen], settings.invert);
  if (has_edge(read, threshold)) return std::nullopt;
  const bool inside = read.low >= threshold;
  // Padding is outside all round, so a mask that is all inside still has the padding's edge.
  if (inside && settings.padding > 0 && settings.output != SdfOutput::Plane) return std::nullopt;

  const std::string mask = std::string(sdf_channel_word(kChannels[chosen])) + (settings.invert ? " inverted" : "");
  std::string note = "The mask is empty: every pixel is " + std::string(inside ? "inside" : "outside") + " (its " +
                     mask + " is " + (inside ? "at or above" : "below") + " the threshold " +
                     core::plain_float_text(settings.threshold) + " everywhere), so the field has no edge.";

  std::vector<std::string> ways;
  std::vector<std::string_view> channels;
  for (std::size_t c = 0; c < kChannels.size(); ++c)
    if (c != chosen && has_edge(read_as(spans[c], settings.invert), threshold))
      channels.push_back(sdf_channel_word(kChannels[c]));
  if (!channels.empty()) ways.push_back("choose " + joined_or(channels) + " as the Channel");
  if (has_edge(read_as(spans[chosen], !settings.invert), threshold))
    ways.push_back(settings.invert ? "turn Invert off" : "turn Invert on");
  if (read.low < read.high) ways.push_back("set the Threshold to " + core::plain_float_text(threshold_within(read)));
  if (ways.empty())
    for (std::size_t c = 0; c < kChannels.size() && ways.empty(); ++c) {
      const Span other = read_as(spans[c], settings.invert);
      if (other.low < other.high)
        ways.push_back("choose " + std::string(sdf_channel_word(kChannels[c])) +
                       " as the Channel and set the Threshold to " + core::plain_float_text(threshold_within(other)));
    }
  if (ways.empty()) return note + " The image is one flat colour: no Channel, Invert or Threshold gives it an edge.";
  note += " For an edge, ";
  for (std::size_t i = 0; i < ways.size(); ++i) note += (i > 0 ? "; or " : "") + ways[i];
  return note + ".";
}

}  // namespace vantolin::ui
