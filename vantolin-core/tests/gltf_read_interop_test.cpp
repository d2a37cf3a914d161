// The glTF reader against @gltf-transform/core on the sample models, on their embedded and
// sparse copies and on Draco and meshopt files made from them at test time.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/tests/node_tool.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/tests/gltf_samples.h"
#include "vantolin-core/tests/interop_tools.h"

namespace vantolin::core {
namespace {

namespace fs = std::filesystem;
using testing::fields;
using testing::flat_name;
using testing::kNpm;
using testing::kSamples;
using testing::peer_make;
using testing::read_file;
using testing::sample_files;
using testing::split_lines;

// Input: the npm folder, then one file a line. Per file "F<TAB>path<TAB>ok|fail<TAB>separate"
// and per accessor "A<TAB>k<TAB>values"; for each Draco-compressed primitive, in mesh and
// primitive order, its decoded data as the Draco bridge would give it: "N<TAB>points",
// "I<TAB>indices" and "D<TAB>unique id<TAB>values". Values are written so that -0, NaN and
// the infinities read back.
constexpr std::string_view kDumpScript = R"(
import { createRequire } from 'module';
import fs from 'fs';
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n').filter(Boolean);
const require = createRequire(lines.shift() + '/');
const { NodeIO, Logger } = require('@gltf-transform/core');
const { ALL_EXTENSIONS } = require('@gltf-transform/extensions');
const draco3d = require('draco3dgltf');
const io = new NodeIO().setLogger(new Logger(Logger.Verbosity.SILENT)).registerExtensions(ALL_EXTENSIONS)
  .registerDependencies({'draco3d.decoder': await draco3d.createDecoderModule()});
const text = (a) => Array.from(a, (v) => Object.is(v, -0) ? '-0' : String(v)).join(' ');
const out = [];
for (const file of lines) {
  let doc, raw;
  try {
    raw = await io.readAsJSON(file);
    raw.json = JSON.parse(JSON.stringify(raw.json));  // the JSON as it was, kept apart from what reading does to it
    doc = await io.readJSON({json: JSON.parse(JSON.stringify(raw.json)), resources: raw.resources});
  }
  catch (e) { out.push('F\t' + file + '\tfail\t0'); continue; }
  // Reading puts data URIs among the resources; the file's own text tells what is separate.
  const own = file.endsWith('.gltf') ? JSON.parse(fs.readFileSync(file, 'utf8')) : raw.json;
  const uris = [...(own.buffers || []), ...(own.images || [])].map((o) => o.uri)
    .filter((u) => typeof u === 'string' && !u.startsWith('data:'));
  out.push('F\t' + file + '\tok\t' + (uris.length ? 1 : 0));
  const accessors = doc.getRoot().listAccessors();
  accessors.forEach((a, k) => out.push('A\t' + k + '\t' + text(a.getArray())));
  const meshes = doc.getRoot().listMeshes();
  (raw.json.meshes || []).forEach((mesh, m) => (mesh.primitives || []).forEach((prim, p) => {
    const ext = prim.extensions && prim.extensions.KHR_draco_mesh_compression;
    if (!ext) return;
    const decoded = meshes[m].listPrimitives()[p];
    out.push('N\t' + decoded.getAttribute('POSITION').getCount());
    out.push('I\t' + text(decoded.getIndices().getArray()));
    for (const [semantic, id] of Object.entries(ext.attributes))
      out.push('D\t' + id + '\t' + text(decoded.getAttribute(semantic).getArray()));
  }));
}
fs.writeFileSync(process.argv[2] + '.out', out.join('\n') + '\n');
)";

// strtod skips the spaces between numbers and also reads JavaScript's "NaN", "Infinity" and "-0",
// so "1 -0 NaN" gives three values with the zero's sign kept. Parsing stops at the first text that
// is no number, which also ends the loop on trailing spaces.
std::vector<double> parse_values(const std::string& text) {
  std::vector<double> out;
  const char* p = text.c_str();
  while (*p) {
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p) break;
    out.push_back(v);
    p = end;
  }
  return out;
}

