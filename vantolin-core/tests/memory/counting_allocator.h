// Test helper: the peak of the heap bytes a piece of code holds, counted by a replaced
// global operator new.
#pragma once

#include <cstdint>
#include <functional>

namespace vantolin::core::testing {

// The most bytes, beyond those live when it started, that `work` held at any moment.
std::int64_t peak_heap_bytes(const std::function<void()>& work);

}  // namespace vantolin::core::testing
