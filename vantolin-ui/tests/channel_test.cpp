// The timed receive of a channel: a message, a closed channel, or the time running out.
#include "vantolin-ui/workers/channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vantolin::ui {
namespace {

using namespace std::chrono_literals;

TEST(ChannelReceiveFor, GivesAMessageSentWhileWaiting) {
  auto [tx, rx] = make_channel<int>();
  std::thread sender([&tx] {
    std::this_thread::sleep_for(20ms);
    (void)tx.send(7);
  });
  TryReceived<int> got = rx.receive_for(10s);
  // Joined before the first ASSERT: an early return with a joinable thread would end the whole
  // program.
  sender.join();
  ASSERT_TRUE(got.message.has_value());
  EXPECT_EQ(*got.message, 7);
  EXPECT_FALSE(got.closed);
}

TEST(ChannelReceiveFor, ReportsClosedWhenTheSenderGoesWithoutSending) {
  auto ends = make_channel<int>();
  std::thread dropper([tx = std::move(ends.sender)]() mutable {
    std::this_thread::sleep_for(20ms);
    // The sender now lives in a local of the thread, so it is destroyed when the lambda ends, 20
    // ms after the start. The lambda is mutable because it moves from its own capture.
    Sender<int> gone = std::move(tx);
  });
  const auto start = std::chrono::steady_clock::now();
  TryReceived<int> got = ends.receiver.receive_for(10s);
  dropper.join();
  EXPECT_FALSE(got.message.has_value());
  EXPECT_TRUE(got.closed);
  // Well under the 10 s limit, so the wait ended because of the close and not by timing out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(ChannelReceiveFor, RunsOutOfTimeWithNeither) {
  // tx stays in scope to the end; without it the channel would count as closed.
  auto [tx, rx] = make_channel<int>();
  const auto start = std::chrono::steady_clock::now();
  TryReceived<int> got = rx.receive_for(30ms);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
  EXPECT_FALSE(got.message.has_value());
  EXPECT_FALSE(got.closed);
}

TEST(ChannelReceiveFor, DeliversWhatWasQueuedBeforeTheSenderWent) {
  auto ends = make_channel<int>();
  (void)ends.sender.send(1);
  { Sender<int> gone = std::move(ends.sender); }
  TryReceived<int> first = ends.receiver.receive_for(1s);
  ASSERT_TRUE(first.message.has_value());
  EXPECT_EQ(*first.message, 1);
  // Closed is reported only once the queue is empty.
  EXPECT_TRUE(ends.receiver.receive_for(1s).closed);
}

}  // namespace
}  // namespace vantolin::ui
