// The acquisition cycle: data requests, the command dialog's pending command, automatic zero and
// the shutdown, over in-memory ports.
#include <QElapsedTimer>
#include "station/acquisition_cycle.h"
#include "link/link.h"
#include "support/memory_port.h"
#include "link/ticks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Plays the main window toward the cycle: a bench counts as switched on only while its box is both
// enabled and ticked, so clearing either flag takes it out, while Open drives only PortOpen.
struct FakeView : IBenchStates, IBenchBoxes {
    std::array<bool, 4> Open{}, Enabled{}, Ticked{};
    bool IsClosing = false;
    bool PortOpen(int k) const override { return Open[k]; }
    bool BenchSwitchedOn(int k) const override { return Enabled[k] && Ticked[k]; }
    bool BoxEnabled(int k) const override { return Enabled[k]; }
    bool BoxTicked(int k) const override { return Ticked[k]; }
    void SetBoxEnabled(int k, bool on) override { Enabled[k] = on; }
    void SetBoxTicked(int k, bool on) override { Ticked[k] = on; }
    bool Closing() const override { return IsClosing; }
};

// A link over memory ports with a hand clock; bench k switched on when its flag is set.
struct AcquisitionTest : ::testing::Test {
    Link link;
    std::array<MemoryPort, 4> ports;
    FakeView view;
    AcquisitionCycle acq{link, view, view};
    int64_t nowMs = 5'000'000;

    void SetUp() override
    {
        // Each Ticks read returns nowMs, so a test moves time only by adding to nowMs.
        Ticks::SetClock([this] { return nowMs; });
        for (int k = 0; k < 4; ++k)
            link.Benches[k].Setup(&ports[k]);
        // The link reads Switches, which follow the same arrays but never report closing, so
        // IsClosing reaches only the acquisition cycle.
        link.SetBenchStates(&switches);
    }
    void TearDown() override { Ticks::SetClock({}); }
    struct Switches : IBenchStates {
        const FakeView& View;
        explicit Switches(const FakeView& v) : View(v) {}
        bool Closing() const override { return false; }
        bool PortOpen(int k) const override { return View.Open[k]; }
        bool BenchSwitchedOn(int k) const override { return View.Enabled[k] && View.Ticked[k]; }
    } switches{view};
    void SwitchOn(int k)
    {
        view.Open[k] = view.Enabled[k] = view.Ticked[k] = true;
    }
    // Codes of the frames bench k was sent (byte after start and length).
    std::vector<int> Codes(int k)
    {
        std::vector<int> codes;
        const std::vector<uint8_t> out = ports[k].TakeSent();
        // TakeSent empties the port, so each call sees only frames sent since the last take.
        // Example: bytes 22 01 28 B5 give length 1, code 0x28, and the next frame at offset 4.
        for (size_t i = 0; i + 2 < out.size();) {
            const size_t len = out[i + 1];
            codes.push_back(out[i + 2]);
            i += len + 3; // start, length, code+data (length bytes), checksum
        }
        return codes;
    }
    std::vector<uint8_t> Sent(int k) { return ports[k].TakeSent(); }
};

TEST_F(AcquisitionTest, DataRequestFollowsSelectionRateAndFreonMode)
{
    SwitchOn(0);
    SwitchOn(2);
    // LastActive is the highest switched-on index and ActiveCount their number.
    const AcquisitionCycle::StartResult r = acq.RequestStreams();
    EXPECT_EQ(r.LastActive, 2);
    EXPECT_EQ(r.ActiveCount, 2);
    EXPECT_EQ(Codes(0), std::vector<int>{0x01});
    EXPECT_EQ(Codes(1), std::vector<int>{});
    EXPECT_EQ(Codes(2), std::vector<int>{0x01});

    // Same requests as the encoders build on their own.
    MemoryPort reference;
    BenchRecord b;
    b.Setup(&reference);
    for (int selection : {0, 1, 2}) {
        for (bool freon2 : {false, true}) {
            acq.DataCommandSelection = selection;
            acq.Options.Freon2 = freon2;
            acq.StopStreams();
            if (selection == 0)
                b.RequestDataStatus(0, freon2);
            else if (selection == 1)
                b.RequestDataStatus6(0, freon2);
            else
                b.RequestEngineeringData(0, freon2);
            const std::vector<uint8_t> expected = reference.TakeSent();
            EXPECT_EQ(Sent(0), expected) << selection << freon2;
            EXPECT_EQ(Sent(2), expected);
            EXPECT_TRUE(Sent(1).empty());
        }
    }
}

