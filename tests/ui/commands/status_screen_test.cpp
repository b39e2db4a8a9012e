/*
 * Drives the status and engineering status windows through a StatusHost built on a LinkFixture.
 * Its helpers make a bench issue a request, acknowledge it with given status bytes and drain the
 * port, after which the link's screen refresh reaches the window under test. ScreenFixture pairs
 * that host with one window, sets which benches are switched on and clicks bench buttons. The
 * tests check decoded texts and colours, the bench selection rules, that a hidden window keeps its
 * content, the $41 stream start and stop frames, and the close wait driven by a fake clock.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "bench_buttons_fit.h"
#include "ui/common/bench_buttons.h"
#include "ui/commands/status_screen.h"
#include "ui/commands/engineering_status_screen.h"
#include "support/fake_host.h"
#include "support/link_fixture.h"

namespace {

using ByteList = std::vector<uint8_t>;

// The shared stand-in over a LinkFixture (four memory ports, hand clock); the
// link's screen refreshes reach the windows as in the program.
struct StatusHost : FakeHost {
    // The fixture is built after the base, which only binds to its link.
    StatusHost() : FakeHost(&fx.link) {}
    LinkFixture fx;

    // A one-shot data status reply ($01) of bench k carrying status bytes 0..3.
    void DataReply(int k, std::array<uint8_t, 4> status)
    {
        // The request goes out first so the Ack answers a pending $01. The 16-byte payload carries
        // the status bytes 0..3 at its start, with the rest zero.
        fx.link.Benches[k].RequestDataStatus(1, false);
        ByteList d(16, 0);
        std::copy(status.begin(), status.end(), d.begin());
        fx.Ack(k, 0x01, d);
        // Drains the request bytes so later TakeSent checks see only new output.
        fx.ports[k].TakeSent();
    }
    // An engineering data reply ($44); status bytes sit at 70..85.
    void EngineeringDataReply(int k, const std::array<uint8_t, 16>& status)
    {
        fx.link.Benches[k].RequestEngineeringData(1, false);
        // The 86-byte payload holds the 16 status bytes at offsets 70..85.
        ByteList d(86, 0);
        std::copy(status.begin(), status.end(), d.begin() + 70);
        fx.Ack(k, 0x44, d);
        fx.ports[k].TakeSent();
    }
    // One reply of a $41 stream that the test started.
    void EngineeringStatusReply(int k, const std::array<uint8_t, 16>& status)
    {
        // No request is made first, so this only matches a stream the test already started.
        fx.Ack(k, 0x41, ByteList(status.begin(), status.end()));
    }
};

// The start and stop frames differ only in the argument byte and the final byte.
const ByteList kStart41{0x02, 0x02, 0x41, 0x02, 0xB9};
const ByteList kStop41{0x02, 0x02, 0x41, 0x00, 0xBB};

// Reads the text colour from the edit's palette, where the screens set green or red.
QColor TextColour(const QLineEdit* e) { return e->palette().color(QPalette::Text); }
const QColor kGreen(0, 128, 0), kRed(255, 0, 0);

template <class W>
struct ScreenFixture : ::testing::Test {
    StatusHost host;
    // Declared after host, so the window is built with a host that already exists.
    W window{host};

    // Sets which benches count as switched on and makes the window re-evaluate its bench
    // selection.
    void SwitchOn(std::array<bool, 4> on)
    {
        host.SwitchedOn = on;
        window.UpdateBenchSelection();
    }
    void Click(int k) { window.BenchGroup->Button[k]->click(); }
    QString Text(const char* field) const { return window.Field(field)->text(); }
};

} // namespace

// ---- Status screen ----

struct StatusScreenTest : ScreenFixture<StatusScreen> {
    void SetUp() override
    {
        // Shown, because a hidden status screen does not redraw on replies.
        window.show();
    }
};

TEST_F(StatusScreenTest, DataReplyDrawsTheChosenBench)
{
    // Only bench 0 is on, so it is selected without a click.
    SwitchOn({true, false, false, false});
    ASSERT_EQ(window.SelectedBench(), 0);
    host.DataReply(0, {0xC0, 0xE4, 0x20, 0x81});

    EXPECT_EQ(Text("OperationModeEdit"), "System Fault");
    EXPECT_EQ(TextColour(window.Field("OperationModeEdit")), kRed);
    EXPECT_EQ(Text("PumpOnOffEdit"), "OFF");
    EXPECT_EQ(Text("HcPropaneEdit"), "FREON1");
    EXPECT_EQ(TextColour(window.Field("HcPropaneEdit")), kGreen);
    EXPECT_EQ(Text("CO2Edit"), "Zero Fail");
    EXPECT_EQ(Text("COEdit"), "Span Fail");
    // The CO edit holds its text even though it is hidden on this screen.
    EXPECT_FALSE(window.Field("COEdit")->isVisibleTo(&window));
    EXPECT_EQ(Text("SampleTempErrEdit"), "Check");
    EXPECT_EQ(Text("PumpInFlowEdit"), " Check ");
    EXPECT_EQ(Text("LeakCheckEdit"), " Check ");
    EXPECT_EQ(Text("IRSignalLostEdit"), " OK ");
    EXPECT_EQ(TextColour(window.Field("IRSignalLostEdit")), kGreen);
}

TEST_F(StatusScreenTest, AnyBenchsReplyRedrawsTheChosenOne)
{
    SwitchOn({true, true, false, false});
    // With two benches on and none clicked, the last enabled bench, 1, is chosen.
    ASSERT_EQ(window.SelectedBench(), 1);
    host.DataReply(1, {0x00, 0, 0, 0});
    // Bench 1's status is written directly before a reply from bench 0. That reply redraws from
    // chosen bench 1's stored 0x80, which reads Standby.
    host.fx.link.Benches[1].Status[0] = 0x80; // as a later reply would leave it
    host.DataReply(0, {0x40, 0, 0, 0});
    EXPECT_EQ(Text("OperationModeEdit"), "Standby");
}

TEST_F(StatusScreenTest, BenchWithoutStatusLeavesFieldsEmpty)
{
    SwitchOn({true, true, false, false});
    host.DataReply(1, {0x40, 0, 0, 0});
    ASSERT_EQ(Text("OperationModeEdit"), " Startup ");

    // Clicking bench 0, which has never replied, empties the fields.
    Click(0); // bench 1 has not replied yet
    EXPECT_EQ(window.SelectedBench(), 0);
    for (const char* f : {"OperationModeEdit", "CO2Edit", "LeakCheckEdit", "SampleTempErrEdit"})
        EXPECT_TRUE(Text(f).isEmpty()) << f;
    // Its flag is still clear, so a reply of another bench draws nothing.
    host.DataReply(1, {0x40, 0, 0, 0});
    // Bench 0's new-status flag is still clear, so bench 1's reply draws nothing.
    EXPECT_TRUE(Text("OperationModeEdit").isEmpty());
    // Colours stay when the texts go.
    EXPECT_EQ(TextColour(window.Field("OperationModeEdit")), kGreen);
}

TEST_F(StatusScreenTest, HiddenScreenKeepsItsContentUntilUpdate)
{
    SwitchOn({true, false, false, false});
    host.DataReply(0, {0x00, 0, 0, 0});
    // Replies while hidden update the bench's status but not the fields.
    window.hide();
    host.DataReply(0, {0xC0, 0, 0, 0});
    EXPECT_EQ(Text("OperationModeEdit"), " Normal ");

    window.show(); // showing does not redraw
    EXPECT_EQ(Text("OperationModeEdit"), " Normal ");
    // Update redraws from the stored status, where 0xC0 gives System Fault.
    window.UpdateBtn->click();
    EXPECT_EQ(Text("OperationModeEdit"), "System Fault");
}

TEST_F(StatusScreenTest, NoBenchChosenDrawsNothing)
{
    SwitchOn({false, false, false, false});
    EXPECT_EQ(window.SelectedBench(), -1);
    // Calling the reply handler and Update directly with no bench chosen must draw nothing.
    window.ReplyDecoded(0, ReplyKind::DataStatus, RxFrame{});
    window.UpdateBtnClick();
    EXPECT_TRUE(Text("OperationModeEdit").isEmpty());
}

TEST_F(StatusScreenTest, BenchSelectionFollowsTheActiveBoxes)
{
    struct Step {
        std::array<bool, 4> on;
        int click; // -1 none
        int selected;
    } steps[] = {
        {{false, false, false, false}, -1, -1},
        {{true, false, true, false}, -1, 2}, // none chosen: the last enabled one
        {{true, false, true, false}, 0, 0},  // a user click sticks
        {{true, true, true, true}, -1, 0},   // and survives more benches
        {{false, true, true, true}, -1, 3},  // its bench went: last enabled again
        {{false, false, false, false}, -1, -1},
    };
    for (const Step& s : steps) {
        SwitchOn(s.on);
        if (s.click >= 0)
            Click(s.click);
        EXPECT_EQ(window.SelectedBench(), s.selected);
        // A button is enabled only when its bench is on, and checked only when it is the selected
        // bench.
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(window.BenchGroup->Button[k]->isEnabled(), s.on[k]) << k;
            EXPECT_EQ(window.BenchGroup->Button[k]->isChecked(), k == s.selected) << k;
        }
    }
}

TEST_F(StatusScreenTest, ControlsAreNamedCaptionedAndLabelled)
{
    EXPECT_EQ(window.windowTitle(), "Status");
    EXPECT_EQ(window.BenchGroup->title(), "Kestrel");
    EXPECT_EQ(window.UpdateBtn->text(), "Update");
    EXPECT_EQ(window.findChild<QGroupBox*>("SystemStatus")->title(), "System Status");
    EXPECT_EQ(window.findChild<QGroupBox*>("GroupBox3")->title(), "Data Status 1, 2");
    EXPECT_EQ(window.findChild<QGroupBox*>("GroupBox11")->title(), "Problem Status");
    const auto edits = window.findChildren<QLineEdit*>();
    // 19 edits, each read-only and with an accessible name; every label has a buddy.
    EXPECT_EQ(edits.size(), 19);
    for (QLineEdit* e : edits) {
        EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
        EXPECT_FALSE(e->accessibleName().isEmpty()) << e->objectName().toStdString();
    }
    for (QLabel* l : window.findChildren<QLabel*>())
        EXPECT_NE(l->buddy(), nullptr) << l->text().toStdString();
    EXPECT_EQ(window.findChild<QLabel*>("ProcInProgressLabel")->text(), "Proc In Prog");
    EXPECT_EQ(window.findChild<QLabel*>("ProcInProgressLabel")->buddy(), window.Field("ProcInProgressEdit"));
    ExpectBenchButtonsFit(*window.BenchGroup);
    // The Update button must lie clear of the bench group and inside the window.
    EXPECT_FALSE(window.BenchGroup->geometry().intersects(window.UpdateBtn->geometry()));
    EXPECT_TRUE(window.rect().contains(window.UpdateBtn->geometry()));
}

// ---- Engineering status screen ----

struct EngineeringScreen : ScreenFixture<EngineeringStatusScreen> {
    // The fake wall clock starts 250 ms past a whole second, and each sleep advances it.
    int64_t wallMs = 5'000'250;
    int sleptMs = 0;

    void SetUp() override
    {
        // CloseWait's clock and sleep are replaced so close tests never really sleep.
        window.CloseWait.NowMs = [this] { return wallMs; };
        window.CloseWait.SleepMs = [this](int ms) {
            sleptMs += ms;
            wallMs += ms;
        };
        window.show();
    }
};

TEST_F(EngineeringScreen, StartAndStopSendTheStreamRequests)
{
    SwitchOn({false, true, false, false});
    // Start sends the $41 start frame to bench 1's port and swaps which button is enabled.
    window.StartBtn->click();
    EXPECT_EQ(host.fx.ports[1].TakeSent(), kStart41);
    EXPECT_FALSE(window.StartBtn->isEnabled());
    EXPECT_TRUE(window.StopBtn->isEnabled());

    window.StopBtn->click();
    EXPECT_EQ(host.fx.ports[1].TakeSent(), kStop41);
    EXPECT_TRUE(window.StartBtn->isEnabled());
    EXPECT_FALSE(window.StopBtn->isEnabled());
}

TEST_F(EngineeringScreen, WithoutBenchTheButtonsOnlyToggle)
{
    SwitchOn({false, false, false, false});
    // With no bench the clicks only toggle the buttons, and no port receives bytes.
    window.StartBtnClick();
    EXPECT_FALSE(window.StartBtn->isEnabled());
    EXPECT_TRUE(window.StopBtn->isEnabled());
    window.StopBtnClick();
    EXPECT_TRUE(window.StartBtn->isEnabled());
    for (auto& p : host.fx.ports)
        EXPECT_TRUE(p.Out.empty());
}

TEST_F(EngineeringScreen, StreamRepliesRedrawWithoutAnyDataReply)
{
    SwitchOn({true, false, false, false});
    window.StartBtnClick();
    std::array<uint8_t, 16> s{};
    // Byte 4 = 0x08 reads Check in SelfTest while StUpGain stays OK. Byte 14 = 0xA0 shows Pump On
    // and ContTrans Check.
    s[4] = 0x08;
    s[14] = 0xA0;
    host.EngineeringStatusReply(0, s);
    EXPECT_EQ(Text("SelfTestEdit"), " Check ");
    EXPECT_EQ(TextColour(window.Field("SelfTestEdit")), kRed);
    EXPECT_EQ(Text("StUpGainEdit"), " OK ");
    EXPECT_EQ(Text("ContTransEdit"), " Check ");
    EXPECT_EQ(Text("PumpStateEdit"), " On ");
    EXPECT_EQ(Text("LampEdit"), " OK ");

    s[4] = 0;
    // A further stream reply redraws again without any new request.
    host.EngineeringStatusReply(0, s); // the stream goes on
    EXPECT_EQ(Text("SelfTestEdit"), " OK ");
}

TEST_F(EngineeringScreen, EngineeringDataRepliesRedraw)
{
    SwitchOn({false, false, true, false});
    std::array<uint8_t, 16> s{};
    // 0x81 in the last byte flags flash erase and parameter error but not write.
    s[15] = 0x81;
    host.EngineeringDataReply(2, s);
    EXPECT_EQ(Text("FlashEraseFailedEdit"), " Check ");
    EXPECT_EQ(Text("FlashWriteFailEdit"), " OK ");
    EXPECT_EQ(Text("FlashParamErrEdit"), " Check ");
}

TEST_F(EngineeringScreen, PumpStateThreeKeepsThePreviousText)
{
    SwitchOn({true, false, false, false});
    std::array<uint8_t, 16> s{};
    // Bits 5-6 of byte 14 hold the pump state: 0x40 gives 2 (Purge) and 0x60 gives 3, which keeps
    // the earlier text.
    s[14] = 0x40; // purge
    host.EngineeringDataReply(0, s);
    ASSERT_EQ(Text("PumpStateEdit"), " Purge ");
    s[14] = 0x60;
    host.EngineeringDataReply(0, s);
    EXPECT_EQ(Text("PumpStateEdit"), " Purge ");

    Click(0); // a bench click empties, and 3 leaves it empty
    EXPECT_TRUE(Text("PumpStateEdit").isEmpty());
    EXPECT_EQ(Text("ContTransEdit"), " OK ");
}

TEST_F(EngineeringScreen, HiddenOrUnfedScreenDrawsNothing)
{
    SwitchOn({true, true, false, false});
    Click(0);
    std::array<uint8_t, 16> s{};
    s[4] = 0xFF;
    // Bench 2 replies; bench 1, the chosen one, has delivered nothing.
    host.EngineeringDataReply(1, s);
    // Bench 1's reply draws nothing while bench 0 is chosen and has no engineering status.
    EXPECT_TRUE(Text("StUpGainEdit").isEmpty());

    host.EngineeringDataReply(0, s);
    ASSERT_EQ(Text("StUpGainEdit"), " Check ");
    // A reply while hidden does not draw, and showing again does not redraw, so Check remains.
    window.hide();
    s[4] = 0;
    host.EngineeringDataReply(0, s);
    window.show();
    EXPECT_EQ(Text("StUpGainEdit"), " Check ");
}

TEST_F(EngineeringScreen, DataRepliesAloneLeaveTheFieldsEmpty)
{
    // A data status reply sets the bench's new-status flag but carries no engineering status.
    SwitchOn({true, true, false, false});
    host.DataReply(0, {0, 0, 0, 0});
    host.DataReply(1, {0, 0, 0, 0});
    for (int k : {0, 1}) {
        Click(k);
        for (const char* f : {"StUpGainEdit", "PumpStateEdit", "FlashParamErrEdit"})
            EXPECT_TRUE(Text(f).isEmpty()) << "bench " << k << " " << f;
    }
    window.StartBtnClick(); // bench 2's $41 stream: now it has engineering status
    // Zero status bytes decode to OK and Off.
    host.EngineeringStatusReply(1, {});
    EXPECT_EQ(Text("StUpGainEdit"), " OK ");
    EXPECT_EQ(Text("PumpStateEdit"), " Off ");
}

TEST_F(EngineeringScreen, ClosingStopsTheStreamAndWaitsForTheNextSecond)
{
    SwitchOn({true, false, false, false});
    window.StartBtnClick();
    // Drains the start frame so only the stop frame sent on close remains.
    host.fx.ports[0].TakeSent();
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(host.fx.ports[0].TakeSent(), kStop41);
    // From 5,000,250 ms the wait sleeps 750 ms, up to 5,001,000.
    EXPECT_EQ(wallMs, 5'001'000);                // waited up to the second's edge
    EXPECT_TRUE(window.StartBtn->isEnabled());   // the stream is off again
    EXPECT_FALSE(window.StopBtn->isEnabled());

    // A clock that stands still cannot hold the program longer than a second.
    window.show();
    // This sleep no longer advances wallMs, so only the one-second cap ends the wait; the total
    // sleep lands between 990 and 1000 ms.
    window.CloseWait.SleepMs = [this](int ms) { sleptMs += ms; };
    sleptMs = 0;
    window.CloseWindow();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(host.fx.ports[0].TakeSent(), kStop41);
    EXPECT_LE(sleptMs, 1000);
    EXPECT_GE(sleptMs, 990);
}

TEST_F(EngineeringScreen, ClosingWithoutBenchSendsNothingAndDoesNotWait)
{
    SwitchOn({false, false, false, false});
    window.StartBtnClick();
    window.close();
    // No bench means no stop frame and no wait.
    EXPECT_EQ(sleptMs, 0);
    for (auto& p : host.fx.ports)
        EXPECT_TRUE(p.Out.empty());
    EXPECT_FALSE(window.StartBtn->isEnabled()); // the window only remembers its buttons
}

TEST_F(EngineeringScreen, ControlsAreNamedCaptionedAndLabelled)
{
    EXPECT_EQ(window.windowTitle(), "Service Errors");
    EXPECT_EQ(window.BenchGroup->title(), "Bench");
    EXPECT_EQ(window.StartBtn->text(), "Start");
    EXPECT_EQ(window.StopBtn->text(), "Stop");
    EXPECT_TRUE(window.StartBtn->isEnabled());
    EXPECT_TRUE(window.StopBtn->isEnabled());
    // Twelve group boxes, EStat1..EStat12, and 58 edits, each with an accessible name.
    for (int i = 1; i <= 12; ++i)
        EXPECT_NE(window.findChild<QGroupBox*>(QStringLiteral("EStat%1").arg(i)), nullptr) << i;
    const auto edits = window.findChildren<QLineEdit*>();
    EXPECT_EQ(edits.size(), 58);
    for (QLineEdit* e : edits)
        EXPECT_FALSE(e->accessibleName().isEmpty()) << e->objectName().toStdString();
    for (QLabel* l : window.findChildren<QLabel*>())
        EXPECT_NE(l->buddy(), nullptr) << l->text().toStdString();
    // Accessible names need not match object names.
    EXPECT_EQ(window.Field("QSMADTimeoutEdit")->accessibleName(), "QSMADTime");
    ExpectBenchButtonsFit(*window.BenchGroup);
}
