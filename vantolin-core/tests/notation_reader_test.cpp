/*
 * Checks the notation reader from three sides: generated trees are written with
 * write_recipe_notation and read back for equality, hand-written texts pin the grammar, and tables
 * of bad texts pin the exact message with its position. Whole texts go through read_whole, which
 * opens a reader, takes one value and then requires the end of the text. read_toy instead drives
 * the struct helpers in the order they need: open the struct, read its fields, close it, expect
 * the end. Each text gets its own reader, while the generated trees share one seeded engine.
 */
#include "vantolin-core/common/notation/notation_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "vantolin-core/common/notation/notation_writer.h"

namespace vantolin::core {
namespace {

using V = RecipeValue;

// The first stage that fails supplies the error. The end check matters: without it "1 2" would
// pass as the value 1 instead of reporting 1:3.
Result<V> read_whole(std::string_view text) {
  Result<NotationReader> reader = NotationReader::open(text);
  if (!reader) return fail(reader.error());
  Result<V> value = reader->read_value();
  if (!value) return value;
  Result<void> end = reader->expect_end();
  if (!end) return fail(end.error());
  return value;
}

// A text that reads when it should not comes back as "(read: ...)", so the failed comparison shows
// what it was taken for.
std::string read_error(std::string_view text) {
  Result<V> r = read_whole(text);
  return r.ok() ? "(read: " + write_recipe_notation(*r) + ")" : r.error();
}

// Random trees in the one shape each text reads back as: non-negative integers unsigned,
// no empty tuples or structs (they read as unit), tuple variants of two or more values.
class TreeMaker {
 public:
  explicit TreeMaker(std::uint64_t seed) : rng_(seed) {}

  // The first eight kinds have no children and the rest do. From depth 5 on only those eight are
  // drawn, which ends the recursion, so a new kind with children must go after case 7 and a new
  // leaf before case 8, with the 8 and 16 adjusted.
  V value(int depth) {
    int kinds = depth >= 5 ? 8 : 16;
    switch (pick(kinds)) {
      case 0: return V::boolean(pick(2) == 1);
      // The shift of 1 to 63 leaves at most 2^63 - 1, so the cast cannot overflow and the result
      // runs from -1 down to the smallest 64-bit integer. It is never zero or above, since such a
      // number reads back as unsigned.
      case 1: return V::signed_int(-1 - static_cast<std::int64_t>(rng_() >> (1 + pick(63))));
      // Shifting by 0 to 63 spreads the values over all magnitudes; unshifted draws would nearly
      // all have 19 or 20 digits.
      case 2: return V::unsigned_int(rng_() >> pick(64));
      case 3: return V::float64(float_value());
      case 4: return V::string(text());
      case 5: return V::unit();
      case 6: return V::none();
      case 7: return V::unit_variant(name());
      case 8: return V::some(value(depth + 1));
      case 9: return V::list(items(depth, pick(4)));
      case 10: return V::tuple(items(depth, 1 + pick(3)));
      case 11: {
        std::vector<RecipePair> pairs;
        // Keys may be trees of any kind, and equal keys are not filtered out as entries() does for
        // names, so the pairs have to come back unmerged and in order.
        for (int i = pick(3); i > 0; --i) pairs.push_back({value(depth + 1), value(depth + 1)});
        return V::map(std::move(pairs));
      }
      case 12: return V::structure(entries(depth));
      case 13: return V::newtype_variant(name(), value(depth + 1));
      // Two or three values, because a name with one value in parentheses reads as a newtype
      // variant, as texels(0.5) does.
      case 14: return V::tuple_variant(name(), items(depth, 2 + pick(2)));
      default: return V::struct_variant(name(), entries(depth));
    }
  }

 private:
  // Gives 0 to n - 1; n must be above zero.
  int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }

