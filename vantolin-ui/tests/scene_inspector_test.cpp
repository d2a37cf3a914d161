// The Scenes inspector: its texts and readers, the material queue with its undo steps, and the
// panel drawn in a windowless context over small bundles.
#include "vantolin-ui/scenes/ui/inspector.h"

#include <cmath>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/tests/node_tool.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/scenes/texture_sync.h"
#include "vantolin-ui/scenes/ui/inspector_animation.h"
#include "vantolin-ui/scenes/ui/inspector_materials.h"
#include "vantolin-ui/scenes/ui/inspector_texts.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/panel_window.h"
#include "vantolin-ui/tests/scene_anim_fixture.h"

namespace vantolin::ui {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// What a section title's separator logs.
const std::string kRule = "\n--------------------------------\n\n";

TEST(SceneInspectorTexts, NumbersAndRows) {
  // The text is rounded to three decimals first and the sign is dropped if nothing is left, so
  // -0.0004 reads "0.000" and not "-0.000", while -2.5 keeps its minus.
  const double values[] = {-0.0, -0.0004, 1.23456, -2.5, 0.0005};
  EXPECT_EQ(fixed3_texts(values), (std::vector<std::string>{"0.000", "0.000", "1.235", "-2.500", "0.001"}));

  SceneMeshReport r;
  r.sides = 6;
  r.quads = 6;
  r.gpu_vertices = 36;
  // Six quads have 24 corners, and 36 vertices over 24 corners is the 1.50 in the text.
  r.split_ratio = 1.5;
  EXPECT_EQ(sides_text(r), "6  (6 quad, 0 tri)");
  EXPECT_EQ(gpu_vertices_text(r), "36  (x1.50 split)");
  // Equal counts leave out the "as opened" part; 1536 bytes over 1024 is 1.5 KB. Once the opened
  // count differs, as with 25 below, it follows in brackets.
  r.keys_now = 10;
  r.keys_as_opened = 10;
  r.bytes_now = 1536;
  EXPECT_EQ(keys_text(r), "10, 1.5 KB");
  r.keys_as_opened = 25;
  EXPECT_EQ(keys_text(r), "10, 1.5 KB  (25 as opened)");

  SceneTextureRow row{"tex", "tex.zorb", "bitpacked", 4, 16, 8, false};
  EXPECT_EQ(texture_row_text(row), "16x8, 4 colours, bitpacked");
  row.alpha = true;
  EXPECT_EQ(texture_row_text(row), "16x8, 4 colours, bitpacked, alpha");
  // 25.25 and 5.25 are exact ties in binary and round away from zero, to 25.3 and 5.3. 0.175 is
  // stored slightly below its decimal value, so it comes out as 0.17.
  EXPECT_EQ(playback_frame_text(25.25, 20, 0.175, 0.6333), "frame 25.3 (5.3 into the clip), 0.17 / 0.63 s");
  // A zero duration still gives the time slider a range.
  for (const auto& [duration, end] : {std::pair{0.0, 0.000001}, {1e-9, 0.000001}, {0.6333, 0.6333}})
    EXPECT_EQ(time_slider_end(duration), end) << duration;
}

TEST(SceneInspectorTexts, ColourBytesMatchTheSrgbFormula) {
  // 1.055 × 0.8^(1/2.4) − 0.055 is about 0.906, and times 255 that is about 231.1. Out-of-range
  // input below is clamped to the ends, and NaN gives 0.
  EXPECT_EQ(srgb_byte_from_linear(0.8), 231);
  EXPECT_EQ(srgb_byte_from_linear(-1), 0);
  EXPECT_EQ(srgb_byte_from_linear(2), 255);
  EXPECT_EQ(srgb_byte_from_linear(std::nan("")), 0);
  std::string ours;
  for (int b = 0; b < 256; ++b) {
    const double linear = linear_from_srgb_byte(static_cast<std::uint8_t>(b));
    // Decoding a byte and encoding it again must give the same byte for all 256, or storing a
    // colour and reading it back would shift it.
    EXPECT_EQ(srgb_byte_from_linear(linear), b);
    std::ostringstream line;
    // Seventeen significant digits carry a double through text without loss, so the comparison
    // below sees the computed values and not their printing.
    line.precision(17);
    line << linear << "\n";
    ours += line.str();
  }
  // Python's own sRGB decode of every byte, against ours within a few units in the last place.
  const std::optional<std::string> theirs =
      core::testing::run_debian_python("srgb_bytes",
                                       "import sys\n"
                                       "for b in range(256):\n"
                                       "    s = b / 255\n"
                                       "    print(repr(s / 12.92 if s <= 0.04045 else ((s + 0.055) / 1.055) ** 2.4))\n",
                                       "");
  // Without Python's output there is nothing to compare, and the next line dereferences the
  // optional.
  ASSERT_TRUE(theirs);
  std::istringstream a(ours), b(*theirs);
  for (int i = 0; i < 256; ++i) {
    double x = 0, y = 0;
    ASSERT_TRUE(a >> x);
    ASSERT_TRUE(b >> y) << "python gave " << *theirs;
    // Near 1 neighbouring doubles are about 1.1e-16 apart, so 1e-15 allows roughly nine of them.
    EXPECT_NEAR(x, y, 1e-15) << i;
  }
}

TEST(SceneInspectorTexts, TypedNumbersAreTrimmedReadAndClamped) {
  struct Case {
    const char* text;
    std::optional<double> stored;
  };
  for (const Case& c :
       {Case{" 7 ", 7.0}, Case{"1e3", 512.0}, Case{"-4", 0.0}, Case{"abc", std::nullopt}, Case{"", std::nullopt},
        Case{"   ", std::nullopt}, Case{"30", std::nullopt}, Case{"7x", std::nullopt}}) {
    // The arguments are the text, the current value and the range 0 to 512. " 7 " is trimmed to 7,
    // "1e3" is 1000 and stops at 512, "-4" stops at 0. No value comes back for text that isn't
    // wholly a number, nor for "30", which is the current value already.
    EXPECT_EQ(number_field_commit(c.text, 30, 0, 512), c.stored) << '"' << c.text << '"';
  }
  // NaN reads as a number and passes the clamp unchanged, so the field hands it on. It is the edit
  // step that refuses it, as the undo test further down shows.
  const std::optional<double> nan = number_field_commit("NaN", 30, 0, 512);
  ASSERT_TRUE(nan);
  EXPECT_TRUE(std::isnan(*nan));
}

// One quad with UVs drawn by the node with `node_extra` members; materials A and B (B with a
// diffuse texture), and a texture "tex" beside a second one.
std::string inspector_manifest(const std::string& node_extra) {
  // node_extra is pasted straight after the quad node's "mesh" value, so it must be empty or start
  // with a comma. The other two nodes hold edge cases: the lamp has a role spelt "None" and a
  // position with negative zeros, and the ghost has an empty role and names a mesh that isn't
  // among the assets.
  return R"({"manifestVersion":9,"sceneName":"insp","assets":{"meshes":[{"id":"quad","file":"quad.qesh","material":"A"}],)"
         R"("materials":[{"id":"A","shininess":30},{"id":"B","textureSlots":[{"kind":"diffuse","texture":"tex"}]}],)"
         R"("textures":[{"id":"tex","path":"tex.zorb","embedded":true}]},)"
         R"("nodes":[{"i":0,"n":"quad","type":"mesh","mesh":"quad")" +
         node_extra +
         R"(},{"i":1,"n":"lamp","type":"light","role":"None","t":[-0.0,1.5,-0.0004]},)"
         R"({"i":2,"n":"ghost","type":"mesh","mesh":"gone","role":""}],"roots":[0,1,2]})";
}

// Opens a small bundle through the app's own scene opener and draws the inspector over it. The
// tests set the selection, or queue edits, directly in app.scenes and then read back the panel's
// logged text, the undo list or the stored manifest.
class SceneInspectorPanel : public ::testing::Test {
 protected:
  // Returns void because ASSERT_TRUE needs that. The bundle must be in the fake host before the
  // opener looks for it.
  void open(const std::string& manifest) {
    testing::put_tiny_bundle(host, "/b/insp", manifest);
    app.openers.scene(app, host, "/b/insp");
    ASSERT_TRUE(app.scenes.scene);
  }
  std::string texts_of(std::optional<std::size_t> node) {
    app.scenes.selected_node = node;
    return panel.texts();
  }
  // Valid only once open() has put a scene in place.
  OpenScene& scene() { return *app.scenes.scene; }

  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
  // The callback captures the fixture and reads app anew whenever it draws, so a change to
  // app.scenes shows in the next frame. The panel is declared after app and is therefore destroyed
  // before it.
  testing::PanelWindow panel{[this] { scene_inspector(app.scenes, app.images, app.log); }};
};

TEST_F(SceneInspectorPanel, ReadOnlySections) {
  // "none" in lower case is the role the panel hides, and the -0.0 in the rotation must lose its
  // sign in the text.
  open(inspector_manifest(R"(,"role":"none","r":[0,-0.0,0,1],"s":[1,2,3])"));
  const std::string hint = "Select a node in the scene tree, or click one in the viewport.";
  EXPECT_THAT(texts_of(std::nullopt), HasSubstr(hint));
  EXPECT_EQ(texts_of(3), hint);  // at the node count: only the hint

  const std::string quad = texts_of(0);
  EXPECT_THAT(quad, HasSubstr("name quad\nindex 0\ntype mesh\nvisible yes"));  // role "none" hidden
  EXPECT_THAT(quad, HasSubstr("Transform Blender Z-up, verbatim from the manifest"));
  EXPECT_THAT(quad, HasSubstr("rotation 0.000, 0.000, 0.000, 1.000  (x y z w)"));
  EXPECT_THAT(quad, HasSubstr("scale 1.000, 2.000, 3.000"));
  EXPECT_THAT(quad, HasSubstr("Mesh quad.qesh"));
  EXPECT_THAT(quad, HasSubstr("sides 1  (1 quad, 0 tri)"));
  // One quad has four corners and needs four vertices, which is the ratio 1.00.
  EXPECT_THAT(quad, HasSubstr("gpu vertices 4  (x1.00 split)"));
  // The escaped bytes are a long dash, shown for an attribute the mesh doesn't have.
  EXPECT_THAT(quad, HasSubstr("UV present\nColor \xE2\x80\x94\nCustom Normal \xE2\x80\x94"));
  EXPECT_THAT(quad, HasSubstr("Textures scene-wide" + kRule + "tex 16x8, 4 colours, "));
  EXPECT_THAT(quad, Not(HasSubstr(", alpha")));
  EXPECT_THAT(quad, Not(HasSubstr("Skeleton")));

  const std::string lamp = texts_of(1);
  // The role test is case-sensitive: "None" is shown, while "none" on the quad was hidden.
  EXPECT_THAT(lamp, HasSubstr("role None"));
  EXPECT_THAT(lamp, HasSubstr("position 0.000, 1.500, 0.000"));
  EXPECT_THAT(lamp, Not(HasSubstr("Mesh")));

  const std::string ghost = texts_of(2);  // its mesh is not in the scene
  // An empty role still gets its row, with no value after the name. Only a role of "none" drops
  // the row.
  EXPECT_THAT(ghost, HasSubstr("\nrole\nvisible"));
  for (const char* section : {"Mesh", "Attributes", "Skeleton", "Keyframes", "Playback"})
    EXPECT_THAT(ghost, Not(HasSubstr(std::string(section) + " "))) << section;
  // The textures belong to the scene and not to the node, so they stay even when the node's mesh
  // can't be found.
  EXPECT_THAT(ghost, HasSubstr("Textures scene-wide"));
}

TEST_F(SceneInspectorPanel, MaterialSectionsGroupSlotsAndShowEveryParameter) {
  // Slots 0 and 2 share A and fold into one section, slot 1 is B, and slot 3 names a material the
  // manifest lacks.
  open(inspector_manifest(R"(,"mats":["A","B","A","C"])"));
  const std::string text = texts_of(0);
  const std::size_t first = text.find("Material \xC2\xB7 slots 0, 2 A");
  const std::size_t second = text.find("Material \xC2\xB7 slot 1 B");
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(second, std::string::npos) << text;
  // Sections follow the first slot they cover, so A at slot 0 comes before B at slot 1.
  EXPECT_LT(first, second);
  EXPECT_THAT(text, Not(HasSubstr("slot 3")));  // C is not in the manifest
  // A has no texture slots and shows "none" between dashes; B shows the file of its "tex".
  EXPECT_THAT(text, HasSubstr("Diffuse texture\n\xE2\x80\x94 none \xE2\x80\x94"));
  EXPECT_THAT(text, HasSubstr("Diffuse texture\ntex.zorb"));
  EXPECT_THAT(text, HasSubstr("0.800 0.800 0.800"));  // the default colour in linear
}

TEST_F(SceneInspectorPanel, DragsFoldIntoOneUndoStepAndClicksAndTypingAreTheirOwn) {
  open(inspector_manifest(""));
  // Stands for one frame of a slider drag: a single edit in a fresh queue, and whether the mouse
  // button is down. The edit's last member is true for drags, which may merge, and false further
  // down for clicks and typing.
  auto drag_frame = [&](double value, bool held) {
    MaterialQueues queues;
    queues.edits.push_back({"A", "halfLambert", core::MaterialValue::number(value), true});
    apply_material_requests(app.scenes, queues, held, app.log);
  };
  // Thirty different values, 0.025 to 0.75, with the button held throughout, must leave a single
  // undo step.
  for (int i = 1; i <= 30; ++i) drag_frame(i / 40.0, true);
  EXPECT_EQ(scene().edits.undo.size(), 1u);
  // Even an empty queue has to be applied, since the released button is what clears the merge key.
  // Without that the next drag of the same parameter would fold into the first one.
  MaterialQueues released;  // the frame the button goes up
  apply_material_requests(app.scenes, released, false, app.log);
  EXPECT_FALSE(app.scenes.material_merge_key);
  // The same material and parameter as before, yet a second step, because the key was forgotten in
  // between.
  for (int i = 1; i <= 5; ++i) drag_frame(0.9 - i / 40.0, true);
  EXPECT_EQ(scene().edits.undo.size(), 2u);
  // A slider drag that ended this frame forgets the key even while a button is down.
  MaterialQueues ended;
  ended.slider_drag_ended = true;
  apply_material_requests(app.scenes, ended, true, app.log);
  EXPECT_FALSE(app.scenes.material_merge_key);

  // Two clicks on one checkbox are two steps even though they edit the same parameter. With the
  // typed number after them the count goes from 2 to 5.
  for (const core::MaterialValue& v : {core::MaterialValue::boolean(true), core::MaterialValue::boolean(false)}) {
    MaterialQueues queues;
    queues.edits.push_back({"A", "vertexColorModulate", v, false});
    apply_material_requests(app.scenes, queues, false, app.log);
  }
  MaterialQueues typed;
  typed.edits.push_back({"A", "shininess", core::MaterialValue::number(7), false});
  apply_material_requests(app.scenes, typed, false, app.log);
  EXPECT_EQ(scene().edits.undo.size(), 5u);

  MaterialQueues refused;
  // A refused edit logs one error line and leaves the undo list as it was, so undo can't land on a
  // step that changed nothing.
  refused.edits.push_back({"A", "shininess", core::MaterialValue::number(std::nan("")), false});
  const std::size_t lines = app.log.size();
  apply_material_requests(app.scenes, refused, false, app.log);
  ASSERT_EQ(app.log.size(), lines + 1);
  EXPECT_THAT(app.log.entries().back().text, HasSubstr("Edit refused: "));
  EXPECT_EQ(app.log.entries().back().level, core::LogLevel::Error);
  EXPECT_EQ(scene().edits.undo.size(), 5u);
}

TEST_F(SceneInspectorPanel, ShininessFieldStoresWhatIsTypedWhenLeft) {
  open(inspector_manifest(""));
  app.scenes.selected_node = 0;
  panel.frame();
  // An ImGui ID hashes the whole path of pushed IDs, so this must repeat the panel's nesting:
  // material, parameter, then the field's own label.
  const ImGuiID field = testing::PanelWindow::id({"A", "shininess", "##number"});
  struct Case {
    const char* typed;
    std::optional<double> stored;
  };
  // The cases run on one scene and build on each other: the value goes from 30 to 7, then to 512,
  // and the two unreadable texts must leave it at 512.
  for (const Case& c : {Case{" 7 ", 7.0}, Case{"1e3", 512.0}, Case{"abc", std::nullopt}, Case{"", std::nullopt}}) {
    const std::size_t steps = scene().edits.undo.size();
    const double before = *scene().bundle.document.manifest.materials[0].shininess;
    ASSERT_TRUE(panel.click(field)) << c.typed;
    // The field holds the current value when it is entered. Clearing it first means the typed text
    // stands alone, and for the empty case the clearing is the whole input.
    panel.ui().press_key(12, true);  // select all
    panel.ui().press_key(11);        // and clear it
    panel.ui().type(c.typed);
    // While the field is being edited its text lives in this map under material and parameter, and
    // the manifest isn't touched yet.
    EXPECT_EQ(app.scenes.material_text_buffers.count({"A", "shininess"}), 1u) << c.typed;
    panel.ui().press_key(10);  // Enter leaves the field
    panel.frame();
    // Leaving the field drops the buffer whether or not a value was stored, so the next frame
    // shows the manifest's number again instead of "abc".
    EXPECT_TRUE(app.scenes.material_text_buffers.empty()) << c.typed;
    const double after = *scene().bundle.document.manifest.materials[0].shininess;
    if (c.stored) {
      EXPECT_EQ(after, *c.stored) << c.typed;
      EXPECT_EQ(scene().edits.undo.size(), steps + 1) << c.typed;
    } else {
      EXPECT_EQ(after, before) << c.typed;
      EXPECT_EQ(scene().edits.undo.size(), steps) << c.typed;
    }
  }
}

TEST_F(SceneInspectorPanel, DiffuseMenuListsTheSceneTexturesOnceAndTheCurrentOneQueuesNothing) {
  open(inspector_manifest(R"(,"mats":["B"])"));
  app.scenes.selected_node = 0;
  panel.frame();
  ASSERT_TRUE(panel.click(testing::PanelWindow::id({"B", "##diffuseB"})));
  const std::string label =
      texture_display_label(scene().bundle.document.manifest.textures, app.scenes.texture_links, app.images, "tex");
  // The texture's own Images copy is not offered a second time.
  ASSERT_EQ(app.images.entries.size(), 1u);
  const ImageEntry& copy = app.images.entries[0];
  // ImGui shows only what stands before "##" but hashes the full label. Images carry "##i" and
  // their id, scene textures "##t" and theirs, so equal names don't collide.
  const std::string image_entry = copy.name + "##i" + std::to_string(copy.id);
  // "##Combo_00" is the window ImGui gives a first-level combo's popup, so the entries are looked
  // up there and not in the panel.
  EXPECT_FALSE(panel.ui().locate("##Combo_00", testing::id_in_window("##Combo_00", {image_entry.c_str()})));
  const std::string entry = label + "##ttex";
  ASSERT_TRUE(panel.click(testing::id_in_window("##Combo_00", {entry.c_str()}), "##Combo_00"));
  // "tex" is already B's diffuse texture, so picking it asks for no change. The click still closes
  // the menu, which is why it is opened again below.
  EXPECT_FALSE(app.scenes.texture_choice);
  ASSERT_TRUE(panel.click(testing::PanelWindow::id({"B", "##diffuseB"})));
  ASSERT_TRUE(panel.click(testing::id_in_window("##Combo_00", {"From file\xE2\x80\xA6"}), "##Combo_00"));
  ASSERT_TRUE(app.scenes.texture_choice);
  EXPECT_EQ(app.scenes.texture_choice->first, "B");
  // Choosing a file records the wish to browse, under the material's id, in the same field that a
  // picked image uses.
  EXPECT_TRUE(std::holds_alternative<texture_choice::Browse>(app.scenes.texture_choice->second));
}

TEST_F(SceneInspectorPanel, ImagesBackingNoTextureAreOfferedInTheirOrderAndQueueTheirImage) {
  open(inspector_manifest(R"(,"mats":["B"])"));
  ASSERT_EQ(app.images.entries.size(), 1u);  // the copy of "tex"
  for (const char* name : {"rock.png", "moss.png"}) {
    ImageEntry entry;
    // Ids built from the last entry's stay unique and differ from the positions in the list, so a
    // mix-up of id and index would show in the final check.
    entry.id = app.images.entries.back().id + 100;
    entry.name = name;
    app.images.entries.push_back(std::move(entry));
  }
  app.scenes.selected_node = 0;
  panel.frame();
  const ImGuiID combo = testing::PanelWindow::id({"B", "##diffuseB"});
  auto entry_id = [&](const ImageEntry& image) {
    const std::string label = image.name + "##i" + std::to_string(image.id);
    return testing::id_in_window("##Combo_00", {label.c_str()});
  };
  ASSERT_TRUE(panel.click(combo));
  const std::optional<ImVec2> rock = panel.ui().locate("##Combo_00", entry_id(app.images.entries[1]));
  const std::optional<ImVec2> moss = panel.ui().locate("##Combo_00", entry_id(app.images.entries[2]));
  ASSERT_TRUE(rock && moss);
  // The names are in reverse alphabetical order, so a sorted menu would fail here.
  EXPECT_LT(rock->y, moss->y);  // in their order in Images
  EXPECT_FALSE(panel.ui().locate("##Combo_00", entry_id(app.images.entries[0])));

  panel.ui().click_at(*moss);
  ASSERT_TRUE(app.scenes.texture_choice);
  EXPECT_EQ(app.scenes.texture_choice->first, "B");
  // get_if gives null when the choice holds another alternative, such as Browse.
  const auto* image = std::get_if<texture_choice::Image>(&app.scenes.texture_choice->second);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->id, app.images.entries[2].id);
}