// What gltf-transform made of one file.
struct PeerDecodedPrimitive {
  std::uint32_t points = 0;
  // Kept as doubles because every list in the dump goes through parse_values; ReplayDecoder casts
  // them back to integers.
  std::vector<double> indices;
  // Keyed by the Draco unique id, the same key a DracoAttributeRequest carries, with the
  // components of all points in one flat list.
  std::map<std::int32_t, std::vector<double>> attributes;
};
// If the peer could not read a file, `read` stays false and the lists stay empty. `separate` is
// set when the file names a buffer or image URI that is not a data URI, and the reader here is
// then expected to refuse it.
struct PeerFile {
  bool read = false;
  bool separate = false;
  std::vector<std::vector<double>> accessors;
  std::vector<PeerDecodedPrimitive> draco;
};

// `name` keeps the script files of tests that run at the same time apart.
std::map<std::string, PeerFile> peer_dump(const std::string& name, const std::vector<fs::path>& files) {
  // The script takes the first line off as the folder to load its packages from, so it has to come
  // before the files.
  std::string input = kNpm.string() + "\n";
  for (const fs::path& f : files) input += f.string() + "\n";
  std::map<std::string, PeerFile> out;
  // A failed run gives an empty map, which the callers notice when they look up their first file.
  if (!testing::run_node(name + "_dump", kDumpScript, input)) return out;
  const fs::path written = testing::script_input_path(name + "_dump").string() + ".out";
  const auto bytes = read_file(written);
  // The bytes are already in memory, so the output can go before parsing, and a later run cannot
  // pick up a stale one.
  fs::remove(written);
  // Points at the entry of the latest "F" line, to which the lines after it belong. Adding further
  // files to a std::map does not move existing entries, so the pointer stays good.
  PeerFile* file = nullptr;
  for (const std::string& line : split_lines(std::string(bytes.begin(), bytes.end()))) {
    const auto f = fields(line);
    if (f[0] == "F") {
      file = &out[f.at(1)];
      file->read = f.at(2) == "ok";
      file->separate = f.at(3) == "1";
    } else if (f[0] == "A") {
      // The accessor number in field 1 is not used: the script writes accessors in ascending
      // order, so appending puts number k at position k.
      file->accessors.push_back(parse_values(f.at(2)));
    } else if (f[0] == "N") {
      // "N" opens a new primitive, and the "I" and "D" lines that follow fill in the last one. The
      // script has to write them in this order.
      file->draco.push_back({.points = static_cast<std::uint32_t>(std::stoul(f.at(1)))});
    } else if (f[0] == "I") {
      file->draco.back().indices = parse_values(f.at(1));
    } else if (f[0] == "D") {
      file->draco.back().attributes[std::stoi(f.at(1))] = parse_values(f.at(2));
    }
  }
  return out;
}

// Exact comparison without a tolerance. Any NaN matches any other, whereas 0 and -0 differ
// although == calls them equal, so a lost sign shows up.
bool same_value(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

// Accessor k of ours holds, value for value, what gltf-transform's accessor k does.
void expect_same_accessors(const GltfDocument& ours, const PeerFile& peer, const std::string& what) {
  // A failed ASSERT leaves only this helper, so the calling test goes on to its next file.
  ASSERT_EQ(ours.accessors.size(), peer.accessors.size()) << what;
  for (std::size_t k = 0; k < ours.accessors.size(); ++k) {
    const std::vector<double> values = read_accessor_f64(ours.accessors[k]);
    ASSERT_EQ(values.size(), peer.accessors[k].size()) << what << " accessor " << k;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (!same_value(values[i], peer.accessors[k][i])) {
        ADD_FAILURE() << what << " accessor " << k << " value " << i << ": " << values[i] << " against "
                      << peer.accessors[k][i];
        // One report per accessor is enough; a wrong stride or type would otherwise print every
        // value. The next accessor is still checked.
        break;
      }
    }
  }
}

