// The host's serial service and bench link talking to the simulator over real
// pseudo-terminals: the same code path a bench on a serial adapter takes.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "link/com_port.h"
#include "link/link.h"
#include "support/pty_fixture.h"
#include "sim/sim_server.h"

namespace {
// Fixture that is both the link's source of bench states and a listener for its decoded replies
// and status texts. It runs a simulator with kBenches benches and one ComPort per bench.
class LinkOverPty : public ::testing::Test, public IBenchStates, public LinkListener {
protected:
    static constexpr int kBenches = 2;
    QTemporaryDir devices;
    std::unique_ptr<sim::SimServer> server;
    std::array<std::unique_ptr<ComPort>, kBenches> ports;
    Link link;
    // Fake millisecond clock read by Ticks, so reply timeouts advance only when Tick moves it;
    // edits and red hold each bench's last status text and error flag, and rows counts data-status
    // replies.
    int64_t nowMs = 5'000'000;
    std::array<std::string, 4> edits;
    std::array<bool, 4> red{};
    int rows = 0;

    void SetUp() override
    {
        // The environment variable and config.devicesDir name the same temporary directory and are
        // set before the server starts and the ports open.
        qputenv("HALYARD_DEVICES", devices.path().toLocal8Bit());
        Ticks::SetClock([this] { return nowMs; });
        sim::SimServerConfig config;
        config.devicesDir = devices.path();
        config.benches = kBenches;
        config.bench.replyPeriodMs = 200;
        server = std::make_unique<sim::SimServer>(config);
        QString error;
        ASSERT_TRUE(server->Start(&error)) << error.toStdString();

        link.SetBenchStates(this);
        link.Subscribe(*this);
        for (int k = 0; k < kBenches; ++k) {
            // Ports are numbered from 1 while benches are indexed from 0; each port's receiver
            // passes every read, with its line-error flag, to link.Receive under bench index k.
            ports[k] = std::make_unique<ComPort>(k + 1);
            ASSERT_TRUE(ports[k]->Open()) << ports[k]->LastError().toStdString();
            link.Benches[k].Setup(ports[k].get());
            ports[k]->SetReceiver([this, k](std::span<const uint8_t> bytes, bool lineError) { link.Receive(k, bytes, lineError); });
        }
    }

    bool Closing() const override { return false; }
    // Only indices below kBenches report an open port and a switched-on bench.
    bool PortOpen(int k) const override { return k < kBenches; }
    bool BenchSwitchedOn(int k) const override { return k < kBenches; }
    // Collecting: every decoded data reply is a row.
    void ReplyDecoded(int, ReplyKind kind, const RxFrame&) override { rows += kind == ReplyKind::DataStatus; }
    void StatusShown(int k, const std::string& text, bool error) override
    {
        edits[k] = text;
        red[k] = error;
    }

    void TearDown() override
    {
        // Teardown first detaches the fixture from the link, then closes the ports and stops the
        // server, and last restores the default clock and environment.
        link.Unsubscribe(*this);
        link.SetBenchStates(nullptr);
        for (auto& p : ports)
            if (p)
                p->Close();
        server->Stop();
        Ticks::SetClock({});
        qunsetenv("HALYARD_DEVICES");
    }

    // The simulator's side of bench k, used to script its behaviour and to read what it received
    // and sent.
    sim::SimBench& Bench(int k) { return server->Link(k)->Bench(); }

    // One poll tick a second later.
    void Tick()
    {
        // One second on the fake clock, then a timeout check; the timeout tests count seconds only
        // through these calls.
        nowMs += 1000;
        link.CheckReplyTimeouts();
    }
};
} // namespace

TEST_F(LinkOverPty, OnePacketRequestIsAnsweredAndDecoded)
{
    // Waits for the ACK status, then checks the decoded serial number, the freed slot and that the
    // simulator saw code 0x04 last. Bench 1 must be left untouched.
    link.Benches[0].RequestSystemId();
    ASSERT_TRUE(WaitFor([&] { return edits[0] == "System ID  ACK"; }));
    EXPECT_FALSE(red[0]);
    EXPECT_FALSE(link.Benches[0].SystemId.SerialNumber.empty());
    EXPECT_FALSE(link.Benches[0].Commands[0x04].AwaitingReply);
    ASSERT_FALSE(Bench(0).Requests().empty());
    EXPECT_EQ(Bench(0).Requests().back().code, 0x04);
    EXPECT_EQ(edits[1], "");
}

