// Small clips of every channel kind, as seeds for the fuzz targets that read tides.
#pragma once

#include <string>
#include <vector>

#include "ferrowind/packed.h"
#include "ferrowind/tides.h"

namespace ferrowind::fuzzing {

// A walk with number, vector, colour and rotation channels (eased and hsv-blended keys, ticks)
// and a label, a clip of flags and texts, and an empty clip.
inline std::vector<Tide> sample_tides() {
  // At rate 30 a tick is 1/30 s, so the keys at 0.5 and 1 fall on ticks 15 and 30.
  Tide walk{.name = "walk", .rate = 30, .duration = 1, .flags = 1};
  walk.channels.push_back({.target = "hips",
                           .property = "height",
                           .kind = ChannelKind::Number,
                           .bits = 12,
                           .keys = {{Numbers{0.0f}, 0, 0}, {Numbers{0.5f}, 0.5f, 3}, {Numbers{0.0f}, 1, 25}}});
  walk.channels.push_back({.target = "hips",
                           .property = "offset",
                           .kind = ChannelKind::Vector2,
                           .bits = 16,
                           .keys = {{Numbers{0, 1}, 0, 0}, {Numbers{2, -1}, 1, 1}}});
  // A third of a second is tick 10, but an f32 can't hold it exactly, so this key tests the
  // rounding to the tick grid.
  walk.channels.push_back({.target = "hips",
                           .property = "position",
                           .kind = ChannelKind::Vector3,
                           .bits = 16,
                           .keys = {{Numbers{0, 0, 0}, 0, 0}, {Numbers{1, 2, 3}, 1 / 3.0f, 0}}});
  // The one channel that sets blend.
  walk.channels.push_back({.target = "skin",
                           .property = "tint",
                           .kind = ChannelKind::Colour3,
                           .blend = 1,
                           .bits = 8,
                           .keys = {{Numbers{1, 0, 0}, 0, 0}, {Numbers{0, 0, 1}, 1, 0}}});
  // A single key with four equal components, so no component varies over the channel.
  walk.channels.push_back({.target = "skin",
                           .property = "glow",
                           .kind = ChannelKind::Colour4,
                           .bits = 4,
                           .keys = {{Numbers{1, 1, 1, 1}, 0, 0}}});
  // Identity, then a quarter turn about y. 0.7071 is rounded, so the second quaternion's length is
  // slightly below 1.
  walk.channels.push_back({.target = "head",
                           .property = "rotation",
                           .kind = ChannelKind::Rotation,
                           .bits = 10,
                           .keys = {{Numbers{0, 0, 0, 1}, 0, 0}, {Numbers{0, 0.7071f, 0, 0.7071f}, 1, 0}}});
  walk.labels.push_back({.name = "step", .value = 0.5f});
  // Ticks need a rate above 0, so this clip's times can only be kept as seconds.
  Tide cues{.name = "cues", .rate = 0, .duration = 2};
  cues.channels.push_back({.target = "door",
                           .property = "open",
                           .kind = ChannelKind::Flag,
                           .keys = {{Flag{false}, 0, 0}, {Flag{true}, 1.5f, 0}}});
  // The second text is empty, which covers a string of no bytes.
  cues.channels.push_back({.target = "sign",
                           .property = "text",
                           .kind = ChannelKind::Text,
                           .keys = {{Text{"open"}, 0, 0}, {Text{""}, 2, 0}}});
  // The last clip has a name but no channels or labels.
  return {walk, cues, Tide{.name = "still"}};
}

// The clips packed one, two and three at a time.
inline std::vector<std::string> packed_tide_seeds() {
  // The prefixes are walk, then walk and cues, then all three. A set that pack_tides refuses is
  // left out without a message, so the list may be shorter than four.
  const std::vector<Tide> tides = sample_tides();
  std::vector<std::string> seeds;
  for (std::size_t n = 1; n <= tides.size(); ++n) {
    auto packed = pack_tides(std::span<const Tide>(tides.data(), n));
    if (packed) seeds.emplace_back(packed->begin(), packed->end());
  }
  // Every prefix above starts with walk, so cues is also packed alone to give a blob that begins
  // with flags and texts.
  auto one = pack_tides(std::span<const Tide>(tides.data() + 1, 1));
  if (one) seeds.emplace_back(one->begin(), one->end());
  return seeds;
}

}  // namespace ferrowind::fuzzing
