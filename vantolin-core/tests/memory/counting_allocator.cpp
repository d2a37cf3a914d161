// A global operator new and delete that count the live bytes while a measurement runs.
// Each block carries its size in a 16-byte header, so every form of delete can subtract it.
#include "vantolin-core/tests/memory/counting_allocator.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Atomics, because allocations can come from several threads. Their initial values are constants,
// so they are ready even for allocations made by static constructors before main.
std::atomic<bool> g_counting{false};
std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_peak{0};

// Larger than the size it stores, so that the pointer handed out keeps the 16-byte alignment
// malloc gives on common 64-bit platforms.
constexpr std::size_t kHeader = 16;

// The size is stored even while counting is off, since the block may be freed during a later
// measurement.
void* counted_new(std::size_t size) {
  void* block = std::malloc(size + kHeader);
  if (!block) return nullptr;
  *static_cast<std::size_t*>(block) = size;
  if (g_counting.load(std::memory_order_relaxed)) {
    const std::int64_t live = g_live.fetch_add(static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size);
    std::int64_t peak = g_peak.load();
    // A failed exchange reloads peak, so the loop ends once this thread has stored its value or
    // another has recorded one at least as high.
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
  }
  return static_cast<char*>(block) + kHeader;
}

void counted_delete(void* p) noexcept {
  if (!p) return;
  void* block = static_cast<char*>(p) - kHeader;
  if (g_counting.load(std::memory_order_relaxed)) {
    // Freeing a block older than the measurement can take the live count below zero, hence the
    // signed type.
    g_live.fetch_sub(static_cast<std::int64_t>(*static_cast<std::size_t*>(block)));
  }
  std::free(block);
}

void* throwing_new(std::size_t size) {
  void* p = counted_new(size);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t size) { return throwing_new(size); }
void* operator new[](std::size_t size) { return throwing_new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted_new(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted_new(size); }
void operator delete(void* p) noexcept { counted_delete(p); }
void operator delete[](void* p) noexcept { counted_delete(p); }
void operator delete(void* p, std::size_t) noexcept { counted_delete(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counted_delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counted_delete(p); }

namespace vantolin::core::testing {

// Calls must not nest: an inner one would zero the counters and switch counting off for the outer
// one.
std::int64_t peak_heap_bytes(const std::function<void()>& work) {
  g_live = 0;
  g_peak = 0;
  g_counting = true;
  work();
  g_counting = false;
  return g_peak.load();
}

}  // namespace vantolin::core::testing
