// Tests of the message log and its cap.
#include "vantolin-core/common/log.h"

#include <gtest/gtest.h>

#include <string>

namespace vantolin::core {
namespace {

TEST(MessageLog, KeepsTheNewest5000InOrder) {
  MessageLog log;
  // Pushes "0" to "4998". The warning below takes the 5000th place, so the log is full and nothing
  // has been dropped yet.
  for (int i = 0; i < 4999; ++i) log.push(LogLevel::Info, std::to_string(i));
  log.push_str(LogLevel::Warning, "4999");
  ASSERT_EQ(log.size(), 5000u);
  EXPECT_EQ(log.entries().front().text, "0");

  // One entry over the cap drops the oldest. "4999" moves from index 4999 to 4998 and must keep
  // its level.
  log.push(LogLevel::Error, "5000");
  ASSERT_EQ(log.size(), 5000u);
  EXPECT_EQ(log.entries().front().text, "1");
  EXPECT_EQ(log.entries()[4998].text, "4999");
  EXPECT_EQ(log.entries()[4998].level, LogLevel::Warning);
  EXPECT_EQ(log.entries().back().text, "5000");
  EXPECT_EQ(log.entries().back().level, LogLevel::Error);
  int expected = 1;
  for (const LogEntry& e : log) EXPECT_EQ(e.text, std::to_string(expected++));
}

TEST(MessageLog, StoresTextsWholeAndClears) {
  MessageLog log;
  log.push(LogLevel::Info, "");
  log.push_str(LogLevel::Warning, "two\nlines");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log.entries()[0].text, "");
  EXPECT_EQ(log.entries()[1].text, "two\nlines");
  // Fixes the numeric values of the levels, so reordering the enum would fail here.
  EXPECT_EQ(static_cast<int>(log.entries()[1].level), 1);
  log.clear();
  EXPECT_TRUE(log.empty());
  // A cleared log must accept entries again.
  log.push(LogLevel::Error, "after");
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(static_cast<int>(LogLevel::Error), 2);
}

}  // namespace
}  // namespace vantolin::core
