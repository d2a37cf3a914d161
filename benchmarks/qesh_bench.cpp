// Benchmarks of the QESH reader and writer on a million triangles (16 files), beside
// @gltf-transform/core reading and writing the same triangles as one .glb in node, and the
// reader on a megabyte of attribute records.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "benchmarks/glb_container.h"
#include "benchmarks/scratch_dir.h"
#include "qesh/encodings.h"
#include "qesh/reader.h"
#include "qesh/writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 16;
constexpr int kCells = 127;  // per side of the grid; each cell holds four triangles
// Corners per side, one more than the cells: 128.
constexpr int kSide = kCells + 1;
// Shared by the repetitions of these benchmarks and the run count handed to node, so both sides
// give equally many samples.
constexpr int kRuns = 9;

// A 128 × 128 grid of corners whose cells each carry the four triangles that their sides and
// both diagonals make: 64,516 triangles over 64,770 edges, as many as the file's 16-bit edge
// indices allow (a file holds at most 65,535 edges, and one-sided meshes need 1.5 per triangle).
qesh::QeshModel grid_model(int seed) {
  // Seeded with the file's number, so the models differ from one another but come out the same on
  // every run.
  std::mt19937 rng(seed);
  qesh::QeshModel m;
  const auto corner = [](int i, int j) { return j * kSide + i; };
  for (int j = 0; j < kSide; ++j) {
    for (int i = 0; i < kSide; ++i) {
      // Centred on the origin: i from 0 to 127 gives x from -12.7 to 12.7 in steps of 0.2.
      const double x = (i - kCells / 2.0) * 0.2, y = (j - kCells / 2.0) * 0.2;
      const double z = std::sin(x * 0.7 + seed) * std::cos(y * 0.5);
      // Coordinates land on multiples of 1/1024, which a float holds exactly at this size.
      for (double v : {x, y, z}) m.corners.push_back(float(qesh::round_half_up(v * 1024) / 1024));
    }
  }
  // Edges: rows, columns, then both diagonals of every cell.
  std::vector<int> right(kSide * kSide), up(kSide * kSide), diag(kSide * kSide), anti(kSide * kSide);
  // Stores the lower corner first and returns the edge's index, which is the number of pairs so
  // far less one. Corner numbers stay below 16,384, so they fit 16 bits.
  const auto add_edge = [&m](int a, int b) {
    m.edges.push_back(std::uint16_t(std::min(a, b)));
    m.edges.push_back(std::uint16_t(std::max(a, b)));
    return int(m.edges.size() / 2 - 1);
  };
  // Each table is indexed by the corner where the edge starts. The last column has no edge to its
  // right; its entries stay 0 and are not looked up. Rows and columns give 128 × 127 = 16,256
  // edges each, the two diagonals 127 × 127 = 16,129 each: 64,770 in all.
  for (int j = 0; j < kSide; ++j)
    for (int i = 0; i < kCells; ++i) right[corner(i, j)] = add_edge(corner(i, j), corner(i + 1, j));
  for (int j = 0; j < kCells; ++j)
    for (int i = 0; i < kSide; ++i) up[corner(i, j)] = add_edge(corner(i, j), corner(i, j + 1));
  for (int j = 0; j < kCells; ++j) {
    for (int i = 0; i < kCells; ++i) {
      // diag joins a to c, the corner opposite it, and anti joins b to d, in the letters used for
      // the sides below.
      diag[corner(i, j)] = add_edge(corner(i, j), corner(i + 1, j + 1));
      anti[corner(i, j)] = add_edge(corner(i + 1, j), corner(i, j + 1));
    }
  }
  // Appends one triangle. The offsets hold where each side's edges end, so the list must already
  // have its starting entry when the first side is added.
  const auto side = [&m](int e0, int e1, int e2) {
    m.sideKinds.push_back(3);
    m.sideEdges.insert(m.sideEdges.end(), {std::uint16_t(e0), std::uint16_t(e1), std::uint16_t(e2)});
    m.sideEdgeOffsets.push_back(m.sideEdgeOffsets.back() + 3);
  };
  for (int j = 0; j < kCells; ++j) {
    for (int i = 0; i < kCells; ++i) {
      const int a = corner(i, j), b = corner(i + 1, j), d = corner(i, j + 1);
      // The three edges are given in walking order, each sharing a corner with the next: ab, bc,
      // then ac closing back to a.
      side(right[a], up[b], diag[a]);  // a b c
      side(diag[a], right[d], up[a]);  // a c d
      side(right[a], anti[a], up[a]);  // a b d
      side(up[b], right[d], anti[a]);  // b c d
    }
  }
  m.cornerCount = kSide * kSide;
  m.edgeCount = std::uint32_t(m.edges.size() / 2);
  m.sideCount = std::uint32_t(m.sideKinds.size());
  // The last offset is the total of edge uses: 3 × 64,516 = 193,548 loops.
  m.loopCount = m.sideEdgeOffsets.back();
  const std::size_t loops = m.loopCount;
  std::uniform_real_distribution<float> unit(-1, 1);
  std::uniform_int_distribution<int> byte(0, 255), bit(0, 1);
  qesh::F32Values uv(2 * loops), normal(3 * loops);
  qesh::U8Values colour(4 * loops), smooth(m.sideCount), sharp(m.edgeCount);
  for (std::size_t l = 0; l < loops; ++l) {
    // Every side is a triangle, so the loop number splits directly: loop 7 is corner 1 of side 2.
    const std::uint32_t s = std::uint32_t(l / 3), j = std::uint32_t(l % 3);
    const std::uint32_t c = *qesh::loop_corner(m, s, j);
    // Dividing by 25.6 and adding 0.5 maps -12.7 to 12.7 onto about 0.004 to 0.996, so the UVs
    // stay inside 0 to 1, on steps of 1/4096.
    uv[2 * l] = float(qesh::round_half_up(m.corners[3 * c] / 25.6 * 4096) / 4096 + 0.5);
    uv[2 * l + 1] = float(qesh::round_half_up(m.corners[3 * c + 1] / 25.6 * 4096) / 4096 + 0.5);
    // A tilt of at most 0.3 either way around straight up. As z is 1 the length is at least 1, so
    // the division below cannot meet zero.
    float n[3] = {unit(rng) * 0.3f, unit(rng) * 0.3f, 1};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int k = 0; k < 3; ++k) normal[3 * l + k] = n[k] / len;
    for (int k = 0; k < 4; ++k) colour[4 * l + k] = std::uint8_t(byte(rng));
  }
  for (auto& v : smooth) v = std::uint8_t(bit(rng));
  for (auto& v : sharp) v = std::uint8_t(bit(rng));
  // Files the values under their name and takes the component count from the type tag, so the two
  // agree. The values are moved in, which leaves the caller's vectors spent.
  const auto put = [](qesh::AttributeMap& map, const char* name, qesh::QeshTypeTag tag, qesh::AttributeValues values) {
    map.insert(name, qesh::QeshAttribute{.name = name,
                                         .typeTag = qesh::tag_value(tag),
                                         .components = qesh::tag_components(qesh::tag_value(tag)),
                                         .values = std::move(values)});
  };
  // glb_of looks these three up by name and by value type, so a renamed attribute or another
  // element type here must be changed there too.
  put(m.loopAttributes, "UV", qesh::QeshTypeTag::Uv16, std::move(uv));
  put(m.loopAttributes, "Custom Normal", qesh::QeshTypeTag::NormalOct, std::move(normal));
  put(m.loopAttributes, "Color", qesh::QeshTypeTag::ColorU8, std::move(colour));
  put(m.sideAttributes, "smooth", qesh::QeshTypeTag::BoolPacked, std::move(smooth));
  put(m.edgeAttributes, "sharp", qesh::QeshTypeTag::BoolPacked, std::move(sharp));
  return m;
}

