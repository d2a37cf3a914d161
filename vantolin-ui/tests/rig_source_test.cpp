// Tests of the rig source's text form, the key of the rig panel's picker state.
#include "vantolin-ui/animations/ui/rig_source.h"

#include <gtest/gtest.h>

namespace vantolin::ui {
namespace {

TEST(RigSource, TextFormNamesTheKindAndTheWholeNumber) {
  using Kind = RigSource::Kind;
  EXPECT_EQ(rig_source_text({Kind::Clip, 0}), "Clip(0)");
  EXPECT_EQ(rig_source_text({Kind::Model, 12}), "Model(12)");
  EXPECT_EQ(rig_source_text({Kind::Model, UINT64_MAX}), "Model(18446744073709551615)");
  // A clip and a model of the same number never share picker state.
  EXPECT_NE(rig_source_text({Kind::Clip, 7}), rig_source_text({Kind::Model, 7}));
  EXPECT_NE((RigSource{Kind::Clip, 7}), (RigSource{Kind::Model, 7}));
}

}  // namespace
}  // namespace vantolin::ui