TEST_F(SceneInspectorPanel, ColourPickerDragIsOneStepOfWholeSrgbBytes) {
  open(inspector_manifest(""));
  app.scenes.selected_node = 0;
  panel.frame();
  // The last two IDs are the colour edit's label and the button ImGui draws inside it; clicking
  // that opens the picker popup.
  ASSERT_TRUE(panel.click(testing::PanelWindow::id({"A", "color", "##colour", "##ColorButton"})));
  panel.frame();
  // The popup has no name to look up here, so it is taken from the top of ImGui's internal stack
  // of open popups.
  ASSERT_FALSE(GImGui->OpenPopupStack.empty());
  const ImGuiWindow* picker = GImGui->OpenPopupStack.back().Window;
  ASSERT_NE(picker, nullptr);
  // The saturation-value square fills the top left of the picker.
  const ImVec2 square(picker->InnerRect.Min.x + 30, picker->InnerRect.Min.y + 30);
  ImGuiIO& io = ImGui::GetIO();
  // Presses inside the square and pulls down and to the right over 21 frames, "towards" points
  // across and 2 down per frame. The pointer rests there for one frame before the press so that
  // the square is hovered when the button goes down.
  auto drag = [&](float towards) {
    panel.ui().move_to(square);
    panel.frame();
    io.MouseDown[0] = true;
    for (int i = 0; i <= 20; ++i) {
      panel.ui().move_to(ImVec2(square.x + towards * i, square.y + 2.0f * i));
      panel.frame();
    }
    io.MouseDown[0] = false;
    // The release needs a frame of its own: that is when the drag ends and the merge key is
    // cleared.
    panel.frame();
  };
  const std::optional<core::Vec3> before = scene().bundle.document.manifest.materials[0].color;
  drag(4);
  EXPECT_EQ(scene().edits.undo.size(), 1u);
  EXPECT_FALSE(app.scenes.material_merge_key);
  const std::optional<core::Vec3> after = scene().bundle.document.manifest.materials[0].color;
  ASSERT_TRUE(after);
  EXPECT_NE(after, before);
  // A whole byte decoded, as the scene stores it (to 4 decimals).
  for (double c : *after) EXPECT_NEAR(linear_from_srgb_byte(srgb_byte_from_linear(c)), c, 0.00005) << c;
  // The second drag ends 40 points across and 40 down, the first ended 80 across and 40 down, so
  // the two leave different colours.
  drag(2);
  EXPECT_EQ(scene().edits.undo.size(), 2u);
  EXPECT_NE(scene().bundle.document.manifest.materials[0].color, after);
}