TEST_F(AcquisitionTest, NoBenchNoRequest)
{
    const AcquisitionCycle::StartResult r = acq.RequestStreams();
    // LastActive is 0 here as with bench 0 alone, so only ActiveCount tells the two apart.
    EXPECT_EQ(r.ActiveCount, 0);
    EXPECT_EQ(r.LastActive, 0);
    acq.ZeroAll();
    acq.StopStreams();
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(Sent(k).empty());
}

TEST_F(AcquisitionTest, DialogCommandGoesToSelectedEnabledBenchesOnly)
{
    SwitchOn(0);
    SwitchOn(1);
    SwitchOn(3);
    // Bench 0 is on but not a target, so only bench 1 is both a target and switched on.
    acq.Options.DialogTargets = {false, true, false, true};
    view.Enabled[3] = false; // a button on for a bench whose box went disabled
    acq.Options.DialogTargets[2] = true;  // box 3 disabled and unticked
    acq.DialogCommand = 0x04; // System Id
    acq.DialogCommandPending = true;
    acq.PollTick();
    EXPECT_FALSE(acq.DialogCommandPending);
    EXPECT_EQ(Codes(0), std::vector<int>{});
    EXPECT_EQ(Codes(1), std::vector<int>{0x04});
    EXPECT_EQ(Codes(2), std::vector<int>{});
    EXPECT_EQ(Codes(3), std::vector<int>{});
    EXPECT_EQ(link.SoftResetGrace, 0);

    // Soft Reset gets its grace; a code without encoder sends nothing but is consumed.
    acq.DialogCommand = 0xF0;
    acq.DialogCommandPending = true;
    acq.PollTick();
    EXPECT_EQ(Codes(1), std::vector<int>{0xF0});
    EXPECT_EQ(link.SoftResetGrace, AcquisitionCycle::kSoftResetGraceTicks);
    // 0x40 sends no frame, yet the pending flag is still cleared.
    acq.DialogCommand = 0x40;
    acq.DialogCommandPending = true;
    nowMs += 1000;
    acq.PollTick();
    EXPECT_FALSE(acq.DialogCommandPending);
}

TEST_F(AcquisitionTest, PendingCommandWaitsWhileClosingOrUpgrading)
{
    SwitchOn(0);
    acq.Options.DialogTargets[0] = true;
    acq.DialogCommand = 0x04;
    acq.DialogCommandPending = true;
    // Closing and Paused are each tried on their own tick; under either, the command stays
    // pending, and it goes out on the first tick with neither.
    view.IsClosing = true;
    acq.PollTick();
    view.IsClosing = false;
    acq.Options.Paused = true;
    acq.PollTick();
    EXPECT_TRUE(acq.DialogCommandPending);
    EXPECT_TRUE(Sent(0).empty());
    acq.Options.Paused = false;
    acq.PollTick();
    EXPECT_FALSE(acq.DialogCommandPending);
    EXPECT_EQ(Codes(0), std::vector<int>{0x04});
}

