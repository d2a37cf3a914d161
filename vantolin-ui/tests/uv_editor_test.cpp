// The UV editor's host entry points over the Models store: the subject sync, the keyboard
// commands, Escape mid-edit, the overlay loader, and the Models host's dialogs and answers.
#include "vantolin-ui/uv/editor.h"

#include <gtest/gtest.h>

#include "vantolin-ui/models/uv_host.h"
#include "vantolin-ui/host/requests.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/fake_uv_store.h"
#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/imgui_driver.h"
#include "vantolin-ui/tests/uv_store_rig.h"
#include "vantolin-ui/uv/edit.h"

namespace vantolin::ui {
namespace {

// The same 800 by 600 as the view_size EditorRig sets. The two have to agree, or a point worked
// out through view.transform() would not fall where the edits look for it.
constexpr std::array<float, 4> kCanvas{0, 0, 800, 600};

// Holds the view at a known scale. Zoom is canvas pixels per UV unit, so at 512 the whole tile is
// 512 pixels wide and a sixteenth of it is 32. The pointer offsets in the tests below rest on
// these numbers.
struct EditorRig : testing::UvRig {
  EditorRig() {
    view.view_size = {800, 600};
    view.centre = {0.5, 0.5};
    view.zoom = 512;
  }
  // Plays one batch of pointer events as one frame. The subject is described afresh first, so the
  // edits work from the store's present state. The view lives on between calls, which lets a press
  // in one call be released, or cancelled, in a later one.
  void run(std::vector<PointerEvent> events) {
    UvFrameInput input;
    input.events = std::move(events);
    const UvDescription d = describe_uv_subject(view, store);
    apply_uv_edits(view, input, kCanvas, store, d, log, nullptr);
  }
  // Canvas point of vertex v as the map stands now; vertex_uvs holds u and v side by side, at 2v
  // and 2v + 1. After a drag the answer changes, so a test that needs the starting point has to
  // keep it from before.
  std::array<float, 2> vertex(std::uint64_t v) {
    return uv_to_canvas(view.transform(), {map().vertex_uvs[2 * v], map().vertex_uvs[2 * v + 1]});
  }
  UvViewState view;
};

PointerEvent moved(std::array<float, 2> p) { return {PointerEventKind::Moved, p}; }
PointerEvent button(std::array<float, 2> p, bool down) {
  return {PointerEventKind::Button, p, ImGuiMouseButton_Left, down};
}
// The offset is in canvas pixels, with y growing downward, not in UV units: dx = 64 at zoom 512 is
// 0.125 of the tile, or two texels of a texture 16 wide.
std::array<float, 2> plus(std::array<float, 2> p, float dx, float dy) { return {p[0] + dx, p[1] + dy}; }

TEST(UvEditorSync, ANewSubjectStartsTheViewOver) {
  testing::FakeUvStore store;
  store.map = testing::quads_map({{0, 0, 3, 1}});
  store.map.uv_min = {0, 0};
  store.map.uv_max = {3, 1};
  store.grid = core::PaintGrid{};
  store.description = testing::described(store.map, true);
  UvViewState view;

  // A view that has not been laid out keeps the fit for later, but takes the paint colours.
  view.slot_index = 2;
  // Both colours start at a value other than the 0 expected below, so a sync that left them alone
  // would be noticed.
  view.background_colour = view.pencil_colour = 5;
  EXPECT_FALSE(sync_uv_view(view, store.description, store));
  EXPECT_TRUE(view.fit_pending);
  EXPECT_EQ(view.slot_index, 2u);  // the first subject resets no slot
  EXPECT_EQ(view.background_colour, 0u);
  EXPECT_EQ(view.pencil_colour, 0u);

  // Another subject: selection, drag, stroke and slot go; a map to u = 3 is framed on [0, 3].
  view.view_size = {800, 400};
  view.selection = {0, 1};
  view.drag = BoxSelect{};
  view.tool = Tool::Pencil;
  // The handle is a made-up number, which will do because the sync only moves it about and nothing
  // here draws with it.
  view.workspace_texture = Texture{reinterpret_cast<ImTextureID>(9), 1, 1};
  // Of all the store describes, only this string changes. The map is the same, so the reset and
  // the new framing follow from the subject differing from the one the view last saw.
  store.description.subject = "8/0";
  EXPECT_TRUE(sync_uv_view(view, store.description, store));
  EXPECT_EQ(view.slot_index, 0u);
  EXPECT_TRUE(view.selection.empty());
  EXPECT_TRUE(std::holds_alternative<std::monostate>(view.drag));
  EXPECT_EQ(view.centre, (std::array<double, 2>{1.5, 0.5}));
  // The tighter side decides the zoom: 0.88 × 800 / 3 is about 234.7 for the width, while the
  // height would allow 0.88 × 400 / 1 = 352. The centre is the middle of [0, 3] by [0, 1].
  EXPECT_DOUBLE_EQ(view.zoom, 0.88 * 800 / 3);
  EXPECT_FALSE(view.fit_pending);
  EXPECT_FALSE(view.workspace_texture);
  // The old handle is handed on to stale_textures instead of being forgotten; once
  // workspace_texture is empty, that list is where it can still be found for release.
  EXPECT_EQ(view.stale_textures, std::vector<ImTextureID>{reinterpret_cast<ImTextureID>(9)});
  // The tool belongs to the user rather than to the subject, so it outlives the change.
  EXPECT_EQ(view.tool, Tool::Pencil);

  // The same subject changes nothing; a slot message turns a paint tool into Island.
  view.selection = {1};
  store.description.slot_message = "locked";
  EXPECT_FALSE(sync_uv_view(view, store.description, store));
  EXPECT_EQ(view.selection, std::set<std::uint64_t>{1});
  EXPECT_EQ(view.tool, Tool::Island);
}

TEST(UvEditorKeys, UndoRedoSelectAllAndWhenTheyAreIgnored) {
  testing::FakeUvStore store;
  store.map = testing::quads_map({{0, 0, 1, 1}});
  store.description = testing::described(store.map, false);
  UvViewState view;
  // Returns the names of the calls made since the last time and empties the record, so each check
  // sees only what its own step caused.
  const auto calls = [&] {
    std::vector<std::string> names;
    for (const auto& c : store.calls) names.push_back(c.name);
    store.calls.clear();
    return names;
  };
  struct Case {
    bool undo, redo;
    std::vector<std::string> want;
  };
  // With both flags set redo wins and undo is not called as well, so one frame never steps back
  // and forward again.
  for (const Case& c : {Case{true, false, {"undo"}}, Case{false, true, {"redo"}}, Case{true, true, {"redo"}}}) {
    // The flags are, in order, undo, redo, select all and Escape. In these cases the result says
    // that some key was given, not that it had an effect: it is also true for undo keys dropped
    // during a drag, and false when all four are off.
    EXPECT_TRUE(uv_editor_view(view, c.undo, c.redo, false, false, store));
    EXPECT_EQ(calls(), c.want);
  }
  // In a drag, a stroke or a pan, undo keys are dropped, not queued.
  for (int busy = 0; busy < 3; ++busy) {
    UvViewState held;
    if (busy == 0) held.drag = MoveDrag{};
    if (busy == 1) held.stroke_open = true;
    if (busy == 2) held.pan_button = ImGuiMouseButton_Middle;
    // Marks the subject as already seen. A view meeting a new subject has its drag and stroke
    // cleared, and the keys would then no longer be arriving in the middle of one.
    held.seen_subject = store.description.subject;
    EXPECT_TRUE(uv_editor_view(held, true, true, false, false, store));
    EXPECT_TRUE(calls().empty()) << busy;
  }
  EXPECT_FALSE(uv_editor_view(view, false, false, false, false, store));

  EXPECT_TRUE(uv_editor_view(view, false, false, true, false, store));
  EXPECT_EQ(view.selection, (std::set<std::uint64_t>{0, 1, 2, 3}));
  // With no drag or stroke to cancel, Escape clears the selection instead.
  EXPECT_TRUE(uv_editor_view(view, false, false, false, true, store));
  EXPECT_TRUE(view.selection.empty());
}

TEST(UvEditorKeys, TheKeysOfAFrame) {
  ImGuiContext* context = testing::create_headless_imgui(ImVec2(400, 300));
  ImGuiIO& io = ImGui::GetIO();
  // ImGui looks a named key up through KeyMap. Mapping each key to its own number lets press_key
  // below be given the enum value directly.
  for (ImGuiKey k : {ImGuiKey_A, ImGuiKey_Y, ImGuiKey_Z, ImGuiKey_Escape}) io.KeyMap[k] = int(k);
  UvKeys seen;
  bool typing = false;
  testing::UiDriver driver([&] {
    ImGui::Begin("w");
    if (typing) {
      // Static because the lambda runs once per frame and InputText needs the same buffer each
      // time.
      static char text[8] = "";
      ImGui::SetKeyboardFocusHere();
      ImGui::InputText("##t", text, sizeof text);
    }
    const UvKeys k = uv_editor_keys();
    // The flags are gathered with |= because a key press may span several frames, and the later
    // ones, where the key is no longer newly pressed, must not wipe out what an earlier one saw.
    seen.undo |= k.undo, seen.redo |= k.redo, seen.select_all |= k.select_all, seen.escape |= k.escape;
    ImGui::End();
  });
  struct Case {
    ImGuiKey key;
    bool ctrl, shift;
    UvKeys want;
  };
  // The wanted flags are listed as undo, redo, select all, Escape. The modifiers have to fit
  // exactly: Shift turns Ctrl+Z from undo into redo without leaving undo set, Ctrl+Escape is
  // nothing, and a bare Z is nothing.
  const Case cases[] = {
      {ImGuiKey_Z, true, false, {true, false, false, false}},
      {ImGuiKey_Z, true, true, {false, true, false, false}},
      {ImGuiKey_Y, true, false, {false, true, false, false}},
      {ImGuiKey_A, true, false, {false, false, true, false}},
      {ImGuiKey_Escape, false, false, {false, false, false, true}},
      {ImGuiKey_Escape, true, false, {}},
      {ImGuiKey_Z, false, false, {}},
  };
  driver.frame();
  for (const Case& c : cases) {
    seen = {};
    driver.press_key(int(c.key), c.ctrl, c.shift);
    EXPECT_EQ(seen.undo, c.want.undo) << int(c.key) << c.ctrl << c.shift;
    EXPECT_EQ(seen.redo, c.want.redo) << int(c.key) << c.ctrl << c.shift;
    EXPECT_EQ(seen.select_all, c.want.select_all) << int(c.key);
    EXPECT_EQ(seen.escape, c.want.escape) << int(c.key) << c.ctrl;
  }
  // A text field holding the keyboard keeps them.
  typing = true;
  // Two frames, because SetKeyboardFocusHere only files a request that ImGui carries out on the
  // following frame. After one frame the field might not own the keyboard yet.
  driver.frame();
  driver.frame();
  seen = {};
  driver.press_key(int(ImGuiKey_Z), true, false);
  EXPECT_FALSE(seen.undo);
  ImGui::DestroyContext(context);
}

TEST(UvEditorKeys, CtrlAWhileTheUvsAreReadSelectsNothing) {
  EditorRig rig;
  // The final false leaves the model's UVs unread, so there are no vertices to select yet. The key
  // still counts as handled, but the selection must stay empty and not fill with guessed ids.
  rig.open("islands.glb", testing::islands_glb(), false);
  ModelsUvStore store(rig.models, rig.images);
  EXPECT_TRUE(uv_editor_view(rig.view, false, false, true, false, store));
  EXPECT_TRUE(rig.view.selection.empty());
}

TEST(UvEditorKeys, EscapeMidDragGivesUvsAndPixelsBack) {
  EditorRig rig;
  rig.open("islands.glb", testing::islands_glb());
  // The result is not needed, but the call comes before the first look at rig.grid(), as it also
  // does in the stroke test below. Keep that order when adding checks.
  rig.store.describe(0);
  const std::size_t logged = rig.log.size();
  rig.view.tool = Tool::IslandTexture;
  const std::vector<float> uvs = rig.map().vertex_uvs;
  // The map keeps its UVs twice, by vertex and by corner. A cancel that put back only one of them
  // would leave the two disagreeing, so both are compared afterwards.
  const std::vector<float> corners = rig.map().corner_uvs;
  const std::vector<std::uint32_t> pixels = rig.grid().rgba;
  const std::array<float, 2> from = rig.vertex(0);
  // A press and a move with no release, so the drag is still open. At 32 pixels to a sixteenth of
  // the tile, 70 across and 40 up are more than one texel each way, enough for the island's pixels
  // to move along with its UVs.
  rig.run({button(from, true), moved(plus(from, 70, -40))});
  // These two asserts give the comparisons after Escape their worth: had the drag changed nothing,
  // everything would be equal anyway.
  ASSERT_NE(rig.grid().rgba, pixels);
  ASSERT_NE(rig.map().vertex_uvs, uvs);
  EXPECT_TRUE(uv_editor_view(rig.view, false, false, false, true, rig.store));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(rig.view.drag));
  EXPECT_EQ(rig.view.status, "");
  EXPECT_EQ(rig.map().vertex_uvs, uvs);
  EXPECT_EQ(rig.map().corner_uvs, corners);
  EXPECT_EQ(rig.grid().rgba, pixels);
  // A cancelled drag is taken back and dropped, not recorded as a step that undo could then
  // reverse.
  EXPECT_FALSE(rig.store.can_undo());
  // The release that follows closes nothing.
  rig.run({button(plus(from, 70, -40), false)});
  EXPECT_FALSE(rig.store.can_undo());
  // The count was taken after opening, which may log messages of its own. Neither the cancel nor
  // the late release may add one.
  EXPECT_EQ(rig.log.size(), logged);

