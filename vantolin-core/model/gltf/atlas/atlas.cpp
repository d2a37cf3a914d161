// The material atlas: one region per distinct material, packed with the sprite-sheet packer
// from the baked base-colour images; the other maps share that layout.
#include "vantolin-core/model/gltf/atlas/atlas.h"

#include <algorithm>
#include <bit>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "vantolin-core/model/gltf/combine/prune.h"
#include "vantolin-core/model/gltf/edits/edit.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/document/json_lookup.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/image/sheet/pack.h"

namespace vantolin::core {

namespace {

using gltf_detail::array_member;
using gltf_detail::object_member;

// Merges the materials a model draws with into one. The distinct material references of the
// primitives become slots; their textures and factors are read, baked per map, and packed by base
// colour, and the other maps are composed at the same placements. UVs are then moved into the
// slot's region, one material with new textures replaces the old list, and unused data is pruned.
// Slots, sizes, baked images, corners and regions are parallel lists in order of first use, so
// their order must not change between steps. Losses that do not stop the work are collected as
// notes.
constexpr std::uint32_t kMinRegion = 4;
// A UV this little outside 0–1 is clamped without being counted as tiling: 1.00005 passes quietly,
// 1.001 is counted.
constexpr double kUvSlack = 0.0001;

// The values index the name, label and bake tables as well as the made flags and baked images, so
// all of them follow this order. BaseColor has to stay first, because the list of the other maps
// is built from MetallicRoughness up to kMapCount.
enum Map { BaseColor, MetallicRoughness, Normal, Occlusion, Emissive, kMapCount };

constexpr std::array<const char*, kMapCount> kMapNames = {"baseColor", "metallicRoughness", "normal", "occlusion",
                                                          "emissive"};
// Appended to the material's name to start a note, as in "Wood's normal map reads a second UV
// set".
constexpr std::array<const char*, kMapCount> kMapLabels = {"'s base colour", "'s metallic–roughness", "'s normal map",
                                                           "'s occlusion", "'s emissive"};
constexpr std::array<SlotBake, kMapCount> kBakes = {bake_base_colour, bake_metallic_roughness, bake_normal,
                                                    bake_occlusion, bake_emissive};

// Ties a map number to its slot member. Emissive is served by the default branch, so a further map
// needs a case of its own.
std::optional<ChannelImage>& slot_image(AtlasSlot& slot, int map) {
  switch (map) {
    case BaseColor: return slot.base_color;
    case MetallicRoughness: return slot.metallic_roughness;
    case Normal: return slot.normal;
    case Occlusion: return slot.occlusion;
    default: return slot.emissive;
  }
}

// The cast only reuses the switch above, which writes nothing; the result is const again.
const std::optional<ChannelImage>& slot_image(const AtlasSlot& slot, int map) {
  return slot_image(const_cast<AtlasSlot&>(slot), map);
}

// Base colour and metallic-roughness sit under pbrMetallicRoughness, the other three directly on
// the material. The value found may still be no object; read_channel_texture tests that.
const JsonValue* texture_info(const JsonObject& material, int map) {
  if (map == BaseColor || map == MetallicRoughness) {
    const JsonValue* pbr = material.get("pbrMetallicRoughness");
    return pbr ? pbr->get(map == BaseColor ? "baseColorTexture" : "metallicRoughnessTexture") : nullptr;
  }
  return material.get(map == Normal ? "normalTexture" : map == Occlusion ? "occlusionTexture" : "emissiveTexture");
}

// A primitive's material when it is an index below the material count.
std::optional<std::uint64_t> primitive_material(const JsonValue& primitive, std::uint64_t material_count) {
  return json_index_below(primitive.get("material"), material_count);
}

// Decides how UVs are made: a slot with no image in any map has its vertices placed at the centre
// of its region instead of spread over it.
bool has_any_image(const AtlasSlot& slot) {
  for (int map = 0; map < kMapCount; ++map) {
    if (slot_image(slot, map)) return true;
  }
  return false;
}

// A missing or non-numeric value gives false, as does 1, the glTF default for both keys asked
// about; 0.5 gives true.
bool number_other_than_one(const JsonValue* info, std::string_view key) {
  const JsonValue* value = info && info->if_object() ? info->get(key) : nullptr;
  const double* x = value ? value->if_number() : nullptr;
  return x && *x != 1;
}

// `index` must be empty or below the size of `materials`, which primitive_material ensures.
// Without an index, or when the entry is no object, the slot keeps its default factors and has no
// images, yet still gets a region of its own.
AtlasSlot read_slot(const GltfDocument& document, const JsonArray& materials, std::optional<std::uint64_t> index,
                    const AtlasDecode& decode, std::vector<std::string>& notes) {
  AtlasSlot slot{.material = index};
  const JsonObject* material = index ? materials[*index].if_object() : nullptr;
  if (!material) return slot;
  const JsonValue* name = material->get("name");
  slot.name = name && name->if_string() ? name->if_string()->text : "a material";
  if (const JsonObject* extensions = object_member(*material, "extensions"); extensions && !extensions->empty()) {
    std::string keys;
    for (const JsonMember& m : *extensions) keys += (keys.empty() ? "" : ", ") + m.key.text;
    notes.push_back(slot.name + ": " + keys + " not carried into the single material");
  }
  if (number_other_than_one(material->get("normalTexture"), "scale") ||
      number_other_than_one(material->get("occlusionTexture"), "strength")) {
    notes.push_back(slot.name + ": its normal scale or occlusion strength is not baked");
  }
  slot.factors = read_material_factors(*material);
  // A map without a usable texture stays empty; the bake is then left with the slot's factors
  // alone.
  for (int map = 0; map < kMapCount; ++map) {
    slot_image(slot, map) =
        read_channel_texture(document, texture_info(*material, map), slot.name + kMapLabels[map], decode, notes);
  }
  return slot;
}

// Base colour is made in any case, because the packer places the regions with it.
// Metallic-roughness is also made without textures if a slot's factors differ from the first
// slot's: metallic 1 and 0 need pixels, while 0.5 in all slots can stay a plain factor on the
// merged material.
std::vector<bool> maps_made(std::span<const AtlasSlot> slots) {
  std::vector<bool> made(kMapCount, false);
  made[BaseColor] = true;
  const auto any = [&](auto test) { return std::any_of(slots.begin(), slots.end(), test); };
  made[MetallicRoughness] =
      any([](const AtlasSlot& s) { return s.metallic_roughness.has_value(); }) || any([&](const AtlasSlot& s) {
        return s.factors.metallic != slots[0].factors.metallic || s.factors.roughness != slots[0].factors.roughness;
      });
  made[Normal] = any([](const AtlasSlot& s) { return s.normal.has_value(); });
  made[Occlusion] = any([](const AtlasSlot& s) { return s.occlusion.has_value(); });
  made[Emissive] = any([](const AtlasSlot& s) {
    // A factor other than black needs pixels even where no slot has an emissive texture, since the
    // merged material has no per-slot factor.
    return s.emissive.has_value() || s.factors.emissive != std::array<double, 3>{0, 0, 0};
  });
  return made;
}

// The largest side the packer may give the sheet.
std::uint32_t largest_side(const AtlasOptions& options) {
  // At least 1, since 0 has 32 leading zeros and would make the shift below negative.
  std::uint32_t side = std::max<std::uint32_t>(options.atlas_size, 1);
  // Rounds down to a power of two: 3000 has 20 leading zeros, so the side is 1 << 11 = 2048.
  if (options.power_of_two) side = std::uint32_t{1} << (31 - std::countl_zero(side));
  return side;
}

// Quotes the size that was asked for, not the power of two it may have been lowered to.
std::string fit_message(const AtlasOptions& options) {
  const std::string n = std::to_string(options.atlas_size);
  return "The materials' textures do not fit in a " + n + "×" + n + " atlas: raise its size.";
}

// A UV is multiplied by the size and shifted by the origin. A region 256 wide at x = 512 on a
// sheet 1024 wide has x 0.5 and width 0.25, so u = 0.5 becomes 0.625.
struct Region {
  double x = 0, y = 0, width = 0, height = 0;  // fractions of the atlas
};

// Expects u, v pairs; the floats are packed without gaps, 8 bytes per vertex, so three vertices
// give 24 bytes.
Accessor uv_accessor(const std::vector<float>& uv) {
  Accessor a{.element_type = ElementType::Vec2, .component_type = ComponentType::F32};
  a.data.resize(uv.size() * sizeof(float));
  std::memcpy(a.data.data(), uv.data(), a.data.size());
  return a;
}

}  // namespace

JsonObject texture_index_object(std::uint64_t n) {
  return JsonObject::from_pairs({{"index", JsonValue(static_cast<double>(n))}});
}

// Follows the chain from texture info to texture, image and decoded pixels, and returns nothing at
// the first link that fails. A missing or out-of-range index is silent; an image that fails to
// decode adds a note.
std::optional<ChannelImage> read_channel_texture(const GltfDocument& document, const JsonValue* info,
                                                 std::string_view label, const AtlasDecode& decode,
                                                 std::vector<std::string>& notes) {
  const JsonObject* object = info ? info->if_object() : nullptr;
  if (!object) return std::nullopt;
  // Only noted: the image is still used, but sampled with the coordinates of TEXCOORD_0.
  if (auto uv_set = json_index_value(object->get("texCoord")); uv_set && *uv_set >= 1) {
    notes.push_back(std::string(label) + " reads a second UV set; the atlas reads TEXCOORD_0");
  }
  if (const JsonObject* extensions = object_member(*object, "extensions");
      extensions && extensions->get("KHR_texture_transform")) {
    notes.push_back(std::string(label) + "'s KHR_texture_transform is not carried into the atlas");
  }
  const JsonArray* textures = array_member(document.root, "textures");
  // Without a textures array the limit is 0, so no index passes and the null pointer is not
  // followed below.
  const auto texture_index = json_index_below(object->get("index"), textures ? textures->size() : 0);
  if (!texture_index) return std::nullopt;
  const JsonObject* texture = (*textures)[*texture_index].if_object();
  if (!texture) return std::nullopt;
  std::optional<std::uint64_t> source = json_index_value(texture->get("source"));
  // An extension's source takes precedence over the plain one, which formats such as WebP keep as
  // a fallback. If several extensions name a source, the last in member order wins.
  if (const JsonObject* extensions = object_member(*texture, "extensions")) {
    for (const JsonMember& m : *extensions) {
      if (auto s = json_index_value(m.value.if_object() ? m.value.get("source") : nullptr)) source = s;
    }
  }
  if (!source || *source >= document.images.size()) return std::nullopt;
  std::optional<ChannelImage> image = decode(document.images[*source].bytes);
  if (!image) notes.push_back(std::string(label) + ": its image could not be read, so the atlas has none there");
  return image;
}

// The PNG is encoded before anything is appended, so a failure leaves both lists as they were. On
// success the image goes in first, because the texture's source is the index of the last image;
// the result is the new texture's index.
Result<std::uint64_t> add_atlas_texture(std::vector<GltfImage>& images, std::uint32_t width, std::uint32_t height,
                                        std::uint64_t sampler, JsonArray& textures, std::string_view map,
                                        std::span<const std::uint8_t> pixels) {
  auto png = encodeRgba8(pixels, width, height, 9);
  if (!png) return fail(png.error());
  images.push_back({.members = JsonObject::from_pairs({{"name", JsonValue("atlas_" + std::string(map))}}),
                    .bytes = std::move(*png),
                    .mime_type = "image/png"});
  textures.emplace_back(JsonObject::from_pairs({{"sampler", JsonValue(static_cast<double>(sampler))},
                                                {"source", JsonValue(static_cast<double>(images.size() - 1))}}));
  return static_cast<std::uint64_t>(textures.size() - 1);
}

// A region, bake or packing failure returns with the document unchanged, as the edits up to there
// touch only copies and local lists.
Result<std::vector<std::string>> atlas_materials(GltfDocument& document, const AtlasDecode& decode,
                                                 const AtlasOptions& options) {
  const JsonArray* meshes_member = array_member(document.root, "meshes");
  const JsonArray* materials_member = array_member(document.root, "materials");
  JsonArray meshes = meshes_member ? *meshes_member : JsonArray{};
  const JsonArray materials = materials_member ? *materials_member : JsonArray{};
  const std::uint64_t material_count = materials.size();

  // Slots in the order of first use; "no material" is one slot at most.
  std::vector<std::optional<std::uint64_t>> refs;
  // Gives refs.size() for a reference not yet listed, which is how the loop below finds new ones.
  // An index that is out of range counts as no material and shares that slot. Primitives with
  // materials 3, none, 3, 1 give refs 3, none, 1.
  const auto slot_of = [&](const JsonValue& primitive) {
    const auto ref = primitive_material(primitive, material_count);
    return static_cast<std::size_t>(std::find(refs.begin(), refs.end(), ref) - refs.begin());
  };
  for (const JsonValue& mesh : meshes) {
    const JsonArray* primitives = mesh.if_object() ? array_member(*mesh.if_object(), "primitives") : nullptr;
    if (!primitives) continue;
    for (const JsonValue& primitive : *primitives) {
      if (slot_of(primitive) == refs.size()) refs.push_back(primitive_material(primitive, material_count));
    }
  }
  // Also the way out for a model without primitives. This is a success with a single note, and the
  // document stays as it is.
  if (refs.size() < 2) return std::vector<std::string>{"the model already draws with one material"};

  std::vector<std::string> notes;
  std::vector<AtlasSlot> slots;
  slots.reserve(refs.size());
  for (const auto& ref : refs) slots.push_back(read_slot(document, materials, ref, decode, notes));
  const std::vector<bool> made = maps_made(slots);

  // A region is as wide as the widest and as tall as the tallest of its images; one that
  // cannot fit on any sheet is refused before anything is resampled to it.
  const std::uint32_t side = largest_side(options);
  std::vector<RegionSize> sizes;
  for (AtlasSlot& slot : slots) {
    RegionSize size;
    for (int map = 0; map < kMapCount; ++map) {
      if (const auto& image = slot_image(slot, map)) {
        size.width = std::max(size.width, image->width);
        size.height = std::max(size.height, image->height);
      }
    }
    // A slot without images still needs some pixels to hold its factors. The sides are raised
    // separately: a 2 by 64 image gets a 4 by 64 region.
    size.width = std::max(size.width, kMinRegion);
    size.height = std::max(size.height, kMinRegion);
    if (size.width > side || size.height > side) return fail(fit_message(options));
    slot.region_width = size.width;
    slot.region_height = size.height;
    sizes.push_back(size);
  }

  // Indexed by map, then by slot; an empty entry is a map that is not made.
  std::array<std::optional<std::vector<std::vector<std::uint8_t>>>, kMapCount> baked;
  for (int map = 0; map < kMapCount; ++map) {
    if (!made[map]) continue;
    auto images = bake_channel_images(slots, sizes, kBakes[map]);
    if (!images) return fail(images.error());
    baked[map] = std::move(*images);
  }

  // Numbered names stay distinct even where materials share a name or have none.
  std::vector<std::string> sprite_names;
  std::vector<SpriteInput> sprites;
  for (std::size_t i = 0; i < slots.size(); ++i) sprite_names.push_back("m" + std::to_string(i));
  for (std::size_t i = 0; i < slots.size(); ++i) {
    sprites.push_back({.name = sprite_names[i],
                       .pixels = (*baked[BaseColor])[i],
                       .width = sizes[i].width,
                       .height = sizes[i].height});
  }
  PackSettings settings;
  settings.scale = 100;
  settings.maxSize = options.atlas_size;
  settings.margin = 0;
  settings.padding = options.padding;
  // Half the padding, rounded down (5 gives 2). compose_channel_atlases gets the same value, so
  // that the borders match in all maps.
  settings.extrude = options.padding / 2;
  settings.spriteMax = 0;
  settings.alphaThreshold = 0;
  settings.powerOfTwo = options.power_of_two;
  // The UV change below is only a scale and an offset, so a region that was turned or trimmed
  // would no longer match its coordinates.
  settings.square = settings.rotate90 = settings.trim = settings.rotateFree = false;
  auto sheet = pack_sheet(sprites, settings);
  if (!sheet) return fail(sheet.error());
  // A sheet that holds only some of the slots is refused as well, since primitives of a slot left
  // out would have no region.
  if (!sheet->left_out.empty() || sheet->slots.size() != slots.size()) return fail(fit_message(options));
  // Doubles, so that the divisions below keep their fractions.
  const double W = sheet->width, H = sheet->height;
  std::vector<RegionCorner> corners;
  std::vector<Region> regions;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // Placements are reached through the index in sheet->slots, not by slot number directly.
    // Corners stay in pixels for composing the other maps, while regions become fractions for the
    // UVs.
    const PlacedSprite& placed = sheet->placed[sheet->slots[i].index];
    corners.push_back({placed.x, placed.y});
    regions.push_back({placed.x / W, placed.y / H, placed.width / W, placed.height / H});
  }

