// How many frames follow an input: the window sleeps only once Dear ImGui has nothing pending.
#pragma once

namespace vantolin::ui {

// After a frame: whether Dear ImGui has work from the last input that only further frames finish
// (a click pressed and released within one frame opens its popup two frames later, a new window
// is measured hidden in its first frame). False when all is still.
bool imgui_work_pending();

// The window loop's count of frames to draw without waiting for an event.
class FramePacer {
 public:
  // A frame may sleep first until an event (or the application's own timeout).
  bool may_wait() const { return owed_ == 0; }
  // A frame starts without waiting.
  void polled() {
    if (owed_ > 0) --owed_;
  }
  // A frame starts after a wait: it and the one after it are drawn.
  void woken() {
    owed_ = 1;
    settling_ = 0;
  }
  // The frame is drawn: more follow while Dear ImGui has work pending, a bounded number in a row
  // so that a window that never settles cannot keep the loop awake.
  void drawn(bool imgui_pending) {
    if (!imgui_pending || settling_ >= kMostSettlingFrames) return;
    ++settling_;
    if (owed_ == 0) owed_ = 1;
  }

  static constexpr int kMostSettlingFrames = 30;

 private:
  int owed_ = 2;  // the first frames lay the windows out
  int settling_ = 0;
};

}  // namespace vantolin::ui