TEST(SceneInspectorSlots, GroupsByFirstSlotAndSkipsUnknownMaterials) {
  core::SceneManifest manifest;
  for (const char* id : {"A", "B"}) {
    core::ManifestMaterial m;
    m.id = id;
    // The index is the material's position and is taken before the push; material_index must agree
    // with it, as slots are resolved by id.
    m.index = manifest.materials.size();
    manifest.material_index[id] = m.index;
    manifest.materials.push_back(m);
  }
  core::ManifestNode node;
  // The unknown "X" gets no group but still uses up slot 0, so B keeps slots 1 and 3 and A slots 2
  // and 4. B leads because its first slot is lower, though A comes first in the manifest.
  node.mats = std::vector<std::string>{"X", "B", "A", "B", "A"};
  const std::vector<SlotGroup> groups = slot_groups(manifest, node);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].material, "B");
  EXPECT_EQ(slot_group_title(groups[0]), "Material \xC2\xB7 slots 1, 3");
  EXPECT_EQ(slot_group_title(groups[1]), "Material \xC2\xB7 slots 2, 4");
  node.mats = std::vector<std::string>{"A"};
  EXPECT_EQ(slot_group_title(slot_groups(manifest, node)[0]), "Material \xC2\xB7 slot 0");
}

class SceneInspectorAnimation : public ::testing::Test {
 protected:
  // The strip's file is written after the whole bundle so that it replaces the one put there, and
  // before opening so that the scene loads the model the test made.
  void open(const qesh::QeshModel& strip) {
    testing::put_anim_bundle(host, "/b/rig");
    testing::put_file(host, "/b/rig/strip.qesh", qesh::write_qesh(strip).value());
    app.openers.scene(app, host, "/b/rig");
    ASSERT_TRUE(app.scenes.scene);
    app.scenes.selected_node = 1;
  }