  double float_value() {
    switch (pick(4)) {
      case 0: {
        // Any bit pattern, so subnormals, huge values and infinities turn up. NaN is replaced
        // because a NaN double is unequal even to itself; its round trip has a test of its own.
        double d = std::bit_cast<double>(rng_());
        return std::isnan(d) ? 1.5 : d;
      }
      // Steps of 0.125 from -100.0 to 149.875, all exact in binary. Whole ones such as 5.0 check
      // that a float does not come back as an integer.
      case 1: return static_cast<double>(pick(2000)) / 8.0 - 100.0;
      case 2: return pick(2) ? std::numeric_limits<double>::infinity() : -0.0;
      // The shift leaves 53 bits, which a double holds exactly, and the exponent then runs from
      // -150 to 49.
      default: return std::ldexp(static_cast<double>(rng_() >> 11), pick(200) - 150);
    }
  }

  std::string text() {
    // Mixes characters the writer leaves alone, such as U+2014 and U+1F600, with ones it escapes,
    // such as U+00A0, U+0301 and U+E000. Together they need one to four bytes in UTF-8.
    static constexpr std::array<char32_t, 16> chars = {
        U'a',  U'Z',      U' ',      U'\t',     U'\n',         U'"',    U'\'',     U'\\',
        U'\0', U'\u00a0', U'\u0301', U'\u2014', U'\U0001F600', U'\x7f', U'\ue000', U'/'};
    std::string s;
    for (int i = pick(8); i > 0; --i) {
      char32_t c = chars[static_cast<std::size_t>(pick(chars.size()))];
      if (c < 0x80) {
        s.push_back(static_cast<char>(c));
      } else {
        std::u32string one(1, c);
        // UTF-8 by hand keeps the test free of locale conversions.
        if (c < 0x800) {
          s.push_back(static_cast<char>(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
          // U+2014 becomes E2 80 94: the top four bits here, the middle six on the next line, and
          // the low six in the push shared by all multi-byte lengths.
          s.push_back(static_cast<char>(0xE0 | (c >> 12)));
          s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        } else {
          s.push_back(static_cast<char>(0xF0 | (c >> 18)));
          s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
          s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        }
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      }
    }
    return s;
  }

  std::string name() {
    // Plain identifiers, words with a meaning of their own (Some, true, inf) and names that are
    // not identifiers (a-b, x.y). The last two groups depend on the r# prefix: a unit variant
    // named true written bare would read back as a boolean.
    static constexpr std::array<const char*, 10> names = {"enabled", "lockBorder", "_x",  "a1",  "Some",
                                                          "true",    "inf",        "a-b", "x.y", "größe"};
    return names[static_cast<std::size_t>(pick(names.size()))];
  }

  std::vector<V> items(int depth, int count) {
    std::vector<V> out;
    for (int i = 0; i < count; ++i) out.push_back(value(depth + 1));
    return out;
  }

  std::vector<RecipeEntry> entries(int depth) {
    std::vector<RecipeEntry> out;
    // One to three draws. A name already taken is dropped, so a1, a1, _x gives two entries; the
    // first draw is always kept, so the result is never empty.
    for (int i = 1 + pick(3); i > 0; --i) {
      std::string n = name();
      bool taken = false;
      for (const RecipeEntry& e : out) taken = taken || e.name == n;
      if (!taken) out.push_back({n, value(depth + 1)});
    }
    return out;
  }

  // All helpers draw from this one engine, so adding or removing a draw anywhere changes every
  // later tree.
  std::mt19937_64 rng_;
};

// Writer and reader are only held against each other here, so a mistake made alike in both would
// pass. The tests on fixed texts pin each side separately.
TEST(NotationReader, RandomTreesReadBackEqual) {
  TreeMaker maker(20261221);
  for (int i = 0; i < 2000; ++i) {
    V tree = maker.value(0);
    std::string text = write_recipe_notation(tree);
    Result<V> back = read_whole(text);
    ASSERT_TRUE(back.ok()) << text << "\n" << back.error();
    ASSERT_TRUE(*back == tree) << text << "\nread as\n" << write_recipe_notation(*back);
  }
}

TEST(NotationReader, ReadsTheGeneralGrammar) {
  Result<V> v = read_whole(
      "// a recipe\n"
      "RecipeFile( /* nested /* comment */ */ name: \"a\\u{2014}b\", n: 2.56e2, i: -3,\n"
      "  opt: Some(1,), list: [1, 2,], map: {\"k\": x}, t: (1, \"2\"), v: texels(0.5),\n"
      "  r: rebuild(crease: 45), nan: -NaN, raw: r#true, inf: -inf, u: (),\n"
      ")  // done");
  ASSERT_TRUE(v.ok()) << v.error();
  // A struct written with its name reads generically as a struct variant of that name.
  ASSERT_EQ(v->kind(), RecipeKind::StructVariant);
  EXPECT_EQ(v->text(), "RecipeFile");
  EXPECT_EQ(v->find("name")->text(), "a\u2014b");
  // The exponent makes this a float although its value is whole, while the plain 45 of crease
  // below stays an unsigned integer.
  EXPECT_EQ(*v->find("n"), V::float64(256.0));
  EXPECT_EQ(*v->find("i"), V::signed_int(-3));
  EXPECT_EQ(*v->find("opt"), V::some(V::unsigned_int(1)));
  EXPECT_EQ(*v->find("list"), V::list({V::unsigned_int(1), V::unsigned_int(2)}));
  EXPECT_EQ(*v->find("map"), V::map({{V::string("k"), V::unit_variant("x")}}));
  EXPECT_EQ(*v->find("t"), V::tuple({V::unsigned_int(1), V::string("2")}));
  EXPECT_EQ(*v->find("v"), V::newtype_variant("texels", V::float64(0.5)));
  EXPECT_EQ(*v->find("r"), V::struct_variant("rebuild", {{"crease", V::unsigned_int(45)}}));
  // Equality cannot be used on a NaN, so its kind and its sign are checked apart.
  const V* nan = v->find("nan");
  EXPECT_TRUE(std::isnan(nan->as_float()) && std::signbit(nan->as_float()));
  EXPECT_EQ(*v->find("raw"), V::unit_variant("true"));
  EXPECT_EQ(*v->find("inf"), V::float64(-std::numeric_limits<double>::infinity()));
  EXPECT_EQ(*v->find("u"), V::unit());
}

TEST(NotationReader, NaNKeepsItsSignThroughWriteAndRead) {
  for (double nan : {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()}) {
    Result<V> back = read_whole(write_recipe_notation(V::float64(nan)));
    ASSERT_TRUE(back.ok());
    EXPECT_TRUE(std::isnan(back->as_float()));
    EXPECT_EQ(std::signbit(back->as_float()), std::signbit(nan));
  }
}

TEST(NotationReader, MalformedTextsGivePositions) {
  // Positions are line:column, both from 1, and columns count characters, not bytes: in "[é, ü @]"
  // the @ is at 7, though it is the ninth byte. A range ends just past the faulty part, so the two
  // characters of \q at columns 3 and 4 give 1:3-1:5.
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "1:1: Expected a value."},
      {"   \n  ", "2:3: Expected a value."},
      {"[1, 2", "1:6: Expected `,` or `]`."},
      {"[1 2]", "1:4: Expected `,` or `]`."},
      {"{\"a\" 1}", "1:6: Expected `:` after a map key."},
      {"(a: 1, a 2)", "1:10: Expected `:` after field `a`."},
      {"(a: 1 b: 2)", "1:7: Expected `,` or `)`."},
      {"\"abc", "1:5: Unterminated string."},
      {"\"a\\qb\"", "1:3-1:5: Invalid escape sequence."},
      {"\"\\u{d800}\"", "1:2-1:10: Invalid Unicode escape."},
      {"\"\\u{110000}\"", "1:2-1:12: Invalid Unicode escape."},
      {"\"\\u{}\"", "1:2-1:6: Invalid Unicode escape."},
      {"/* open /* nested */", "1:1: Unterminated block comment."},
      {"18446744073709551616", "1:1-1:21: The integer does not fit in 64 bits."},
      {"-9223372036854775809", "1:1-1:21: The integer does not fit in 64 bits."},
      {"Some 1", "1:6: Expected `(` after `Some`."},
      {"Some(1", "1:7: Expected closing `)` of `Some(`."},
      {"(\n    a: 1,\n    b: @,\n)", "3:8: Expected a value."},
      {"[é, ü @]", "1:7: Expected `,` or `]`."},
      {"1 2", "1:3: Unexpected trailing characters."},
      {"x // fine\n y", "2:2: Unexpected trailing characters."},
      {"ab\xff", "1:3: The text is not valid UTF-8."},
      {std::string(129, '['), "1:129: Nesting deeper than 128 levels."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_error(c.text), c.message) << c.text;
  }
  // 128 levels are fine.
  EXPECT_TRUE(read_whole(std::string(128, '[') + std::string(128, ']')).ok());
}

TEST(NotationReader, FloatsAndWholeNumbers) {
  // read_f64 takes whole numbers too, and a number outside the range of a double is no error:
  // 1e400 becomes infinity and 1e-400 becomes zero.
  const struct {
    const char* text;
    double value;
  } floats[] = {{"256", 256.0},  {"256.0", 256.0}, {"2.56e2", 256.0},   {"-0.5", -0.5},
                {"+3", 3.0},     {"1.", 1.0},      {"1e400", INFINITY}, {"-1e400", -INFINITY},
                {"1e-400", 0.0}, {"0.1", 0.1},     {"inf", INFINITY},   {"5e-324", 5e-324}};
  for (const auto& c : floats) {
    Result<NotationReader> r = NotationReader::open(c.text);
    Result<double> f = r->read_f64();
    ASSERT_TRUE(f.ok()) << c.text;
    EXPECT_EQ(*f, c.value) << c.text;
  }
  // Returns either the number or the error as text, so both outcomes compare against one string.
  // Note that 12.0 is refused although its value is whole: the form of the number counts.
  auto whole = [](const char* text, std::uint64_t max) {
    Result<NotationReader> r = NotationReader::open(text);
    Result<std::uint64_t> u = r->read_unsigned(max);
    return u.ok() ? std::to_string(*u) : u.error();
  };
  EXPECT_EQ(whole("12", 255), "12");
  EXPECT_EQ(whole("255", 255), "255");
  EXPECT_EQ(whole("256", 255), "1:1-1:4: Expected a whole number from 0 to 255.");
  EXPECT_EQ(whole("12.0", 255), "1:1-1:5: Expected a whole number from 0 to 255.");
  EXPECT_EQ(whole("-1", 255), "1:1-1:3: Expected a whole number from 0 to 255.");
  EXPECT_EQ(whole("x", 255), "1:1: Expected a whole number from 0 to 255.");
  Result<NotationReader> r = NotationReader::open("\"1\"");
  EXPECT_EQ(r->read_f64().error(), "1:1: Expected a number.");
}

// A small record read with the struct helpers, the way the settings readers use them.
struct Toy {
  // A field missing from the text keeps its default; a text without size or mode still reads.
  bool on = false;
  double size = 1.0;
  std::size_t mode = 0;
};

Result<Toy> read_toy(std::string_view text, UnknownKeys& unknown) {
  // The position of a key here is the index the field callback receives, so this order and the
  // branches below must change together.
  static constexpr std::array<std::string_view, 3> keys = {"on", "size", "mode"};
  static constexpr std::array<std::string_view, 2> modes = {"keep", "premultiply"};
  Result<NotationReader> reader = NotationReader::open(text);
  if (!reader) return fail(reader.error());
  NotationReader& r = *reader;
  if (auto s = r.skip_blank(); !s) return fail(s.error());
  if (auto s = r.open_struct("Toy"); !s) return fail(s.error());
  Toy toy;
  // Called for each known field in the order of the text, not of the keys. It must consume exactly
  // the field's value, as read_fields goes on from there to the comma or the closing parenthesis.
  auto field = [&](std::size_t index, const KeyPath&) -> Result<void> {
    if (index == 0) {
      Result<bool> b = r.read_bool();
      if (!b) return fail(b.error());
      toy.on = *b;
    } else if (index == 1) {
      Result<double> f = r.read_f64();
      if (!f) return fail(f.error());
      toy.size = *f;
    } else {
      // Yields the position in modes, so premultiply gives 1. The type name is passed only for the
      // messages.
      Result<std::size_t> m = r.read_variant_name("AlphaStorage", modes);
      if (!m) return fail(m.error());
      toy.mode = *m;
    }
    return ok();
  };
  // The key path is the prefix for unknown keys, so bogus is reported as toy.bogus.
  if (auto s = r.read_fields("Toy", keys, KeyPath().key("toy"), unknown, field); !s) {
    return fail(s.error());
  }
  if (auto s = r.close_struct("Toy"); !s) return fail(s.error());
  if (auto s = r.expect_end(); !s) return fail(s.error());
  return toy;
}

TEST(NotationReader, StructFieldsDuplicatesAndUnknownKeys) {
  UnknownKeys unknown;
  Result<Toy> toy = read_toy("Toy(size: 2, mode: premultiply, on: true,)", unknown);
  ASSERT_TRUE(toy.ok()) << toy.error();
  EXPECT_TRUE(toy->on);
  EXPECT_EQ(toy->size, 2.0);
  EXPECT_EQ(toy->mode, 1u);
  EXPECT_TRUE(unknown.empty());

  // Values of unknown keys are skipped but must still be well formed, as [1 2] in the table below
  // shows. Unknown keys may repeat, and each occurrence is recorded; a known key given twice is an
  // error.
  toy = read_toy("(bogus: [(a: 1, a: 2)], on: false, bogus: x)", unknown);
  ASSERT_TRUE(toy.ok()) << toy.error();
  EXPECT_EQ(unknown, (UnknownKeys{"toy.bogus", "toy.bogus"}));

  const struct {
    const char* text;
    const char* message;
  } errors[] = {
      {"Recipe(on: true)", "1:1-1:7: Expected struct `Toy` but found `Recipe`."},
      {"None", "1:1-1:5: Expected struct `Toy` but found `None`."},
      {"", "1:1: Expected opening `(` for struct `Toy`."},
      {"(on: true, on: false)", "1:12-1:14: Duplicate field `on` in struct `Toy`."},
      {"(on: 1)", "1:6: Expected a boolean."},
      {"(mode: \"keep\")", "1:8: Expected a `AlphaStorage` name, expected `keep` or `premultiply`."},
      {"(mode: Keep)", "1:8-1:12: Unknown variant `Keep` of `AlphaStorage`, expected `keep` or `premultiply`."},
      {"(on: true size: 2.0)", "1:11: Expected `,` or `)` after field `on`."},
      {"(1, 2)", "1:2: Expected a field name of struct `Toy`."},
      {"(on: true", "1:10: Expected `,` or `)` after field `on`."},
      {"(bogus: [1 2])", "1:12: Expected `,` or `]`."},
      {"(on: true) x", "1:12: Unexpected trailing characters."},
  };
  for (const auto& e : errors) {
    UnknownKeys ignored;
    Result<Toy> r = read_toy(e.text, ignored);
    ASSERT_FALSE(r.ok()) << e.text;
    EXPECT_EQ(r.error(), e.message) << e.text;
  }
}

TEST(NotationReader, OptionForms) {
  for (const char* text : {"None", "Some(2.0)", "Some( 2.0 , )", "2.0"}) {
    Result<NotationReader> reader = NotationReader::open(text);
    Result<NotationReader::OptionForm> form = reader->open_option();
    ASSERT_TRUE(form.ok()) << text;
    // None is complete by itself and a bare value has nothing to close. Only the Some form needs
    // close_some after the value, which also takes the trailing comma.
    if (*form != NotationReader::OptionForm::None) {
      ASSERT_TRUE(reader->read_f64().ok()) << text;
      if (*form == NotationReader::OptionForm::Some) {
        ASSERT_TRUE(reader->close_some().ok()) << text;
      }
    }
    EXPECT_TRUE(reader->expect_end().ok()) << text;
  }
  // "Nonesuch" is an identifier, not None.
  Result<NotationReader> reader = NotationReader::open("Nonesuch");
  EXPECT_EQ(*reader->open_option(), NotationReader::OptionForm::Bare);
}

}  // namespace
}  // namespace vantolin::core
