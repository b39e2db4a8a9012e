// The command dialog against the bench simulator over a real pty: the dialog,
// the link and the serial port as the program runs them, with the poll tick's
// hand-over played by the fake main window.
#include "cmds_fake_host.h"
#include "link/com_port.h"
#include "support/pty_fixture.h"
#include "support/sim_ports_fixture.h"
#include "sim/sim_server.h"
#include "link/ticks.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "link/command_table.h"
#include "ui/commands/panel_radio_group_widget.h"

namespace {

// Runs one simulated bench on a pseudo-terminal, wired into the fake host's link as the program
// wires it. The Ticks clock is the real elapsed time plus offsetMs, so a test can jump past the
// link's reply time-out without waiting for it.
class SimDialogTest : public ::testing::Test {
protected:
    DevicesFolder devices; // HALYARD_DEVICES for the test's life
    SimulatedPorts simulated;
    CmdsFakeHost host;
    std::unique_ptr<CommandDialog> dlg;
    QElapsedTimer clock;
    // Added to every time the Ticks clock reports. Only SilentBenchTimesOut raises it.
    int64_t offsetMs = 0;

    void SetUp() override
    {
        clock.start();
        // The lambda captures this, so TearDown must put the default clock back before the fixture
        // is gone.
        Ticks::SetClock([this] { return clock.elapsed() + offsetMs; });
        // An ASSERT inside Start only returns from Start, so the fatal failure is checked here
        // before anything uses the bench.
        simulated.Start(host.TheLink, devices.Path(), 1);
        if (HasFatalFailure())
            return;
        // Drift is off before any test runs, so MiscData can set a value and its centre and expect
        // those exact numbers back.
        Bench().Model().SetDrift(false);
        // Only bench 0 is switched on. The dialog is built afterwards and told to update its bench
        // buttons, so bench 0's button is chosen when a test begins.
        host.SwitchedOn = {true, false, false, false};
        dlg = std::make_unique<CommandDialog>(host);
        // With Dialog set, host.SetSwitchedOn also updates the dialog's bench buttons.
        host.Dialog = dlg.get();
        dlg->UpdateBenchSelection();
    }
    void TearDown() override
    {
        // Cleared before the dialog is destroyed, so a later SetSwitchedOn cannot reach a deleted
        // dialog.
        host.Dialog = nullptr;
        dlg.reset();
        // The port receivers capture the link by reference, so the ports close while the link,
        // owned by host, still exists.
        simulated.Stop();
        Ticks::SetClock({});
    }

    sim::SimBench& Bench() { return simulated.Bench(0); }
    // Edits are numbered from 1, as the tests name them, but stored from index 0.
    QLineEdit* E(int n) { return dlg->Edit[size_t(n - 1)]; }
    QString AckNak() { return dlg->AckNakEdit->text(); }
    bool AckNakRed() { return dlg->AckNakEdit->palette().color(QPalette::Text) == QColor(255, 0, 0); }
    // Takes the name from the command table, so the expected status text follows the table's
    // spelling.
    QString Name(uint8_t code) { return QString::fromLatin1(FindCommand(code)->Name); }

