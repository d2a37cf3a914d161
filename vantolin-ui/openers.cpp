// The default openers: Images opens for real (its recipe applied), the other workspaces report that they cannot yet.
#include "vantolin-ui/openers.h"

#include "vantolin-core/encode/codecless_decoder.h"
#include "vantolin-core/gltf/edit.h"
#include "vantolin-core/gltf/json_lookup.h"
#include "vantolin-ui/images/export_images.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/lib.h"
#include "vantolin-ui/recipe/recipe_actions.h"

namespace vantolin::ui {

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
      if (channels && channels->size() > 0) probe.animated = true;
    }
  }
  return probe;
}

namespace {

std::string cannot_open_yet(const std::string& name, Workspace workspace) {
  return name + " was not opened: the " + std::string(workspace_name(workspace)) +
         " workspace cannot open files yet.";
}

}  // namespace

Openers default_openers() {
  Openers openers;
  openers.image = [](App& app, const std::string& name, const Path& path, std::shared_ptr<const Bytes> bytes) {
    const core::ImageCodecs& codecs = app.codecs ? *app.codecs : core::codecless_codecs();
    const std::optional<std::uint64_t> id = open_image_bytes(app.images, name, path.string(), std::move(bytes), codecs, app.log);
    // A file opened into an empty selection is shown at once; an image in view stays in view.
    if (id && !(app.images.selection && find_image(app.images, *app.images.selection))) app.images.selection = id;
    return id.has_value();
  };
  openers.probe_glb = inspect_glb;
  openers.model = [](App&, Bytes, const std::string& name, const Path&, core::MessageLog& log) {
    log.push(core::LogLevel::Error, cannot_open_yet(name, Workspace::Models));
    return false;
  };
  openers.clip = [](App&, std::span<const std::uint8_t>, const std::string&, const Path&) -> core::Result<void> {
    return core::fail("the Animations workspace cannot open files yet.");
  };
  openers.scene = [](App& app, Host&, const Path& path) {
    const std::string name = path.filename().empty() ? path.string() : path.filename().string();
    app.log.push(core::LogLevel::Error, cannot_open_yet(name, Workspace::Scenes));
    return false;
  };
  openers.recipe_file = open_recipe_file;
  return openers;
}

ReplyHandlers default_reply_handlers() {
  ReplyHandlers handlers;
  handlers.image_save = [](App& app, Host& host, std::uint64_t id, const std::optional<Path>& path) {
    app.images.on_save_reply(id, path, host, app.log);
  };
  handlers.sdf_save = [](App& app, Host& host, std::uint64_t id, const std::optional<Path>& path) {
    app.sdf.on_save_reply(id, path, host, app.images, app.log);
  };
  handlers.envmaps_save = [](App& app, Host& host, std::uint64_t id, const std::optional<Path>& path) {
    const core::ImageCodecs& codecs = app.codecs ? *app.codecs : core::codecless_codecs();
    app.envmaps.on_save_reply(id, path, host, app.images, codecs, app.log);
  };
  handlers.images_export_folder = [](App& app, Host& host, std::uint64_t id, const std::optional<Path>& folder) {
    on_images_export_folder(app.images, id, folder, host, app.log);
  };
  return handlers;
}

}  // namespace vantolin::ui