  // Escape mid-stroke gives the painted texels back.
  rig.view.tool = Tool::Pencil;
  rig.view.pencil_colour = 0xFF00FF00u;
  // The middle of the fifth texel across and the fifth down on a 16 by 16 texture. Texel rows
  // count from the top while v grows upward, hence 1 − 4.5 / 16. Aiming at the middle keeps
  // rounding from choosing a neighbour.
  const std::array<float, 2> texel = uv_to_canvas(rig.view.transform(), {4.5 / 16, 1 - 4.5 / 16});
  rig.run({button(texel, true), moved(plus(texel, 64, 0))});
  ASSERT_NE(rig.grid().rgba, pixels);
  uv_editor_view(rig.view, false, false, false, true, rig.store);
  EXPECT_FALSE(rig.view.stroke_open);
  EXPECT_EQ(rig.grid().rgba, pixels);
  EXPECT_FALSE(rig.store.can_undo());
}

TEST(UvEditorSync, ASubjectChangeMidStrokeLeavesNoStepOpen) {
  EditorRig rig;
  rig.open("islands.glb", testing::islands_glb());
  // The id is kept from before the second model is opened; from then on the first has to be named
  // by it, since rig.grid() without an id would no longer be sure to mean this one.
  const std::uint64_t first = rig.models.models[0].id;
  rig.store.describe(0);
  rig.view.tool = Tool::Pencil;
  rig.view.pencil_colour = 0xFF00FF00u;
  const std::vector<std::uint32_t> pixels = rig.grid(first).rgba;
  const std::array<float, 2> texel = uv_to_canvas(rig.view.transform(), {4.5 / 16, 1 - 4.5 / 16});
  rig.run({button(texel, true), moved(plus(texel, 64, 0))});
  ASSERT_TRUE(rig.view.stroke_open);
  const std::uint64_t second = rig.open("other.glb", testing::islands_glb(8));
  rig.models.selected = second;
  // Nothing but a description is asked for here, with no pointer event and no key. Describing
  // notices that the subject is not the one the stroke began on, ends the stroke and puts the
  // first model's pixels back.
  describe_uv_subject(rig.view, rig.store);
  EXPECT_FALSE(rig.view.stroke_open);
  EXPECT_FALSE(rig.models.pending_pixels.pixels);
  EXPECT_EQ(rig.grid(first).rgba, pixels);
  // The first model's history holds nothing half-done.
  rig.models.selected = first;
  EXPECT_FALSE(rig.store.can_undo());
}

TEST(UvOverlay, LoadsWhatDecodesAndKeepsTheOldOneOtherwise) {
  UvViewState view;
  view.overlay_shown = false;
  // A texture left from an earlier overlay. Loading has to clear it, or the old picture would go
  // on being drawn in place of the new image; it also has to show the overlay again, since it was
  // hidden.
  view.overlay_texture = Texture{reinterpret_cast<ImTextureID>(3), 1, 1};
  ASSERT_TRUE(load_uv_overlay(view, "trace.png", testing::png_image(5, 3)));
  ASSERT_TRUE(view.overlay_image);
  EXPECT_EQ(view.overlay_image->name, "trace.png");
  EXPECT_EQ(view.overlay_image->width, 5u);
  EXPECT_EQ(view.overlay_image->height, 3u);
  EXPECT_EQ(view.overlay_image->rgba.size(), 5u * 3 * 4);
  EXPECT_TRUE(view.overlay_shown);
  EXPECT_FALSE(view.overlay_texture);

  // A header with no picture behind it is enough, because the refusal depends on the format and
  // comes before any pixels are wanted.
  const std::vector<std::uint8_t> jpeg{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0};
  const auto refused = load_uv_overlay(view, "photo.jpg", jpeg);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "No JPEG decoder here.");
  EXPECT_EQ(view.overlay_image->name, "trace.png");
}

