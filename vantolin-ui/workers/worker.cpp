// Worker threads: the operating system's name of a thread and the fatal start failure.
#include "vantolin-ui/workers/worker.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>

namespace vantolin::ui {

std::string os_thread_name(std::string_view name) {
  // The full name stays for logs and messages; the system gets its first 15 bytes,
  // never cut inside a UTF-8 sequence.
  std::size_t length = name.size() < 15 ? name.size() : 15;
  while (length < name.size() && length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) {
    --length;
  }
  return std::string(name.substr(0, length));
}

namespace worker_detail {

void name_thread(std::thread& thread, std::string_view name) {
  // Named before the thread is let go, so the name is in place once spawning returns.
  pthread_setname_np(thread.native_handle(), os_thread_name(name).c_str());
}

void start_failed(const WorkerName& worker, const std::system_error& error) {
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(worker.start_failure.size()), worker.start_failure.data(),
               error.what());
  std::abort();
}

}  // namespace worker_detail

}  // namespace vantolin::ui