  std::vector<ChannelMap> others;
  // Base colour is left out because the packer has already drawn it into sheet->pixels.
  for (int map = MetallicRoughness; map < kMapCount; ++map) others.push_back({kMapNames[map], std::move(baked[map])});
  const auto atlases =
      compose_channel_atlases(others, sizes, corners, sheet->width, sheet->height, options.padding / 2);

  std::uint64_t outside = 0;
  for (JsonValue& mesh : meshes) {
    JsonArray* primitives = mesh.if_object() ? array_member(*mesh.if_object(), "primitives") : nullptr;
    if (!primitives) continue;
    for (JsonValue& primitive : *primitives) {
      JsonObject* p = primitive.if_object();
      if (!p || p->empty()) continue;
      // Has to be looked up before "material" is overwritten below; afterwards the primitive would
      // look as if it had used material 0 all along.
      const std::size_t slot = slot_of(primitive);
      const Region& r = regions[slot];
      JsonObject* attributes = object_member(*p, "attributes");
      const auto position =
          attributes ? json_index_below(attributes->get("POSITION"), document.accessors.size()) : std::nullopt;
      if (!position) continue;
      const std::size_t vertices = document.accessors[*position].element_count();
      const auto uv_index = json_index_below(attributes->get("TEXCOORD_0"), document.accessors.size());
      std::vector<float> uv;
      // Old coordinates matter only where there is an image to sample. In the other cases,
      // including a primitive without TEXCOORD_0, one point serves all vertices.
      if (uv_index && has_any_image(slots[slot])) {
        const std::vector<float> old = read_accessor_elements(document.accessors[*uv_index]);
        uv.reserve(old.size() / 2 * 2);
        // The values are a flat list of u, v pairs; an odd one at the end is dropped.
        for (std::size_t i = 0; i + 2 <= old.size(); i += 2) {
          const double u = old[i], v = old[i + 1];
          // Written as a negation so that NaN, which fails both comparisons, counts as outside.
          const auto out_of_range = [](double x) { return !(x >= -kUvSlack && x <= 1 + kUvSlack); };
          // Counts pairs, so a UV outside in both directions adds one.
          if (out_of_range(u) || out_of_range(v)) ++outside;
          // Clamping comes before scaling, otherwise a tiling UV would land in a neighbour's
          // region: with x 0.25 and width 0.5, u = 1.5 becomes 0.75, the region's right edge.
          uv.push_back(static_cast<float>(std::clamp(u, 0.0, 1.0) * r.width + r.x));
          uv.push_back(static_cast<float>(std::clamp(v, 0.0, 1.0) * r.height + r.y));
        }
      } else {
        // The centre is the point farthest from the region's edges, which keeps texture filtering
        // away from neighbouring materials.
        const float cu = static_cast<float>(r.x + r.width * 0.5), cv = static_cast<float>(r.y + r.height * 0.5);
        uv.reserve(vertices * 2);
        for (std::size_t i = 0; i < vertices; ++i) uv.insert(uv.end(), {cu, cv});
      }
      // A new accessor is added instead of changing the old one, because primitives in different
      // regions may share the same TEXCOORD_0.
      document.accessors.push_back(uv_accessor(uv));
      attributes->insert("TEXCOORD_0", JsonValue(static_cast<double>(document.accessors.size() - 1)));
      // The merged material will be the only entry of the new list, hence index 0.
      p->insert("material", JsonValue(0));
    }
  }
  if (outside > 0) {
    notes.push_back(std::to_string(outside) +
                    " UV(s) were outside 0–1 (a tiling texture) and are clamped to their region");
  }
  // Puts the edited copy back. The earlier pointers into the root, such as meshes_member, must not
  // be used after this, so textures and samplers are looked up anew.
  document.root.insert("meshes", std::move(meshes));

