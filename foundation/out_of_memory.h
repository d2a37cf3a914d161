// Running an operation on untrusted input so that memory running out ends it with a message,
// not an abort: the exception stays inside the module.
#pragma once

#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "foundation/result.h"

namespace vantolin::core {

// `run()`'s answer, or `message` when an allocation failed on the way (by then what it held
// is freed again, so the message itself can be made).
template <class Run>
auto unless_out_of_memory(const char* message, Run&& run) -> decltype(run()) {
  try {
    return std::forward<Run>(run)();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return fail(message);
}

}  // namespace vantolin::core
