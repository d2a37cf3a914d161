// Animation clips for HUBO: translation, rotation and scale tracks with the fewest bits per
// track that keep the tolerances, and a frame rate that puts every key on a frame.
#include <algorithm>
#include <cmath>
#include <limits>

#include "ferrowind/tides.h"
#include "ferrowind/quant.h"
#include "vantolin-core/model/cook/convert/steps.h"

namespace vantolin::core::cook_detail {

namespace {

// Turns each clip into a ferrowind tide, picking a bit count for each track from the settings.
// Values are narrowed to float first and the bit counts are worked out on those floats, the same
// numbers that go into the keys. A translation tolerance is divided by the scale of the node's
// parent, and that scale is returned beside the track. Once a clip's tracks are built, its pooled
// key times give the duration and the frame rate. Cubic tracks lose their tangents, which is
// summed up in one warning.
constexpr double kRadToDeg = 57.29577951308232;

// The first b in 2..13 whose worst packing error is within the tolerance, else 14.
std::uint8_t rotation_start_bits(double degrees) {
  // The bound roughly halves with each bit. For 1 degree, 5 bits give about 1.56 and 6 bits about
  // 0.78, so the answer is 6. A zero, negative or NaN tolerance meets none and gets 14.
  for (std::uint8_t b = 2; b <= 13; ++b) {
    const double threshold = 2 * std::sqrt(3.0) / (std::ldexp(1.0, b + 2) - 1) * kRadToDeg;
    if (degrees >= threshold) return b;
  }
  return 14;
}

// Packs in the library's way and decodes the smallest-three form again.
bool key_holds(std::span<const float> q, std::uint8_t bits, double degrees) {
  const ferrowind::PackedQuaternion packed = ferrowind::pack_quaternion({q[0], q[1], q[2], q[3]}, bits);
  std::uint64_t p = 0;
  // The packed bytes form one little-endian number: the two low bits name the component left out,
  // then the other three follow in x, y, z, w order, `bits` wide each. At 10 bits they start at 2,
  // 12 and 22.
  for (std::size_t i = 0; i < packed.size; ++i) p |= std::uint64_t{packed.bytes[i]} << (8 * i);
  const unsigned largest = static_cast<unsigned>(p & 3);
  const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
  const double m = static_cast<double>(mask);
  double r[4];
  double sum = 0;
  unsigned shift = 2;
  for (unsigned c = 0; c < 4; ++c) {
    if (c == largest) continue;
    // Codes from 0 to the mask spread over -0.7071 to 0.7071, as a component that is not the
    // largest of a unit quaternion cannot exceed 1/sqrt(2) in size.
    r[c] = static_cast<double>((p >> shift) & mask) * (1.4142135623730951 / m) - 0.7071067811865476;
    sum += r[c] * r[c];
    shift += bits;
  }
  r[largest] = std::sqrt(std::max(0.0, 1 - sum));
  const double qx = q[0], qy = q[1], qz = q[2], qw = q[3];
  const double len = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
  if (len == 0) return true;
  const double dot = std::abs(qx * r[0] + qy * r[1] + qz * r[2] + qw * r[3]);
  // The source may not be unit length, so the dot is divided by its length, and the cap at 1 keeps
  // acos in its domain. A NaN key fails at each width and sends its track to 16 bits.
  return degrees >= 2 * std::acos(std::min(dot / len, 1.0)) * kRadToDeg;
}

// The largest column length of the parent's upper 3 x 3; 1 when it is no positive normal number.
double translation_error_scale(const NodeWalk& walk, std::uint64_t node) {
  if (node >= walk.parent.size() || !walk.parent[node]) return 1;
  const Mat4& m = walk.world[*walk.parent[node]];
  double largest = 0;
  for (int c = 0; c < 3; ++c) {
    const double len = std::sqrt(m[4 * c] * m[4 * c] + m[4 * c + 1] * m[4 * c + 1] + m[4 * c + 2] * m[4 * c + 2]);
    if (len > largest) largest = len;
  }
  return std::isnormal(largest) && largest > 0 ? largest : 1;
}

std::uint8_t vector_track_bits(const TranslationPrecision& precision, std::span<const float> values, double scale) {
  if (const auto* bits = std::get_if<TranslationPrecision::Bits>(&precision.value)) {
    return std::clamp<std::uint8_t>(bits->count, 1, 16);
  }
  // One bit count serves all three axes, so the widest axis decides. NaN values are skipped, and
  // an axis holding nothing else adds no range.
  double range = 0;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (std::size_t i = axis; i < values.size(); i += 3) {
      if (std::isnan(values[i])) continue;
      lo = std::min<double>(lo, values[i]);
      hi = std::max<double>(hi, values[i]);
    }
    if (hi > lo) range = std::max(range, hi - lo);
  }
  if (!(range > 0) || !std::isfinite(range)) return 1;
  // Millimetres become units, then are divided by the parent's scale. With 1 mm, a scale of 2 and
  // a range of 1, the tolerance is 0.0005; half a step is about 0.00098 at 9 bits and 0.00049 at
  // 10, so 10 is chosen.
  const double tol = std::get<TranslationPrecision::Millimetres>(precision.value).value / 1000 / scale;
  if (!(tol > 0)) return 16;
  for (std::uint8_t n = 1; n <= 15; ++n) {
    if (tol >= (range / (std::ldexp(1.0, n) - 1)) * 0.5) return n;
  }
  return 16;
}

std::string track_target_name(const JsonObject& root, std::uint64_t node) {
  const JsonValue* nodes = root.get("nodes");
  const JsonArray* list = nodes ? nodes->if_array() : nullptr;
  if (list && node < list->size()) {
    const JsonValue* name = (*list)[node].get("name");
    if (name && name->if_string()) return name->if_string()->text;
  }
  return "node_" + std::to_string(node);
}

}  // namespace

