// Environment-map conversion of a sky coloured by direction (1 + d), checked pixel by pixel by
// numpy, which works out each output pixel's own direction for every layout, world and turn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

#include "vantolin-core/image/envmap/convert.h"
#include "vantolin-core/tests/interop_tools.h"

namespace vantolin::core {
namespace {

namespace fs = std::filesystem;
using testing::kPython;
using testing::run;

// The script has three modes. \"sky\" writes the source image, \"check\" reads a manifest and
// prints a name, the largest error and the count of coverage mismatches per line, and \"roll\"
// prints the largest difference between an image and a copy shifted sideways. Images are bare
// little-endian float32 RGBA with no header, so width and height travel as arguments or in the
// manifest. Turns are taken modulo 4, and rot90 gets a negative count because its positive
// direction is anticlockwise.
const char* kScript = R"(
import sys
import numpy as np

def load(path, w, h):
    return np.fromfile(path, dtype='<f4').reshape(h, w, 4)

def normalise(d):
    return d / np.linalg.norm(d, axis=-1, keepdims=True)

def equirect(w, h):
    phi = ((np.arange(w) + 0.5) / w - 0.5) * 2 * np.pi
    theta = (np.arange(h) + 0.5) / h * np.pi
    p, t = np.meshgrid(phi, theta)
    return np.stack([np.sin(p) * np.sin(t), np.cos(t), np.cos(p) * np.sin(t)], -1), np.ones((h, w), bool)

def angular(w, h):
    ax, ay = np.meshgrid((np.arange(w) + 0.5) / w * 2 - 1, 1 - (np.arange(h) + 0.5) / h * 2)
    r = np.hypot(ax, ay)
    k = np.sin(r * np.pi) / np.where(r > 0, r, 1)
    return np.stack([ax * k, ay * k, np.cos(r * np.pi)], -1), r <= 1

# The usual cube-map faces: the vector through each texel centre of the unturned face.
def face(which, f):
    u, v = np.meshgrid((np.arange(f) + 0.5) / f, (np.arange(f) + 0.5) / f)
    s, t = 2 * u - 1, 2 * v - 1
    one = np.ones_like(s)
    return np.stack({0: (one, -t, -s), 1: (-one, -t, s), 2: (s, one, t),
                     3: (s, -one, -t), 4: (s, -t, one), 5: (-s, -t, -one)}[which], -1)

def to_world(world, c):
    x, y, z = c[..., 0], c[..., 1], c[..., 2]
    return {0: c, 1: np.stack([x, y, -z], -1), 2: np.stack([y, z, x], -1)}[world]

def cube(w, h, f, cells, world, order, turns):
    d = np.zeros((h, w, 3))
    covered = np.zeros((h, w), bool)
    for k in range(6):
        col, row = cells[k]
        # A turned slot shows its face rotated clockwise on screen.
        d[row * f:(row + 1) * f, col * f:(col + 1) * f] = np.rot90(normalise(to_world(world, face(order[k], f))), -(turns[k] % 4))
        covered[row * f:(row + 1) * f, col * f:(col + 1) * f] = True
    return d, covered

mode = sys.argv[1]
if mode == 'sky':
    w, h = int(sys.argv[3]), int(sys.argv[4])
    d, _ = equirect(w, h)
    np.concatenate([1 + d, np.ones((h, w, 1))], -1).astype('<f4').tofile(sys.argv[2])
elif mode == 'check':
    for line in open(sys.argv[2]):
        words = line.split()
        name, path, kind = words[0], words[1], words[4]
        w, h = int(words[2]), int(words[3])
        out = load(path, w, h)
        if kind == 'equirect':
            d, covered = equirect(w, h)
        elif kind == 'angular':
            d, covered = angular(w, h)
        else:
            n = [int(v) for v in words[5:]]
            d, covered = cube(w, h, n[0], [n[1 + 2 * k:3 + 2 * k] for k in range(6)], n[13], n[14:20], n[20:26])
        err = np.abs(out[..., :3] - (1 + d))[covered].max()
        mismatched = int(np.count_nonzero((out[..., 3] > 0) != covered))
        print(name, repr(float(err)), mismatched)
elif mode == 'roll':
    w, h, shift = int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
    print(repr(float(np.abs(load(sys.argv[3], w, h) - np.roll(load(sys.argv[2], w, h), shift, axis=1)).max())))
)";

// One folder per process, since the test runner runs these tests side by side; removed at exit.
fs::path sky_dir() {
  // The folder is made on the first call and the script is written in the constructor, so whoever
  // holds the path can count on sky.py being there.
  struct Dir {
    fs::path path = testing::scratch_dir("envmap-sky-" + std::to_string(::getpid()));
    Dir() { testing::write_text(path / "sky.py", kScript); }
    ~Dir() {
      // With an error code remove_all reports a failed removal instead of throwing, and an
      // exception leaving a destructor would end the program.
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  };
  static const Dir dir;
  return dir.path;
}

// The arguments are pasted into a shell command as they are, so callers put their own quotes
// around paths.
std::string python(const std::string& args) {
  return std::string(kPython) + " '" + (sky_dir() / "sky.py").string() + "' " + args;
}

// The output is read to its end before pclose waits for the exit status. A failing command is
// recorded but does not stop the test, and a pipe that cannot be opened gives an empty string;
// callers notice either through a missing verdict or empty text.
std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    if (pclose(pipe) != 0) ADD_FAILURE() << command << " failed";
  }
  return out;
}