  const JsonArray* textures_member = array_member(document.root, "textures");
  const JsonArray* samplers_member = array_member(document.root, "samplers");
  JsonArray textures = textures_member ? *textures_member : JsonArray{};
  JsonArray samplers = samplers_member ? *samplers_member : JsonArray{};
  // Appended at the end, so existing sampler indices keep their meaning; all atlas textures share
  // this one.
  samplers.emplace_back(JsonObject::from_pairs({{"magFilter", JsonValue(9729)},
                                                {"minFilter", JsonValue(9987)},
                                                {"wrapS", JsonValue(33071)},
                                                {"wrapT", JsonValue(33071)}}));
  const std::uint64_t sampler = samplers.size() - 1;

  auto base = add_atlas_texture(document.images, sheet->width, sheet->height, sampler, textures, kMapNames[BaseColor],
                                sheet->pixels);
  if (!base) return fail(base.error());
  JsonObject material = JsonObject::from_pairs({{"name", JsonValue("atlas")}});
  JsonObject pbr = JsonObject::from_pairs({{"baseColorTexture", JsonValue(texture_index_object(*base))}});
  // The name decides where a texture belongs in the material; whatever is not matched by the first
  // three tests is emissive.
  for (const auto& [map, pixels] : atlases) {
    auto t = add_atlas_texture(document.images, sheet->width, sheet->height, sampler, textures, map, pixels);
    if (!t) return fail(t.error());
    if (map == kMapNames[MetallicRoughness]) {
      pbr.insert_object("metallicRoughnessTexture", texture_index_object(*t));
    } else if (map == kMapNames[Normal]) {
      material.insert_object("normalTexture", texture_index_object(*t));
    } else if (map == kMapNames[Occlusion]) {
      material.insert_object("occlusionTexture", texture_index_object(*t));
    } else {
      material.insert_object("emissiveTexture", texture_index_object(*t));
      // glTF's default emissiveFactor is 0, 0, 0, which would multiply the map to black.
      material.insert_array("emissiveFactor", JsonArray{JsonValue(1), JsonValue(1), JsonValue(1)});
    }
  }
  // Without this map all slots agree on both factors, so the first one speaks for all. A factor of
  // 1 is the glTF default and is not written.
  if (!made[MetallicRoughness]) {
    if (slots[0].factors.metallic != 1) pbr.insert_number("metallicFactor", slots[0].factors.metallic);
    if (slots[0].factors.roughness != 1) pbr.insert_number("roughnessFactor", slots[0].factors.roughness);
  }
  material.insert_object("pbrMetallicRoughness", std::move(pbr));
  const auto any_mode = [&](MaterialAlphaMode mode) {
    return std::any_of(slots.begin(), slots.end(), [&](const AtlasSlot& s) { return s.factors.alpha_mode == mode; });
  };
  // One material has one alpha mode, so the most demanding one wins: a single blended slot makes
  // the whole model blend, and Mask applies only when no slot blends.
  if (any_mode(MaterialAlphaMode::Blend)) {
    material.insert_str("alphaMode", "BLEND");
  } else if (any_mode(MaterialAlphaMode::Mask)) {
    material.insert_str("alphaMode", "MASK");
  }
  // One double-sided slot is enough, since its back faces would otherwise disappear; the other
  // slots become double-sided with it.
  if (std::any_of(slots.begin(), slots.end(), [](const AtlasSlot& s) { return s.factors.double_sided; })) {
    material.insert_true("doubleSided");
  }

  document.root.insert("textures", std::move(textures));
  document.root.insert("samplers", std::move(samplers));
  document.root.insert("materials", JsonArray{JsonValue(std::move(material))});
  // Has to follow the replacements above: until the old materials are gone, they still refer to
  // their textures.
  prune_unused(document);
  sync_webp_textures(document);

  const std::size_t map_count = static_cast<std::size_t>(std::count(made.begin(), made.end(), true));
  // Inserted at the front, so that the summary comes before the notes gathered on the way.
  notes.insert(notes.begin(), std::to_string(slots.size()) + " materials made one: atlas " +
                                  std::to_string(sheet->width) + "×" + std::to_string(sheet->height) + ", " +
                                  std::to_string(map_count) + " map(s)");
  return notes;
}

}  // namespace vantolin::core