// Answers each call, in order, with what gltf-transform decoded for that primitive,
// converted to the requested component types as the Draco bridge converts them.
class ReplayDecoder : public DracoDecoder {
 public:
  // Keeps a reference, not a copy, so the peer's data must outlive the decoder.
  explicit ReplayDecoder(const std::vector<PeerDecodedPrimitive>& primitives) : primitives_(primitives) {}

  // Matching is by call order alone: the n-th call gets the n-th primitive of the dump. The reader
  // must therefore ask in mesh and primitive order, once per compressed primitive, or it gets
  // another primitive's data.
  Result<DecodedDracoPrimitive> decode(std::span<const std::uint8_t> bytes,
                                       std::span<const DracoAttributeRequest> requests) const override {
    if (calls_ >= primitives_.size()) return fail("Draco: more primitives than gltf-transform decoded");
    const PeerDecodedPrimitive& peer = primitives_[calls_++];
    // The compressed bytes are not decoded, only required to be there, which catches a reader that
    // passes on an empty view.
    if (bytes.empty()) return fail("Draco: no bytes");
    DecodedDracoPrimitive out{.point_count = peer.points};
    for (double index : peer.indices) out.indices.push_back(static_cast<std::uint32_t>(index));
    for (const DracoAttributeRequest& request : requests) {
      const auto found = peer.attributes.find(request.unique_id);
      if (found == peer.attributes.end()) return fail("Draco: no attribute " + std::to_string(request.unique_id));
      // Values are packed without padding in the type the reader asked for: 24 values as F32 fill
      // 96 bytes, with value 5 starting at byte 20.
      const std::size_t size = component_size(request.component_type);
      std::vector<std::uint8_t> data(found->second.size() * size);
      for (std::size_t i = 0; i < found->second.size(); ++i) {
        write_component_f64(request.component_type, found->second[i], std::span(data).subspan(i * size));
      }
      // The results follow the order of the requests, not the ids in the peer's map.
      out.attributes.push_back(std::move(data));
    }
    return out;
  }

  // Counts a call as soon as it takes a primitive, so one refused afterwards is included, but one
  // past the end of the list is not.
  std::size_t calls() const { return calls_; }

 private:
  const std::vector<PeerDecodedPrimitive>& primitives_;
  // Mutable because decode is const in the interface, yet has to move on to the next primitive.
  mutable std::size_t calls_ = 0;
};

// The samples as they are, their GLB copies and their sparse copies: one set a case, each read by
// the peer in a run of its own.
struct SampleSet {
  // Also goes into the names of the script files and of the test case, so it must be unique and
  // hold only letters, digits and underscores.
  const char* name;
  const char* make;  // the make script's job for each sample, or none for the samples themselves
  // Not counts to meet: guards that the files were really there and read.
  std::size_t least_compared, least_separate, least_sparse_accessors;
};

// GoogleTest finds this by argument-dependent lookup and would otherwise print the struct as raw
// bytes. It has to stay in the namespace of SampleSet.
void PrintTo(const SampleSet& set, std::ostream* out) { *out << set.name; }

class SampleFiles : public ::testing::TestWithParam<SampleSet> {};