TEST(ModelsUvHost, LayoutSaveNames) {
  EditorRig rig;
  // With no model open there is no name to borrow, so the part before the underscore becomes
  // "model".
  EXPECT_EQ(layout_save_name(rig.models, "7_uv.png"), "model_uv.png");
  rig.open("barrel.glb", testing::islands_glb());
  rig.models.selected = rig.models.models[0].id;
  EXPECT_EQ(layout_save_name(rig.models, "7_uv.png"), "barrel_uv.png");
  EXPECT_EQ(layout_save_name(rig.models, "7_uv-over-texture.png"), "barrel_uv-over-texture.png");
  // A name without the numbered front part is passed through untouched, even though a model is
  // selected.
  EXPECT_EQ(layout_save_name(rig.models, "layout.png"), "layout.png");
  rig.models.models[0].name = "barrel";
  EXPECT_EQ(layout_save_name(rig.models, "7_uv.png"), "barrel_uv.png");
  // Only the last extension is cut: "my.old.barrel.glb" gives "my.old.barrel", keeping the inner
  // dots. A name with no dot, as above, is used whole.
  rig.models.models[0].name = "my.old.barrel.glb";
  EXPECT_EQ(layout_save_name(rig.models, "7_uv.png"), "my.old.barrel_uv.png");
}