  // Returns the scene's own mesh, so a change to it reaches the next frame. An unknown id fails
  // the test but still has to return some reference.
  core::BundleMesh& scene_mesh(std::string_view id) {
    for (core::BundleMesh& mesh : app.scenes.scene->bundle.meshes)
      if (mesh.id == id) return mesh;
    ADD_FAILURE() << "no mesh " << id;
    return app.scenes.scene->bundle.meshes.front();
  }

  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
  testing::PanelWindow panel{[this] { scene_inspector(app.scenes, app.images, app.log); }};
};

TEST_F(SceneInspectorAnimation, BonesWithoutAnimationShowNoKeyframes) {
  qesh::QeshModel still = testing::skinned_strip_model();
  still.animation.reset();
  still.clips.clear();
  open(still);
  const std::string text = panel.texts();
  // "Textures" directly after the clips row proves that no other section was drawn between them.
  EXPECT_THAT(text, HasSubstr("Skeleton" + kRule + "bones 3\nframes not animated\nclips \xE2\x80\x94\nTextures"));
  EXPECT_THAT(text, Not(HasSubstr("Keyframes")));
  EXPECT_THAT(text, Not(HasSubstr("Playback")));
}

TEST_F(SceneInspectorAnimation, UnweightedMeshOnlySaysWhyItCannotPlay) {
  open(testing::skinned_strip_model(false));
  const std::string text = panel.texts();
  EXPECT_THAT(text, HasSubstr("clip 0 idle\nclip 1 walk\nclip 2 wave"));
  EXPECT_THAT(text, HasSubstr("Playback as the game plays it\n--------------------------------\n"
                              "Can't play: it has no bone weights, so the game draws it unskinned.\nTextures"));
  // The trailing space keeps the "Playback" title from matching.
  EXPECT_THAT(text, Not(HasSubstr("Play ")));
}

