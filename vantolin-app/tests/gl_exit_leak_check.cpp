// Test processes that may load the Mesa GL driver run LeakSanitizer's check once every test is
// done, before the process starts to exit.
//
// The check stops every thread and scans its dynamic TLS blocks. At exit the driver tears its
// threads down while the check runs, and the scan can then crash on a block a thread just freed;
// after the last test those threads are idle. The check run here is the only one (LeakSanitizer
// skips its own at exit), and what the driver keeps for the process goes through the leak
// suppressions (scripts/sanitizers/lsan.supp), so a leak of our own code still fails the test.
#if defined(__SANITIZE_ADDRESS__)
#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>

namespace {

class LeakCheckAfterTheTests : public ::testing::Environment {
 public:
  void TearDown() override { __lsan_do_leak_check(); }
};

// gtest owns the environment.
[[maybe_unused]] ::testing::Environment* const leak_check =
    ::testing::AddGlobalTestEnvironment(new LeakCheckAfterTheTests);

}  // namespace
#endif
