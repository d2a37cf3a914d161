// Keeps the OpenGL driver loaded to the end of the process in the sanitizer builds.
#pragma once

namespace vantolin::app {

// Under AddressSanitizer or ThreadSanitizer: marks every loaded Mesa driver ("*_dri.so") never to
// be unloaded. The leak check at exit then still knows the driver's memory by its library, and
// ThreadSanitizer, which stops when a library its suppressions name by `called_from_lib` goes,
// keeps ignoring the driver's own locking. Does nothing in other builds.
void keep_gl_driver_loaded();

}  // namespace vantolin::app
