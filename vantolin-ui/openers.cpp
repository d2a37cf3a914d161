// The default openers and answer handlers, each workspace filling in its own; the GLB probe.
#include "vantolin-ui/openers.h"

#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-core/model/gltf/edits/edit.h"
#include "vantolin-core/model/gltf/document/json_lookup.h"
#include "vantolin-ui/lib.h"
#include "vantolin-ui/recipe/recipe_actions.h"

namespace vantolin::ui {

// A default probe comes back when the bytes do not parse or the JSON root is not an object, so
// readable separates a GLB without meshes from one that could not be read.
GlbProbe inspect_glb(std::span<const std::uint8_t> glb) {
  GlbProbe probe;
  auto parsed = core::read_glb_json(glb);
  if (!parsed) return probe;
  const core::JsonObject* root = parsed->json.value.if_object();
  if (!root) return probe;
  probe.readable = true;
  if (const auto* meshes = core::gltf_detail::array_member(*root, "meshes")) probe.meshes = meshes->size();
  if (const auto* animations = core::gltf_detail::array_member(*root, "animations")) {
    probe.animations = animations->size();
    for (std::uint64_t a = 0; a < animations->size(); ++a) {
      const core::JsonObject* animation = (*animations)[a].if_object();
      const auto* channels = animation ? core::gltf_detail::array_member(*animation, "channels") : nullptr;
      // One animation with a non-empty channels array is enough: of two animations, one without
      // channels and one with three, the probe counts 2 and is animated.
      if (channels && channels->size() > 0) probe.animated = true;
    }
  }
  return probe;
}

std::string cannot_open_yet(const std::string& name, Workspace workspace) {
  return name + " was not opened: the " + std::string(workspace_name(workspace)) +
         " workspace cannot open files yet.";
}

Openers default_openers() {
  Openers openers;
  // The workspaces' seams fill one shared table in turn, so where two set the same function the
  // later one stands.
  for (const WorkspaceSeam& seam : builtin_workspaces()) call_handler(seam.openers, openers);
  // Set after the loop, so it replaces anything a seam put there.
  openers.recipe_file = open_recipe_file;
  return openers;
}

ReplyHandlers default_reply_handlers() {
  ReplyHandlers handlers;
  for (const WorkspaceSeam& seam : builtin_workspaces()) call_handler(seam.reply_handlers, handlers);
  return handlers;
}

}  // namespace vantolin::ui
