// Packed and split scenes checked outside the program: node's JSON.parse reads every
// scene.json, and numpy, composing "t", "r" and "s" itself, finds each mesh node where its
// source had it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "vantolin-core/model/scene/combine.h"
#include "vantolin-core/model/scene/split_scene.h"
#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-core/tests/scene_saved_fixture.h"

namespace vantolin::core {
namespace {

namespace fs = std::filesystem;
using testing::saved_bundle;

// Carries the eight corners of each mesh's bounds through the node's world matrix and compares the
// resulting axis-aligned boxes, to 1e-9 absolute. A packed box must equal its source's box plus
// the "t" of the root above it; a part's box must equal the packed one with no shift. Sources are
// looked up by the name of that root, so the names given on the command line must be the bundle
// names. Boxes are keyed by node name, so mesh nodes need names that differ across both inputs.
// The exit code is 1 on a mismatch.
const char* kWorldBoxes = R"PY(
import json, sys
import numpy as np

def quat_matrix(q):
    x, y, z, w = q
    return np.array([[1 - 2*(y*y + z*z), 2*(x*y - z*w), 2*(x*z + y*w)],
                     [2*(x*y + z*w), 1 - 2*(x*x + z*z), 2*(y*z - x*w)],
                     [2*(x*z - y*w), 2*(y*z + x*w), 1 - 2*(x*x + y*y)]])

def local(n):
    m = np.eye(4)
    t = n.get('t', [0, 0, 0]); r = n.get('r', [0, 0, 0, 1]); s = n.get('s', [1, 1, 1])
    m[:3, :3] = quat_matrix(r) @ np.diag(s)
    m[:3, 3] = t
    return m

def boxes(path):
    scene = json.load(open(path))
    nodes = scene.get('nodes', [])
    meshes = {m['id']: m for m in scene.get('assets', {}).get('meshes', [])}
    def world(k):
        n = nodes[k]
        p = n.get('p')
        return world(p) @ local(n) if isinstance(p, (int, float)) and p != k else local(n)
    out = {}
    for k, n in enumerate(nodes):
        if 'mesh' not in n: continue
        b = meshes[n['mesh']]['bounds']
        corners = np.array([[x, y, z, 1] for x in (b['min'][0], b['max'][0])
                            for y in (b['min'][1], b['max'][1]) for z in (b['min'][2], b['max'][2])]).T
        c = (world(k) @ corners)[:3]
        out[n['n']] = (c.min(axis=1), c.max(axis=1))
    roots = {n['n']: np.array(n.get('t', [0, 0, 0]), dtype=float) for n in nodes if 'p' not in n}
    return out, roots, nodes

args = sys.argv[1:]
sources = {}
for a in args[:2]:
    name, path = a.split('=')
    sources[name] = boxes(path)[0]
packed, packed_roots, packed_nodes = boxes(args[2])
bad = 0
for k, n in enumerate(packed_nodes):
    if 'mesh' not in n: continue
    # The input this node came from: the root empty above it.
    r = k
    while 'p' in packed_nodes[r]: r = int(packed_nodes[r]['p'])
    src = sources[packed_nodes[r]['n']][n['n']]
    shift = packed_roots[packed_nodes[r]['n']]
    got = packed[n['n']]
    if not (np.allclose(got[0], src[0] + shift, rtol=0, atol=1e-9) and np.allclose(got[1], src[1] + shift, rtol=0, atol=1e-9)):
        print('packed', n['n'], got, src, shift); bad += 1
for path in args[3:]:
    part = boxes(path)[0]
    for name, box in part.items():
        if not (np.allclose(box[0], packed[name][0], rtol=0, atol=1e-9) and np.allclose(box[1], packed[name][1], rtol=0, atol=1e-9)):
            print('part', path, name, box, packed[name]); bad += 1
print('checked', len(packed))
sys.exit(1 if bad else 0)
)PY";

// Seventeen significant digits bring a double back unchanged from text, so printing adds no error
// to the 1e-9 comparison. The longest result, with sign, point and three-digit exponent, takes 24
// characters and fits the buffer.
std::string exact(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

// Builds a chain of root, arm and hand plus a separate root, side. The arm scales its axes
// unevenly (1, 3, 0.5) and the hand is turned beneath it, which shears the hand: no single "t",
// "r" and "s" describes its world placement, so matrices have to be multiplied down the chain. The
// prefix keeps node names distinct between two such scenes, while both use the mesh id m.
std::string turned_scene(std::string_view prefix, double spin) {
  // A turn about Y by spin is the quaternion (0, sin(spin/2), 0, cos(spin/2)); 0.7 gives about
  // 0.343 and 0.939.
  const std::string q = "[0," + exact(std::sin(spin / 2)) + ",0," + exact(std::cos(spin / 2)) + "]";
  std::string p(prefix);
  return R"({"manifestVersion":9,"assets":{"meshes":[{"id":"m","file":"m.qesh","bounds":{"min":[-1,-2,0],"max":[3,1,0.5]}}]},)"
         R"("nodes":[{"n":")" +
         p + R"(root","t":[4,1,-2],"r":)" + q +
         R"(,"s":[2,2,2]},)"
         R"({"n":")" +
         p +
         R"(arm","p":0,"t":[1,0,3],"r":[0,0,0.6,0.8],"s":[1,3,0.5],"mesh":"m"},)"
         R"({"n":")" +
         p +
         R"(hand","p":1,"t":[0,2,0],"r":[0.28,0.96,0,0],"mesh":"m"},)"
         R"({"n":")" +
         p + R"(side","t":[-6,0,0],"mesh":"m"}]})";
}