// Index i means the same file in all three lists: the model as made, its bytes, and the model read
// back from those bytes.
struct Fixture {
  std::vector<qesh::QeshModel> built, read;
  std::vector<std::vector<std::uint8_t>> files;
};

// Built on the first call. The benchmarks fetch it before their timed loops, so making the models
// stays out of the results.
const Fixture& fixture() {
  static const Fixture f = [] {
    Fixture out;
    for (int i = 0; i < kFiles; ++i) {
      out.built.push_back(grid_model(i));
      out.files.push_back(*qesh::write_qesh(out.built.back()));
      out.read.push_back(*qesh::read_qesh(out.files.back()));
    }
    return out;
  }();
  return f;
}

// The same triangles as one .glb: a primitive per file, a vertex per loop (its corner's
// position, its normal, UV and colour), u32 indices.
std::vector<std::uint8_t> glb_of(const std::vector<qesh::QeshModel>& models) {
  std::vector<std::uint8_t> bin;
  std::string views, accessors, prims;
  int n_views = 0;
  // Appends a block to the binary buffer and returns its view number. The padding comes first,
  // since glTF wants the data aligned to its component size and the offset is recorded right
  // after.
  const auto view = [&](const void* data, std::size_t bytes) {
    while (bin.size() % 4) bin.push_back(0);
    views += std::string(n_views ? "," : "") + "{\"buffer\":0,\"byteOffset\":" + std::to_string(bin.size()) +
             ",\"byteLength\":" + std::to_string(bytes) + "}";
    bin.insert(bin.end(), static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + bytes);
    return n_views++;
  };
  // Returns the view's number as the accessor's own. That holds because each view gets exactly one
  // accessor, made straight after it; a view without one would shift every later reference.
  const auto accessor = [&](int v, int component, std::size_t count, const char* type, const std::string& extra) {
    accessors += std::string(v ? "," : "") + "{\"bufferView\":" + std::to_string(v) +
                 ",\"componentType\":" + std::to_string(component) + ",\"count\":" + std::to_string(count) +
                 ",\"type\":\"" + type + "\"" + extra + "}";
    return v;
  };
  for (const qesh::QeshModel& m : models) {
    const std::size_t loops = m.loopCount;
    // Positions are repeated per loop, not shared per corner, because normal, UV and colour differ
    // from loop to loop.
    std::vector<float> pos(3 * loops);
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (std::size_t l = 0; l < loops; ++l) {
      const std::uint32_t c = *qesh::loop_corner(m, std::uint32_t(l / 3), std::uint32_t(l % 3));
      for (int k = 0; k < 3; ++k) {
        pos[3 * l + k] = m.corners[3 * c + k];
        lo[k] = std::min(lo[k], pos[3 * l + k]);
        hi[k] = std::max(hi[k], pos[3 * l + k]);
      }
    }
    // Each loop has its own vertex, so the indices simply count up.
    std::vector<std::uint32_t> indices(loops);
    for (std::size_t l = 0; l < loops; ++l) indices[l] = std::uint32_t(l);
    const auto& normal = std::get<qesh::F32Values>(m.loopAttributes.get("Custom Normal")->values);
    const auto& uv = std::get<qesh::F32Values>(m.loopAttributes.get("UV")->values);
    const auto& colour = std::get<qesh::U8Values>(m.loopAttributes.get("Color")->values);
    // glTF requires the bounds on position accessors. Nine significant digits are enough to give
    // back the same float.
    const auto minmax = [&] {
      char text[200];
      std::snprintf(text, sizeof text, ",\"min\":[%.9g,%.9g,%.9g],\"max\":[%.9g,%.9g,%.9g]", lo[0], lo[1], lo[2], hi[0],
                    hi[1], hi[2]);
      return std::string(text);
    };
    // 5126 stands for 32-bit floats, 5121 for unsigned bytes and 5125 for 32-bit unsigned
    // integers, matching the vectors passed. The colour is marked normalized so that 255 reads as
    // 1.
    const int p = accessor(view(pos.data(), pos.size() * 4), 5126, loops, "VEC3", minmax());
    const int n = accessor(view(normal.data(), normal.size() * 4), 5126, loops, "VEC3", "");
    const int t = accessor(view(uv.data(), uv.size() * 4), 5126, loops, "VEC2", "");
    const int c = accessor(view(colour.data(), colour.size()), 5121, loops, "VEC4", ",\"normalized\":true");
    const int i = accessor(view(indices.data(), indices.size() * 4), 5125, loops, "SCALAR", "");
    prims += std::string(prims.empty() ? "" : ",") + "{\"attributes\":{\"POSITION\":" + std::to_string(p) +
             ",\"NORMAL\":" + std::to_string(n) + ",\"TEXCOORD_0\":" + std::to_string(t) +
             ",\"COLOR_0\":" + std::to_string(c) + "},\"indices\":" + std::to_string(i) + "}";
  }
  while (bin.size() % 4) bin.push_back(0);
  // Put together after the last padding, so the buffer's byteLength includes it.
  std::string json =
      "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],"
      "\"meshes\":[{\"primitives\":[" +
      prims + "]}],\"accessors\":[" + accessors + "],\"bufferViews\":[" + views +
      "],\"buffers\":[{\"byteLength\":" + std::to_string(bin.size()) + "}]}";
  return vantolin::bench::glb_container(std::move(json), std::move(bin));
}