// Floats are copied byte for byte, four bytes each, in the layout the script reads with '<f4' on a
// little-endian machine.
void write_raw(const fs::path& path, const HdrImage& image) {
  std::vector<uint8_t> bytes(image.data.size() * 4);
  std::memcpy(bytes.data(), image.data.data(), bytes.size());
  testing::write_file(path, bytes);
}

HdrImage read_raw(const fs::path& path, uint32_t width, uint32_t height) {
  const std::vector<uint8_t> bytes = testing::read_file(path);
  HdrImage image{std::vector<float>(bytes.size() / 4), width, height};
  std::memcpy(image.data.data(), bytes.data(), bytes.size());
  // The pixel count is widened before multiplying so that it is not worked out in 32 bits. A file
  // of the wrong length is reported here, but the image is still returned.
  EXPECT_EQ(image.data.size(), std::size_t{width} * height * 4);
  return image;
}

// 2048 × 1024, so that even the rows next to the poles are within 2e-3 of the pole itself.
const HdrImage& sky() {
  // The image is made once per process and shared by the tests. The checks inside are EXPECT
  // because ASSERT returns without a value, which a lambda returning an image cannot do. Half a
  // row is π / 2048, about 1.5e-3 radians, which is the gap to the pole.
  static const HdrImage image = [] {
    EXPECT_EQ(run(std::string(kPython) + " -c 'import numpy' >/dev/null 2>&1"), 0)
        << "numpy comes from scripts/install-deps.sh";
    const fs::path path = sky_dir() / "sky.raw";
    EXPECT_EQ(run(python("sky '" + path.string() + "' 2048 1024")), 0);
    return read_raw(path, 2048, 1024);
  }();
  return image;
}

// Writes one manifest line in the order the script unpacks it. The script splits on whitespace, so
// neither name nor path may contain any.
std::string manifest_line(const std::string& name, const fs::path& path, const HdrImage& image, Projection to,
                          const CubeLayout& layout) {
  std::ostringstream line;
  line << name << ' ' << path.string() << ' ' << image.width << ' ' << image.height << ' ';
  if (to == Projection::Equirect) return line.str() + "equirect\n";
  if (to == Projection::Angular) return line.str() + "angular\n";
  const CubeSheetGeometry& g = cube_sheet_geometry(layout.layout);
  // After \"cube\" come 26 integers: the face side, six column and row pairs, the world, six faces
  // and six turns. The side is the sheet width over its columns, so a 144 wide 3×2 grid gives 144
  // / 3 = 48.
  line << "cube " << image.width / g.columns;
  for (const auto& cell : g.cells) line << ' ' << int(cell[0]) << ' ' << int(cell[1]);
  line << ' ' << int(layout.world);
  for (Face f : layout.order) line << ' ' << int(f);
  // Without the cast a uint8_t would be streamed as a character, not as a number.
  for (uint8_t t : layout.turns) line << ' ' << int(t);
  return line.str() + "\n";
}

struct Checked {
  double error = 0;
  int mismatched = 0;
};