std::uint8_t rotation_track_bits(const RotationPrecision& precision, std::span<const float> values) {
  if (const auto* bits = std::get_if<RotationPrecision::Bits>(&precision.value)) {
    return std::clamp<std::uint8_t>(bits->count, 2, 16);
  }
  const double degrees = std::get<RotationPrecision::Degrees>(precision.value).value;
  const std::uint8_t start = rotation_start_bits(degrees);
  if (values.size() < 4) return start;
  // The start comes from the worst case formula; the real keys then decide whether more bits are
  // needed. 16 is returned without a test.
  for (std::uint8_t b = start; b <= 15; ++b) {
    bool all = true;
    for (std::size_t k = 0; k + 3 < values.size() && all; k += 4) all = key_holds(values.subspan(k, 4), b, degrees);
    if (all) return b;
  }
  return 16;
}

float clip_frame_rate(std::span<const double> times) {
  if (times.empty()) return 30;
  // The order is the preference. A key at 0.125 s falls on frame 3.75 at 30 and on frame 3 at 24,
  // so 24 is taken. Frame numbers must fit 16 bits, and 0.001 of a frame absorbs rounding.
  for (double rate : {30.0, 24.0, 60.0, 25.0, 50.0, 120.0, 15.0}) {
    const bool fits = std::all_of(times.begin(), times.end(), [&](double t) {
      const double x = t * rate;
      const double r = std::round(x);
      return r >= 0 && r <= 65535 && std::abs(x - r) < 0.001;
    });
    if (fits) return static_cast<float>(rate);
  }
  return 30;
}

ClipConversion convert_clips(std::span<const AnimClip> clips, const JsonObject& root, const NodeWalk& walk,
                             const HuboSettings& settings, std::vector<std::string>& warnings) {
  ClipConversion out;
  std::uint64_t morph_tracks = 0, cubic_tracks = 0;
  for (const AnimClip& clip : clips) {
    ferrowind::Tide tide;
    tide.name = clip.name;
    std::vector<double> scales;
    std::vector<double> times;
    for (const AnimChannel& channel : clip.channels) {
      ferrowind::ChannelKind kind;
      std::size_t width;
      if (channel.path.is<TargetPath::Translation>() || channel.path.is<TargetPath::Scale>()) {
        kind = ferrowind::ChannelKind::Vector3;
        width = 3;
      } else if (channel.path.is<TargetPath::Rotation>()) {
        kind = ferrowind::ChannelKind::Rotation;
        width = 4;
      } else {
        ++morph_tracks;
        continue;
      }
      if (channel.times.empty()) continue;
      std::vector<float> values;
      if (channel.interpolation.is_cubic()) {
        ++cubic_tracks;
        const std::size_t c = channel.components;
        for (std::size_t k = 0; k < channel.times.size(); ++k) {
          // A cubic key stores in-tangent, value and out-tangent, `c` numbers each. With c = 3,
          // key 1 has its value at 12 to 14.
          for (std::size_t i = c * (3 * k + 1); i < c * (3 * k + 2) && i < channel.values.size(); ++i) {
            values.push_back(static_cast<float>(channel.values[i]));
          }
        }
      } else {
        values.reserve(channel.values.size());
        for (double v : channel.values) values.push_back(static_cast<float>(v));
      }
      const double scale = channel.path.is<TargetPath::Translation>() ? translation_error_scale(walk, channel.node) : 1;
      const std::uint8_t bits = kind == ferrowind::ChannelKind::Rotation
                                    ? rotation_track_bits(settings.rotations, values)
                                    : vector_track_bits(settings.translations, values, scale);
      const bool step = std::holds_alternative<Interpolation::Step>(channel.interpolation.kind);
      ferrowind::TideChannel track;
      track.target = track_target_name(root, channel.node);
      track.property = std::string(channel.path.word());
      track.kind = kind;
      track.bits = bits;
      // A short value list yields whole keys only, which keeps the read below inside `values`.
      const std::size_t keys = std::min(values.size() / width, channel.times.size());
      track.keys.reserve(keys);
      for (std::size_t k = 0; k < keys; ++k) {
        ferrowind::TideKey key;
        key.value = ferrowind::Numbers(std::span<const float>(values.data() + k * width, width));
        key.time = static_cast<float>(channel.times[k]);
        // A held key eases as a step.
        key.ease = step ? 1 : 0;
        track.keys.push_back(std::move(key));
        times.push_back(channel.times[k]);
      }
      tide.channels.push_back(std::move(track));
      // Pushed together with the channel, so scales and channels share one index.
      scales.push_back(scale);
    }
    double duration = 0;
    for (double t : times) {
      if (t > duration) duration = t;
    }
    tide.duration = static_cast<float>(duration);
    tide.rate = clip_frame_rate(times);
    // A clip whose tracks were all left out is still added, with duration 0 and rate 30, so clip
    // positions match the input.
    out.clips.push_back(std::move(tide));
    out.scales.push_back(std::move(scales));
  }
  if (morph_tracks > 0) warnings.push_back(std::to_string(morph_tracks) + " morph-weight track(s) are left out");
  if (cubic_tracks > 0) {
    warnings.push_back(std::to_string(cubic_tracks) +
                       " cubic-spline track(s) keep their keys' values and run straight between them");
  }
  return out;
}

}  // namespace vantolin::core::cook_detail
