// The memory host's no-replace write: a path that holds anything is refused and kept.
#include <gtest/gtest.h>

#include "vantolin-ui/tests/fake_host.h"

namespace vantolin::ui {
namespace {

TEST(MemoryHost, ANewFileWriteRefusesAnythingAlreadyThere) {
  testing::FakeHost host;
  const Bytes one{'1'}, two{'2'};
  ASSERT_TRUE(host.write_new_file("/out/s.glb", one).ok());
  EXPECT_EQ(host.fs.files.at("/out/s.glb"), one);
  const auto again = host.write_new_file("/out/s.glb", two);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "/out/s.glb already exists");
  EXPECT_EQ(host.fs.files.at("/out/s.glb"), one);
  EXPECT_EQ(host.write_new_file("/out", two).error(), "/out already exists");  // a folder too
}

}  // namespace
}  // namespace vantolin::ui