TEST_F(AcquisitionTest, AutomaticZeroFollowsStatusAndZeroSetting)
{
    struct Case {
        uint8_t Status;
        bool Auto;
        bool Sent;
    } cases[] = {
        {0x20, true, true},   // normal mode, zero required
        {0x30, true, false},  // zero in progress
        {0x60, true, false},  // start-up mode
        {0xA0, true, false},  // another mode
        {0x00, true, false},  // nothing required
        {0x2F, true, true},   // low bits do not matter
        {0x20, false, false}, // Zero Manual
    };
    for (const Case& c : cases) {
        // An outstanding 0x02 blocks further zeros, so the previous case's request is cleared
        // first.
        link.Benches[1].Commands[0x02].AwaitingReply = false;
        SwitchOn(1);
        acq.Options.AutoZero = c.Auto;
        // Status byte 0 decides: 0x20 and 0x2F ask for a zero, 0x30, 0x60, 0xA0 and 0x00 do not,
        // and with AutoZero off even 0x20 sends nothing.
        link.Benches[1].Status[0] = c.Status;
        acq.PollTick();
        EXPECT_EQ(Codes(1), c.Sent ? std::vector<int>{0x02} : std::vector<int>{}) << int(c.Status) << c.Auto;
    }
}

TEST_F(AcquisitionTest, AutomaticZeroOncePerOutstandingRequestAndNotWhenCommandPending)
{
    SwitchOn(0);
    link.Benches[0].Status[0] = 0x20;
    acq.PollTick();
    EXPECT_EQ(Codes(0), std::vector<int>{0x02});
    nowMs += 1000;
    // The first 0x02 still awaits its reply, so no new zero goes out though the status still asks
    // for one.
    acq.PollTick(); // still awaiting the first zero
    EXPECT_TRUE(Sent(0).empty());

    // A tick that hands over a dialog command skips the zero.
    link.Benches[0].Commands[0x02].AwaitingReply = false;
    acq.DialogCommand = 0x05;
    acq.DialogCommandPending = true;
    acq.Options.DialogTargets[0] = true;
    nowMs += 1000;
    acq.PollTick();
    EXPECT_EQ(Codes(0), std::vector<int>{0x05});

    // A box that is ticked but disabled gets no zero.
    view.Enabled[0] = false;
    nowMs += 1000;
    acq.PollTick();
    EXPECT_TRUE(Sent(0).empty());
}

TEST_F(AcquisitionTest, ShutdownStopsEachSwitchedOnBenchThenWaits)
{
    SwitchOn(0);
    SwitchOn(2);
    view.Open[1] = true; // open but its box not ticked: no stop request
    std::vector<std::string> events;
    for (int k = 0; k < 4; ++k)
        link.Benches[k].Setup(&ports[k]);
    // The callback runs as the wait after each stop; since Codes empties the port, each wait sees
    // only the newest stop: benches in index order with code 1, none for bench 1, whose box is
    // unticked.
    acq.StopSwitchedOnBenches([&] {
        for (int k = 0; k < 4; ++k)
            if (!ports[k].Out.empty())
                events.push_back("stop " + std::to_string(k) + " code " + std::to_string(Codes(k).front()));
        events.push_back("wait");
    });
    EXPECT_EQ(events, (std::vector<std::string>{"stop 0 code 1", "wait", "stop 2 code 1", "wait"}));
}

TEST(WaitSecondsTest, WaitsUntilTheClockMovesOnByN)
{
    int64_t t = 100;
    int reads = 0;
    // The clock reads 100 four times, then 101; counting the first read as the start, the wait
    // ends after five reads.
    WaitSeconds(1, [&] {
        ++reads;
        return reads < 5 ? t : t + 1;
    });
    EXPECT_EQ(reads, 5);
    reads = 0;
    // Reads 0 to 2 give 100, 3 to 5 give 101, read 6 gives 102, two seconds past the start, hence
    // seven reads.
    WaitSeconds(2, [&] { return t + (reads++) / 3; });
    EXPECT_EQ(reads, 7);
}

TEST(WaitSecondsTest, ClockThatStandsStillOrGoesBackCannotHangTheProgram)
{
    // Passes only if WaitSeconds returns within three real seconds, both for a clock fixed at 500
    // and for one going back by one each read.
    QElapsedTimer real;
    real.start();
    WaitSeconds(1, [] { return int64_t(500); });
    int64_t t = 1000;
    WaitSeconds(1, [&] { return t--; });
    EXPECT_LT(real.elapsed(), 3000);
}

} // namespace