TEST_F(SceneInspectorAnimation, PlayReduceAndAsOpened) {
  open(testing::skinned_strip_model());
  std::string text = panel.texts();
  // The literal is split because a hex escape takes in every hex digit that follows, and "19"
  // would become part of it.
  EXPECT_THAT(text, HasSubstr("idle (0\xE2\x80\x93"
                              "19, loops)"));
  EXPECT_THAT(text, Not(HasSubstr("As opened")));  // nothing reduced yet
  ASSERT_TRUE(panel.click(testing::PanelWindow::id({"strip", "Play"})));
  ASSERT_TRUE(app.scenes.playback);
  // No clip was chosen before, so Play starts the first one.
  EXPECT_EQ(app.scenes.playback->clip, 0u);
  EXPECT_TRUE(app.scenes.playback->playing);
  panel.ui().move_to(ImVec2(-100, -100));
  EXPECT_THAT(panel.texts(), HasSubstr("frame 0.0 (0.0 into the clip), 0.00 / "));

  app.scenes.key_translation_mm = 5;
  app.scenes.key_rotation_deg = 2;
  const std::size_t lines = app.log.size();
  // The second click repeats the same tolerances: it logs its line again but adds no undo step,
  // hence two lines and one step.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(panel.click(testing::PanelWindow::id({"strip", "Reduce keys"})));
  ASSERT_EQ(app.log.size(), lines + 2);
  EXPECT_EQ(app.log.entries().back().text.rfind("strip: ", 0), 0u);
  EXPECT_EQ(app.scenes.scene->edits.undo.size(), 1u);
  ASSERT_TRUE(app.scenes.last_key_reduction);
  panel.ui().move_to(ImVec2(-100, -100));  // a hover text would end the log
  text = panel.texts();
  // The panel must show the same summary text that the key functions build from the stored result.
  EXPECT_THAT(text, HasSubstr(key_reduction_summary(app.scenes.last_key_reduction->second)));
  EXPECT_THAT(text, HasSubstr("as opened)"));

  // Another mesh playing: As opened here starts this mesh's playback in its place.
  app.scenes.playback = new_scene_playback("quad", std::nullopt);
  ASSERT_TRUE(panel.click(testing::PanelWindow::id({"strip", "As opened"})));
  ASSERT_TRUE(app.scenes.playback);
  EXPECT_EQ(app.scenes.playback->mesh, "strip");
  EXPECT_TRUE(app.scenes.playback->as_opened);
  EXPECT_EQ(app.scenes.playback->clip, 0u);
}

