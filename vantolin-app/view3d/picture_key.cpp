// The byte record of everything a view's pass reads, compared with the last drawn one.
#include "vantolin-app/view3d/picture_key.h"

#include <algorithm>

namespace vantolin::app {

// Flattens a pass's inputs into one growing byte vector, so that comparing two frames is a single
// comparison of bytes. add_single_view or add_compare_view appends the fields in a fixed order,
// with counts ahead of the lists, and same_as then compares the record with the last one and hands
// it over if it differs. Bytes are only ever appended, so clear() has to come before the next
// frame's record.
void PictureKey::add_bytes(const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + size);
}

void PictureKey::add_texture(const std::optional<ui::TextureRef>& texture) {
  // The presence byte keeps a missing texture distinct from one whose fields are all zero.
  add(std::uint8_t{texture.has_value()});
  if (!texture) return;
  const ui::SamplerKey& s = texture->sampler;
  add(texture->key);
  add(s.anisotropy);
  for (std::uint8_t b : {s.mip_mode, s.address_u, s.address_v, s.mag_filter, s.min_filter}) add(b);
}

void PictureKey::add_rect(const ui::PixelRect& rect) {
  for (std::uint32_t v : {rect.x, rect.y, rect.width, rect.height}) add(v);
}

void PictureKey::add_posed(const std::vector<ui::PosedVertices>& posed) {
  // The count and the array lengths mark where each list ends, so values moved from one mesh to
  // the next cannot give the same bytes.
  add(std::uint64_t{posed.size()});
  for (const ui::PosedVertices& p : posed) {
    add(p.mesh_id);
    add_array(p.positions);
    add_array(p.normals);
  }
}

bool PictureKey::same_as(std::vector<std::uint8_t>& last) {
  // The size test comes first because std::equal reads as many bytes from last as bytes_ holds.
  if (bytes_.size() == last.size() && std::equal(bytes_.begin(), bytes_.end(), last.begin())) return true;
  // Swapping avoids a copy and leaves the previous record in bytes_, whose storage the next frame
  // can reuse once cleared.
  last.swap(bytes_);
  return false;
}

void add_single_view(PictureKey& key, const ui::SingleViewFrame& frame, std::uint32_t width, std::uint32_t height,
                     const std::vector<ui::DrawCommand>& commands, const std::vector<std::uint8_t>& records,
                     const std::vector<ui::DrawInstance>& instances) {
  // The leading 1, against 2 in add_compare_view, means the two kinds of pass can never compare
  // equal.
  key.add(std::uint8_t{1});  // a single view's pass
  key.add(width);
  key.add(height);
  key.add_block(frame.frame);
  key.add_block(frame.clear);
  key.add_array(frame.grid_lines);
  key.add_array(frame.overlay_lines);
  key.add(std::uint64_t{commands.size()});
  for (const ui::DrawCommand& c : commands) {
    key.add_texture(c.texture);
    key.add(c.mesh_id);
    key.add(c.pipeline);
    key.add(c.uniform_offset);
    key.add(c.first_index);
    key.add(c.index_count);
    key.add(c.first_instance);
    key.add(c.instance_count);
  }
  key.add_array(records);
  key.add_array(instances);
  // Without a scene nothing is added, not even a count of 0.
  if (frame.scene) key.add_posed(frame.scene->posed);
}

void add_compare_view(PictureKey& key, const ui::CompareDraw& draw, std::uint32_t width, std::uint32_t height,
                      const ui::CompareDraws& draws, const std::vector<ui::PosedVertices>& posed) {
  key.add(std::uint8_t{2});  // a before/after pass
  key.add(width);
  key.add(height);
  key.add(draw.frame.split);
  key.add_block(draw.uniforms);
  key.add_block(draw.grid);
  key.add(std::uint64_t{draws.draws.size()});
  for (const ui::CompareDrawRecord& r : draws.draws) {
    key.add(r.key.cull);
    for (std::uint8_t b : {r.key.shading, r.key.wireframe, r.key.blended, r.key.depth_bias}) key.add(b);
    key.add_texture(r.texture);
    key.add(r.mesh_id);
    key.add_rect(r.scissor);
    key.add(r.uniform_offset);
    key.add(r.first_index);
    key.add(r.index_count);
  }
  key.add(std::uint64_t{draws.opaque});
  key.add_array(draws.records);
  key.add_array(draws.lines);
  key.add(std::uint64_t{draws.batches.size()});
  for (const ui::LineBatch& b : draws.batches) {
    key.add(b.first);
    key.add(b.end);
    key.add_rect(b.scissor);
  }
  key.add_posed(posed);
}

}  // namespace vantolin::app
