// The runner hands each bench's replies and time-outs to that bench's procedure alone.
#include "service/service_runner.h"

#include <gtest/gtest.h>

#include "support/link_fixture.h"

namespace {

// Asks its bench for System Identification and notes the time-outs it is told of.
class AskingProcedure : public BenchProcedure {
public:
    AskingProcedure(Link& link, int bench) : BenchProcedure(bench), link_(link) {}
    void Start() override { Ask(); }
    void Ask() { link_.Benches[size_t(Bench())].RequestSystemId(); }
    void Cancel() override { Finish(false, "cancelled"); }
    bool Claimed(const RxFrame&) override { return false; }
    void TimedOut(uint8_t code) override { TimeOuts.push_back(code); }
    std::vector<uint8_t> TimeOuts;

private:
    Link& link_;
};

// Two benches, one silent: its time-out is its own; the other, whose request is still within
// its time, hears of none.
TEST(ServiceRunner, ATimeOutGoesToItsBenchAlone)
{
    LinkFixture f;
    ServiceRunner runner(f.link);
    auto first = std::make_unique<AskingProcedure>(f.link, 0);
    auto second = std::make_unique<AskingProcedure>(f.link, 1);
    AskingProcedure& answering = *first;
    AskingProcedure& silent = *second;
    runner.Add(std::move(first));
    runner.Add(std::move(second));
    runner.Start();
    f.nowMs += 1500;
    answering.Ask(); // asked again, so its wait starts anew
    f.nowMs += 1500;
    f.link.CheckReplyTimeouts();
    EXPECT_EQ(silent.TimeOuts, std::vector<uint8_t>{0x04});
    EXPECT_TRUE(answering.TimeOuts.empty());
}

} // namespace