TEST_F(SceneInspectorAnimation, HoldingTheTimeSliderPausesAndLettingGoCarriesOn) {
  open(testing::skinned_strip_model());
  struct Case {
    const char* name;
    bool playing;
    bool zero_duration;  // the slider then spans 0 to a millionth of a second
  };
  for (const Case& c : {Case{"playing", true, false}, Case{"paused", false, false}, Case{"no duration", true, true}}) {
    // A frame rate of 0 makes the duration 0, since no time can be worked out from the frames.
    if (c.zero_duration) scene_mesh("strip").model.animation->frameRate = 0;
    app.scenes.playback = new_scene_playback("strip", 0);
    app.scenes.playback->playing = c.playing;
    panel.frame();
    const std::optional<ImVec2> at =
        panel.ui().locate(testing::kPanelWindow, testing::PanelWindow::id({"strip", "##time"}));
    ASSERT_TRUE(at) << c.name;
    ImGuiIO& io = ImGui::GetIO();
    io.MouseDown[0] = true;
    panel.frame();
    ASSERT_TRUE(app.scenes.playback) << c.name;
    EXPECT_FALSE(app.scenes.playback->playing) << c.name;
    // The press stops the clock and keeps the former state in scrub_resume, so that a paused clip
    // isn't started by letting go.
    EXPECT_EQ(app.scenes.playback->scrub_resume, c.playing) << c.name;
    for (int i = 1; i <= 10; ++i) {
      panel.ui().move_to(ImVec2(at->x + 12.0f * i, at->y));
      panel.frame();
    }
    EXPECT_FALSE(app.scenes.playback->playing) << c.name;
    if (c.zero_duration) {
      EXPECT_EQ(app.scenes.playback->time, 0.0) << c.name;
    } else {
      EXPECT_GT(app.scenes.playback->time, 0.0) << c.name;
      // The first clip covers frames 0 to 19, which is 20 frames or 20/30 of a second, and the
      // drag must stop short of that end.
      EXPECT_LT(app.scenes.playback->time, 20 / 30.0) << c.name;
    }
    io.MouseDown[0] = false;
    panel.frame();
    // Releasing restores whatever was playing before and clears the flag; a flag left set would
    // hold the clock still.
    EXPECT_EQ(app.scenes.playback->playing, c.playing) << c.name;
    EXPECT_FALSE(app.scenes.playback->scrub_resume) << c.name;
    panel.ui().move_to(ImVec2(-100, -100));
    if (c.zero_duration) EXPECT_THAT(panel.texts(), HasSubstr(", 0.00 / 0.00 s")) << c.name;
  }
}

