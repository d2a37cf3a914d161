// Quitting with unsaved scene edits: the one question before the window closes, and its answers.
#pragma once

#include <cstdint>

#include "vantolin-ui/host/dialog.h"

namespace vantolin::ui {

class Host;
struct ScenesWorkspace;

// Whether quitting now would ask first: the open scene has edits not saved.
bool quit_asks_first(const ScenesWorkspace& scenes);

// False when nothing of the open scene would be lost, so quitting may go ahead now. Otherwise asks
// "Quit Vantolin?" (Save As…, Discard and Quit, Cancel) unless that question is already waiting
// for its answer, and is true: the answer decides.
bool ask_before_quit(ScenesWorkspace& scenes, Host& host);

// Discard quits; Save As asks for the folder and quits only once the bundle is written there;
// Cancel keeps everything. An answer to another request leaves the question waiting.
void on_scene_quit_reply(ScenesWorkspace& scenes, const dialog::Confirmed& answer, Host& host);

}  // namespace vantolin::ui