// Each file ends in one of three ways: the peer could not read it, so our result is not judged; it
// refers to separate files, so we must refuse it; or both read it and every accessor must agree.
TEST_P(SampleFiles, MatchGltfTransform) {
  const SampleSet& set = GetParam();
  ASSERT_TRUE(fs::exists(kSamples)) << "assimp-testmodels is missing (scripts/install-deps.sh installs it)";
  ASSERT_TRUE(fs::exists(kNpm / "@gltf-transform" / "core")) << "run scripts/install-deps.sh";
  const std::string name = std::string("gltf_read_") + set.name;
  const std::vector<fs::path> samples = sample_files();
  std::vector<fs::path> files = samples;
  if (set.make) {
    const fs::path dir = testing::scratch_dir("gltf-read-interop");
    std::vector<std::array<std::string, 3>> jobs;
    for (const fs::path& sample : samples) {
      // A job is the kind of copy, the source and the target. The target name is flattened from
      // the whole path, as samples in different folders land in one directory.
      jobs.push_back({set.make, sample.string(), (dir / (flat_name(sample) + "-" + set.make + ".glb")).string()});
    }
    files = peer_make(name, jobs);
    // Fewer copies than samples are accepted here; the floors at the end make sure enough of them
    // were compared.
    ASSERT_FALSE(files.empty()) << "gltf-transform made no " << set.name;
  }
  const auto peer = peer_dump(name, files);

  std::size_t compared = 0, separate = 0, sparse_accessors = 0;
  for (const fs::path& file : files) {
    const auto found = peer.find(file.string());
    // The peer echoes each path as it was given, so the lookup needs exactly the same string. A
    // miss means the dump never got to this file.
    ASSERT_NE(found, peer.end()) << file;
    const PeerFile& p = found->second;
    const auto bytes = read_file(file);
    // The copy of the Draco sample is compressed again.
    ReplayDecoder decoder(p.draco);
    // Loading comes before the check of p.read on purpose, so that broken samples go through our
    // reader too. The decoder is new for each file because its replay starts at the first
    // primitive.
    auto ours = load_gltf(bytes, &decoder);
    if (!p.read) continue;  // a broken sample, which is only read for safety here
    if (p.separate) {
      ASSERT_FALSE(ours.ok()) << file;
      // Only the end of the message is compared, since its beginning names the buffer or image of
      // the particular file.
      EXPECT_NE(ours.error().find(" is a separate file; only a GLB's own buffer and data URIs can be read here."),
                std::string::npos)
          << file << ": " << ours.error();
      ++separate;
      continue;
    }
    ASSERT_TRUE(ours.ok()) << file << ": " << ours.error();
    expect_same_accessors(*ours, p, file.string());
    // Adds 1 for each accessor that is flagged sparse, to show that the sparse copies really
    // exercised that path.
    for (const Accessor& a : ours->accessors) sparse_accessors += a.sparse;
    ++compared;
  }
  EXPECT_GE(compared, set.least_compared);
  EXPECT_GE(separate, set.least_separate);
  EXPECT_GE(sparse_accessors, set.least_sparse_accessors);
}

// The samples themselves must include at least 20 that refer to separate files. The two kinds of
// copies need 30 compared files instead, and the sparse ones at least 50 sparse accessors. The
// lambda makes the set's name the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(GltfReadInterop, SampleFiles,
                         ::testing::Values(SampleSet{"samples", nullptr, 8, 20, 0},
                                           SampleSet{"copies", "copy", 30, 0, 0},
                                           SampleSet{"sparse", "sparse", 30, 0, 50}),
                         [](const ::testing::TestParamInfo<SampleSet>& info) { return std::string(info.param.name); });

