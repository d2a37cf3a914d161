// Whether the Images workspace has work pending, and whether a result's summary is still to be asked for.
#pragma once

namespace vantolin::ui {

struct ImagesWorkspace;

// True while it has work in flight, and also while an HDR conversion or channel operation asked
// for has not yet run.
bool images_busy(const ImagesWorkspace& images);

// Some open image has a result whose summary encode has not gone to the worker yet (it goes a
// moment after the result settles); a screenshot waits for it.
bool images_follow_up_unsent(const ImagesWorkspace& images);

}  // namespace vantolin::ui
