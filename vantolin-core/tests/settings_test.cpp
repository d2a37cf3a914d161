// The image settings record: defaults, equality, JSON value, compact text and their readers.
#include "vantolin-core/common/settings/settings.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/tests/node_tool.h"
#include "vantolin-core/common/settings/json_value_text.h"

namespace vantolin::core {
namespace {

using nlohmann::json;

// The library's default json object keeps its keys sorted, so this gives alphabetical order and
// says nothing about the order in which a writer added them.
std::vector<std::string> keys_of(const json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

// Every form written from `s` reads back as `s`.
void expect_round_trips(const Settings& s) {
  // The value goes straight back into the reader, without passing through any text. An ASSERT that
  // fails in this helper ends the helper but not the calling test, which goes on with its next
  // record.
  auto from_value = Settings::from_json(s.to_json());
  ASSERT_TRUE(from_value.ok()) << from_value.error();
  EXPECT_TRUE(*from_value == s) << s.diagnostic_text();

  // The same value, printed and parsed again: this adds the printing of numbers and the escaping
  // of strings to what is checked.
  auto from_value_text = Settings::from_json(json::parse(json_value_text(s.to_json())));
  ASSERT_TRUE(from_value_text.ok()) << from_value_text.error();
  EXPECT_TRUE(*from_value_text == s) << json_value_text(s.to_json());

  // The compact text has its own key order and number forms, so it is read back separately from
  // the text of the value.
  auto from_compact = Settings::from_json(json::parse(s.to_json_text()));
  ASSERT_TRUE(from_compact.ok()) << from_compact.error();
  EXPECT_TRUE(*from_compact == s) << s.to_json_text();
}

TEST(Settings, DefaultJsonValueLeavesOutChannelsAndSdf) {
  // Seven of the nine sections are written for a default record, here in the sorted order of the
  // json object. The two left out come back as defaults when the reader does not find them.
  EXPECT_EQ(keys_of(Settings{}.to_json()),
            (std::vector<std::string>{"adjust", "alpha", "crop", "dither", "output", "palette", "resize"}));
  Settings s;
  s.channels.enabled = true;
  EXPECT_TRUE(s.to_json().contains("channels"));
  // Once any of its fields differs, the section is written whole, with all ten keys, not just the
  // changed ones.
  EXPECT_EQ(s.to_json()["channels"].size(), 10u);
  s = Settings{};
  s.channels.red = ChannelSource::G;  // a changed mapping counts while the mapping is off
  EXPECT_TRUE(s.to_json().contains("channels"));
  // One changed field is enough whatever its kind: an enumeration, an integer or a NaN, which
  // counts as a change because it equals nothing.
  for (auto change : std::vector<std::function<void(SdfSettings&)>>{
           [](SdfSettings& d) { d.mask = SdfMask::Hard; }, [](SdfSettings& d) { d.levels = 1; },
           [](SdfSettings& d) { d.padding = 1; }, [](SdfSettings& d) { d.threshold = std::nan(""); }}) {
    Settings t;
    change(t.sdf);
    EXPECT_FALSE(is_default(t.sdf));
    ASSERT_TRUE(t.to_json().contains("sdf"));
    EXPECT_EQ(t.to_json()["sdf"].size(), 17u);
  }
}

TEST(Settings, DefaultCompactText) {
  // Pins the whole text. Fields held as floating point keep a fraction even when whole, as in
  // 256.0, while the matrix is an integer. Besides channels and sdf, webpSmallest is missing,
  // since it is written only when true.
  EXPECT_EQ(Settings{}.to_json_text(),
            R"({"resize":{"enabled":false,"width":256.0,"height":256.0,"lockAspect":true,"filter":"lanczos",)"
            R"("blend":0.45,"lobes":3.0,"cubicB":0.0,"cubicC":0.5,"edge":"clamp","linearLight":false,)"
            R"("prefilter":true,"deringAlpha":true},)"
            R"("crop":{"enabled":false,"mode":"auto","alphaThreshold":0.0,"margin":1.0,"left":0.0,"top":0.0,)"
            R"("right":0.0,"bottom":0.0},)"
            R"("adjust":{"enabled":false,"brightness":0.0,"contrast":0.0,"saturation":1.0,"tint":"#ffffff",)"
            R"("tintStrength":0.5,"ao":false,"aoStrength":1.0,"aoDistance":0.1,"aoSamples":32.0,"zenith":false,)"
            R"("zenithStrength":0.5,"zenithReach":1.0},)"
            R"("palette":{"enabled":true,"size":256.0,"source":"auto","method":"variance","space":"oklab",)"
            R"("alphaWeight":0.5,"refine":false,"evenness":0.0,"chromaBias":0.0,"hueRed":1.0,"hueYellow":1.0,)"
            R"("hueGreen":1.0,"hueCyan":1.0,"hueBlue":1.0,"hueMagenta":1.0,"fixedColors":[],"lockedColors":[],)"
            R"("saturateEnabled":false,"saturate":1.0,"satRed":1.0,"satYellow":1.0,"satGreen":1.0,"satCyan":1.0,)"
            R"("satBlue":1.0,"satMagenta":1.0},)"
            R"("alpha":{"mode":"full","threshold":128.0,"levels":256.0,"matte":"#000000"},)"
            R"("dither":{"method":"floyd","strength":0.35,"alphaStrength":0.35,"linkAlpha":true,"matrix":4,)"
            R"("serpentine":true},)"
            R"("output":{"format":"source","pngLevel":9.0,"tgaRle":true,"tgaColorMapped":true,)"
            R"("jpegQuality":85.0,"webpQuality":85.0,"webpLossless":false}})");
}

TEST(Settings, CompactTextPutsChannelsFirstAndSdfLast) {
  Settings s;
  s.channels.storage = ChannelStorage::Premultiply;
  s.sdf.enabled = true;
  std::string text = s.to_json_text();
  // rfind with position 0 can match only at the start, so this tests the beginning of the text.
  // The storage change alone brings in the section, although enabled is still false.
  EXPECT_EQ(text.rfind(R"({"channels":{"enabled":false,"red":"r",)", 0), 0u) << text;
  EXPECT_NE(text.find(R"("storage":"premultiply"},"resize":)"), std::string::npos);
  EXPECT_NE(text.find(R"("webpLossless":false},"sdf":{"enabled":true,"output":"grey8",)"), std::string::npos);
  // The last 15 characters close the sdf object and then the record, so nothing follows planeBits.
  EXPECT_EQ(text.substr(text.size() - 15), R"("planeBits":2}})");
}

// One change per field of every section.
std::vector<std::pair<std::string, std::function<void(Settings&)>>> single_field_changes() {
  // Each entry sets one field to a value other than its default; a default value would leave the
  // record equal to a new one and fail the test below. Several values are odd on purpose, such as
  // 255 plane bits, because the record has to carry whatever it is given. A new field needs an
  // entry here and a higher count in the test.
  return {
      {"channels.enabled", [](Settings& s) { s.channels.enabled = true; }},
      {"channels.red", [](Settings& s) { s.channels.red = ChannelSource::Zero; }},
      {"channels.green", [](Settings& s) { s.channels.green = ChannelSource::One; }},
      {"channels.blue", [](Settings& s) { s.channels.blue = ChannelSource::R; }},
      {"channels.alpha", [](Settings& s) { s.channels.alpha = ChannelSource::G; }},
      {"channels.invertRed", [](Settings& s) { s.channels.invertRed = true; }},
      {"channels.invertGreen", [](Settings& s) { s.channels.invertGreen = true; }},
      {"channels.invertBlue", [](Settings& s) { s.channels.invertBlue = true; }},
      {"channels.invertAlpha", [](Settings& s) { s.channels.invertAlpha = true; }},
      {"channels.storage", [](Settings& s) { s.channels.storage = ChannelStorage::Unpremultiply; }},
      {"resize.enabled", [](Settings& s) { s.resize.enabled = true; }},
      {"resize.width", [](Settings& s) { s.resize.width = 512; }},
      {"resize.height", [](Settings& s) { s.resize.height = 384.5; }},
      {"resize.lockAspect", [](Settings& s) { s.resize.lockAspect = false; }},
      {"resize.filter", [](Settings& s) { s.resize.filter = ResizeFilter::Bicubic; }},
      {"resize.blend", [](Settings& s) { s.resize.blend = 0.5; }},
      {"resize.lobes", [](Settings& s) { s.resize.lobes = 2; }},
      {"resize.cubicB", [](Settings& s) { s.resize.cubicB = 1.0 / 3.0; }},
      {"resize.cubicC", [](Settings& s) { s.resize.cubicC = 1.0 / 3.0; }},
      {"resize.edge", [](Settings& s) { s.resize.edge = ResizeEdge::Wrap; }},
      {"resize.linearLight", [](Settings& s) { s.resize.linearLight = true; }},
      {"resize.prefilter", [](Settings& s) { s.resize.prefilter = false; }},
      {"resize.deringAlpha", [](Settings& s) { s.resize.deringAlpha = false; }},
      {"crop.enabled", [](Settings& s) { s.crop.enabled = true; }},
      {"crop.mode", [](Settings& s) { s.crop.mode = CropMode::Manual; }},
      {"crop.alphaThreshold", [](Settings& s) { s.crop.alphaThreshold = 8; }},
      {"crop.margin", [](Settings& s) { s.crop.margin = 0; }},
      {"crop.left", [](Settings& s) { s.crop.left = 4; }},
      {"crop.top", [](Settings& s) { s.crop.top = -1; }},
      {"crop.right", [](Settings& s) { s.crop.right = 1e-9; }},
      {"crop.bottom", [](Settings& s) { s.crop.bottom = 1e300; }},
      {"adjust.enabled", [](Settings& s) { s.adjust.enabled = true; }},
      {"adjust.brightness", [](Settings& s) { s.adjust.brightness = 0.1; }},
      {"adjust.contrast", [](Settings& s) { s.adjust.contrast = -0.25; }},
      {"adjust.saturation", [](Settings& s) { s.adjust.saturation = 2; }},
      {"adjust.tint", [](Settings& s) { s.adjust.tint = "red"; }},
      {"adjust.tintStrength", [](Settings& s) { s.adjust.tintStrength = 1; }},
      {"adjust.ao", [](Settings& s) { s.adjust.ao = true; }},
      {"adjust.aoStrength", [](Settings& s) { s.adjust.aoStrength = 0.75; }},
      {"adjust.aoDistance", [](Settings& s) { s.adjust.aoDistance = 0.2; }},
      {"adjust.aoSamples", [](Settings& s) { s.adjust.aoSamples = 64; }},
      {"adjust.zenith", [](Settings& s) { s.adjust.zenith = true; }},
      {"adjust.zenithStrength", [](Settings& s) { s.adjust.zenithStrength = 0.6; }},
      {"adjust.zenithReach", [](Settings& s) { s.adjust.zenithReach = 2; }},
      {"palette.enabled", [](Settings& s) { s.palette.enabled = false; }},
      {"palette.size", [](Settings& s) { s.palette.size = 16; }},
      {"palette.source", [](Settings& s) { s.palette.source = PaletteSource::Imported; }},
      {"palette.method", [](Settings& s) { s.palette.method = PaletteMethod::MedianCut; }},
      {"palette.space", [](Settings& s) { s.palette.space = PaletteSpace::Srgb; }},
      {"palette.alphaWeight", [](Settings& s) { s.palette.alphaWeight = 0.25; }},
      {"palette.refine", [](Settings& s) { s.palette.refine = true; }},
      {"palette.evenness", [](Settings& s) { s.palette.evenness = 1; }},
      {"palette.chromaBias", [](Settings& s) { s.palette.chromaBias = -0.5; }},
      {"palette.hueRed", [](Settings& s) { s.palette.hueRed = 2; }},
      {"palette.hueYellow", [](Settings& s) { s.palette.hueYellow = 2; }},
      {"palette.hueGreen", [](Settings& s) { s.palette.hueGreen = 2; }},
      {"palette.hueCyan", [](Settings& s) { s.palette.hueCyan = 2; }},
      {"palette.hueBlue", [](Settings& s) { s.palette.hueBlue = 2; }},
      {"palette.hueMagenta", [](Settings& s) { s.palette.hueMagenta = 2; }},
      {"palette.fixedColors", [](Settings& s) { s.palette.fixedColors = {"#ff0000"}; }},
      {"palette.lockedColors",
       [](Settings& s) {
         // The second text is not a colour. Lists are stored as texts, so it has to survive the
         // round trip like any other.
         s.palette.lockedColors = {"#000000", "nonsense"};
       }},
      {"palette.saturateEnabled", [](Settings& s) { s.palette.saturateEnabled = true; }},
      {"palette.saturate", [](Settings& s) { s.palette.saturate = 1.5; }},
      {"palette.satRed", [](Settings& s) { s.palette.satRed = 0; }},
      {"palette.satYellow", [](Settings& s) { s.palette.satYellow = 0; }},
      {"palette.satGreen", [](Settings& s) { s.palette.satGreen = 0; }},
      {"palette.satCyan", [](Settings& s) { s.palette.satCyan = 0; }},
      {"palette.satBlue", [](Settings& s) { s.palette.satBlue = 0; }},
      {"palette.satMagenta", [](Settings& s) { s.palette.satMagenta = 0; }},
      {"alpha.mode", [](Settings& s) { s.alpha.mode = AlphaMode::Opaque; }},
      {"alpha.threshold", [](Settings& s) { s.alpha.threshold = 127.5; }},
      {"alpha.levels", [](Settings& s) { s.alpha.levels = 2; }},
      {"alpha.matte", [](Settings& s) { s.alpha.matte = "#ffffff"; }},
      {"dither.method", [](Settings& s) { s.dither.method = DitherMethod::Atkinson; }},
      {"dither.strength", [](Settings& s) { s.dither.strength = 1; }},
      {"dither.alphaStrength", [](Settings& s) { s.dither.alphaStrength = 0; }},
      {"dither.linkAlpha", [](Settings& s) { s.dither.linkAlpha = false; }},
      {"dither.matrix", [](Settings& s) { s.dither.matrix = BayerMatrix::S16; }},
      {"dither.serpentine", [](Settings& s) { s.dither.serpentine = false; }},
      {"output.format", [](Settings& s) { s.output.format = OutputFormat::Zorb; }},
      {"output.pngLevel", [](Settings& s) { s.output.pngLevel = 6; }},
      {"output.tgaRle", [](Settings& s) { s.output.tgaRle = false; }},
      {"output.tgaColorMapped", [](Settings& s) { s.output.tgaColorMapped = false; }},
      {"output.jpegQuality", [](Settings& s) { s.output.jpegQuality = 90; }},
      {"output.webpQuality", [](Settings& s) { s.output.webpQuality = 70.5; }},
      {"output.webpLossless", [](Settings& s) { s.output.webpLossless = true; }},
      {"output.webpSmallest", [](Settings& s) { s.output.webpSmallest = true; }},
      {"sdf.enabled", [](Settings& s) { s.sdf.enabled = true; }},
      {"sdf.output", [](Settings& s) { s.sdf.output = SdfOutput::Plane; }},
      {"sdf.channel", [](Settings& s) { s.sdf.channel = SdfChannel::Luma; }},
      {"sdf.mask", [](Settings& s) { s.sdf.mask = SdfMask::Hard; }},
      {"sdf.threshold", [](Settings& s) { s.sdf.threshold = 2; }},
      {"sdf.invert", [](Settings& s) { s.sdf.invert = true; }},
      {"sdf.upscale", [](Settings& s) { s.sdf.upscale = 100; }},
      {"sdf.method", [](Settings& s) { s.sdf.method = SdfMethod::Antialiased; }},
      {"sdf.downscale", [](Settings& s) { s.sdf.downscale = SdfDownscale::Tent; }},
      {"sdf.inside", [](Settings& s) { s.sdf.inside = 8; }},
      {"sdf.outside", [](Settings& s) { s.sdf.outside = 2; }},
      {"sdf.edge", [](Settings& s) { s.sdf.edge = 0.25; }},
      {"sdf.padding", [](Settings& s) { s.sdf.padding = 1; }},
      {"sdf.width", [](Settings& s) { s.sdf.width = 4294967295u; }},
      {"sdf.height", [](Settings& s) { s.sdf.height = 64; }},
      {"sdf.levels", [](Settings& s) { s.sdf.levels = 1; }},
      {"sdf.planeBits", [](Settings& s) { s.sdf.plane_bits = 255; }},
  };
}

TEST(Settings, EverySingleFieldChangeIsToldApartAndRoundTrips) {
  const auto changes = single_field_changes();
  // The number of fields in each section, in the order of the list above: 104 in all. A forgotten
  // or doubled entry shows here.
  EXPECT_EQ(changes.size(), 10u + 13 + 8 + 13 + 25 + 4 + 6 + 8 + 17);
  std::vector<Settings> changed;
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    Settings s;
    change(s);
    EXPECT_FALSE(s == Settings{});
    // The diagnostic text has no reader, so it cannot be tested by a round trip. It is held to
    // showing every single change instead.
    EXPECT_NE(s.diagnostic_text(), Settings{}.diagnostic_text());
    expect_round_trips(s);
    changed.push_back(s);
  }
  // Compares each pair of changed records once, 104 × 103 / 2 = 5356 pairs. Comparing with the
  // default alone would miss a diagnostic text that shows two fields in the same way, such as
  // hueRed and hueYellow, which are both set to 2.
  for (std::size_t i = 0; i < changed.size(); ++i)
    for (std::size_t j = i + 1; j < changed.size(); ++j) {
      EXPECT_FALSE(changed[i] == changed[j]) << changes[i].first << " / " << changes[j].first;
      EXPECT_NE(changed[i].diagnostic_text(), changed[j].diagnostic_text());
    }
}

TEST(Settings, EqualityComparesFloatsNumerically) {
  Settings a, b;
  // The two zeros differ in their sign bit but compare equal as numbers, so the comparison cannot
  // be done on the bytes of the record.
  a.resize.blend = 0.0;
  b.resize.blend = -0.0;
  EXPECT_TRUE(a == b);
  Settings n;
  // A record holding a NaN does not even equal itself. Code that uses equality to find changes
  // will see such a record as changed each time.
  n.palette.saturate = std::nan("");
  EXPECT_FALSE(n == n);
  // The shorter list is the beginning of the longer one, so the lengths have to be compared too.
  Settings list_a, list_b;
  list_a.palette.fixedColors = {"#ff0000", "#00ff00"};
  list_b.palette.fixedColors = {"#ff0000"};
  EXPECT_FALSE(list_a == list_b);
}

// JSON has no NaN, so null is written in its place, and null is refused where a number is
// expected. A record holding NaN therefore cannot be restored from its JSON; the error is reported
// instead of the default being put in silently.
TEST(Settings, NanIsWrittenAsNullAndDoesNotReadBack) {
  Settings s;
  s.adjust.contrast = std::nan("");
  json value = s.to_json();
  EXPECT_TRUE(value["adjust"]["contrast"].is_null());
  EXPECT_NE(s.to_json_text().find(R"("contrast":null)"), std::string::npos);
  auto back = Settings::from_json(value);
  ASSERT_FALSE(back.ok());
  EXPECT_EQ(back.error(), "invalid type: null, expected f64");
}

// Random text of printable, control and multi-byte characters.
std::string random_text(std::mt19937_64& rng) {
  // Quotes, backslashes and control characters need escapes; the multi-byte pieces are whole UTF-8
  // sequences of two, three and four bytes. Adding whole pieces keeps the result valid UTF-8,
  // which JSON text requires.
  static const char* pieces[] = {
      "a", "Z", "#", " ", "\"", "\\", "\n", "\t", "\x01", "\x7f", "\xc3\xa4", "\xe2\x86\x90", "\xf0\x9f\x8e\xa8",
      "/", "0"};
  std::string out;
  // Takes 0 to 7 pieces, so the empty text occurs as well. The count is drawn once, before the
  // loop, and each turn draws one more number for the piece.
  for (std::size_t n = rng() % 8; n > 0; --n) out += pieces[rng() % std::size(pieces)];
  return out;
}

double random_double(std::mt19937_64& rng) {
  // One value in five is a whole number, one has up to three decimals and one is negative zero.
  // The remaining two draws, 3 and 4, share the default case and take arbitrary bits.
  switch (rng() % 5) {
    // The cast to a signed type comes before the subtraction. In unsigned arithmetic, 5 - 1000
    // would wrap to a huge number instead of giving -995.
    case 0: return static_cast<double>(static_cast<std::int64_t>(rng() % 2001) - 1000);
    case 1: return static_cast<double>(rng() % 100000) / 1000.0;
    case 2: return -0.0;
    default: {
      double x;
      // Random bits reach all exponents, subnormals included. Infinities and NaN are drawn again,
      // because JSON cannot carry them and NaN would fail the equality check.
      do x = std::bit_cast<double>(rng());
      while (!std::isfinite(x));
      return x;
    }
  }
}

// Casts a number from 0 to count - 1, so the enumerators must be numbered from 0 without gaps and
// count must be how many there are. Too small a count leaves values untested, and too large a one
// makes values that have no name.
template <class E>
E random_enum(std::mt19937_64& rng, int count) {
  return static_cast<E>(rng() % static_cast<std::uint64_t>(count));
}

// Fills a record from the generator alone, so the same generator state gives the same record.
// Adding, removing or moving a draw changes all records made after it.
Settings random_settings(std::mt19937_64& rng) {
  auto flag = [&] { return rng() % 2 == 0; };
  auto num = [&] { return random_double(rng); };
  // Lists hold 0 to 3 texts, so empty ones come up often. The texts need not be colours, as the
  // record does not check them.
  auto list = [&] {
    std::vector<std::string> l(rng() % 4);
    for (auto& t : l) t = random_text(rng);
    return l;
  };
  Settings s;
  auto& c = s.channels;
  // About half the records keep the default section, so the round trip covers both a written and a
  // left-out channels section. The same is done for sdf at the end.
  if (flag()) {
    c.enabled = flag();
    // Six sources: the four channels and the constants zero and one.
    c.red = random_enum<ChannelSource>(rng, 6);
    c.green = random_enum<ChannelSource>(rng, 6);
    c.blue = random_enum<ChannelSource>(rng, 6);
    c.alpha = random_enum<ChannelSource>(rng, 6);
    c.invertRed = flag(), c.invertGreen = flag(), c.invertBlue = flag(), c.invertAlpha = flag();
    c.storage = random_enum<ChannelStorage>(rng, 3);
  }
  auto& r = s.resize;
  r.enabled = flag(), r.width = num(), r.height = num(), r.lockAspect = flag();
  r.filter = random_enum<ResizeFilter>(rng, 4);
  r.blend = num(), r.lobes = num(), r.cubicB = num(), r.cubicC = num();
  r.edge = random_enum<ResizeEdge>(rng, 2);
  r.linearLight = flag(), r.prefilter = flag(), r.deringAlpha = flag();
  auto& k = s.crop;
  k.enabled = flag(), k.mode = random_enum<CropMode>(rng, 2);
  k.alphaThreshold = num(), k.margin = num(), k.left = num(), k.top = num(), k.right = num(), k.bottom = num();
  auto& a = s.adjust;
  a.enabled = flag(), a.brightness = num(), a.contrast = num(), a.saturation = num();
  a.tint = random_text(rng), a.tintStrength = num(), a.ao = flag(), a.aoStrength = num();
  a.aoDistance = num(), a.aoSamples = num(), a.zenith = flag(), a.zenithStrength = num(), a.zenithReach = num();
  auto& p = s.palette;
  p.enabled = flag(), p.size = num(), p.source = random_enum<PaletteSource>(rng, 3);
  p.method = random_enum<PaletteMethod>(rng, 2), p.space = random_enum<PaletteSpace>(rng, 2);
  p.alphaWeight = num(), p.refine = flag(), p.evenness = num(), p.chromaBias = num();
  p.hueRed = num(), p.hueYellow = num(), p.hueGreen = num(), p.hueCyan = num(), p.hueBlue = num(), p.hueMagenta = num();
  p.fixedColors = list(), p.lockedColors = list();
  p.saturateEnabled = flag(), p.saturate = num();
  p.satRed = num(), p.satYellow = num(), p.satGreen = num(), p.satCyan = num(), p.satBlue = num(), p.satMagenta = num();
  // These three sections are filled by position, so the values must follow the declaration order
  // of the fields. Swapping two fields of the same type would still compile. A braced list is
  // evaluated from left to right, which keeps the order of the draws fixed.
  s.alpha = {random_enum<AlphaMode>(rng, 3), num(), num(), random_text(rng)};
  s.dither = {random_enum<DitherMethod>(rng, 4), num(), num(), flag(), random_enum<BayerMatrix>(rng, 4), flag()};
  s.output = {random_enum<OutputFormat>(rng, 6), num(), flag(), flag(), num(), num(), flag(), flag()};
  if (flag()) {
    auto& d = s.sdf;
    d.enabled = flag(), d.output = random_enum<SdfOutput>(rng, 3), d.channel = random_enum<SdfChannel>(rng, 5);
    d.mask = random_enum<SdfMask>(rng, 2), d.threshold = num(), d.invert = flag();
    // The cast keeps the low 32 bits of the draw, so the whole range of the field is used,
    // including values above the signed 32-bit range.
    d.upscale = static_cast<std::uint32_t>(rng()), d.method = random_enum<SdfMethod>(rng, 2);
    d.downscale = random_enum<SdfDownscale>(rng, 3), d.inside = num(), d.outside = num(), d.edge = num();
    d.padding = static_cast<std::uint32_t>(rng()), d.width = static_cast<std::uint32_t>(rng() % 5000);
    d.height = static_cast<std::uint32_t>(rng()), d.levels = static_cast<std::uint32_t>(rng() % 70000);
    // Any value from 0 to 255. The record keeps the number as it is; bringing it into the usable
    // range is left to the code that builds the plane.
    d.plane_bits = static_cast<std::uint8_t>(rng());
  }
  return s;
}

TEST(Settings, RandomRecordsRoundTripThroughEveryForm) {
  // A fixed seed, and mt19937_64 gives the same sequence on every platform, so a failure comes
  // back in the next run. The trace names the index of the record that failed.
  std::mt19937_64 rng(20261221);
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    expect_round_trips(random_settings(rng));
  }
}

TEST(Settings, ReadingFillsWhatIsMissingFromTheDefault) {
  // Keys are case-sensitive: "Palette" is an unknown key, and its size of 16 is ignored. Unknown
  // keys are passed over whatever their value holds.
  for (const char* text : {"{}", "[]", R"({"Palette": {"size": 16}})", R"({"unknown": [1, {"x": null}]})"}) {
    auto s = Settings::from_json(json::parse(text));
    ASSERT_TRUE(s.ok()) << text;
    EXPECT_TRUE(*s == Settings{}) << text;
  }
  // A section that is present but incomplete is filled from its own defaults, so naming only the
  // size does not switch the palette off.
  auto sized = Settings::from_json(json::parse(R"({"palette": {"size": 16}})"));
  ASSERT_TRUE(sized.ok());
  Settings expected;
  expected.palette.size = 16;
  EXPECT_TRUE(*sized == expected);
  EXPECT_TRUE(sized->palette.enabled);

  // In the array form channels is the first section and resize the second. Object and array forms
  // can be mixed, and the inner array sets enabled and width by position.
  auto array = Settings::from_json(json::parse(R"([{"enabled": true}, [true, 512]])"));
  ASSERT_TRUE(array.ok());
  expected = Settings{};
  expected.channels.enabled = true;
  expected.resize.enabled = true;
  expected.resize.width = 512;
  EXPECT_TRUE(*array == expected);
}

// The messages name what was met and what was expected, but not the field or the position, because
// this reader starts from a parsed value. Enumerations with two choices are listed as "a or b",
// longer ones as "one of". A wrong kind of value is an invalid type, while an integer outside the
// field's range is an invalid value: 256 for a u8 is the latter, 4.0 for a u32 the former.
TEST(Settings, ReaderMessages) {
  struct Case {
    const char* input;
    const char* message;
  } cases[] = {
      {"7", "invalid type: integer `7`, expected struct Settings"},
      {"-7", "invalid type: integer `-7`, expected struct Settings"},
      {"1.5", "invalid type: floating point `1.5`, expected struct Settings"},
      {"null", "invalid type: null, expected struct Settings"},
      {"true", "invalid type: boolean `true`, expected struct Settings"},
      {R"("abc")", R"(invalid type: string "abc", expected struct Settings)"},
      {"[{},{},{},{},{},{},{},{},{},{}]", "invalid length 10, expected fewer elements in array"},
      {R"({"resize": 3})", "invalid type: integer `3`, expected struct ResizeSettings"},
      {R"({"alpha": "full"})", R"(invalid type: string "full", expected struct AlphaSettings)"},
      {R"({"sdf": true})", "invalid type: boolean `true`, expected struct SdfSettings"},
      {R"({"channels": {"red": "R"}})", "unknown variant `R`, expected one of `r`, `g`, `b`, `a`, `zero`, `one`"},
      {R"({"channels": {"storage": "none"}})",
       "unknown variant `none`, expected one of `keep`, `premultiply`, `unpremultiply`"},
      {R"({"resize": {"filter": "Lanczos"}})",
       "unknown variant `Lanczos`, expected one of `nearest`, `bilinear`, `bicubic`, `lanczos`"},
      {R"({"resize": {"edge": "mirror"}})", "unknown variant `mirror`, expected `clamp` or `wrap`"},
      {R"({"crop": {"mode": "Auto"}})", "unknown variant `Auto`, expected `auto` or `manual`"},
      {R"({"resize": {"filter": {"bicubic": 1}}})", "invalid type: integer `1`, expected unit"},
      {R"({"resize": {"filter": {}}})", "invalid value: map, expected map with a single key"},
      {R"({"output": {"format": {"png": null, "tga": null}}})", "invalid value: map, expected map with a single key"},
      {R"({"output": {"format": true}})", "invalid type: boolean `true`, expected string or map"},
      {R"({"output": {"format": ["png"]}})", "invalid type: sequence, expected string or map"},
      {R"({"output": {"format": "PNG"}})",
       "unknown variant `PNG`, expected one of `source`, `png`, `tga`, `jpeg`, `webp`, `zorb`"},
      {R"({"resize": {"width": "256"}})", R"(invalid type: string "256", expected f64)"},
      {R"({"resize": {"enabled": 1}})", "invalid type: integer `1`, expected a boolean"},
      {R"({"adjust": {"tint": 16777215}})", "invalid type: integer `16777215`, expected a string"},
      {R"({"palette": {"fixedColors": "#ff0000"}})", R"(invalid type: string "#ff0000", expected a sequence)"},
      {R"({"palette": {"lockedColors": ["#ff0000", 3]}})", "invalid type: integer `3`, expected a string"},
      {R"({"palette": {"source": "Auto"}})", "unknown variant `Auto`, expected one of `auto`, `fixed`, `imported`"},
      {R"({"palette": {"method": "median"}})", "unknown variant `median`, expected `medianCut` or `variance`"},
      {R"({"palette": {"space": "lab"}})", "unknown variant `lab`, expected `oklab` or `srgb`"},
      {R"({"alpha": {"mode": "half"}})", "unknown variant `half`, expected one of `full`, `binary`, `opaque`"},
      {R"({"dither": {"method": "floyd-steinberg"}})",
       "unknown variant `floyd-steinberg`, expected one of `none`, `bayer`, `floyd`, `atkinson`"},
      {R"({"dither": {"matrix": 3}})", "not a Bayer matrix size: 3 (2, 4, 8 or 16)"},
      {R"({"dither": {"matrix": 4.5}})", "invalid type: floating point `4.5`, expected u32"},
      {R"({"dither": {"matrix": -4}})", "invalid value: integer `-4`, expected u32"},
      {R"({"sdf": {"planeBits": 256}})", "invalid value: integer `256`, expected u8"},
      {R"({"sdf": {"upscale": 4294967296}})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"sdf": {"padding": -1}})", "invalid value: integer `-1`, expected u32"},
      {R"({"sdf": {"width": 4.0}})", "invalid type: floating point `4.0`, expected u32"},
      {R"({"sdf": {"output": "Plane"}})", "unknown variant `Plane`, expected one of `grey8`, `grey16`, `plane`"},
      {R"({"sdf": {"mask": "soft"}})", "unknown variant `soft`, expected `hard` or `smooth`"},
      {R"({"sdf": {"method": "fast"}})", "unknown variant `fast`, expected `exact` or `antialiased`"},
      {R"({"sdf": {"threshold": null}})", "invalid type: null, expected f64"},
      {R"({"sdf": [true,"grey8","alpha","smooth",0.5,false,4,"exact","centre",4,4,0.5,0,0,0,0,2,0]})",
       "invalid length 18, expected fewer elements in array"},
  };
  for (const auto& c : cases) {
    // Each input is well-formed JSON, so parsing passes and the message comes from the settings
    // reader. The length cases have one element too many: 10 for the nine sections and 18 for the
    // 17 fields of sdf.
    auto s = Settings::from_json(json::parse(c.input));
    ASSERT_FALSE(s.ok()) << c.input;
    EXPECT_EQ(s.error(), c.message) << c.input;
  }
}

TEST(Settings, WriteJsonTextAppendsOneByteString) {
  // A byte already in the buffer shows that the call appends and leaves earlier content alone.
  std::vector<std::uint8_t> message{0xAB};
  Settings s;
  s.write_json_text(message);
  const std::string text = s.to_json_text();
  // These bounds are what makes the length take two bytes, since seven bits hold up to 127 and
  // fourteen up to 16383. The fixed offsets below rest on that.
  ASSERT_GT(text.size(), 127u);
  ASSERT_LT(text.size(), 16384u);
  // Reading starts at index 1, after the byte that was there before.
  std::size_t length = 0, shift = 0, at = 1;
  for (;; ++at) {
    // Each byte carries seven bits of the length, lowest group first, and its high bit says that
    // another follows. A length of 1900 is 14 × 128 + 108, stored as 0xEC 0x0E.
    length |= static_cast<std::size_t>(message[at] & 0x7F) << shift;
    shift += 7;
    if (!(message[at] & 0x80)) break;
  }
  EXPECT_EQ(at, 2u);  // two LEB128 bytes: the text is longer than 127 and shorter than 16384
  EXPECT_EQ(length, text.size());
  // The text starts at index 3, after the old byte and the two length bytes, and runs to the end
  // of the buffer with no terminator.
  EXPECT_EQ(std::string(message.begin() + 3, message.end()), text);
  EXPECT_EQ(message[0], 0xAB);
}

TEST(Settings, PythonSeesCompactTextKeysInDeclarationOrder) {
  Settings s;
  // Both optional sections and the optional webpSmallest key are switched on, so that every key
  // the writer can put out appears in the text.
  s.channels.enabled = true;
  s.sdf.enabled = true;
  s.output.webpSmallest = true;
  auto dir = testing::test_tmp_dir();
  auto input = dir / "settings-order.json";
  testing::write_file(input, s.to_json_text());
  // The hook makes Python return each object as a list of pairs in the order of the text, repeated
  // keys included. The json library used in these tests sorts its keys, so parsing with it could
  // not show the order.
  std::string script =
      "import json,sys\n"
      "d=json.loads(open(sys.argv[1],encoding='utf-8').read(),object_pairs_hook=list)\n"
      "for k,v in d:\n"
      "  print(k+':'+','.join(kk for kk,_ in v))\n";
  auto script_path = dir / "settings-order.py";
  testing::write_file(script_path, script);
  std::string command = "python3 '" + script_path.string() + "' '" + input.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[4096];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, got);
  // The pipe is read to its end first, so the script can finish writing, and pclose then gives its
  // exit status. A missing interpreter and a text that Python cannot parse both end in a status
  // other than 0.
  ASSERT_EQ(pclose(pipe), 0) << "python3 is needed (scripts/install-deps.sh installs it)";
  // One line per section, in declaration order. A field added to the record has to be added here
  // at the same place.
  EXPECT_EQ(out,
            "channels:enabled,red,green,blue,alpha,invertRed,invertGreen,invertBlue,invertAlpha,storage\n"
            "resize:enabled,width,height,lockAspect,filter,blend,lobes,cubicB,cubicC,edge,linearLight,"
            "prefilter,deringAlpha\n"
            "crop:enabled,mode,alphaThreshold,margin,left,top,right,bottom\n"
            "adjust:enabled,brightness,contrast,saturation,tint,tintStrength,ao,aoStrength,aoDistance,"
            "aoSamples,zenith,zenithStrength,zenithReach\n"
            "palette:enabled,size,source,method,space,alphaWeight,refine,evenness,chromaBias,hueRed,"
            "hueYellow,hueGreen,hueCyan,hueBlue,hueMagenta,fixedColors,lockedColors,saturateEnabled,"
            "saturate,satRed,satYellow,satGreen,satCyan,satBlue,satMagenta\n"
            "alpha:mode,threshold,levels,matte\n"
            "dither:method,strength,alphaStrength,linkAlpha,matrix,serpentine\n"
            "output:format,pngLevel,tgaRle,tgaColorMapped,jpegQuality,webpQuality,webpLossless,webpSmallest\n"
            "sdf:enabled,output,channel,mask,threshold,invert,upscale,method,downscale,inside,outside,edge,"
            "padding,width,height,levels,planeBits\n");
}

}  // namespace
}  // namespace vantolin::core