// The right panel's default 300 points less its scroll bar, in the window's own fonts: notes that do
// not fit beside their title, values too long for their column and the clip chooser's label all
// stay inside the panel.
TEST(SceneInspectorWidth, EveryRowStaysInsideTheSidePanelsDefaultWidth) {
  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
  testing::PanelWindow panel([&] { scene_inspector(app.scenes, app.images, app.log); }, ImVec2(286, 2400));
  testing::use_app_fonts();
  testing::put_anim_bundle(host, "/b/rig");
  testing::put_tiny_bundle(host, "/b/insp", inspector_manifest(R"(,"mats":["A","B"])"));
  const struct {
    const char* what;
    const char* bundle;
    std::size_t node;
    std::vector<std::string> texts;
  } cases[] = {
      {"materials and textures", "/b/insp", 0, {"Shininess", "Textures"}},
      // Last: its reduced keys are an unsaved edit, which another opening would ask about first.
      {"a skinned mesh, its keys reduced", "/b/rig", 1, {"verbatim from the manifest", "(x y z w)", "(300 as opened)"}},
  };
  for (const auto& c : cases) {
    app.openers.scene(app, host, c.bundle);
    ASSERT_TRUE(app.scenes.scene) << c.what;
    app.scenes.selected_node = c.node;
    // The keys are reduced before drawing so that the long "(300 as opened)" text is there to be
    // measured.
    if (c.node == 1) apply_reduce_request(app.scenes, std::string("strip"), app.log);
    panel.frame();
    const std::string text = panel.texts();
    for (const std::string& part : c.texts) EXPECT_THAT(text, HasSubstr(part)) << c.what;
    // Half a point is allowed for rounding in the layout.
    EXPECT_LE(testing::reach_past_edge(testing::kPanelWindow), 0.5f) << c.what;
  }
}

}  // namespace
}  // namespace vantolin::ui