// Sorts its own copy, so the recorded order survives. An even count averages the middle two, {1,
// 2, 3, 4} giving 2.5, and an empty list gives 0.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Filled by the QESH read and write runs and read by the node comparisons, so those must run
// later: the ratio is 0 while the list is empty.
std::vector<double> g_read_seconds, g_write_seconds;

// Takes its own clock readings beside the library's, as the seconds are needed later for the
// medians. A null record means that no comparison uses the run.
template <class Body>
void timed(benchmark::State& state, std::vector<double>* record, Body body) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (record) record->push_back(s);
  }
  // 16 × 64,516 = 1,032,256 triangles.
  state.counters["triangles"] = double(kFiles) * fixture().built[0].sideCount;
}

// Each read's model is kept until the next read of its file replaces it, as the node loop
// keeps its document: neither side hands its memory back to the system every round.
void BM_QeshRead16Files(benchmark::State& state) {
  const auto& f = fixture();
  // Static, so the models outlive a repetition; from the second one on, the time includes freeing
  // the model being replaced.
  static std::vector<std::optional<qesh::QeshModel>> kept(kFiles);
  timed(state, &g_read_seconds, [&] {
    for (int i = 0; i < kFiles; ++i) {
      kept[i] = *qesh::read_qesh(f.files[i]);
      benchmark::DoNotOptimize(kept[i]);
    }
  });
}
// One iteration per repetition puts one entry in the record each time, nine in all.
BENCHMARK(BM_QeshRead16Files)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(kRuns);

