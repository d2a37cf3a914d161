// The working stage's text for the channel mapping: empty when the mapping changes nothing.
#include "vantolin-core/image/pipeline/stage_ops.h"
#include "vantolin-core/common/settings/enum_text.h"

namespace vantolin::core {

namespace {

// Writes a channel mapping as a short text of fixed layout: sources, inversions, storage. A
// disabled mapping and an identity one both give the empty text, so switching between them leaves
// the key the same.
char source_letter(ChannelSource s) {
  switch (s) {
    case ChannelSource::R: return 'R';
    case ChannelSource::G: return 'G';
    case ChannelSource::B: return 'B';
    case ChannelSource::A: return 'A';
    case ChannelSource::Zero: return '0';
    case ChannelSource::One: return '1';
  }
  // Reached only by a value outside the enumerators above.
  return '?';
}

}  // namespace

std::string channel_key_text(const ChannelSettings& c) {
  const bool identity = c.red == ChannelSource::R && c.green == ChannelSource::G && c.blue == ChannelSource::B &&
                        c.alpha == ChannelSource::A && !c.invertRed && !c.invertGreen && !c.invertBlue &&
                        !c.invertAlpha && c.storage == ChannelStorage::Keep;
  if (!c.enabled || identity) return {};
  // Red from B, blue from R and only green inverted gives "ch:BGRA:0100:" and then the storage's
  // name.
  std::string out = "ch:";
  for (ChannelSource s : {c.red, c.green, c.blue, c.alpha}) out += source_letter(s);
  out += ':';
  for (bool inverted : {c.invertRed, c.invertGreen, c.invertBlue, c.invertAlpha}) out += inverted ? '1' : '0';
  out += ':';
  out += variant_name(c.storage);
  return out;
}

}  // namespace vantolin::core