    // Send, the next poll tick, and the wait for the dialog to complete.
    bool SendAndWait()
    {
        // If the dialog is not waiting after the click, Send was refused, for example by an entry
        // fault or because no bench was chosen, and no tick is run.
        dlg->SendBtn->click();
        if (!dlg->WaitingForReply())
            return false;
        // The tick hands the pending request to the link. The reply then comes back over the pty,
        // so events are processed for up to 3 s until the dialog completes.
        host.Tick();
        return WaitFor([this] { return !dlg->WaitingForReply(); }, 3000);
    }
    // The last request the bench heard: code and data.
    std::vector<uint8_t> LastRequest()
    {
        // Gives an empty vector when the bench has heard nothing yet.
        if (Bench().Requests().empty())
            return {};
        const sim::SimRequestRecord& r = Bench().Requests().back();
        // Code first, then data: the same layout DialogTest::SendAndTick returns.
        std::vector<uint8_t> v{r.code};
        v.insert(v.end(), r.data.begin(), r.data.end());
        return v;
    }
};

TEST_F(SimDialogTest, SystemId)
{
    host.Choose(0x04);
    ASSERT_TRUE(SendAndWait());
    EXPECT_EQ(LastRequest(), (std::vector<uint8_t>{0x04}));
    EXPECT_EQ(E(1)->text(), QStringLiteral("KS1001"));
    EXPECT_EQ(E(2)->text(), QStringLiteral("2100"));
    EXPECT_EQ(E(3)->text(), QStringLiteral("HW-4410-01"));
    EXPECT_EQ(E(4)->text(), QStringLiteral("C"));
    EXPECT_EQ(E(5)->text(), QStringLiteral("SW-7720-05"));
    EXPECT_EQ(E(6)->text(), QStringLiteral("12"));
    EXPECT_EQ(AckNak(), Name(0x04) + QStringLiteral(" ACK"));
    EXPECT_FALSE(AckNakRed());
    EXPECT_TRUE(dlg->SendBtn->isEnabled());
}

TEST_F(SimDialogTest, MiscData)
{
    sim::SimModel& m = Bench().Model();
    // Setting both the centre and the value fixes the reading. It is shown in tenths, so 235
    // appears as "23.5". The 1234 below is shown in thousandths, as "1.234".
    m.ambientTemp.centre = m.ambientTemp.value = 235;
    m.pef.centre = m.pef.value = 1234;
    m.adcA.centre = m.adcA.value = 1500;
    m.adcB.centre = m.adcB.value = -20;
    m.pulses.centre = m.pulses.value = 30000;
    host.Choose(0x05);
    ASSERT_TRUE(SendAndWait());
    EXPECT_EQ(E(1)->text(), QStringLiteral("23.5"));
    EXPECT_EQ(E(2)->text(), QStringLiteral("1.234"));
    EXPECT_EQ(E(3)->text(), QStringLiteral("1500"));
    EXPECT_EQ(E(4)->text(), QStringLiteral("-20"));
    EXPECT_EQ(E(5)->text(), QStringLiteral("30000"));
}

TEST_F(SimDialogTest, SpanCalibrationSendsTheTickedChannels)
{
    host.Choose(0x03);
    // CheckBox[0] and CheckBox[4] belong to edits 1 and 5, the first and fifth channels. Their
    // bits 0 and 4 make the mask $11.
    dlg->CheckBox[0]->setChecked(true);
    E(1)->setText(QStringLiteral("2.675"));
    dlg->CheckBox[4]->setChecked(true);
    E(5)->setText(QStringLiteral("20.9"));
    ASSERT_TRUE(SendAndWait());
    // Mask $11, CO2 267 and O2 2090, nothing for the channels not ticked.
    EXPECT_EQ(LastRequest(), (std::vector<uint8_t>{0x03, 0x11, 0x01, 0x0B, 0x08, 0x2A}));
    EXPECT_EQ(AckNak(), Name(0x03) + QStringLiteral(" ACK"));
    // The mask sent is kept for the next time the panel opens.
    EXPECT_EQ(dlg->Remembered.LastTagMask, 0x11);
}

TEST_F(SimDialogTest, WriteUserMemoryThenReadItBack)
{
    host.Choose(0x15);
    // Edit 1 holds the memory location. Edits 2 to 21 hold its 20 bytes, with byte i set to i * 13
    // before two of them are overwritten.
    E(1)->setText(QStringLiteral("3"));
    for (int i = 0; i < 20; ++i)
        E(i + 2)->setText(QString::number(i * 13));
    // A "0x" prefix is read as hex, and "-1" is stored as $FF.
    E(2)->setText(QStringLiteral("0x0A"));
    E(21)->setText(QStringLiteral("-1"));
    ASSERT_TRUE(SendAndWait());
    EXPECT_EQ(AckNak(), Name(0x15) + QStringLiteral(" ACK"));
    const auto& cell = Bench().UserMemory(3);
    EXPECT_EQ(cell[0], 0x0A);
    EXPECT_EQ(cell[1], 13);
    EXPECT_EQ(cell[19], 0xFF);

    host.Choose(0x14);
    E(1)->setText(QStringLiteral("3"));
    ASSERT_TRUE(SendAndWait());
    EXPECT_EQ(LastRequest(), (std::vector<uint8_t>{0x14, 0x03}));
    // The read panel shows each byte in hex: byte 1 holds 13, which is $0D.
    EXPECT_EQ(E(2)->text(), QStringLiteral("0x0A"));
    EXPECT_EQ(E(3)->text(), QStringLiteral("0x0D"));
    EXPECT_EQ(E(20)->text(), QStringLiteral("0xEA")); // byte 19: 18 * 13
    EXPECT_EQ(E(21)->text(), QStringLiteral("0xFF"));

    // The write panel offers the remembered location and bytes next time.
    host.Choose(0x15);
    // The remembered bytes come back in decimal: $0A as 10 and $FF as 255.
    EXPECT_EQ(E(1)->text(), QStringLiteral("3"));
    EXPECT_EQ(E(2)->text(), QStringLiteral("10"));
    EXPECT_EQ(E(21)->text(), QStringLiteral("255"));
}

TEST_F(SimDialogTest, ModeSelect)
{
    host.Choose(0xF1);
    dlg->RadioGroup[0]->SetItemIndex(1); // Temporary Change
    dlg->RadioGroup[1]->SetItemIndex(3); // 3 - Harrier, New
    ASSERT_TRUE(SendAndWait());
    // After the code come the two radio choices, index 1 and then index 3.
    EXPECT_EQ(LastRequest(), (std::vector<uint8_t>{0xF1, 0x01, 0x03}));
    EXPECT_EQ(E(12)->text(), QStringLiteral("Harrier, New"));

    host.Choose(0xF1); // Report Mode
    ASSERT_TRUE(SendAndWait());
    // Report Mode is sent with the defaults, and the bench still reports the mode set above.
    EXPECT_EQ(E(12)->text(), QStringLiteral("Harrier, New"));
}

TEST_F(SimDialogTest, ChangeCommandSet)
{
    host.Choose(0xD4);
    ASSERT_TRUE(SendAndWait());
    // With no choice made, four zero data bytes are sent, and the reply reports the current set.
    EXPECT_EQ(LastRequest(), (std::vector<uint8_t>{0xD4, 0, 0, 0, 0}));
    EXPECT_EQ(E(1)->text(), QStringLiteral("2010A")); // as shipped: Osprey

    host.Choose(0xD4);
    dlg->RadioGroup[0]->SetItemIndex(5); // Condor Command Set, Permanent
    ASSERT_TRUE(SendAndWait());
    // Item 5 sends 30, 20, 0, 1, and the reported set text follows the new numbers: "3020A".
    EXPECT_EQ(LastRequest(), (std::vector<uint8_t>{0xD4, 30, 20, 0, 1}));
    EXPECT_EQ(E(1)->text(), QStringLiteral("3020A"));
}

TEST_F(SimDialogTest, NakIsShownInRed)
{
    // The bench answers code $16 with a NAK carrying reason 2. The dialog shows that reason as
    // "Not Allowed at this time".
    Bench().NakCode(0x16, 0x02);
    host.Choose(0x16);
    ASSERT_TRUE(SendAndWait());
    EXPECT_EQ(AckNak(), Name(0x16) + QStringLiteral(" NAK  : Not Allowed at this time"));
    EXPECT_TRUE(AckNakRed());
    EXPECT_TRUE(E(1)->text().isEmpty());
    EXPECT_TRUE(dlg->SendBtn->isEnabled());
}

TEST_F(SimDialogTest, SilentBenchTimesOut)
{
    Bench().SetSilent(true);
    host.Choose(0x12);
    dlg->SendBtn->click();
    host.Tick();
    // The bench has to record the request before any time is skipped. Otherwise the time-out could
    // be judged before the request ever left.
    ASSERT_TRUE(WaitFor([this] { return !Bench().Requests().empty(); }));
    SpinFor(50);
    // A tick with no time skipped leaves the dialog still waiting.
    host.Tick();
    EXPECT_TRUE(dlg->WaitingForReply());
    // 36 * 55 + 200 is 2180 ms.
    offsetMs += 36 * 55 + 200; // past the link's reply time-out
    host.Tick();
    EXPECT_EQ(AckNak(), Name(0x12) + QStringLiteral(" Timeout"));
    EXPECT_TRUE(AckNakRed());
    EXPECT_FALSE(dlg->WaitingForReply());
    EXPECT_TRUE(dlg->SendBtn->isEnabled());
}

TEST_F(SimDialogTest, SoftResetAcknowledgedDisconnects)
{
    host.Choose(0xF0);
    ASSERT_TRUE(SendAndWait());
    EXPECT_EQ(LastRequest(), (std::vector<uint8_t>{0xF0}));
    // The link reports the soft reset's ACK to its listener exactly once.
    EXPECT_EQ(host.SoftResetDisconnects, 1);
    EXPECT_EQ(AckNak(), Name(0xF0) + QStringLiteral(" ACK"));
}

} // namespace