// numpy's verdict per case: the largest error over covered pixels, and how many pixels are
// covered where they should not be or the other way round.
std::map<std::string, Checked> check(const std::string& manifest) {
  // Each call overwrites the same manifest. That works because output_of returns only after the
  // script has finished with it.
  const fs::path path = sky_dir() / "manifest.txt";
  testing::write_text(path, manifest);
  std::map<std::string, Checked> out;
  // Reading stops at the first line that does not parse, so a script that breaks off leaves names
  // out of the map. Callers must test for the name before using at(), which throws on a missing
  // key.
  std::istringstream lines(output_of(python("check '" + path.string() + "'")));
  std::string name;
  Checked c;
  while (lines >> name >> c.error >> c.mismatched) out[name] = c;
  return out;
}

// One sample per pixel, so that each pixel shows its own direction.
EnvMapSettings conversion(Projection from, Projection to, uint32_t size) {
  EnvMapSettings s;
  s.from = from;
  s.to = to;
  // Size is the width of an equirect map, the side of one cube face or the side of the angular
  // square; 0 derives it from the input.
  s.size = size;
  s.samples = 1;
  return s;
}

void expect_equirect_sky(const std::string& name, const HdrImage& image) {
  const fs::path path = sky_dir() / (name + ".raw");
  write_raw(path, image);
  // The empty layout is a filler: manifest_line ends an equirect line before looking at it.
  const auto verdict = check(manifest_line(name, path, image, Projection::Equirect, {}));
  ASSERT_TRUE(verdict.count(name)) << name << " was not checked";
  EXPECT_LE(verdict.at(name).error, 2e-3) << name;
  EXPECT_EQ(verdict.at(name).mismatched, 0) << name;
}

// Runs five layouts, three worlds and two turn sets, 30 cube sheets in all, plus one angular map.
// Each is converted from the sky and written out, then numpy judges them together.
TEST(EnvmapSky, EveryLayoutWorldAndTurnShowsItsOwnDirection) {
  struct Case {
    std::string name;
    Projection to;
    CubeLayout layout;
  };
  std::vector<Case> cases{{"angular", Projection::Angular, {}}};
  const std::array<Face, 6> shuffled{Face::Pz, Face::Nx, Face::Ny, Face::Nz, Face::Px, Face::Py};
  // Turns of 5 and 6 check that counts past a full circle wrap, to 1 and 2 quarter turns.
  const std::pair<const char*, std::array<uint8_t, 6>> turn_sets[] = {{"plain", {}}, {"turned", {1, 2, 3, 0, 5, 6}}};
  for (FaceLayout layout :
       {FaceLayout::Row, FaceLayout::Column, FaceLayout::CrossH, FaceLayout::CrossV, FaceLayout::Grid3x2})
    for (World world : {World::YUpLeft, World::YUpRight, World::ZUpLeft})
      for (const auto& [turn_name, turns] : turn_sets) {
        CubeLayout c;
        c.layout = layout;
        c.world = world;
        c.turns = turns;
        // The comparison goes through std::string so that it looks at the text and not at two
        // pointers. The shuffled order is thus used once per layout.
        if (world == World::YUpRight && turn_name == std::string("turned")) c.order = shuffled;
        const char* layouts[] = {"row", "column", "crossH", "crossV", "grid3x2"};
        const char* worlds[] = {"yUpLeft", "yUpRight", "zUpLeft"};
        // The name serves as file name, manifest field and key of the verdict, so it has to be
        // unique and free of spaces.
        cases.push_back(
            {std::string(layouts[int(layout)]) + "-" + worlds[int(world)] + "-" + turn_name, Projection::Cube, c});
      }

  std::string manifest;
  for (const Case& c : cases) {
    // 256 is the side of the whole disc image, while 48 is the side of one face, so a horizontal
    // cross comes out at 192×144.
    EnvMapSettings s = conversion(Projection::Equirect, c.to, c.to == Projection::Angular ? 256 : 48);
    s.toCube = c.layout;
    const auto out = convert_envmap(sky(), s);
    ASSERT_TRUE(out) << out.error();
    const fs::path path = sky_dir() / (c.name + ".raw");
    write_raw(path, *out);
    manifest += manifest_line(c.name, path, *out, c.to, c.layout);
  }
  const auto verdicts = check(manifest);
  for (const Case& c : cases) {
    ASSERT_TRUE(verdicts.count(c.name)) << c.name << " was not checked";
    EXPECT_LE(verdicts.at(c.name).error, 2e-3) << c.name;
    // A mismatch is alpha where the script expects none, or none where it expects some. This is
    // what catches a face written to the wrong cell of a cross.
    EXPECT_EQ(verdicts.at(c.name).mismatched, 0) << c.name;
  }
}

