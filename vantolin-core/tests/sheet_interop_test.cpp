// Sprite sheets against independent readers: Python's json reads every description and rebuilds
// every sprite from the sheet by it, and scipy's labelling finds the same regions.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/utf8.h"
#include "vantolin-core/image/sheet/description.h"
#include "vantolin-core/image/sheet/pack.h"
#include "vantolin-core/image/sheet_split/split.h"
#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-core/tests/sheet_fixture.h"

namespace vantolin::core {
namespace {

namespace t = testing;

// Reads the description strictly as UTF-8 JSON, checks its layout, and rebuilds each listed
// sprite: its rectangle cut from the sheet, turned back a quarter when listed in "rot", placed
// at its trim offset on a clear canvas of the source size. Prints one line per mismatch.
constexpr const char* kRebuild = R"PY(
import json, re, sys
import numpy as np
folder = sys.argv[1]
text = open(folder + '/sheet.json', 'rb').read().decode('utf-8')
d = json.loads(text)
order = ['image', 'size', 'names', 'rects', 'trim', 'rot', 'angle']
keys = list(d.keys())
if keys != [k for k in order if k in keys] or keys[:4] != order[:4]:
    print('key order', keys)
outside_strings = re.sub(r'"(?:[^"\\]|\\.)*"', '""', text)
if re.search(r'\s', outside_strings):
    print('white space in', outside_strings)
w, h = d['size']
sheet = np.frombuffer(open(folder + '/sheet.rgba', 'rb').read(), np.uint8).reshape(h, w, 4)
sprites = {}
for line in open(folder + '/sprites.txt'):
    placed, index, sw, sh, name_hex = line.split()
    sprites[int(placed)] = (int(index), int(sw), int(sh), name_hex)
if sorted(sprites) != list(range(len(d['names']))):
    print('names', len(d['names']), 'for', len(sprites), 'placed sprites')
rot = set(d.get('rot', []))
for i, name in enumerate(d['names']):
    x, y, rw, rh = d['rects'][4 * i:4 * i + 4]
    piece = sheet[y:y + rh, x:x + rw]
    if i in rot:
        piece = np.rot90(piece, 1)
    if 'trim' in d:
        tx, ty, srcw, srch = d['trim'][4 * i:4 * i + 4]
    else:
        tx, ty, srcw, srch = 0, 0, piece.shape[1], piece.shape[0]
    canvas = np.zeros((srch, srcw, 4), np.uint8)
    canvas[ty:ty + piece.shape[0], tx:tx + piece.shape[1]] = piece
    index, sw, sh, name_hex = sprites[i]
    if name.encode('utf-8').hex() != name_hex:
        print('name', repr(name), 'is not', bytes.fromhex(name_hex))
    want = np.frombuffer(open('%s/%d.rgba' % (folder, index), 'rb').read(), np.uint8).reshape(sh, sw, 4)
    if canvas.shape != want.shape or not np.array_equal(canvas, want):
        print('sprite', name, 'differs')
print('checked', len(d['names']))
)PY";

// Runs a script in dir, overwriting script.py and out.txt there, and returns what it printed.
// Error output is merged in, so a Python traceback shows up in the failure message. The caller
// quotes args for the shell itself, and dir must not contain a single quote.
std::string run_python(const t::fs::path& dir, const char* script, const std::string& args) {
  t::write_text(dir / "script.py", script);
  const t::fs::path out = dir / "out.txt";
  const int rc = t::run(std::string(t::kPython) + " '" + (dir / "script.py").string() + "' " + args + " > '" +
                        out.string() + "' 2>&1");
  const std::vector<std::uint8_t> bytes = t::read_file(out);
  std::string text(bytes.begin(), bytes.end());
  // ASSERT_EQ can't be used in a function that returns a value, so the test goes on after a
  // failure, with the error text as its output.
  EXPECT_EQ(rc, 0) << text;
  return text;
}

// Lets a name travel as one field of sprites.txt, which the script splits at white space; a name
// with a tab would otherwise break into two.
std::string hex_of(const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    // Without the cast, a byte such as 0xe9 could be negative where char is signed and index
    // before the table; with it, the result is "e9".
    out += kHex[static_cast<unsigned char>(c) >> 4];
    out += kHex[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

TEST(SheetInterop, PythonRebuildsEverySpriteFromTheDescription) {
  const auto dir = t::scratch_dir("sheet-rebuild");
  // The seed fixes the generator's own numbers, but the standard library's distributions may turn
  // them into different sprites on another platform.
  std::mt19937 rng(31);
  // Used only in trial 1: a quote, backslash and tab together, a byte that is not UTF-8, and
  // characters beyond ASCII.
  const std::string odd_names[] = {"say \"hi\"\\now\tthen é.png", "caf\xe9.png", "雪/✕.tga"};
  // A backslash separates folders in a name, as "/" does.
  const std::string expected_odd[] = {"now\tthen é", "caf\xef\xbf\xbd", "✕"};
  std::size_t checked = 0;
  for (int trial = 0; trial < 24; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    PackSettings settings;
    // The settings repeat with different periods, so the trials mix them: trial 0 allows turning,
    // asks for a square power-of-two sheet and has the small limit, while trial 5 is square with
    // neither turning nor trimming.
    settings.rotate90 = trial % 2 == 0;
    settings.padding = rng() % 3;
    settings.extrude = rng() % 3;
    settings.margin = rng() % 3;
    settings.powerOfTwo = trial % 3 == 0;
    settings.square = trial % 5 == 0;
    // At 96 a crowded trial can run out of room, which brings left-out sprites into the test.
    settings.maxSize = trial % 4 == 0 ? 96 : 512;
    settings.trim = trial % 6 != 5;
    std::vector<t::TestSprite> sprites;
    const int n = 1 + int(rng() % 30);
    for (int i = 0; i < n; ++i) {
      const std::string name = i < 3 && trial == 1 ? odd_names[i] : "art/s" + std::to_string(i) + ".png";
      sprites.push_back(t::blob_sprite(name, 1 + rng() % 48, 1 + rng() % 48, rng));
    }
    auto sheet = pack_sheet(t::views(sprites), settings);
    ASSERT_TRUE(sheet.ok()) << sheet.error();
    // The quotes in the image name must be escaped, or Python can't parse the description at all.
    const std::string json = write_sheet_json("sheet \"" + std::to_string(trial) + "\".png", *sheet);
    t::write_text(dir / "sheet.json", json);
    // Raw pixels without a header: the script shapes them by the "size" it reads, so a wrong size
    // makes it fail.
    t::write_file(dir / "sheet.rgba", sheet->pixels);
    std::ostringstream list;
    for (std::size_t i = 0; i < sprites.size(); ++i) {
      // Slots run parallel to the inputs, and a left-out sprite has no entry in the description to
      // compare with.
      if (!sheet->slots[i].placed) continue;
      // Files are named by input index and may remain from earlier trials; the script opens only
      // those listed in sprites.txt, which is rewritten each time.
      t::write_file(dir / (std::to_string(i) + ".rgba"), sprites[i].pixels);
      // The name as a reader gets it: the stem, with bytes that are not UTF-8 as U+FFFD.
      const PlacedSprite& p = sheet->placed[sheet->slots[i].index];
      const std::string expected = lossy_utf8(p.name);
      EXPECT_EQ(expected, trial == 1 && i < 3 ? expected_odd[i] : "s" + std::to_string(i));
      // The first field is the position in the description, the second the input whose pixels are
      // expected there. The size is that of the untrimmed source, which the rebuilt canvas must
      // match.
      list << sheet->slots[i].index << ' ' << i << ' ' << sprites[i].width << ' ' << sprites[i].height << ' '
           << hex_of(expected) << '\n';
    }
    t::write_text(dir / "sprites.txt", list.str());
    const std::string out = run_python(dir, kRebuild, "'" + dir.string() + "'");
    // Each mismatch prints a line before the final count, so any difference at all breaks this
    // equality and appears in the failure.
    EXPECT_EQ(out, "checked " + std::to_string(sheet->placed.size()) + "\n") << json;
    checked += sheet->placed.size();
  }
  // Guards against passing with hardly anything placed, since a trial with an empty sheet would
  // agree with its own count of 0.
  EXPECT_GT(checked, 200u);
}

// Prints "x y w h" for each object scipy finds with 8-connectivity in the alpha plane.
constexpr const char* kLabel = R"PY(
import sys
import numpy as np
from scipy import ndimage
path, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
alpha = np.frombuffer(open(path, 'rb').read(), np.uint8).reshape(h, w, 4)[:, :, 3]
labels, count = ndimage.label(alpha > 0, np.ones((3, 3)))
for rows, cols in ndimage.find_objects(labels):
    print(cols.start, rows.start, cols.stop - cols.start, rows.stop - rows.start)
)PY";

// Compares bounding boxes only, from two kinds of sheet: even trials scatter blobs and specks, odd
// ones use plain noise.
TEST(SheetInterop, RegionsAreScipysLabelledObjects) {
  const auto dir = t::scratch_dir("sheet-label");
  std::mt19937 rng(77);
  for (int trial = 0; trial < 16; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const std::uint32_t w = 20 + rng() % 300, h = 20 + rng() % 300;
    std::vector<std::uint8_t> px;
    if (trial % 2 == 0) {
      // Counts grow with the area: a 100 × 100 sheet gets 30 blobs and 100 specks.
      px = t::scattered_sheet(w, h, 5 + w * h / 400, 30, w * h / 100, rng);
    } else {
      // Noise near the connection threshold: long, winding regions.
      px.assign(std::size_t(w) * h * 4, 0);
      // Runs from 0.2 to 0.4 in steps of 0.05: trial 5 gives 0.2 and trial 9 gives 0.4.
      const double density = 0.2 + 0.05 * (trial % 5);
      for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
        // Alpha is 1 to 255, so even the faintest pixel counts for scipy's alpha > 0. Colour stays
        // black, which leaves alpha alone to mark a region.
        if (std::uniform_real_distribution<double>(0, 1)(rng) < density) px[i * 4 + 3] = 1 + rng() % 255;
      }
    }
    t::write_file(dir / "sheet.rgba", px);
    const std::string out = run_python(
        dir, kLabel, "'" + (dir / "sheet.rgba").string() + "' " + std::to_string(w) + " " + std::to_string(h));
    // Sorted containers make the order in which either side lists its regions irrelevant, and a
    // multiset still shows a region reported twice.
    std::multiset<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>> theirs, ours;
    std::istringstream lines(out);
    std::uint32_t x, y, rw, rh;
    while (lines >> x >> y >> rw >> rh) theirs.insert({x, y, rw, rh});
    SplitSettings s;
    // scipy also lists objects of a single pixel, so the smallest size must let specks through.
    s.minSize = 1;
    for (const FrameRect& r : find_sheet_frames(px, w, h, s)) ours.insert({r.x, r.y, r.width, r.height});
    // Two empty results would be equal, so this makes sure scipy found something to compare.
    EXPECT_GT(theirs.size(), 3u);
    EXPECT_EQ(ours, theirs);
  }
}

}  // namespace
}  // namespace vantolin::core
