// The model and mesh commands on a headless App with real models opened and optimised inline.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/number_text.h"
#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-ui/commands/models/model_commands.h"
#include "vantolin-ui/dialog_routing.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-ui/models/open.h"
#include "vantolin-ui/models/update.h"
#include "vantolin-ui/tests/command_rig.h"
#include "vantolin-ui/tests/models_fixture.h"

namespace vantolin::ui {
namespace {

// Opens GLB bytes straight into the app and drives commands on them. Opening leaves the
// optimisation pending, so commands that need its result are refused until wait() has let it
// finish. Short commands are checked by their answer through text and failure, those that need
// frames or dialogs go through run, and a few handlers are called directly to pass arguments of
// the wrong type.
class ModelCommands : public testing::CommandRig {
 protected:
  std::uint64_t open(const std::string& name, std::vector<std::uint8_t> bytes) {
    // An expectation rather than an assertion, because gtest's fatal assertions need a function
    // that returns void. The new model goes to the end of the list, so the id returned below is
    // its own.
    EXPECT_TRUE(
        open_model_glb(app.models, name, std::nullopt, std::move(bytes), app.images, core::codecless_codecs(), app.log))
        << name;
    return app.models.models.back().id;
  }
  // Counts from 0, while the commands count from 1: model(0) is the one that "1" names. An index
  // past the end throws instead of reading outside the list.
  ModelEntry& model(std::size_t i) { return app.models.models.at(i); }
  // A command over frames, with the dialogs answered as the shell routes them.
  CommandOutput run(std::string_view name, const CommandArgs& args = nlohmann::json::object()) {
    const std::uint64_t id = queue_command_json(app, host, name, args);
    // Looks for the answer before it advances a frame, so a command that finished at once returns
    // without one. The limit gives 299 frames, about 30 seconds of app time, before the test is
    // failed instead of hanging.
    for (int frame = 1; frame < 300; ++frame) {
      for (const CommandResult& result : take_finished_commands(app))
        if (result.id == id) return result.output;
      // The clock moves by hand, 0.1 s a frame, so that delayed work comes due: a job due 0.25 s
      // ahead is passed on the third frame.
      clock_base += 0.1;
      update_app_state(app, host, FrameInput{.now = clock_base});
      // The host's replies are altered before they are routed, so the app sees the fixture's
      // answers. A folder pick keeps the host's own path while folder is empty, but a confirmation
      // is overwritten with confirm whichever way the host answered.
      for (DialogReply& reply : host.take_replies()) {
        if (auto* picked = std::get_if<dialog::FolderPicked>(&reply); picked && folder) picked->path = *folder;
        if (auto* confirmed = std::get_if<dialog::Confirmed>(&reply)) confirmed->yes = confirm;
        route_dialog_reply(app, host, std::move(reply));
      }
    }
    ADD_FAILURE() << name << " never answered";
    return {};
  }
  std::optional<std::filesystem::path> folder;  // none: the folder dialog is cancelled
  bool confirm = false;                         // the answer to a question
};

// The list names no open model, so every call in the loop fails, yet the options given with it
// must already be in pack_settings.
TEST_F(ModelCommands, PackStoresTheOptionsBeforeResolvingTheList) {
  struct Case {
    nlohmann::json args;
    double gap;
    std::uint32_t atlas;
    core::Placement placement;
  };
  // Numbers out of range are moved to the nearest limit: a gap of 25 becomes 10 and -1 becomes 0,
  // an atlas of 100000 becomes 16384 and 8 becomes 16. A fractional atlas size loses its fraction,
  // 1000.9 giving 1000. The last case names no placement and keeps the Row stored by the case
  // before it, so the order matters.
  const Case cases[] = {
      {{{"gap", 25}, {"atlasSize", 100000}, {"placement", "origin"}}, 10, 16384, core::Placement::Origin},
      {{{"gap", -1}, {"atlasSize", 8}, {"placement", "row"}}, 0, 16, core::Placement::Row},
      {{{"gap", 0.35}, {"atlasSize", 1000.9}}, 0.35, 1000, core::Placement::Row},
  };
  for (const Case& c : cases) {
    // The cases are const, so the list is added to a copy.
    nlohmann::json args = c.args;
    args["models"] = "missing";
    EXPECT_EQ(failure("model.pack", args), "no mesh matching \"missing\"");
    const CombineSettings& pack = app.models.pack_settings;
    EXPECT_EQ(pack.combine.gap, c.gap) << c.args.dump();
    EXPECT_EQ(pack.atlas.atlas_size, c.atlas) << c.args.dump();
    EXPECT_EQ(pack.combine.placement, c.placement) << c.args.dump();
  }
  // No list is given and no model is open, so there is nothing to pack; the three flags are stored
  // all the same.
  EXPECT_EQ(failure("model.pack", {{"mergeMaterials", false}, {"singleMaterial", true}, {"dropLights", true}}),
            "Choose at least one model to pack.");
  EXPECT_FALSE(app.models.pack_settings.combine.merge_materials);
  EXPECT_TRUE(app.models.pack_settings.single_material);
  EXPECT_TRUE(app.models.pack_settings.combine.drop_lights);
  EXPECT_FALSE(app.models.pack_settings.split.drop_lights);  // the split's flags are its own
}

TEST_F(ModelCommands, PackListsModelsInTheOrderWrittenAndWaitsForOptimisation) {
  open("a.glb", testing::two_part_glb("A", "B"));
  open("b.glb", testing::two_part_glb("C", "D"));
  // Both models are still being optimised here, and a call without a list wants them all.
  EXPECT_EQ(failure("model.pack"), "Wait for every model to finish optimizing.");
  wait();
  app.models.selected.reset();
  // An empty piece is the selected mesh, and there is none.
  EXPECT_EQ(failure("model.pack", {{"models", "1,"}}), "no mesh selected — specify one by name or index");
  // Pieces are trimmed, and a model may be named by id or by file name. Both pieces here mean
  // a.glb, and it is packed twice instead of being reduced to one.
  EXPECT_EQ(text("model.pack", {{"models", " mesh1 , a.glb"}, {"name", "twice.glb"}}),
            "Packed 2 model(s) into twice.glb [mesh3]. Call app.wait before reading it.");
  // The pack joins the list as a third model. It is optimised like the others, hence the second
  // wait before its counts are read.
  ASSERT_EQ(app.models.models.size(), 3u);
  EXPECT_EQ(model(2).name, "twice.glb");
  wait();
  EXPECT_EQ(model(2).after_counts->triangles, 4u);  // a.glb's two triangles, twice
  // No list: every model not left out, under the default name.
  app.models.pack_settings.excluded.insert(model(2).id);
  // Three models are open and one is excluded, which leaves two. The name given to the earlier
  // pack is not remembered, so this one falls back to combined.glb.
  EXPECT_EQ(text("model.pack"), "Packed 2 model(s) into combined.glb [mesh4]. Call app.wait before reading it.");
}

TEST_F(ModelCommands, PartsAndSplit) {
  open("parts.glb", testing::two_part_glb("First", "Second"));
  open("grid.glb", testing::textured_grid_glb(1, false));
  // Listing the parts works while the model is still being optimised; splitting it, just below,
  // does not.
  EXPECT_EQ(text("model.parts", {{"target", "parts.glb"}}), "parts.glb: 2 part(s)\n  First\n  Second");
  EXPECT_EQ(failure("model.split", {{"target", "1"}}), "Wait for the model to finish optimizing.");
  wait();
  // As with packing, the options of a refused split are stored. They go to the split's own flags,
  // so dropCameras leaves the pack's flag untouched.
  EXPECT_EQ(failure("model.split", {{"target", "grid.glb"}, {"resetTransform", true}, {"dropCameras", true}}),
            "The model has only one part: nothing to split.");
  EXPECT_TRUE(app.models.pack_settings.split.reset_transform);
  EXPECT_TRUE(app.models.pack_settings.split.drop_cameras);
  EXPECT_FALSE(app.models.pack_settings.combine.drop_cameras);
  EXPECT_EQ(app.models.models.size(), 2u);
  // The source stays open as mesh1, and its two parts follow the grid as the third and fourth
  // models, each named after the source's stem and the part.
  EXPECT_EQ(text("model.split", {{"target", "1"}}),
            "Opened 2 part(s): mesh3, mesh4. Call app.wait before reading them.");
  EXPECT_EQ(model(2).name, "parts_First.glb");
  // The source is now left out of packing, so a pack without a list does not take both the whole
  // model and its parts.
  EXPECT_TRUE(app.models.pack_settings.excluded.contains(1));
}

TEST_F(ModelCommands, MaterialListsAndEdits) {
  open("grid.glb", testing::textured_grid_glb(1, false));
  wait();
  const std::string listing =
      "grid.glb  [mesh1]\n  0. Paint — baseColor 1,1,1,1, metallic 1, roughness 1, emissive 0,0,0, alpha OPAQUE";
  EXPECT_EQ(text("mesh.material"), listing);
  // Naming a material changes nothing by itself, and "all" set to false counts as not given, so
  // this is still a plain listing.
  EXPECT_EQ(text("mesh.material", {{"material", "Paint"}, {"all", false}}), listing);
  struct Failing {
    nlohmann::json args;
    std::string message;
  };
  // Material names must match in case here: "paint" does not find Paint, although mesh.assign
  // accepts any case for a slot. Colours are strict about the number of values, about each value
  // being a number and about the range 0–1.
  const Failing failing[] = {
      {{{"metallic", 0.5}}, "Name a material with --material, or --all."},
      {{{"material", "5"}, {"metallic", 0.5}}, "grid.glb has no material \"5\" — mesh.material lists them"},
      {{{"material", "paint"}}, "grid.glb has no material \"paint\" — mesh.material lists them"},
      {{{"all", true}, {"baseColor", "1,0,0"}}, "--baseColor takes 4 numbers separated by commas, 0–1 each"},
      {{{"all", true}, {"baseColor", "1,x,0,1"}}, "--baseColor: \"x\" is not a number"},
      {{{"all", true}, {"baseColor", "2,0,0,1"}}, "--baseColor: 2 is outside 0–1"},
      {{{"all", true}, {"baseColor", "-0.5,0,0,1"}}, "--baseColor: -0.5 is outside 0–1"},
      {{{"all", true}, {"emissive", "1,1"}}, "--emissive takes 3 numbers separated by commas, 0–1 each"},
  };
  for (const Failing& f : failing) EXPECT_EQ(failure("mesh.material", f.args), f.message) << f.args.dump();
  // None of the refused edits may leave a stored value or start a job.
  EXPECT_TRUE(model(0).material_values.empty());
  EXPECT_FALSE(model(0).job.pending());

  // Metallic and roughness are clamped, 1.5 to 1 and -0.2 to 0, where a colour outside 0–1 is an
  // error. The alpha mode is accepted in lower case, and MASK brings a cutoff of 0.5 that was not
  // asked for.
  EXPECT_EQ(text("mesh.material", {{"material", "0"},
                                   {"metallic", 1.5},
                                   {"roughness", -0.2},
                                   {"baseColor", "1, 0.5, 0, 1"},
                                   {"alphaMode", "mask"}}),
            "  0. Paint — baseColor 1,0.5,0,1, metallic 1, roughness 0, emissive 0,0,0, alpha MASK (cutoff 0.5)\n"
            "Call app.wait before reading the result.");
  // An accepted edit schedules the model to be optimised again, which is why the answer asks for
  // app.wait.
  EXPECT_TRUE(model(0).job.due.has_value());
  // The heading is the same as in the unedited listing, so the offset found there, 18, also skips
  // it here. Only the listing marks a material as edited; the answer to the edit itself does not.
  EXPECT_EQ(text("mesh.material").substr(listing.find("  0.")),
            "  0. Paint (edited) — baseColor 1,0.5,0,1, metallic 1, "
            "roughness 0, emissive 0,0,0, alpha MASK (cutoff 0.5)");
  // A value of the wrong type (which only a direct call can pass) makes it an edit that changes nothing.
  const CommandOutcome typed = mesh_material_command(app, host, {{"material", "+0"}, {"doubleSided", "yes"}});
  ASSERT_TRUE(std::holds_alternative<CommandOutcome::Done>(typed.value));
  EXPECT_EQ(std::get<CommandOutcome::Done>(typed.value).output.text,
            "  0. Paint — baseColor 1,0.5,0,1, metallic 1, roughness 0, emissive 0,0,0, alpha MASK (cutoff 0.5)\n"
            "Call app.wait before reading the result.");
  // The ignored value still makes the call an edit, so without a material it is refused rather
  // than answered with the listing.
  const CommandOutcome unnamed = mesh_material_command(app, host, {{"doubleSided", "yes"}});
  ASSERT_TRUE(std::holds_alternative<CommandOutcome::Failed>(unnamed.value));
  EXPECT_EQ(std::get<CommandOutcome::Failed>(unnamed.value).message, "Name a material with --material, or --all.");
  // The reset comes first and the values given with it are applied on top, whatever their order in
  // the arguments: the base colour is back to 1,1,1,1 while metallic is 0.3.
  EXPECT_EQ(text("mesh.material", {{"all", true}, {"reset", true}, {"metallic", 0.3}}),
            "  0. Paint — baseColor 1,1,1,1, metallic 0.3, roughness 1, emissive 0,0,0, alpha OPAQUE\n"
            "Call app.wait before reading the result.");
  EXPECT_EQ(model(0).material_values.at(0).metallic, 0.3);
  // A reset alone removes the stored entry, so the material counts as unedited again and does not
  // keep a copy of the file's values.
  text("mesh.material", {{"material", "Paint"}, {"reset", true}});
  EXPECT_TRUE(model(0).material_values.empty());
}

TEST_F(ModelCommands, ListAndInfo) {
  EXPECT_EQ(text("mesh.list"), "No meshes loaded.");
  open("grid.glb", testing::textured_grid_glb(2));
  open("parts.glb", testing::two_part_glb("First", "Second"));
  open("third.glb", testing::two_part_glb("X", "Y"));
  wait();
  EXPECT_EQ(text("mesh.select", {{"target", "2"}}), "Selected parts.glb.");
  EXPECT_EQ(text("mesh.hide"), "parts.glb: hidden.");
  // Hiding a hidden mesh leaves it hidden; the command sets the state and does not toggle it.
  // Without a target it acts on the selected mesh.
  EXPECT_EQ(text("mesh.hide"), "parts.glb: hidden.");
  // All three results are cleared to reach the texts for a model without one: "not optimized" in
  // the list and question marks in the info.
  model(1).after_counts.reset();
  model(1).before_counts.reset();
  model(1).optimized.reset();
  // Set by hand so that the count is long enough to need thousands separators.
  model(0).after_counts->triangles = 1234567;
  // Taken from the result, so the expected text does not depend on how many bytes the optimiser
  // happens to write.
  const std::string size = core::format_byte_size(model(0).optimized->output_size);
  // The star marks the selected mesh, and the numbers are those a target accepts.
  EXPECT_EQ(text("mesh.list"), "  1. grid.glb — 1,234,567 tris, " + size +
                                   ", visible\n"
                                   "* 2. parts.glb — not optimized, hidden\n"
                                   "  3. third.glb — 2 tris, " +
                                   core::format_byte_size(model(2).optimized->output_size) + ", visible");
  // Shows the default recipe. Both parts use a material called Plain, and each slot gets its own
  // line even though the names are equal.
  EXPECT_EQ(text("mesh.info", {{"target", "parts.glb"}}),
            "parts.glb  [mesh2]\n"
            "  tris ?, verts ?, hidden\n"
            "  simplify: decimate off, ratio 0.5, error 0.01, lockBorder off\n"
            "  draco: off, level 6, quant pos/nrm/uv/col/gen 14/10/12/10/12\n"
            "  normals: off, weld off, method smart, weighting area, keepSharp on, angle 20°\n"
            "  output: .glb\n"
            "  uvs: as in the file\n"
            "  materials:\n"
            "    Plain → (the model's own)\n"
            "    Plain → (the model's own)\n"
            "  textures: none");
  // A slot whose image was closed shows its id; a .hubo without a cook shows no report lines.
  model(0).slot_images["Paint"] = 99;
  model(0).recipe.format = core::ModelFormat::Hubo;
  const std::string info = text("mesh.info", {{"target", "1"}});
  // The triangle count is the one forced above, while the 9 vertices are the real ones of a grid
  // of 2 by 2 squares, 3 times 3.
  EXPECT_NE(info.find("\n  tris 1,234,567, verts 9, visible, " + size + "\n"), std::string::npos) << info;
  EXPECT_NE(info.find("\n  output: .hubo — positions within 0.5 mm, uvs within 0.125 texel, normals rebuilt at load, "
                      "45° crease, rotations 12 bits, translations within 0.5 mm, reorder vertexCache\n  uvs:"),
            std::string::npos)
      << info;
  EXPECT_NE(info.find("\n  materials:\n    Paint → img99\n  textures: 2 — see model.textures"), std::string::npos)
      << info;

  EXPECT_EQ(text("mesh.remove", {{"target", "grid.glb"}}), "Removed grid.glb.");
  EXPECT_EQ(app.models.models.size(), 2u);
  // The model's images sit in a group keyed by its id, and removing the model must take that group
  // along.
  EXPECT_FALSE(app.images.groups.contains("model:1"));
  EXPECT_EQ(failure("mesh.select", {{"target", "grid.glb"}}), "no mesh matching \"grid.glb\"");
  // The call is refused before the handler runs, so the test reads the result's flag and not a
  // message.
  EXPECT_FALSE(now("mesh.select").ok);  // the registry wants a target
}

TEST_F(ModelCommands, SimplifyDracoAndNormals) {
  open("grid.glb", testing::textured_grid_glb(1, false));
  wait();
  struct Case {
    std::string_view command;
    nlohmann::json args;
    std::string answer;
  };
  // The cases run in order on one model, so each starts from the settings the last one left.
  // Giving a ratio or an error turns decimation on unless decimate is given, and error 0 is raised
  // to 0.001. Draco bits end up within 2–16, with 11.7 cut to 11, and the level stops at 10 but
  // may be fractional. While weld is on, the method is shown as smooth even when smart is asked
  // for; angles are held to 1–180°.
  const Case cases[] = {
      {"mesh.simplify", {{"ratio", 0.3}}, "Simplify: decimate on, ratio 0.3, error 0.01, lockBorder off."},
      {"mesh.simplify",
       {{"decimate", false}, {"ratio", 5}},
       "Simplify: decimate off — every triangle is kept (ratio 1 waits for --decimate)."},
      {"mesh.simplify",
       {{"error", 0}, {"lockBorder", true}},
       "Simplify: decimate on, ratio 1, error 0.001, lockBorder on."},
      {"mesh.simplify", {}, "Simplify: decimate on, ratio 1, error 0.001, lockBorder on."},
      {"mesh.draco",
       {{"pos", 20}, {"normal", 1}, {"texcoord", 11.7}, {"level", 12}, {"enabled", true}},
       "Draco: on, level 10, quant 16/2/11/10/12."},
      {"mesh.draco", {{"level", 6.5}, {"color", 3}, {"generic", 16}}, "Draco: on, level 6.5, quant 16/2/11/3/16."},
      {"mesh.normals",
       {{"weld", true}},
       "Normals: off, weld on, method smooth, weighting area, keepSharp on, angle 20°."},
      {"mesh.normals",
       {{"method", "smart"}, {"angle", 0}},
       "Normals: off, weld on, method smooth, weighting area, keepSharp on, angle 1°."},
      {"mesh.normals",
       {{"weld", false},
        {"method", "smart"},
        {"weighting", "areaAngle"},
        {"angle", 200},
        {"enabled", true},
        {"keepSharp", false}},
       "Normals: on, weld off, method smart, weighting areaAngle, keepSharp off, angle 180°."},
      {"mesh.normals",
       {{"method", "flat"}, {"angle", 33.3333}},
       "Normals: on, weld off, method flat, weighting areaAngle, keepSharp off, angle 33.333°."},
  };
  for (const Case& c : cases) {
    const std::uint64_t generation = model(0).job.generation;
    // Cleared so that the due time checked below can only come from this command.
    model(0).job.due.reset();
    EXPECT_EQ(text(c.command, c.args), c.answer) << c.command << " " << c.args.dump();
    // Even the simplify call without arguments counts as a change and raises the generation by
    // one.
    EXPECT_EQ(model(0).job.generation, generation + 1) << c.args.dump();
    // The work is put off by 0.25 s from the workspace's clock instead of starting at once.
    EXPECT_EQ(model(0).job.due, app.models.now + 0.25) << c.args.dump();
  }
  // Checks the stored values and not their text: the angle is printed as 33.333 but kept as
  // 33.3333.
  const core::OptimizeSettings& r = model(0).recipe;
  EXPECT_EQ(r.ratio, 1);
  EXPECT_EQ(r.error, 0.001);
  EXPECT_EQ(r.draco.quantization.texcoord, 11);
  EXPECT_EQ(r.draco.compression_level, 6.5);
  EXPECT_EQ(r.normals.sharp_angle, 33.3333);
  // A ratio of the wrong type keeps the ratio but still turns the reduction on.
  model(0).recipe.decimate = false;
  const CommandOutcome typed = mesh_simplify_command(app, host, {{"ratio", "0.7"}});
  ASSERT_TRUE(std::holds_alternative<CommandOutcome::Done>(typed.value));
  EXPECT_TRUE(model(0).recipe.decimate);
  EXPECT_EQ(model(0).recipe.ratio, 1);
  EXPECT_EQ(failure("mesh.draco", {{"target", "mesh9"}}), "no mesh matching \"mesh9\"");
}

TEST_F(ModelCommands, AssignGivesASlotAnImageOrBackItsOwn) {
  open("grid.glb", testing::textured_grid_glb(1, false));
  wait();  // the slots come with the preview
  import("/in/sky.png", std::make_shared<const Bytes>(*testing::png_file(4, 4)));
  // The import appends to the image list, so its last entry is sky.png.
  const std::uint64_t sky = app.images.entries.back().id;
  // The slot is found in any case, but the assignment is stored under the spelling in the file:
  // PAINT ends up at the key Paint.
  EXPECT_EQ(text("mesh.assign", {{"target", "1"}, {"slot", "PAINT"}, {"image", "sky.png"}}),
            "grid.glb: Paint → sky.png.");
  EXPECT_EQ(model(0).slot_images.at("Paint"), sky);
  // The job may have no due time left or may still be waiting; what must not happen is a due time
  // later than the usual 0.25 s.
  EXPECT_FALSE(model(0).job.due && *model(0).job.due > app.models.now + 0.25);
  EXPECT_EQ(text("mesh.assign", {{"target", "1"}, {"slot", "paint"}, {"image", "None"}}),
            "grid.glb: Paint → (the model's own).");
  // Going back to the model's own image keeps the key with an empty value. Had the entry been
  // erased, at() would throw here.
  EXPECT_EQ(model(0).slot_images.at("Paint"), std::nullopt);
  EXPECT_EQ(failure("mesh.assign", {{"target", "1"}, {"slot", "Eyes"}, {"image", "1"}}),
            "no material slot \"Eyes\" on grid.glb (have: Paint)");
  EXPECT_EQ(failure("mesh.assign", {{"target", "1"}, {"slot", "Paint"}, {"image", "moon.png"}}),
            "no image matching \"moon.png\"");
  // Body and Eyes are the names of the parts. Slots go by material, so the lists below show Plain
  // twice.
  open("parts.glb", testing::two_part_glb("Body", "Eyes"));
  wait();
  EXPECT_EQ(failure("mesh.assign", {{"target", "2"}, {"slot", "Hat"}, {"image", "none"}}),
            "no material slot \"Hat\" on parts.glb (have: Plain, Plain)");
  // Two slots share the name Plain, so a suffix tells them apart. The answer still prints the name
  // without it.
  EXPECT_EQ(text("mesh.assign", {{"target", "2"}, {"slot", "plain_1"}, {"image", "sky.png"}}),
            "parts.glb: Plain → sky.png.");
}

TEST_F(ModelCommands, HuboSetsPrecisionsInUnits) {
  namespace hp = core::hubo_precision;
  open("grid.glb", testing::textured_grid_glb(1, false));
  wait();
  struct Case {
    nlohmann::json args;
    // Each precision is a variant over its units. The decltype builds the same variant from the
    // expected alternative, so the comparison checks the unit as well as the number.
    std::function<bool(const core::HuboSettings&)> stored;
  };
  // Case and spaces around a value do not matter, and a unit may be shortened or written as °.
  // Bits are rounded, 10.5 to 11, and kept in range: 20 becomes 16 for positions, 0 becomes 1, and
  // rotations need at least 2. A length of 0mm becomes a tiny positive one. A plain "rebuild"
  // gives a 45° crease even after a case that stored 30, and a crease alone changes normals
  // already being rebuilt. The reorder word is matched exactly, so VertexCache falls back to None.
  const Case cases[] = {
      {{{"positions", "0.1mm"}},
       [](const auto& h) { return h.positions.value == decltype(h.positions.value){hp::Millimetres{0.1}}; }},
      {{{"positions", "14bits"}},
       [](const auto& h) { return h.positions.value == decltype(h.positions.value){hp::Bits{14}}; }},
      {{{"positions", " FLOAT "}},
       [](const auto& h) { return h.positions.value == decltype(h.positions.value){hp::Float{}}; }},
      {{{"positions", "20bits"}},
       [](const auto& h) { return h.positions.value == decltype(h.positions.value){hp::Bits{16}}; }},
      {{{"positions", "0bits"}},
       [](const auto& h) { return h.positions.value == decltype(h.positions.value){hp::Bits{1}}; }},
      {{{"positions", "0mm"}},
       [](const auto& h) { return h.positions.value == decltype(h.positions.value){hp::Millimetres{1e-6}}; }},
      {{{"rotations", "1bits"}},
       [](const auto& h) { return h.rotations.value == decltype(h.rotations.value){hp::Bits{2}}; }},
      {{{"rotations", "0.05deg"}},
       [](const auto& h) { return h.rotations.value == decltype(h.rotations.value){hp::Degrees{0.05}}; }},
      {{{"uvs", "10.5bits"}}, [](const auto& h) { return h.uvs.value == decltype(h.uvs.value){hp::Bits{11}}; }},
      {{{"uvs", "0.25 texel"}}, [](const auto& h) { return h.uvs.value == decltype(h.uvs.value){hp::Texels{0.25}}; }},
      {{{"translations", "16 b"}},
       [](const auto& h) { return h.translations.value == decltype(h.translations.value){hp::Bits{16}}; }},
      {{{"normals", "0.5°"}},
       [](const auto& h) { return h.normals.value == decltype(h.normals.value){hp::Degrees{0.5}}; }},
      {{{"normals", "none"}}, [](const auto& h) { return h.normals.value == decltype(h.normals.value){hp::None{}}; }},
      {{{"normals", "rebuild"}, {"crease", 30}},
       [](const auto& h) { return h.normals.value == decltype(h.normals.value){hp::Rebuild{30}}; }},
      {{{"normals", "rebuild"}},
       [](const auto& h) { return h.normals.value == decltype(h.normals.value){hp::Rebuild{45}}; }},
      {{{"crease", 200}}, [](const auto& h) { return h.normals.value == decltype(h.normals.value){hp::Rebuild{180}}; }},
      {{{"reorder", "VertexCache"}}, [](const auto& h) { return h.reorder == core::Reorder::None; }},
      {{{"reorder", "vertexCache"}}, [](const auto& h) { return h.reorder == core::Reorder::VertexCache; }},
      {{{"reset", true}, {"positions", "0.2mm"}},
       [](const auto& h) {
         // Starts from default settings and compares the whole struct, so whatever the earlier
         // cases stored must be gone and the position given with the reset applied after it.
         core::HuboSettings want;
         want.positions.value = hp::Millimetres{0.2};
         return h == want;
       }},
  };
  for (const Case& c : cases) {
    // Handlers are called directly, so that a choice word outside the table reaches them too.
    nlohmann::json args = c.args;
    args["format"] = "hubo";
    const CommandOutcome out = mesh_hubo_command(app, host, args);
    ASSERT_TRUE(std::holds_alternative<CommandOutcome::Done>(out.value)) << c.args.dump();
    EXPECT_TRUE(c.stored(model(0).recipe.hubo))
        << c.args.dump() << " → " << describe_hubo_settings(model(0).recipe.hubo);
  }
  // A refused command must change nothing at all. The last failing case has a valid 0.3mm for
  // positions next to a bad uvs value, so storing the options one by one would show up here.
  const core::OptimizeSettings before = model(0).recipe;
  // A number needs a unit, and one that belongs to its own field: 3mm is refused for uvs, which
  // take texels or bits. Words are matched by case here, so Rebuild is taken for a malformed
  // number and HUBO for an unknown format.
  const std::pair<nlohmann::json, std::string> failing[] = {
      {{{"format", "HUBO"}}, "--format: glb or hubo"},
      {{{"positions", "14"}}, "--positions: \"14\" — give one of mm, bits"},
      {{{"positions", "abc"}}, "--positions: \"abc\" is not a number with a unit (mm, bits)"},
      {{{"normals", "Rebuild"}}, "--normals: \"Rebuild\" is not a number with a unit (deg, bits)"},
      {{{"positions", "0.3mm"}, {"uvs", "3mm"}}, "--uvs: \"3mm\" — give one of texel, bits"},
  };
  for (const auto& [args, message] : failing) {
    const CommandOutcome out = mesh_hubo_command(app, host, args);
    ASSERT_TRUE(std::holds_alternative<CommandOutcome::Failed>(out.value)) << args.dump();
    EXPECT_EQ(std::get<CommandOutcome::Failed>(out.value).message, message);
  }
  EXPECT_EQ(model(0).recipe, before);
}

TEST_F(ModelCommands, HuboReportsTheCookOnceItHasRun) {
  open("grid.glb", testing::textured_grid_glb(1, false));
  wait();
  const std::uint64_t generation = model(0).job.generation;
  EXPECT_EQ(text("mesh.hubo"), "grid.glb is written as a .glb (--format hubo writes an .hubo).");
  // Called without settings the command only reports, so no new job is started.
  EXPECT_EQ(model(0).job.generation, generation);
  // Normals get a fixed precision here, which leaves the later crease with nothing to act on.
  EXPECT_EQ(text("mesh.hubo", {{"format", "hubo"}, {"normals", "10bits"}}),
            "grid.glb: .hubo — positions within 0.5 mm, uvs within 0.125 texel, normals 10 bits, rotations 12 bits, "
            "translations within 0.5 mm, reorder vertexCache. Call app.wait, then mesh.hubo again for what the cook "
            "chose and measured.");
  const std::string head =
      "grid.glb: .hubo — positions within 0.5 mm, uvs within 0.125 texel, normals 10 bits, "
      "rotations 12 bits, translations within 0.5 mm, reorder vertexCache";
  // A crease alone changes nothing for normals that are not rebuilt.
  EXPECT_EQ(text("mesh.hubo", {{"crease", 30}}), head + "\n  (cooking — call app.wait)");
  wait();
  const std::string report = text("mesh.hubo");
  ASSERT_TRUE(report.starts_with(head + "\n")) << report;
  // Only the presence of a byte count is checked, as the measured figures depend on the cook.
  EXPECT_NE(report.find(" bytes, "), std::string::npos) << report;
  // Back to .glb, the answer no longer lists the precisions, which have no effect on that format.
  EXPECT_EQ(text("mesh.hubo", {{"format", "glb"}}),
            "grid.glb: .glb. Call app.wait, then mesh.hubo again for what the "
            "cook chose and measured.");
}

TEST_F(ModelCommands, TexturesAndTheTextureCommand) {
  open("grid.glb", testing::textured_grid_glb(2));
  wait();
  // Sizes, image id and lock reason are read from the model, so the listing is compared in full
  // without fixing values that the decoder or encoder determines.
  const std::string size0 = core::format_byte_size(model(0).textures[0].embedded_size);
  const std::string size1 = core::format_byte_size(model(0).textures[1].embedded_size);
  const std::uint64_t image = *model(0).textures[0].image_id;
  EXPECT_EQ(text("model.textures"),
            "grid.glb — its texture settings are untouched:\n"
            "  1. Paint.png — Paint · base colour, " +
                size0 + "; written back as it is [image img" + std::to_string(image) +
                "]\n"
                "  2. Paint_normal.png — Paint · normal map, " +
                size1 + "; locked: " + *model(0).textures[1].status +
                "\n"
                "Select one with model.texture and change any image setting to opt the whole group in.");
  // One byte is enough, since the listing depends on painted bytes being there and not on their
  // being a valid image.
  find_image(app.images, image)->painted_bytes = std::make_shared<const Bytes>(Bytes{1});
  EXPECT_NE(text("model.textures").find("; painted in the UV editor — written back as PNG [image"), std::string::npos);
  // The flag belongs to the whole group, keyed by the model's id. Once it is set, the closing hint
  // on how to opt in disappears.
  app.images.groups.at("model:1").changed = true;
  const std::string changed = text("model.textures");
  EXPECT_TRUE(changed.starts_with("grid.glb — its texture settings have been changed:\n")) << changed;
  EXPECT_NE(changed.find("; re-encoded on export [image"), std::string::npos) << changed;
  EXPECT_EQ(changed.find("Select one"), std::string::npos);

  // Starts in another workspace with no selection, so both must come from the command.
  app.workspace = Workspace::Models;
  app.images.selection.reset();
  // A texture can be picked by its number, with leading zeros allowed, or by its name in any case.
  for (const char* pick : {"1", "01", "PAINT.png"}) {
    EXPECT_EQ(text("model.texture", {{"texture", pick}}),
              "Selected Paint.png in Images. Image commands now edit grid.glb's textures.");
    EXPECT_EQ(app.images.selection, image);
    EXPECT_EQ(app.workspace, Workspace::Images);
  }
  // Numbers count from 1 and there are two textures, so 0 and 3 are both outside. The long number
  // does not fit in 64 bits and must be reported as no match instead of wrapping round to a valid
  // one.
  for (const char* pick : {"0", "3", "99999999999999999999999", "sky"})
    EXPECT_EQ(failure("model.texture", {{"texture", pick}}), "no texture \"" + std::string(pick) + "\" in grid.glb");
  EXPECT_EQ(failure("model.texture", {{"texture", "2"}}),
            "Paint_normal.png is locked: " + *model(0).textures[1].status);
  // There is no wait before the question, so the answer does not depend on the model having been
  // optimised.
  open("plain.glb", testing::two_part_glb("A", "B"));
  EXPECT_EQ(text("model.textures", {{"target", "plain.glb"}}), "plain.glb has no textures inside it.");
}

TEST_F(ModelCommands, ViewAndUvs) {
  open("grid.glb", testing::textured_grid_glb(2, false));
  wait();
  // Without a view the command only reports the current one; with one it also brings the Models
  // workspace to the front.
  EXPECT_EQ(text("model.view"), "Showing 3d.");
  app.workspace = Workspace::Scenes;
  EXPECT_EQ(text("model.view", {{"view", "split"}}), "Showing split.");
  EXPECT_EQ(app.workspace, Workspace::Models);
  EXPECT_EQ(text("model.view"), "Showing split.");
  EXPECT_EQ(text("model.uvs"), "grid.glb: not read yet — model.view uv with it selected reads it.");
  EXPECT_EQ(text("model.view", {{"view", "uv"}}), "Showing uv.");
  EXPECT_EQ(app.models.view_mode, 1);
  // The UV view asks the worker for the UVs when it first draws the model; its answer, as it comes.
  core::Result<core::GltfDocument> document = core::load_gltf(*model(0).source);
  ASSERT_TRUE(document) << document.error();
  // Goes through the function that handles the worker's replies, which finds the model by the id
  // in the reply.
  apply_model_reply(app.models, ReadUvsReply{core::read_glb_uvs(*document), model(0).id}, app.log);
  ASSERT_TRUE(std::holds_alternative<UvReady>(model(0).uv));
  // The grid of 2 by 2 squares has 3 × 3 = 9 vertices and 2 × 4 = 8 triangles. Its 16 edges are 12
  // along the squares and 4 diagonals.
  EXPECT_EQ(text("model.uvs"),
            "grid.glb: 1 island(s), 9 UV vertices, 16 edges, 8 triangles in 1 primitive(s), 1 material slot(s)\n"
            "  no edits");
  UvEditState& state = std::get<UvReady>(model(0).uv).state;
  // Moving a single vertex is enough for its primitive to be listed as edited.
  state.uv_mesh->map.set_vertex_uv(0, 0.75, 0.75);
  EXPECT_EQ(text("model.uvs"),
            "grid.glb: 1 island(s), 9 UV vertices, 16 edges, 8 triangles in 1 primitive(s), 1 material slot(s)\n"
            "  edited: mesh 0 primitive 0");
  model(0).uv = UvFailed{"no TEXCOORD_0"};
  EXPECT_EQ(text("model.uvs"), "grid.glb: its UVs could not be read — no TEXCOORD_0");
  // UVs that were read but hold no mesh get a different answer from UVs that could not be read.
  model(0).uv = UvReady{};
  EXPECT_EQ(text("model.uvs"), "grid.glb: no primitive has UVs.");
}

TEST_F(ModelCommands, ExportRunsTheWorkspaceExport) {
  open("grid.glb", testing::textured_grid_glb(1, false));
  // The state is set by hand to stand for an export in progress, and put back to Idle before the
  // real ones.
  app.models.export_state = model_export::ExportAll{};
  EXPECT_EQ(failure("model.export"), "Models is already exporting or saving a bundle — finish that first");
  app.models.export_state = model_export::Idle{};
  // No folder is set, so the dialog is cancelled, and that counts as success. There is no wait()
  // after opening, because the frames inside run also let the optimisation finish.
  const CommandOutput cancelled = run("model.export");
  EXPECT_TRUE(cancelled.ok);
  EXPECT_EQ(cancelled.text, "Export cancelled — nothing was written.");
  folder = "/out";
  const CommandOutput written = run("model.export");
  ASSERT_TRUE(written.ok) << written.text;
  // The text after the file name is left open, and the start and end are enough to tie the line to
  // this model and folder.
  EXPECT_TRUE(written.text.starts_with("ok    grid.glb → grid.optimized.glb  ")) << written.text;
  EXPECT_TRUE(written.text.ends_with("\n\n1 written into /out.")) << written.text;
  EXPECT_TRUE(host.fs.files.contains("/out/grid.optimized.glb"));

  // Into a file: no "ok" for a file not written, the summary says why, and the command fails.
  host.fs.files["/art/photo.jpg"] = Bytes{1};
  folder = "/art/photo.jpg";
  const CommandOutput refused = run("model.export");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.text,
            "model.export: ERROR grid.glb: grid.optimized.glb not written — Not a directory\n\n"
            "0 written into /art/photo.jpg; 1 not written — Not a directory.");
}

TEST_F(ModelCommands, ExportFailsForEveryModelItDidNotWrite) {
  open("grid.glb", testing::textured_grid_glb(1, false));
  open("other.glb", testing::textured_grid_glb(1, false));
  folder = "/out";
  // One file the folder refuses, one written: the command still did less than asked.
  host.fs.dirs.insert("/out/other.optimized.glb");
  const CommandOutput partial = run("model.export");
  EXPECT_FALSE(partial.ok);
  EXPECT_TRUE(partial.text.ends_with("\n\n1 written into /out; 1 not written — Is a directory.")) << partial.text;
  EXPECT_TRUE(host.fs.files.contains("/out/grid.optimized.glb"));

  // A model whose optimisation failed is never prepared: it is counted, and with none left no folder is asked.
  model(1).optimized.reset();
  const CommandOutput one_short = run("model.export");
  EXPECT_FALSE(one_short.ok);
  EXPECT_TRUE(one_short.text.ends_with("1 written into /out; 1 not exported — the lines above say why."))
      << one_short.text;
  model(0).optimized.reset();
  // Counted before the call, because the host keeps the requests of the earlier exports too.
  const int dialogs = int(host.requests.size());
  const CommandOutput none = run("model.export");
  EXPECT_FALSE(none.ok);
  EXPECT_TRUE(none.text.ends_with("\n\nNothing was written — none of the 2 model(s) could be exported.")) << none.text;
  EXPECT_EQ(int(host.requests.size()), dialogs) << "no folder asked for";
}

TEST_F(ModelCommands, BundleWritesIntoAnEmptyFolderAndCanOpenIt) {
  open("parts.glb", testing::two_part_glb("First", "Second"));
  // A relative path is refused at once, before any folder is looked at.
  EXPECT_EQ(failure("model.bundle", {{"dir", "rel/b"}}), "\"rel/b\" is not an absolute path");
  host.fs.dirs.insert("/full");
  host.fs.files["/full/x.txt"] = Bytes{1};
  // The number of files is compared after the refusal to show that nothing was added to the full
  // folder.
  const std::size_t files = host.fs.files.size();
  const CommandOutput full = run("model.bundle", {{"dir", "/full"}});
  EXPECT_FALSE(full.ok);
  EXPECT_EQ(full.text,
            "model.bundle: /full already holds 1 file(s) — a bundle is written only into a new or empty directory");
  EXPECT_EQ(host.fs.files.size(), files);

  // The folder does not exist beforehand. Without "open" the bundle is written and Scenes stays
  // empty.
  const CommandOutput plain = run("model.bundle", {{"dir", "/b"}});
  ASSERT_TRUE(plain.ok) << plain.text;
  EXPECT_NE(plain.text.find("ok    parts.glb → /b: "), std::string::npos) << plain.text;
  EXPECT_TRUE(host.fs.files.contains("/b/scene.json"));
  EXPECT_FALSE(app.scenes.scene);

  const CommandOutput opened = run("model.bundle", {{"dir", "/c"}, {"open", true}});
  ASSERT_TRUE(opened.ok) << opened.text;
  EXPECT_TRUE(opened.text.ends_with("\nOpened /c in Scenes.")) << opened.text;
  EXPECT_TRUE(app.scenes.scene);
}

TEST_F(ModelCommands, BundleWaitsForTheQuestionBeforeAnotherSceneOpens) {
  open("parts.glb", testing::two_part_glb("First", "Second"));
  ASSERT_TRUE(run("model.bundle", {{"dir", "/c"}, {"open", true}}).ok);
  // The scene opened from /c now has something to lose, so opening another one has to ask first.
  app.scenes.scene->unsaved_material_edits = true;
  // The answer is no. The bundle was written before the question mattered, so the command still
  // succeeds and reports only that the scene did not open.
  const CommandOutput kept = run("model.bundle", {{"dir", "/d"}, {"open", true}});
  ASSERT_TRUE(kept.ok) << kept.text;
  EXPECT_TRUE(kept.text.ends_with("\nWritten, but /d did not open in Scenes — the console says why.")) << kept.text;
  EXPECT_TRUE(host.fs.files.contains("/d/scene.json"));
  confirm = true;
  const CommandOutput opened = run("model.bundle", {{"dir", "/e"}, {"open", true}});
  ASSERT_TRUE(opened.ok) << opened.text;
  EXPECT_TRUE(opened.text.ends_with("\nOpened /e in Scenes.")) << opened.text;
  // The host keeps every request, so the two questions are those for /d and /e; the first bundle
  // found no scene open and asked nothing.
  EXPECT_EQ(std::count_if(host.requests.begin(), host.requests.end(),
                          [](const DialogRequest& r) { return std::holds_alternative<dialog::Confirm>(r); }),
            2);
}

TEST_F(ModelCommands, BundleOfAModelThatDidNotOptimizeFails) {
  open("parts.glb", testing::two_part_glb("First", "Second"));
  wait();
  // As after a failed optimisation: settled, and no result.
  model(0).optimized.reset();
  const CommandOutput out = run("model.bundle", {{"dir", "/b"}});
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.text, "model.bundle: parts.glb did not optimize — the console says why");
  // The failure comes before anything is written, so no half-made bundle is left in the folder.
  EXPECT_FALSE(host.fs.files.contains("/b/scene.json"));
}

}  // namespace
}  // namespace vantolin::ui