TEST(ModelsUvHost, OverlayDialogAndItsAnswers) {
  EditorRig rig;
  rig.open("barrel.glb", testing::islands_glb());
  testing::FakeHost host;
  rig.models.requests = std::make_shared<RequestRegistry>();
  rig.models.uv_view.host_requests.push_back(ChooseOverlay{});
  models_uv_host(rig.models, {0, 0, 0, 0}, rig.images, host, rig.log, nullptr);
  EXPECT_TRUE(rig.models.uv_view.host_requests.empty());
  ASSERT_EQ(host.requests.size(), 1u);
  // std::get throws if the host was sent any other kind of request, which also fails the test.
  const auto& pick = std::get<dialog::PickFile>(host.requests[0]);
  EXPECT_EQ(pick.title, "Choose a UV overlay image");
  ASSERT_EQ(pick.filters.size(), 1u);
  EXPECT_EQ(pick.filters[0].name, "Images");
  EXPECT_EQ(pick.filters[0].extensions, (std::vector<std::string>{"png", "tga", "zorb", "jpg", "jpeg", "webp"}));
  const std::uint64_t id = pick.id;
  EXPECT_EQ(rig.models.overlay_request, id);
  EXPECT_TRUE(rig.models.requests->awaits(id));  // so the answer is routed back

  host.fs.files["/t/trace.png"] = testing::png_image(4, 4);
  host.fs.files["/t/photo.jpg"] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0};
  // One byte over the limit and all zeros. Zeros would not decode either, so getting the size
  // message shows that the length is checked before decoding is tried.
  host.fs.files["/t/huge.png"] = std::vector<std::uint8_t>(kMaxOverlayBytes + 1, 0);
  // An answer carrying another id is turned down with false and leaves the request waiting, so the
  // right answer still works on the next line. That answer uses the request up, and repeating it
  // gives false again.
  EXPECT_FALSE(on_overlay_image(rig.models, id + 1, std::filesystem::path("/t/trace.png"), host, rig.log));
  EXPECT_TRUE(on_overlay_image(rig.models, id, std::filesystem::path("/t/trace.png"), host, rig.log));
  EXPECT_FALSE(on_overlay_image(rig.models, id, std::filesystem::path("/t/trace.png"), host, rig.log));
  struct Answer {
    std::string path;
    core::LogLevel level;
    std::string text;
  };
  const Answer answers[] = {
      {"/t/photo.jpg", core::LogLevel::Warning, "That image would not decode: No JPEG decoder here."},
      {"/t/huge.png", core::LogLevel::Error, "Could not read that image: /t/huge.png is larger than 64 MB"},
  };
  for (const Answer& a : answers) {
    // Each answer uses up the request it belongs to, so a waiting id is set by hand before every
    // case. The number only has to match the one passed in.
    rig.models.overlay_request = 40;
    // True even though the image fails: the result says the answer was meant for this request, not
    // that an overlay was loaded.
    EXPECT_TRUE(on_overlay_image(rig.models, 40, std::filesystem::path(a.path), host, rig.log));
    EXPECT_EQ(rig.log.entries().back().level, a.level);
    EXPECT_EQ(rig.log.entries().back().text, a.text);
  }
  rig.models.overlay_request = 41;
  EXPECT_TRUE(on_overlay_image(rig.models, 41, std::filesystem::path("/t/missing.png"), host, rig.log));
  EXPECT_TRUE(rig.log.entries().back().text.starts_with("Could not read that image: "))
      << rig.log.entries().back().text;
  // After three failed answers the overlay from the first, good one is still in place.
  ASSERT_TRUE(rig.models.uv_view.overlay_image);
  EXPECT_EQ(rig.models.uv_view.overlay_image->name, "trace.png");
  // "Overlay: {}" was the answer of the PNG.
  bool logged = false;
  for (const auto& e : rig.log.entries()) logged |= e.text == "Overlay: /t/trace.png";
  EXPECT_TRUE(logged);
}

