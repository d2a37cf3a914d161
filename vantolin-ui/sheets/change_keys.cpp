// Change keys of the pack and the split.
#include "vantolin-ui/sheets/change_keys.h"

#include <string_view>

#include "foundation/number_text.h"
#include "foundation/siphash.h"
#include "vantolin-ui/sheets/members.h"

namespace vantolin::ui {

namespace {

// Reduces the settings and image state behind a pack or a split to one 64-bit key, so a changed
// input shows up as a changed key, barring a hash collision. Each key hashes its settings first,
// as JSON text built through chained calls that end in `done()`, then the image facts in a fixed
// order. Key names, their order and the marker bytes are all hashed, so changing any of them
// changes the keys of unchanged inputs.
class JsonObject {
 public:
  JsonObject& number(std::string_view key, std::uint64_t value) { return raw(key, std::to_string(value)); }
  JsonObject& real(std::string_view key, double value) { return raw(key, core::js_number_to_string(value)); }
  JsonObject& flag(std::string_view key, bool value) { return raw(key, value ? "true" : "false"); }
  // The value goes between the quotes unescaped, so it must contain no quote, backslash or control
  // character; the literals "grid" and "regions" qualify.
  JsonObject& text(std::string_view key, std::string_view value) { return raw(key, "\"" + std::string(value) + "\""); }
  std::string done() { return text_ + "}"; }

 private:
  JsonObject& raw(std::string_view key, const std::string& value) {
    // A length of 1 means only the opening brace is there, so the first pair takes no comma: 1
    // under "a", then true under "b", gives {"a":1,"b":true}.
    text_ += text_.size() == 1 ? "\"" : ",\"";
    text_ += key;
    text_ += "\":";
    text_ += value;
    return *this;
  }
  std::string text_ = "{";
};

// The byte 0xFF cannot occur in valid UTF-8, so it marks where a text ends: "ab" then "c" hashes
// differently from "a" then "bc".
void write_terminated(core::SipHasher13& hash, std::string_view text) {
  hash.write(text);
  hash.write_u8(0xFF);
}

}  // namespace

std::string pack_settings_json(const PackSettings& s) {
  return JsonObject{}
      .number("maxSize", s.maxSize)
      .flag("powerOfTwo", s.powerOfTwo)
      .flag("square", s.square)
      .number("margin", s.margin)
      .number("padding", s.padding)
      .number("extrude", s.extrude)
      .flag("rotate90", s.rotate90)
      .flag("trim", s.trim)
      .number("alphaThreshold", s.alphaThreshold)
      .real("scale", s.scale)
      .number("spriteMax", s.spriteMax)
      .flag("rotateFree", s.rotateFree)
      .done();
}

std::string split_settings_json(const SplitSettings& s) {
  return JsonObject{}
      .text("mode", s.mode == SplitMode::Grid ? "grid" : "regions")
      .number("cellWidth", s.cellWidth)
      .number("cellHeight", s.cellHeight)
      .number("offsetX", s.offsetX)
      .number("offsetY", s.offsetY)
      .number("spacingX", s.spacingX)
      .number("spacingY", s.spacingY)
      .flag("skipEmpty", s.skipEmpty)
      .flag("trim", s.trim)
      .number("alphaThreshold", s.alphaThreshold)
      .number("gap", s.gap)
      .number("minSize", s.minSize)
      .number("padding", s.padding)
      .done();
}

std::uint64_t pack_change_key(const SheetsWorkspace& sheets, const ImagesWorkspace& images) {
  core::SipHasher13 hash;
  write_terminated(hash, pack_settings_json(sheets.pack));
  for (const ImageEntry* entry : loose_images(images)) {
    // An excluded image adds nothing, so excluding it changes the key, while later changes to it
    // do not.
    if (sheets.excluded.contains(entry->id)) continue;
    hash.write_u64(entry->id);
    write_terminated(hash, entry->name);
    hash.write_u64(entry->result_version);
    hash.write_u8(entry->result ? 1 : 0);
    // The leading 1 or 0 keeps an empty error text distinct from no error.
    if (entry->error) {
      hash.write_u64(1);
      write_terminated(hash, *entry->error);
    } else {
      hash.write_u64(0);
    }
  }
  return hash.finish();
}

// Follows `source_revision` rather than `result_version`, so a new result alone leaves the split
// key as it was.
std::uint64_t split_change_key(const SplitSettings& settings, const ImageEntry& source) {
  core::SipHasher13 hash;
  write_terminated(hash, split_settings_json(settings));
  hash.write_u64(source.id);
  hash.write_u64(source.source_revision);
  return hash.finish();
}

}  // namespace vantolin::ui
