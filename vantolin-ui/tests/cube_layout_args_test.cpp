// Tests of reading env.set's cube layout arguments: layout changes, presets, axes, face orders
// and turns, and the messages of texts that do not parse.
#include "vantolin-ui/commands/registry/cube_layout_args.h"

#include <gtest/gtest.h>

namespace vantolin::ui {
namespace {

using core::CubeLayout;
using core::FaceLayout;
using core::Face;
using core::World;
using Turns = std::array<std::uint8_t, 6>;
using Order = std::array<Face, 6>;

// Each case starts from the same non-default cube, applies a JSON object of arguments to it and
// compares the whole result, so that values which should have stayed put are checked too.
// apply_cube_layout_args changes the cube in place, reads the keys that begin with the given
// prefix, "from" or "to", and returns a message when a text does not parse. The order lists the
// face in each of the six slots, and the turns go by slot, not by face.
constexpr Order kDefaultOrder{Face::Px, Face::Nx, Face::Py, Face::Ny, Face::Pz, Face::Nz};

// A right-handed row layout with −Z in slot 1 and some turns, so that resets and keeps both show.
CubeLayout start() {
  CubeLayout cube;
  cube.order = {Face::Px, Face::Nz, Face::Py, Face::Ny, Face::Pz, Face::Nx};
  // Turns count quarter turns, so slot 0 is turned by 90° and slot 2 by 270°.
  cube.turns = {1, 0, 3, 0, 0, 0};
  cube.world = World::YUpRight;
  return cube;
}

TEST(CubeLayoutArgs, LayoutPresetAndWorld) {
  struct Case {
    const char* name;
    nlohmann::json args;
    FaceLayout layout;
    World world;
    Order order;
    Turns turns;
  };
  const Order started = start().order;
  // A preset sets the order, turns and world but keeps the layout. For unreal on a vertical cross
  // the default order puts −Z in slot 5, so the half turn lands there and not in slot 1, where the
  // starting order has it. World and turns given by name are applied after the preset and the
  // layout, and so replace what those set.
  const Case cases[] = {
      // A new layout clears the turns; a vertical cross turns the slot holding −Z half-way round.
      {"to crossV", {{"fromLayout", "crossV"}}, FaceLayout::CrossV, World::YUpRight, started, {0, 2, 0, 0, 0, 0}},
      {"to column", {{"fromLayout", "column"}}, FaceLayout::Column, World::YUpRight, started, {}},
      {"the same layout keeps the turns",
       {{"fromLayout", "row"}},
       FaceLayout::Row,
       World::YUpRight,
       started,
       {1, 0, 3, 0, 0, 0}},
      {"an unknown word is the grid", {{"fromLayout", "hex"}}, FaceLayout::Grid3x2, World::YUpRight, started, {}},
      {"crossV then turns given",
       {{"fromLayout", "crossV"}, {"fromTurns", "0,0,0,0,0,0"}},
       FaceLayout::CrossV,
       World::YUpRight,
       started,
       {}},
      {"godot", {{"fromPreset", "godot"}}, FaceLayout::Row, World::YUpRight, kDefaultOrder, {}},
      {"unreal on a vertical cross",
       {{"fromLayout", "crossV"}, {"fromPreset", "unreal"}},
       FaceLayout::CrossV,
       World::ZUpLeft,
       kDefaultOrder,
       {0, 0, 0, 0, 0, 2}},
      {"an unknown preset is unity", {{"fromPreset", "blender"}}, FaceLayout::Row, World::YUpLeft, kDefaultOrder, {}},
      {"a world given with a preset wins",
       {{"fromPreset", "godot"}, {"fromWorld", "zUpLeft"}},
       FaceLayout::Row,
       World::ZUpLeft,
       kDefaultOrder,
       {}},
      {"an unknown world is yUpLeft",
       {{"fromWorld", "up"}},
       FaceLayout::Row,
       World::YUpLeft,
       started,
       {1, 0, 3, 0, 0, 0}},
      {"the other side's arguments are not read",
       {{"toLayout", "crossV"}, {"toPreset", "unreal"}},
       FaceLayout::Row,
       World::YUpRight,
       started,
       {1, 0, 3, 0, 0, 0}},
      {"non-text values are skipped",
       {{"fromLayout", 3}, {"fromOrder", true}},
       FaceLayout::Row,
       World::YUpRight,
       started,
       {1, 0, 3, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // A fresh cube for each case, since the call changes it in place.
    CubeLayout cube = start();
    // No case here gives a message: unknown layout, preset and world words fall back to a default,
    // unlike the faces and turns of the next test.
    EXPECT_EQ(apply_cube_layout_args(cube, c.args, "from"), std::nullopt) << c.name;
    EXPECT_EQ(cube.layout, c.layout) << c.name;
    EXPECT_EQ(cube.world, c.world) << c.name;
    EXPECT_EQ(cube.order, c.order) << c.name;
    EXPECT_EQ(cube.turns, c.turns) << c.name;
  }
}

TEST(CubeLayoutArgs, OrderAndTurnsTexts) {
  struct Case {
    const char* order;  // null: not given
    const char* turns;
    // Empty when the texts parse.
    std::optional<std::string> message;
    Order want_order;
    Turns want_turns;
  };
  const Order started = start().order;
  const Turns started_turns = start().turns;
  // Spaces and tabs, letter case and degree signs are dropped before a text is read, a bare letter
  // means the positive face, and the true minus sign works like the hyphen. Messages quote the
  // cleaned text: "+w" is reported as "+W" and "360°" as "360". Degrees are stored divided by 90,
  // so 270 becomes 3.
  const Case cases[] = {
      {"-z, +x,\t-x , +y, −y, +Z", nullptr, std::nullopt,
       Order{Face::Nz, Face::Px, Face::Nx, Face::Py, Face::Ny, Face::Pz}, started_turns},
      {"x,y,z,-x,-y,-z", nullptr, std::nullopt, Order{Face::Px, Face::Py, Face::Pz, Face::Nx, Face::Ny, Face::Nz},
       started_turns},
      {"+X,-X,+Y,-Y,+Z", nullptr, "the order names six faces", started, started_turns},
      {"+X,-X,+Y,-Y,+Z,-Z,+X", nullptr, "the order names six faces", started, started_turns},
      {"+X,+X,+Y,-Y,+Z,-Z", nullptr, "the order names each face once", started, started_turns},
      {"+X,-X, +w ,-Y,+Z,-Z", nullptr, "\"+W\" is not a face: +X, -X, +Y, -Y, +Z or -Z", started, started_turns},
      {"", nullptr, "\"\" is not a face: +X, -X, +Y, -Y, +Z or -Z", started, started_turns},
      {nullptr, "0,90°,180, 270 ,0,0°°", std::nullopt, started, {0, 1, 2, 3, 0, 0}},
      {nullptr, "0,45,180,270,0,0", "\"45\" is not a turn: 0, 90, 180 or 270", started, started_turns},
      {nullptr, "0,90,360°,0,0,0", "\"360\" is not a turn: 0, 90, 180 or 270", started, started_turns},
      {nullptr, "0,90,180", "the turns name six slots", started, started_turns},
      // An order leaves the turns; a bad order stops before the turns are read.
      {"+X,-X,+Y,-Y,+Z,-Z", "0,0,0,0,0,180", std::nullopt, kDefaultOrder, {0, 0, 0, 0, 0, 2}},
      {"+X", "0,0,0,0,0,180", "the order names six faces", started, started_turns},
  };
  for (const Case& c : cases) {
    CubeLayout cube = start();
    nlohmann::json args = nlohmann::json::object();
    // A null text leaves its key out of the object, which is how an argument that was not given
    // looks to the reader.
    if (c.order) args["toOrder"] = c.order;
    if (c.turns) args["toTurns"] = c.turns;
    EXPECT_EQ(apply_cube_layout_args(cube, args, "to"), c.message) << args.dump();
    // A list that fails leaves the old value whole: "+X,+X,+Y,-Y,+Z,-Z" breaks at its second face,
    // yet the starting order is still there. A new list therefore has to be complete before it is
    // stored in the cube.
    EXPECT_EQ(cube.order, c.want_order) << args.dump();
    // After a bad order the turns have to be the starting ones too, even when their own text is
    // good.
    EXPECT_EQ(cube.turns, c.want_turns) << args.dump();
  }
}

}  // namespace
}  // namespace vantolin::ui