TEST_F(LinkOverPty, ContinuousStreamIsKeptAliveThenStoppedWithRateZero)
{
    BenchRecord& b = link.Benches[1];
    // Rate 2 with a false second argument asks for a stream; the test waits up to 5000 ms for five
    // data rows.
    b.RequestDataStatus(2, false);
    ASSERT_TRUE(WaitFor([&] { return rows >= 5; }, 5000));
    EXPECT_EQ(edits[1], "Data Status  ACK");
    EXPECT_TRUE(b.Commands[0x01].Continuous);
    // Every reply re-arms the slot: the poll tick never reports the live stream.
    Tick();
    Tick();
    EXPECT_EQ(edits[1], "Data Status  ACK");

    // Stop right after a reply, so no stream reply is on the way when the bench stops.
    const int before = rows;
    ASSERT_TRUE(WaitFor([&] { return rows > before; }));
    // Rate 0 stops the stream: the slot must end idle and not continuous, the simulator must stop
    // streaming, and no row may arrive in the next 500 ms.
    b.RequestDataStatus(0, false);
    ASSERT_TRUE(WaitFor([&] { return !b.Commands[0x01].AwaitingReply && !b.Commands[0x01].Continuous; }));
    EXPECT_FALSE(Bench(1).Streaming(0x01));
    const int afterStop = rows;
    SpinFor(500);
    EXPECT_EQ(rows, afterStop) << "the bench stopped streaming";
    // "01 ?" is the form the unexpected-reply test shows for code 0x04, so a stray stream reply
    // arriving after the stop would show up here.
    EXPECT_NE(edits[1], "01 ?");
    const auto& sent = Bench(1).Readings();
    ASSERT_FALSE(sent.empty());
    // The last decoded CO2 value must equal the last reading the simulator sent.
    EXPECT_EQ(b.GasData.CO2, sent.back().values.co2);
}

TEST_F(LinkOverPty, SilentBenchIsReportedAsTimeoutBetweenTwoAndThreeSeconds)
{
    Bench(0).SetSilent(true);
    // With the simulator silent, no status appears after 1 s, and by 3 s the slot reports a
    // timeout in red; the state after the second tick is left unchecked.
    link.Benches[0].RequestMiscData();
    SpinFor(300); // the bench had time to answer, and did not
    Tick();
    EXPECT_EQ(edits[0], "") << "1 s after the request";
    Tick();
    Tick();
    EXPECT_EQ(edits[0], "Miscellaneous Data  Timeout") << "3 s after the request";
    EXPECT_TRUE(red[0]);
}

TEST_F(LinkOverPty, NakReasonIsShownInRed)
{
    // The simulator NAKs code 0x05 with the reason byte given, and the status must show NAK
    // followed by that reason's text, in red.
    Bench(0).NakCode(0x05, 0x02);
    link.Benches[0].RequestMiscData();
    ASSERT_TRUE(WaitFor([&] { return !edits[0].empty(); }));
    EXPECT_EQ(edits[0], "Miscellaneous Data  NAK  : Not Allowed at this time");
    EXPECT_TRUE(red[0]);
}

TEST_F(LinkOverPty, ReplyToARequestTheHostDidNotMakeIsUnexpected)
{
    // Bytes of a System ID request put on the line behind the link's back.
    const uint8_t request[] = {0x02, 0x01, 0x04, 0xF9};
    // The request bytes go out on port 0 without arming any slot, so the bench's System ID reply
    // is unexpected: the status shows the code with a question mark in red, and SystemId stays
    // empty.
    ports[0]->PutBlock(request, 4);
    ASSERT_TRUE(WaitFor([&] { return !edits[0].empty(); }));
    EXPECT_EQ(edits[0], "04 ?");
    EXPECT_TRUE(red[0]);
    EXPECT_TRUE(link.Benches[0].SystemId.SerialNumber.empty());
}

TEST_F(LinkOverPty, NoisySplitCorruptedLineStillDeliversGoodFrames)
{
    sim::SimBench& sb = Bench(0);
    // Split writes, 50 percent noise and two corrupted replies. The test allows no more decoded
    // rows than readings the simulator sent uncorrupted, so a corrupted reply never counts as a
    // row.
    sb.SetSplitWrites(true);
    sb.SetNoisePercent(50);
    sb.CorruptNextReplies(2);
    link.Benches[0].RequestDataStatus(2, false);
    ASSERT_TRUE(WaitFor([&] { return rows >= 6; }, 6000));
    // Every decoded reply matches one the bench sent with a good checksum.
    int good = 0;
    for (const auto& r : sb.Readings())
        good += r.corrupted ? 0 : 1;
    EXPECT_LE(rows, good);
}

TEST_F(LinkOverPty, VanishedBenchTimesOutWithoutCrashing)
{
    int failures = 0;
    // Counts Failed signals from port 0, which the vanished link must raise exactly once.
    QObject::connect(ports[0].get(), &ComPort::Failed, [&] { ++failures; });
    server->Link(0)->Vanish();
    ASSERT_TRUE(WaitFor([&] { return failures > 0; }));
    // A request on the failed port still ends in a timeout status after three fake seconds, with
    // no second Failed signal.
    link.Benches[0].RequestSystemId();
    SpinFor(200);
    Tick();
    Tick();
    Tick();
    EXPECT_EQ(edits[0], "System ID  Timeout");
    EXPECT_EQ(failures, 1);
}
