// Key times as 16-bit ticks of 1/rate seconds, used when every time sits on the tick grid.
#include <cmath>

#include "ferrowind/quant.h"

namespace ferrowind {

namespace {

// How far from a whole tick a time may sit and still count as on the grid.
constexpr double kGridSlack = 0.001;
constexpr double kLastTick = 65535;

}  // namespace

std::optional<std::vector<uint16_t>> seconds_to_ticks(std::span<const float> times, float rate) {
  std::vector<uint16_t> ticks;
  ticks.reserve(times.size());
  for (const float t : times) {
    const double x = static_cast<double>(t) * static_cast<double>(rate);
    const double r = std::round(x);  // halves away from zero
    if (!(std::fabs(x - r) < kGridSlack && r >= 0 && r <= kLastTick)) return std::nullopt;
    ticks.push_back(static_cast<uint16_t>(r));
  }
  return ticks;
}

std::vector<float> ticks_to_seconds(std::span<const double> values, bool ticks, float rate) {
  std::vector<float> out(values.size());
  const double divisor = rate;
  for (size_t i = 0; i < values.size(); ++i) {
    out[i] = static_cast<float>(ticks ? values[i] / divisor : values[i]);
  }
  return out;
}

}  // namespace ferrowind
