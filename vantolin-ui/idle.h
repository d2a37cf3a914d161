// Whether background work is pending anywhere: the idle and settled tests.
#pragma once

namespace vantolin::ui {

struct App;
struct ImagesWorkspace;
struct ScenesWorkspace;
struct ModelsWorkspace;
struct AnimationsWorkspace;

// Each workspace's part of the settled test: true while it has work in flight.
bool images_busy(const ImagesWorkspace& images);
bool scenes_busy(const ScenesWorkspace& scenes);
bool models_busy(const ModelsWorkspace& models);
bool animations_busy(const AnimationsWorkspace& animations);

// Nothing pending except, perhaps, an export of models or clips.
bool is_settled(const App& app);

}  // namespace vantolin::ui