// Models as read: their octahedral normals go out as stored.
void BM_QeshWrite16ReadModels(benchmark::State& state) {
  const auto& f = fixture();
  static std::vector<std::vector<std::uint8_t>> kept(kFiles);
  timed(state, &g_write_seconds, [&] {
    for (int i = 0; i < kFiles; ++i) {
      kept[i] = *qesh::write_qesh(f.read[i]);
      benchmark::DoNotOptimize(kept[i]);
    }
  });
}
BENCHMARK(BM_QeshWrite16ReadModels)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(kRuns);

// Models made in memory: every normal is encoded.
void BM_QeshWrite16BuiltModels(benchmark::State& state) {
  const auto& f = fixture();
  static std::vector<std::vector<std::uint8_t>> kept(kFiles);
  // Not recorded: the ratio for writing is taken from the models as read.
  timed(state, nullptr, [&] {
    for (int i = 0; i < kFiles; ++i) {
      kept[i] = *qesh::write_qesh(f.built[i]);
      benchmark::DoNotOptimize(kept[i]);
    }
  });
}
BENCHMARK(BM_QeshWrite16BuiltModels)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(kRuns);

// node's timings of @gltf-transform/core on the same triangles, one process for all runs.
struct NodeTimes {
  std::vector<double> read, write;
  // An empty error means that the run succeeded and both lists hold kRuns entries.
  double triangles = 0;
  std::string error;
};

const NodeTimes& node_times() {
  static const NodeTimes times = [] {
    NodeTimes t;
    // Two levels up from this source file, so the source tree must still be where it was compiled.
    const fs::path root = fs::path(__FILE__).parent_path().parent_path();
    const vantolin::bench::ScratchDir scratch("vantolin-qesh-bench");
    const fs::path& dir = scratch.path();
    const auto glb = glb_of(fixture().built);
    // The temporary stream closes at the end of the statement, so the file is complete before node
    // opens it.
    std::ofstream(dir / "grid.glb", std::ios::binary)
        .write(reinterpret_cast<const char*>(glb.data()), std::streamsize(glb.size()));
    const std::string cmd = "node '" + (root / "benchmarks/qesh_gltf_transform.mjs").string() + "' '" +
                            (root / ".deps/npm").string() + "' '" + (dir / "grid.glb").string() + "' " +
                            std::to_string(kRuns);
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
      t.error = "node did not start";
      return t;
    }
    // The field width of 31 in the scan leaves room for the terminating zero.
    char word[32];
    double value;
    // Reads pairs of a word and a number and stops at the first thing that is not one; words other
    // than these three are passed over.
    while (std::fscanf(p, "%31s %lf", word, &value) == 2) {
      if (std::strcmp(word, "read") == 0) t.read.push_back(value);
      if (std::strcmp(word, "write") == 0) t.write.push_back(value);
      if (std::strcmp(word, "triangles") == 0) t.triangles = value;
    }
    // Waits for node to end, while the scratch folder is still in place. The exact counts also
    // promise peer a list that is not empty, which its modulus needs.
    if (pclose(p) != 0 || t.read.size() != kRuns || t.write.size() != kRuns)
      t.error = "node with @gltf-transform/core (scripts/install-deps.sh) did not run";
    return t;
  }();
  return times;
}