TEST(GltfReadInterop, RefusalsOfRealFiles) {
  ASSERT_TRUE(fs::exists(kSamples)) << "assimp-testmodels is missing (scripts/install-deps.sh installs it)";
  const fs::path dir = testing::scratch_dir("gltf-read-refusals");
  const fs::path gltfpack = kNpm / ".bin" / "gltfpack";
  ASSERT_TRUE(fs::exists(gltfpack)) << "run scripts/install-deps.sh";
  const fs::path meshopt = dir / "meshopt.glb";
  // The -c option makes gltfpack write meshopt-compressed data, which none of the samples is
  // relied on to contain. The quotes keep paths with spaces whole.
  ASSERT_EQ(testing::run("'" + gltfpack.string() + "' -c -i '" +
                         (kSamples / "BoxTextured-glTF-Binary/BoxTextured.glb").string() + "' -o '" + meshopt.string() +
                         "' >/dev/null"),
            0);
  const std::pair<fs::path, std::string> cases[] = {
      {kSamples / "BoxTextured-glTF/BoxTextured.gltf",
       R"(buffer 0: "BoxTextured0.bin" is a separate file; only a GLB's own buffer and data URIs can be read here.)"},
      {meshopt, "EXT_meshopt_compression is not supported: it keeps data in bufferViews this version does not carry."},
      {kSamples / "BoxTextured-glTF-techniqueWebGL/BoxTextured.gltf",
       R"(Missing required extension, "KHR_technique_webgl".)"},
  };
  for (const auto& [file, message] : cases) {
    auto read = load_gltf(read_file(file));
    ASSERT_FALSE(read.ok()) << file;
    // The whole message has to match here, including the buffer number and file name that
    // SampleFiles leaves unchecked.
    EXPECT_EQ(read.error(), message) << file;
  }
}

// Each file is loaded twice, first without a decoder, which must be refused, and then with the
// peer's decoded data played back. This tests how the reader requests and places Draco data, not
// the decompression itself.
TEST(GltfReadInterop, DracoFilesReadThroughTheDecoder) {
  ASSERT_TRUE(fs::exists(kSamples)) << "assimp-testmodels is missing (scripts/install-deps.sh installs it)";
  const fs::path dir = testing::scratch_dir("gltf-read-draco");
  std::vector<std::array<std::string, 3>> jobs;
  for (const char* sample : {"BoxTextured-glTF-Binary/BoxTextured.glb",
                             "2CylinderEngine-glTF-Binary/2CylinderEngine.glb", "simple_skin/simple_skin.gltf"}) {
    jobs.push_back(
        {"draco", (kSamples / sample).string(), (dir / (flat_name(kSamples / sample) + "-draco.glb")).string()});
  }
  const std::vector<fs::path> made = peer_make("gltf_read_draco", jobs);
  // Unlike in SampleFiles, every job must succeed, as these three samples are chosen by name.
  ASSERT_EQ(made.size(), jobs.size());
  const auto peer = peer_dump("gltf_read_draco", made);
  for (const fs::path& file : made) {
    const PeerFile& p = peer.at(file.string());
    ASSERT_TRUE(p.read) << file;
    // A file that came out uncompressed would prove nothing about the decoder, so the peer must
    // have found at least one Draco primitive.
    ASSERT_FALSE(p.draco.empty()) << file;
    const auto bytes = read_file(file);

    auto without = load_gltf(bytes);
    ASSERT_FALSE(without.ok()) << file;
    EXPECT_EQ(without.error(),
              "mesh 0 primitive 0: KHR_draco_mesh_compression: the model is Draco-compressed, and there is no Draco "
              "decoder here.");

    ReplayDecoder decoder(p.draco);
    auto ours = load_gltf(bytes, &decoder);
    ASSERT_TRUE(ours.ok()) << file << ": " << ours.error();
    // Equal counts mean that no compressed primitive was skipped and none was decoded twice.
    EXPECT_EQ(decoder.calls(), p.draco.size()) << file;
    expect_same_accessors(*ours, p, file.string());
    for (const Accessor& a : ours->accessors) EXPECT_FALSE(a.sparse) << file;
    for (const JsonValue& mesh : *ours->root.get("meshes")->if_array()) {
      for (const JsonValue& primitive : *mesh.get("primitives")->if_array()) {
        // Once decoded, a primitive must no longer carry the Draco extension, since its data now
        // sits in plain accessors. The lookup gives null when the key is gone, so an empty
        // "extensions" object left behind fails as well.
        EXPECT_EQ(primitive.get("extensions"), nullptr) << file;
      }
    }
  }
}

}  // namespace
}  // namespace vantolin::core
