// The Scenes workspace's central panel while no scene is open.
#pragma once

namespace vantolin::ui {

class Host;

// "Drop a scene here", a muted hint, and "Browse..." asking for the program's Open… dialog.
void scene_drop_zone(Host& host);

}  // namespace vantolin::ui
