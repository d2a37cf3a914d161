// Writing the sprite sheet's JSON description in its one fixed layout.
#include "vantolin-core/image/sheet/description.h"

#include <algorithm>

#include "foundation/utf8.h"

namespace vantolin::core {
namespace {

// A turned sprite's width and height are stored as they lie on the sheet, so they are swapped back
// before the comparison with the source size. Without the swap an untrimmed 30×10 sprite stored as
// 10×30 would count as trimmed.
bool is_trimmed(const PlacedSprite& s) {
  const std::uint32_t w = s.turned ? s.height : s.width;
  const std::uint32_t h = s.turned ? s.width : s.height;
  return s.trim_x != 0 || s.trim_y != 0 || w != s.source_width || h != s.source_height;
}

// Builds the object by appending to one string. Commas between keys come from the string's length,
// commas between values from `first_`, which only open() sets again. A bare value straight after a
// key is therefore right only as the very first value, as "image" is.
class Writer {
 public:
  void key(std::string_view name) {
    if (out_.size() > 1) out_ += ',';
    out_ += '"';
    out_ += name;
    out_ += "\":";
  }
  template <class T>
  void number(T v) {
    item();
    out_ += std::to_string(v);
  }
  void text(std::string_view v) {
    item();
    out_ += json_quote(v);
  }
  void open() {
    out_ += '[';
    first_ = true;
  }
  void close() { out_ += ']'; }
  std::string finish() { return std::move(out_) + "}"; }

 private:
  void item() {
    if (!first_) out_ += ',';
    first_ = false;
  }
  std::string out_ = "{";
  bool first_ = true;
};

}  // namespace

std::string json_quote(std::string_view text) {
  const std::string valid = lossy_utf8(text);
  std::string out;
  out.reserve(valid.size() + 2);
  out += '"';
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char ch : valid) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the control character
    // test below.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
  return out;
}

std::string write_sheet_json(std::string_view image_name, const PackedSheet& sheet) {
  const auto& placed = sheet.placed;
  Writer w;
  w.key("image");
  w.text(image_name);
  w.key("size");
  w.open();
  w.number(sheet.width);
  w.number(sheet.height);
  w.close();
  w.key("names");
  w.open();
  for (const PlacedSprite& s : placed) w.text(s.name);
  w.close();
  w.key("rects");
  w.open();
  for (const PlacedSprite& s : placed) {
    for (const std::uint32_t v : {s.x, s.y, s.width, s.height}) w.number(v);
  }
  w.close();
  if (std::any_of(placed.begin(), placed.end(), is_trimmed)) {
    w.key("trim");
    w.open();
    // Once one sprite is trimmed, every sprite gets its four numbers, so sprite i starts at
    // element 4·i here just as in "rects".
    for (const PlacedSprite& s : placed) {
      for (const std::uint32_t v : {s.trim_x, s.trim_y, s.source_width, s.source_height}) w.number(v);
    }
    w.close();
  }
  if (std::any_of(placed.begin(), placed.end(), [](const PlacedSprite& s) { return s.turned; })) {
    w.key("rot");
    w.open();
    for (std::size_t i = 0; i < placed.size(); ++i) {
      if (placed[i].turned) w.number(i);
    }
    w.close();
  }
  if (std::any_of(placed.begin(), placed.end(), [](const PlacedSprite& s) { return s.angle != 0; })) {
    w.key("angle");
    w.open();
    // Only turned-by-angle sprites appear, as pairs of index and angle: sprites 0 and 3 at 0 and
    // 12 degrees give [3,12].
    for (std::size_t i = 0; i < placed.size(); ++i) {
      if (placed[i].angle == 0) continue;
      w.number(i);
      w.number(placed[i].angle);
    }
    w.close();
  }
  return w.finish();
}

}  // namespace vantolin::core