TEST(ModelsUvHost, LayoutSaveDialogAndItsAnswer) {
  EditorRig rig;
  rig.open("barrel.glb", testing::islands_glb());
  rig.models.selected = rig.models.models[0].id;
  testing::FakeHost host;
  rig.models.requests = std::make_shared<RequestRegistry>();
  const std::vector<std::uint8_t> png(1536, 7);
  rig.models.uv_view.host_requests.push_back(SaveLayout{"1_uv.png", png});
  models_uv_host(rig.models, {0, 0, 0, 0}, rig.images, host, rig.log, nullptr);
  ASSERT_EQ(host.requests.size(), 1u);
  const auto& save = std::get<dialog::SaveFile>(host.requests[0]);
  EXPECT_EQ(save.file_name, "barrel_uv.png");
  EXPECT_TRUE(rig.models.requests->awaits(save.id));
  EXPECT_FALSE(on_save_file(rig.models, save.id + 1, std::filesystem::path("/out/a.png"), host, rig.log));
  // The model is given the chosen path and writes the bytes it has held since the request. The
  // answer also ends the request, so the same id a few lines down returns false.
  EXPECT_TRUE(on_save_file(rig.models, save.id, std::filesystem::path("/out/a.png"), host, rig.log));
  EXPECT_EQ(host.fs.files.at("/out/a.png"), png);
  EXPECT_EQ(rig.log.entries().back().text, "Wrote 2 KB to /out/a.png");  // 1.5 KiB rounds up
  EXPECT_FALSE(on_save_file(rig.models, save.id, std::filesystem::path("/out/a.png"), host, rig.log));

  // A cancelled dialog drops the bytes; a second request replaces the first.
  rig.models.uv_view.host_requests.push_back(SaveLayout{"1_uv.png", png});
  // Both requests are waiting when the host runs. Their sizes, 1536 and 10 bytes, tell which one
  // was kept.
  rig.models.uv_view.host_requests.push_back(SaveLayout{"1_uv.png", std::vector<std::uint8_t>(10)});
  models_uv_host(rig.models, {0, 0, 0, 0}, rig.images, host, rig.log, nullptr);
  ASSERT_TRUE(rig.models.pending_save);
  EXPECT_EQ(rig.models.pending_save->png.size(), 10u);
  // No path means the dialog was cancelled. That still counts as an answer, so the result is true
  // and the held bytes are let go.
  EXPECT_TRUE(on_save_file(rig.models, rig.models.pending_save->request, std::nullopt, host, rig.log));
  EXPECT_FALSE(rig.models.pending_save);
}

TEST(ModelsUvHost, AShownEditorAsksForTheUvsOnce) {
  EditorRig rig;
  const std::uint64_t id = rig.open("barrel.glb", testing::islands_glb(), false);
  rig.models.selected = id;
  testing::FakeHost host;
  // No key, click or request is given: showing the editor for a selected model whose UVs are
  // unread is enough to have them read.
  models_uv_host(rig.models, {0, 0, 0, 0}, rig.images, host, rig.log, nullptr);
  // The inline worker has answered by the next update.
  update_models(rig.models, 0, rig.images, rig.log);
  EXPECT_TRUE(std::holds_alternative<UvReady>(rig.model(id).uv));
}

}  // namespace
}  // namespace vantolin::ui
