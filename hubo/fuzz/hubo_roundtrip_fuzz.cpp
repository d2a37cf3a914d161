// libFuzzer target: a small HUBO model built from the bytes. Whenever the writer accepts it
// and every bone's parent is in the skin, the file must read back with the same recipe,
// flags, images, bones and triangle counts.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>

#include "foundation/fuzz_seeds.h"
#include "hubo/read.h"
#include "hubo/write.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// The small numbers are halves from -4 to 4, exact in binary and likely to repeat among vertices.
float any_float(FuzzedDataProvider& in) {
  // Mostly small numbers, sometimes any bit pattern (NaN, infinities, denormals).
  if (in.ConsumeBool()) return float(in.ConsumeIntegralInRange<int>(-8, 8)) * 0.5f;
  const uint32_t bits = in.ConsumeIntegral<uint32_t>();
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

template <size_t N>
std::array<float, N> floats(FuzzedDataProvider& in) {
  std::array<float, N> out;
  for (float& f : out) f = any_float(in);
  return out;
}

// A stream's length: usually the vertex count, now and then one off.
size_t length_for(FuzzedDataProvider& in, size_t vertices) {
  // Each end of the range is one draw in seventeen. With no vertices, -8 leaves the length at 0
  // instead of wrapping round.
  const int off = in.ConsumeIntegralInRange<int>(-8, 8);
  return off == -8 && vertices > 0 ? vertices - 1 : (off == 8 ? vertices + 1 : vertices);
}

// Draws one mesh whose parts need not agree, so the writer meets broken models as well as good
// ones. images is the number of images already in the model.
hubo::HuboMesh make_mesh(FuzzedDataProvider& in, size_t images) {
  hubo::HuboMesh m;
  m.name = in.ConsumeRandomLengthString(8);
  m.material = in.ConsumeRandomLengthString(4);
  const size_t vertices = in.ConsumeIntegralInRange<size_t>(0, 48);
  for (size_t v = 0; v < vertices; ++v) m.positions.push_back(floats<3>(in));
  const size_t triangles = in.ConsumeIntegralInRange<size_t>(0, 32);
  for (size_t i = 0; i < 3 * triangles; ++i) {
    // The range includes its upper end, so an index can be one past the last vertex; with no
    // vertices every index is 0 and names nothing.
    m.indices.push_back(in.ConsumeIntegralInRange<uint32_t>(0, uint32_t(vertices)));
  }
  // About one mesh in sixteen gets an index count that is not a multiple of three.
  if (in.ConsumeIntegralInRange(0, 15) == 0) m.indices.push_back(0);
  m.normal_mode = hubo::NormalMode(in.ConsumeIntegralInRange(0, 2));
  m.normal_bits = in.ConsumeIntegralInRange<uint8_t>(0, 17);
  m.crease = any_float(in);
  m.position_bits = in.ConsumeIntegralInRange<uint8_t>(0, 17);
  m.uv_bits = in.ConsumeIntegralInRange<uint8_t>(0, 17);
  if (in.ConsumeBool()) {
    m.normals.emplace();
    // The length is drawn once, when the loop starts, and separately for each stream, so one
    // stream can be off while the others fit.
    for (size_t v = length_for(in, vertices); v > 0; --v) m.normals->push_back(floats<3>(in));
  }
  if (in.ConsumeBool()) {
    m.uvs.emplace();
    for (size_t v = length_for(in, vertices); v > 0; --v) m.uvs->push_back(floats<2>(in));
  }
  if (in.ConsumeBool()) {
    m.colours.emplace();
    const bool one = in.ConsumeBool();
    // Drawn even when the colours are to vary, in which case only their first byte differs from
    // vertex to vertex.
    const std::array<uint8_t, 4> first{in.ConsumeIntegral<uint8_t>(), 0, 0, 255};
    for (size_t v = length_for(in, vertices); v > 0; --v) {
      m.colours->push_back(one ? first : std::array<uint8_t, 4>{in.ConsumeIntegral<uint8_t>(), 1, 2, 3});
    }
  }
  if (in.ConsumeBool()) {
    m.joints.emplace();
    m.weights.emplace();
    // A top of 255 keeps the joint indices within one byte; 65535 lets them need two.
    const uint16_t top = in.ConsumeBool() ? 255 : 65535;
    // Joints and weights share this loop, so their lengths match even when they are off.
    for (size_t v = length_for(in, vertices); v > 0; --v) {
      m.joints->push_back({in.ConsumeIntegralInRange<uint16_t>(0, top), 0, 1, 2});
      m.weights->push_back(floats<4>(in));
    }
  }
  // Can equal the image count, one past the last image; without images the only possible choice is
  // 0.
  if (in.ConsumeBool()) m.texture = in.ConsumeIntegralInRange<uint32_t>(0, uint32_t(images));
  m.cutoff = in.ConsumeBool() ? 0 : any_float(in);
  return m;
}

// Makes a clip with a single channel of zero to four keys.
ferrowind::Tide make_clip(FuzzedDataProvider& in) {
  ferrowind::Tide t{.name = in.ConsumeRandomLengthString(6), .rate = any_float(in), .duration = any_float(in)};
  ferrowind::TideChannel c{.target = "a",
                           .property = "b",
                           .kind = ferrowind::ChannelKind(in.ConsumeIntegralInRange(0, 6)),
                           .bits = in.ConsumeIntegralInRange<uint8_t>(0, 17)};
  for (int k = in.ConsumeIntegralInRange(0, 4); k > 0; --k) {
    ferrowind::Numbers n;
    // The number of components follows from the kind, so the kind has to be drawn before any key.
    n.resize(ferrowind::component_count(c.kind));
    for (size_t i = 0; i < n.size(); ++i) n[i] = any_float(in);
    // The number beside the values is k times a fresh float, so it follows no order over the keys
    // and may repeat or be NaN.
    c.keys.push_back({n, float(k) * any_float(in)});
  }
  t.channels.push_back(c);
  return t;
}

// The bytes pick every size and choice, so a few fixed pseudo-random strings of growing length
// already give models with images, meshes, a skin and clips to start from.
std::vector<std::string> byte_seeds() {
  std::vector<std::string> seeds;
  uint64_t state = 0x9e3779b97f4a7c15ull;
  for (size_t length : {64, 256, 1024, 3000}) {
    std::string seed(length, '\0');
    for (char& c : seed) {
      // A linear congruential step, wrapping modulo 2^64. The top byte is taken because the low
      // bits of such a generator repeat after short periods. The state runs on from one seed to
      // the next, so a longer seed does not begin with a shorter one.
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      c = static_cast<char>(state >> 56);
    }
    seeds.push_back(std::move(seed));
  }
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  vantolin::core::write_fuzz_seeds(*argc, *argv, byte_seeds());
  return 0;
}

// Builds the model in one fixed order of draws, writes it, reads it back and compares. Moving,
// adding or removing a draw changes what every saved input stands for.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  hubo::HuboModel model;
  for (int i = in.ConsumeIntegralInRange(0, 2); i > 0; --i) {
    hubo::HuboImage image{.kind = hubo::HuboImageKind(in.ConsumeIntegralInRange(0, 2))};
    // May come out shorter than asked when the input runs low.
    image.bytes = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(0, 9));
    image.sampler = {.wrap_s = hubo::WrapMode(in.ConsumeIntegralInRange(0, 2)),
                     .wrap_t = hubo::WrapMode(in.ConsumeIntegralInRange(0, 2)),
                     .mag_nearest = in.ConsumeBool(),
                     .min_nearest = in.ConsumeBool(),
                     .no_mipmaps = in.ConsumeBool()};
    model.images.push_back(image);
  }
  // Follows the images, because the choice of texture depends on their number.
  for (int i = in.ConsumeIntegralInRange(0, 3); i > 0; --i) model.meshes.push_back(make_mesh(in, model.images.size()));
  bool parents_in_range = true;
  if (in.ConsumeBool()) {
    // A skin may stay empty, which differs from having none; the has_value check below holds the
    // two apart.
    model.skin.emplace();
    for (int b = in.ConsumeIntegralInRange(0, 4); b > 0; --b) {
      hubo::HuboBone bone{.name = in.ConsumeRandomLengthString(4)};
      if (in.ConsumeBool()) bone.parent = in.ConsumeIntegralInRange<uint32_t>(0, 4);
      bone.translation = floats<3>(in);
      model.skin->push_back(bone);
    }
    // Waits until the skin is complete, since a parent may come after its child. A parent of 4 is
    // out of range even in the largest skin, which has four bones.
    for (const auto& bone : *model.skin) parents_in_range &= !bone.parent || *bone.parent < model.skin->size();
  }
  if (in.ConsumeIntegralInRange(0, 3) == 0) model.clips.push_back(make_clip(in));
  model.recipe = in.ConsumeIntegral<uint64_t>();
  model.vertex_cache_order = in.ConsumeBool();

  auto bytes = hubo::write_hubo(model);
  // Models with a stray parent still go through the writer; they only skip the comparison.
  if (!bytes || !parents_in_range) return 0;
  auto file = hubo::read_hubo(*bytes);
  check(file.ok());
  check(file->recipe == model.recipe && file->vertex_cache_order == model.vertex_cache_order);
  check(file->images == model.images);
  check(file->skin.has_value() == model.skin.has_value());
  if (model.skin) {
    // The sizes must match before the loop indexes both skins by the same b.
    check(file->skin->size() == model.skin->size());
    for (size_t b = 0; b < model.skin->size(); ++b) {
      // Transforms are left out: a translation may hold NaN, which is unequal even to itself.
      check((*file->skin)[b].name == (*model.skin)[b].name && (*file->skin)[b].parent == (*model.skin)[b].parent);
    }
  }
  check(file->clips.size() == model.clips.size());
  check(file->meshes.size() == model.meshes.size());
  for (size_t m = 0; m < model.meshes.size(); ++m) {
    check(file->meshes[m].name == model.meshes[m].name);
    // Only the number of indices is compared, not their values, because the writer merges vertices
    // and so may renumber them.
    check(file->meshes[m].indices.size() == model.meshes[m].indices.size());
  }
  return 0;
}