// The sky as a turned cross in another world, out to equirect and back to the same cross.
TEST(EnvmapSky, CubeToEquirectAndBackKeepsTheCube) {
  CubeLayout cross;
  cross.layout = FaceLayout::CrossV;
  cross.world = World::YUpRight;
  cross.turns = {0, 1, 2, 3, 0, 2};
  // 512 is a quarter of the sky's 2048 columns, the face side that size 0 picks on the way back.
  EnvMapSettings to_cube = conversion(Projection::Equirect, Projection::Cube, 512);
  to_cube.toCube = cross;
  const auto cube = convert_envmap(sky(), to_cube);
  ASSERT_TRUE(cube) << cube.error();

  EnvMapSettings to_equirect = conversion(Projection::Cube, Projection::Equirect, 2048);
  to_equirect.fromCube = cross;
  const auto equirect = convert_envmap(*cube, to_equirect);
  ASSERT_TRUE(equirect) << equirect.error();
  expect_equirect_sky("from-cube", *equirect);

  // Size 0 takes the face from the 2048 wide map, 2048 / 4 = 512, so both crosses are 1536×2048
  // and can be compared index by index.
  EnvMapSettings back = conversion(Projection::Equirect, Projection::Cube, 0);
  back.toCube = cross;
  const auto again = convert_envmap(*equirect, back);
  ASSERT_TRUE(again) << again.error();
  ASSERT_EQ(again->width, cube->width);
  ASSERT_EQ(again->height, cube->height);
  double sum = 0;
  std::size_t covered = 0;
  for (std::size_t i = 0; i < cube->data.size(); i += 4) {
    ASSERT_EQ(again->data[i + 3], cube->data[i + 3]) << "coverage differs at pixel " << i / 4;
    // Empty cells are left out of the sum and the count; their zeros would otherwise pull the mean
    // down.
    if (cube->data[i + 3] == 0) continue;
    for (int c = 0; c < 3; ++c) sum += std::abs(again->data[i + c] - cube->data[i + c]);
    covered += 3;
  }
  ASSERT_GT(covered, 0u);
  // The bound is on the mean over 6 × 512 × 512 pixels of three channels, so a few larger errors
  // at face edges do not fail it.
  EXPECT_LE(sum / covered, 1e-3);
}

// The sky as a light probe, read back into equirect: every direction, the rim's −Z included.
TEST(EnvmapSky, AngularMapReadsBackAsTheSky) {
  const auto probe = convert_envmap(sky(), conversion(Projection::Equirect, Projection::Angular, 1024));
  ASSERT_TRUE(probe) << probe.error();
  // The result is 512×256, smaller than the sky, and numpy works out the directions afresh for
  // that size. Its coverage is full, so a single clear pixel fails the check.
  const auto equirect = convert_envmap(*probe, conversion(Projection::Angular, Projection::Equirect, 512));
  ASSERT_TRUE(equirect) << equirect.error();
  expect_equirect_sky("from-probe", *equirect);
}

TEST(EnvmapSky, YawNinetyIsAQuarterRoll) {
  // Size 0 keeps the 2048 columns, so 90 of 360 degrees is 2048 / 4 = 512 whole columns. Samples
  // then still fall on texel centres and nothing is blended, which is why the bound below can be
  // as tight as 1e-5.
  EnvMapSettings s = conversion(Projection::Equirect, Projection::Equirect, 0);
  s.yaw = 90;
  const auto out = convert_envmap(sky(), s);
  ASSERT_TRUE(out) << out.error();
  ASSERT_EQ(out->width, 2048u);
  // The call to sky() above has already written sky.raw, so it must come before the script reads
  // the file.
  const fs::path in = sky_dir() / "sky.raw", turned = sky_dir() / "yaw90.raw";
  write_raw(turned, *out);
  const std::string text = output_of(python("roll '" + in.string() + "' '" + turned.string() + "' 2048 1024 512"));
  // std::stod throws on empty text, so a script that printed nothing has to stop the test here.
  ASSERT_FALSE(text.empty());
  EXPECT_LE(std::stod(text), 1e-5);
}

}  // namespace
}  // namespace vantolin::core
