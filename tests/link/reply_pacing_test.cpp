#include "link/reply_pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each case: the bench is asked at 0 ms, replies at the given times, and is then looked at
// `at` ms with or without bytes of a reply on their way.
TEST(ReplyPacingTest, ABenchIsSilentPastTwiceItsOwnPace)
{
    struct Case {
        const char* Name;
        std::vector<int64_t> Replies;
        int64_t Bound;
        int64_t At;
        bool InProgress;
        bool Silent;
    } cases[] = {
        {"asked, nothing yet, within a second", {}, 1000, 1000, false, false},
        {"asked, nothing yet, past a second", {}, 1000, 1001, false, true},
        {"one reply: a second from it", {300}, 1000, 1300, false, false},
        {"one reply: past a second from it", {300}, 1000, 1301, false, true},
        {"steady 200 ms: within 400 ms", {200, 400, 600, 800}, 400, 1200, false, false},
        {"steady 200 ms: past 400 ms", {200, 400, 600, 800}, 400, 1201, false, true},
        {"past the bound but a reply is arriving", {200, 400, 600, 800}, 400, 5000, true, false},
        {"fast bench: the floor holds", {10, 20, 30, 40, 50}, ReplyPacing::kFloorMs, 150, false, false},
        {"fast bench: past the floor", {10, 20, 30, 40, 50}, ReplyPacing::kFloorMs, 151, false, true},
        // One long pause among steady replies does not move the median.
        {"one pause among steady replies", {200, 400, 600, 3600, 3800, 4000}, 400, 4401, false, true},
        {"two middle gaps: their mean", {100, 200, 500}, 400, 900, false, false},
        // Only the last gaps count: a bench that slowed down keeps its new pace.
        {"slowed from 100 to 1000 ms", {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400, 1500,
                                        1600, 2600, 3600, 4600, 5600, 6600, 7600, 8600, 9600, 10600, 11600, 12600, 13600,
                                        14600, 15600, 16600},
         2000, 18600, false, false},
        // A clock that stood still between two replies gives a gap of 0: the floor still holds.
        {"replies at the same moment", {500, 500, 500}, ReplyPacing::kFloorMs, 600, false, false},
    };
    for (const Case& c : cases) {
        ReplyPacing pacing;
        pacing.Asked(0);
        for (int64_t t : c.Replies)
            pacing.Replied(t);
        EXPECT_EQ(pacing.BoundMs(), c.Bound) << c.Name;
        EXPECT_EQ(pacing.Silent(c.At, c.InProgress), c.Silent) << c.Name;
    }
}

TEST(ReplyPacingTest, AskingAgainForgetsThePace)
{
    ReplyPacing pacing;
    EXPECT_FALSE(pacing.Silent(1'000'000, false)) << "never asked nor heard: nothing to say";
    pacing.Asked(0);
    for (int64_t t = 50; t <= 500; t += 50)
        pacing.Replied(t);
    EXPECT_EQ(pacing.BoundMs(), ReplyPacing::kFloorMs);
    // A new run: the bench gets a second again for its first replies.
    pacing.Asked(10'000);
    EXPECT_EQ(pacing.BoundMs(), ReplyPacing::kFirstBoundMs);
    EXPECT_FALSE(pacing.Silent(11'000, false));
    EXPECT_TRUE(pacing.Silent(11'001, false));
    pacing.Replied(10'500);
    pacing.Replied(10'800);
    EXPECT_EQ(pacing.BoundMs(), 600);
}

} // namespace
