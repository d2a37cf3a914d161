// Whether background work is pending anywhere: the settled test over every workspace's busy test.
#pragma once

#include "vantolin-ui/animations/busy.h"
#include "vantolin-ui/images/busy.h"
#include "vantolin-ui/models/busy.h"
#include "vantolin-ui/scenes/busy.h"

namespace vantolin::ui {

struct App;

// No workspace is busy (each answers through its seam) and, with `with_exports`, none is saving
// or exporting either.
bool idle_test(const App& app, bool with_exports);

// No workspace is busy (each answers through its seam); an export of models or clips may still run.
bool is_settled(const App& app);

}  // namespace vantolin::ui
