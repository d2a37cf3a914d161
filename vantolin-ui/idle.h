// Whether background work is pending anywhere: the idle and settled tests.
#pragma once

namespace vantolin::ui {

struct App;
struct ImagesWorkspace;
struct ScenesWorkspace;
struct ModelsWorkspace;
struct AnimationsWorkspace;

// Each workspace's part of the settled test: true while it has work in flight (for Images also an
// HDR conversion or channel operation asked for and not yet run).
bool images_busy(const ImagesWorkspace& images);
bool scenes_busy(const ScenesWorkspace& scenes);
bool models_busy(const ModelsWorkspace& models);
bool animations_busy(const AnimationsWorkspace& animations);

// Some open image has a result whose summary encode has not gone to the worker yet (it goes a
// moment after the result settles); a screenshot waits for it.
bool images_follow_up_unsent(const ImagesWorkspace& images);

// Nothing pending except, perhaps, an export of models or clips.
bool is_settled(const App& app);

}  // namespace vantolin::ui