// Each repetition reports node's next run; the ratio compares the medians so far.
void peer(benchmark::State& state, const std::vector<double> NodeTimes::*theirs, const std::vector<double>& ours,
          std::size_t& next) {
  const NodeTimes& t = node_times();
  if (!t.error.empty()) {
    state.SkipWithError(t.error.c_str());
    return;
  }
  const std::vector<double>& runs = t.*theirs;
  // Nothing is run here: the time node measured, in seconds, is reported as this iteration's. The
  // counter belongs to the caller and outlives the repetition, so the nine repetitions walk
  // through runs 0 to 8.
  for (auto _ : state) state.SetIterationTime(runs[next++ % runs.size()]);
  state.counters["triangles"] = t.triangles;
  // Below 1 means QESH took less time: medians of 0.05 s and 0.2 s give 0.25.
  state.counters["qesh_over_gltf_transform"] = median(ours) / median(runs);
}

void BM_GltfTransformReadGlb(benchmark::State& state) {
  // Static, so that each repetition carries on from the run after the last one reported.
  static std::size_t next = 0;
  peer(state, &NodeTimes::read, g_read_seconds, next);
}
BENCHMARK(BM_GltfTransformReadGlb)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(kRuns);

void BM_GltfTransformWriteGlb(benchmark::State& state) {
  static std::size_t next = 0;
  peer(state, &NodeTimes::write, g_write_seconds, next);
}
BENCHMARK(BM_GltfTransformWriteGlb)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(kRuns);

// A megabyte of attribute records of an empty domain: 87,000 names of three or four letters
// (12 bytes a record), a warning each.
void BM_Qesh87000Attributes(benchmark::State& state) {
  static const std::vector<std::uint8_t> file = [] {
    // A header of 48 bytes, zero but for the magic, the byte after it and the attribute count,
    // which is stored at byte 28 with its low byte first.
    std::vector<std::uint8_t> out(48, 0);
    std::memcpy(out.data(), "QESH\4", 5);
    constexpr std::uint32_t kCount = 87000;
    for (int b = 0; b < 4; ++b) out[28 + b] = std::uint8_t(kCount >> (8 * b));
    for (std::uint32_t i = 0; i < kCount; ++i) {
      static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
      std::string name;
      // Writes i in base 64, lowest digit first, padded with 'a' to three letters: 0 is "aaa", 65
      // is "bba". As 87,000 is below 64³ = 262,144, three letters are enough and no two names are
      // the same.
      for (std::uint32_t v = i; v || name.size() < 3; v /= 64) name += kLetters[v % 64];
      // A record is 4 bytes of length, 3 of name, 1 of padding and 4 of type: 12 bytes, so the
      // file comes to 48 + 87,000 × 12 = 1,044,048 bytes.
      for (int b = 0; b < 4; ++b) out.push_back(std::uint8_t(name.size() >> (8 * b)));
      out.insert(out.end(), name.begin(), name.end());
      while (out.size() % 4) out.push_back(0);
      out.insert(out.end(), {3, 0, 0, 0});
    }
    return out;
  }();
  for (auto _ : state) {
    auto m = qesh::read_qesh(file);
    if (!m) {
      state.SkipWithError(m.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(m);
  }
  state.counters["bytes"] = double(file.size());
}
// No fixed iteration count, unlike the runs above: the library chooses how often to read the file
// in each of the five repetitions.
BENCHMARK(BM_Qesh87000Attributes)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

}  // namespace