TEST(SceneCombineInterop, PackedAndSplitMeshesStayWhereTheyWere) {
  ASSERT_TRUE(testing::have_tool("node"));
  ASSERT_EQ(testing::run(std::string(testing::kPython) + " -c 'import numpy' >/dev/null 2>&1"), 0);
  const auto dir = testing::scratch_dir("scene-combine-interop");
  auto a = saved_bundle("A", turned_scene("a", 0.7), {{"m.qesh", "M"}});
  auto b = saved_bundle("B", turned_scene("b", -1.9), {{"m.qesh", "M"}});
  // The script reads each root's shift from the packed file, so this test checks that meshes move
  // with their root and leaves the size of the shift open.
  ScenePackOptions row;
  row.side_by_side = true;
  row.gap = 0.25;
  auto packed = combine_scenes({a, b}, row);
  ASSERT_TRUE(packed.ok()) << packed.error();
  ASSERT_TRUE(packed.value().files.contains("scene.json"));
  testing::write_file(dir / "a.json", a.files.at("scene.json"));
  testing::write_file(dir / "b.json", b.files.at("scene.json"));
  testing::write_file(dir / "packed.json", packed.value().files.at("scene.json"));

  SavedBundle packed_bundle{"packed", packed.value().files};
  // Each source has two roots, but in the packed scene both hang under that source's empty, so two
  // parts are expected and not four.
  auto parts = split_scene(packed_bundle, {});
  ASSERT_TRUE(parts.ok()) << parts.error();
  ASSERT_EQ(parts.value().parts.size(), 2u);
  std::vector<fs::path> written{dir / "packed.json"};
  std::string part_args;
  for (std::size_t i = 0; i < parts.value().parts.size(); ++i) {
    const auto path = dir / ("part" + std::to_string(i) + ".json");
    testing::write_file(path, parts.value().parts[i].files.at("scene.json"));
    written.push_back(path);
    part_args += " " + path.string();
  }
  for (const auto& path : written) {
    // With -e there is no script path in argv, so the file is argv[1]. A parse error is thrown and
    // makes node exit with a nonzero code.
    EXPECT_EQ(
        testing::run("node -e 'JSON.parse(require(\"fs\").readFileSync(process.argv[1], \"utf8\"))' " + path.string()),
        0)
        << path;
  }
  testing::write_text(dir / "boxes.py", kWorldBoxes);
  // The script takes its arguments by position: both named sources, then the packed scene, then
  // the parts.
  EXPECT_EQ(testing::run(std::string(testing::kPython) + " " + (dir / "boxes.py").string() +
                         " A=" + (dir / "a.json").string() + " B=" + (dir / "b.json").string() + " " +
                         (dir / "packed.json").string() + part_args),
            0);
}

// Rebuilds the head's matrix and takes the child's box back through its inverse. The head sends
// (x, y, z) to (5 - y, 2x, z), so X 4 to 6 becomes y -1 to 1, Y 1 to 5 becomes x 0.5 to 2.5, and Z
// stays 0 to 1. All eight corners are needed because the turn swaps axes and reverses one.
const char* kResetReference = R"PY(
import json, sys
import numpy as np
x, y, z, w = [0, 0, 0.70710678118654752, 0.70710678118654752]
r = np.array([[1 - 2*(y*y + z*z), 2*(x*y - z*w), 2*(x*z + y*w)],
              [2*(x*y + z*w), 1 - 2*(x*x + z*z), 2*(y*z - x*w)],
              [2*(x*z - y*w), 2*(y*z + x*w), 1 - 2*(x*x + y*y)]])
m = np.eye(4); m[:3, :3] = r @ np.diag([2, 1, 1]); m[:3, 3] = [5, 0, 0]
inv = np.linalg.inv(m)
lo, hi = [4, 1, 0], [6, 5, 1]
corners = np.array([[a, b, c, 1] for a in (lo[0], hi[0]) for b in (lo[1], hi[1]) for c in (lo[2], hi[2])]).T
back = (inv @ corners)[:3]
aabb = json.load(open(sys.argv[1]))['nodes'][1]['boundsAabb']
ok = np.allclose(aabb['min'], back.min(axis=1), rtol=0, atol=1e-9) and np.allclose(aabb['max'], back.max(axis=1), rtol=0, atol=1e-9)
print(aabb, back.min(axis=1), back.max(axis=1))
sys.exit(0 if ok else 1)
)PY";

TEST(SceneCombineInterop, ResetUnderATurnedScaledHeadMatchesNumpy) {
  ASSERT_EQ(testing::run(std::string(testing::kPython) + " -c 'import numpy' >/dev/null 2>&1"), 0);
  const auto dir = testing::scratch_dir("scene-split-reset-interop");
  // The box is given in world space, so it has to change once the head's transform is reset. The
  // root o makes a second head; the part read below is the one that holds h and its child.
  const char* scene =
      R"({"manifestVersion":9,"nodes":[{"n":"h","t":[5,0,0],"r":[0,0,0.70710678118654752,)"
      R"(0.70710678118654752],"s":[2,1,1]},{"p":0,"boundsAabb":{"min":[4,1,0],"max":[6,5,1]}},{"n":"o"}]})";
  SceneSplitOptions reset;
  reset.reset_transform = true;
  auto split = split_scene(saved_bundle("s", scene), reset);
  ASSERT_TRUE(split.ok()) << split.error();
  testing::write_file(dir / "part.json", split.value().parts[0].files.at("scene.json"));
  testing::write_text(dir / "reset.py", kResetReference);
  EXPECT_EQ(testing::run(std::string(testing::kPython) + " " + (dir / "reset.py").string() + " " +
                         (dir / "part.json").string()),
            0);
}

}  // namespace
}  // namespace vantolin::core
