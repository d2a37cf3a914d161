// Opening a .glb that holds animations as a clip of the Animations workspace.
#include "vantolin-ui/animations/open_clip.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "vantolin-core/model/anim/clip.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/optimize/optimize.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-ui/animations/rig_resolve.h"
#include "vantolin-ui/models/glb.h"
#include "vantolin-ui/models/open.h"

namespace vantolin::ui {

namespace {

// Turns the bytes of a .glb into a new clip entry, selects it and starts it playing. The checks
// and conversions that can fail run first, on local values, and the workspace is not touched until
// they have passed, so an early return leaves it as it was. The entry is then filled, pushed and
// announced in the log, after which the rigs are rebuilt and a rerun is scheduled for it.
constexpr std::string_view kDraco = "KHR_draco_mesh_compression";

bool lists(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

core::Result<std::uint64_t> open_clip_glb(AnimationsWorkspace& animations, const std::string& name,
                                          const std::filesystem::path& path, std::vector<std::uint8_t> bytes,
                                          core::MessageLog& log) {
  const std::optional<GlbExtensions> extensions = glb_extensions(bytes);
  if (extensions) {
    if (auto note = extension_notes(*extensions)) return core::fail(std::move(*note));
  }
  auto summary = core::summarize_clips(bytes);
  if (!summary) return core::fail(summary.error());
  if (summary->clips.empty()) return core::fail("no animation in it");
  auto read = core::read_clips(bytes);
  if (!read) return core::fail(read.error());
  auto preview = std::make_shared<const std::vector<PreviewClip>>(preview_clips_from(*read));
  read = core::fail("");  // the read clips are not kept

  SharedBytes decoded;
  // A file without meshes opens with no decoder even when it lists Draco, since there is no mesh
  // to read. Being in either list is enough to ask for decoding.
  if (summary->has_meshes && extensions && (lists(extensions->required, kDraco) || lists(extensions->used, kDraco))) {
    if (!animations.draco)
      return core::fail("its mesh is Draco-compressed, and there is no Draco decoder here to read it with");
    auto plain = core::decode_draco_glb(bytes, animations.draco.get());
    if (!plain) return core::fail(plain.error());
    decoded = std::make_shared<const std::vector<std::uint8_t>>(std::move(plain).value());
  }
  // The names and the key have to be taken before the next step moves `bytes` away.
  NodeNames nodes = gltf_node_names(bytes);
  const std::string key = content_key(bytes);
  auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));

  ClipEntry clip;
  clip.id = animations.next_clip_id++;
  const std::size_t count = summary->clips.size();
  std::string line = "Imported " + name + ": " + std::to_string(count) + " animation" + (count == 1 ? "" : "s") +
                     " on " + std::to_string(summary->node_names.size()) + " bones";
  if (summary->has_meshes) line += summary->has_skins ? ", with its mesh and skin" : ", with its mesh";
  clip.name = name;
  clip.path = path;
  clip.bytes = shared;
  clip.content_key = key;
  clip.summary = std::move(summary).value();
  clip.preview_clips = std::move(preview);
  // The decoded copy for a Draco mesh, the clip's own buffer for a plain one, null for a file
  // without meshes; clip.bytes stays the file as opened. The test reads clip.summary because
  // `summary` has been moved from.
  clip.mesh_glb = decoded ? decoded : (clip.summary.has_meshes ? shared : nullptr);
  clip.node_names = std::move(nodes.names);
  clip.node_count = nodes.count;
  const std::uint64_t id = clip.id;
  animations.clips.push_back(std::move(clip));
  animations.selected = id;
  animations.animation_index = 0;
  animations.playing = true;
  log.push(core::LogLevel::Info, std::move(line));
  rebuild_rigs(animations);
  schedule_rerun(animations, animations.clips.back());
  return id;
}

}  // namespace vantolin::ui
