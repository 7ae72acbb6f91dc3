// The simulator's stand-in for a USB serial adapter's latency.

#include "delayed_link.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(DelayedLink, PassesBytesOnAfterItsDelayInOrderAndInPacketsOfSixtyFourBytes)
{
    flash::DelayedLink link(16ms);
    const flash::Clock::Time start {};
    const std::string first(150, 'a'), second = "bc";
    link.Put(first, start);
    link.Put(second, start + 5ms);
    EXPECT_EQ(link.NextDue(), start + 16ms);
    EXPECT_EQ(link.TakeDue(start + 15ms), "");
    EXPECT_EQ(link.TakeDue(start + 16ms), first);
    EXPECT_EQ(link.NextDue(), start + 21ms);
    EXPECT_EQ(link.TakeDue(start + 30ms), second);
    EXPECT_EQ(link.NextDue(), std::nullopt);
}

TEST(DelayedLink, WithoutDelayPassesWhatComesAtOnce)
{
    flash::DelayedLink link(0ms);
    link.Put("sync", {});
    EXPECT_EQ(link.TakeDue({}), "sync");
}

} // namespace
