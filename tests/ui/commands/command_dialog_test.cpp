// The command dialog headless over in-memory ports: Send, the poll tick's
// hand-over, replies, NAKs, time-outs and the bench buttons.
#include "cmds_fake_host.h"
#include "support/memory_port.h"
#include "link/ticks.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "bench_buttons_fit.h"
#include "ui/common/bench_buttons.h"
#include "ui/commands/panel_radio_group_widget.h"

namespace {

// Runs the dialog over four in-memory ports. The clock stands still at nowMs unless a test adds to
// it, and replies are injected straight into the link by Reply.
class DialogTest : public ::testing::Test {
protected:
    std::array<MemoryPort, 4> ports;
    int64_t nowMs = 5'000'000;
    CmdsFakeHost host;
    std::unique_ptr<CommandDialog> dlg;

    void SetUp() override
    {
        Ticks::SetClock([this] { return nowMs; });
        // Every bench gets a port, even those switched off, so a request sent to the wrong bench
        // shows in that bench's port.
        for (int k = 0; k < 4; ++k)
            host.TheLink.Benches[size_t(k)].Setup(&ports[size_t(k)]);
        host.SwitchedOn = {true, false, false, false};
        dlg = std::make_unique<CommandDialog>(host);
        host.Dialog = dlg.get();
    }
    void TearDown() override
    {
        host.Dialog = nullptr;
        dlg.reset();
        Ticks::SetClock({});
    }

    QLineEdit* E(int n) { return dlg->Edit[size_t(n - 1)]; }
    QString AckNak() { return dlg->AckNakEdit->text(); }
    bool AckNakRed() { return dlg->AckNakEdit->palette().color(QPalette::Text) == QColor(255, 0, 0); }

    // Clicks Send and runs one poll tick; returns the request payload (code and data) sent to bench k.
    std::vector<uint8_t> SendAndTick(int k = 0)
    {
        dlg->SendBtn->click();
        host.Tick();
        // TakeSent empties Out, so the next call sees only new bytes.
        const std::vector<uint8_t> out = ports[size_t(k)].TakeSent();
        // The request frame is the start byte, then a length byte, then that many bytes of code
        // and data. Fewer than 3 bytes means nothing was sent, and the result is empty.
        if (out.size() < 3)
            return {};
        return {out.begin() + 2, out.begin() + 2 + out[1]};
    }
    void Reply(int k, uint8_t start, uint8_t code, std::vector<uint8_t> data)
    {
        // Builds the frame as start, code, length, data and checksum. The checksum makes all the
        // bytes sum to 0 modulo 256. For example, start $06, code $F0 and no data sum to $F6, so
        // the checksum is $0A.
        std::vector<uint8_t> f{start, code, uint8_t(data.size())};
        unsigned sum = start + code + unsigned(data.size());
        for (uint8_t b : data) {
            f.push_back(b);
            sum += b;
        }
        f.push_back(uint8_t(-sum));
        // Passed to the link the way a port's receiver would pass it, with no line error.
        host.TheLink.Receive(k, f, false);
    }
};

TEST_F(DialogTest, OpensWithTheCommandsCaptionAndPanel)
{
    host.Choose(0x14);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Read User Memory $14"));
    EXPECT_TRUE(E(1)->isVisible());
    EXPECT_TRUE(E(21)->isVisible());
    // The 21st edit sits in a second column, at x 210.
    EXPECT_EQ(E(21)->geometry().x(), 210);
    EXPECT_FALSE(dlg->NoSensorWarning->isVisible());

    host.Choose(0x0A);
    // This caption keeps a trailing blank. This panel shows only the warning and hides and clears
    // the edits.
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("New NO Sensor "));
    EXPECT_TRUE(dlg->NoSensorWarning->isVisible());
    EXPECT_FALSE(E(1)->isVisible());
    EXPECT_TRUE(E(1)->text().isEmpty());

    // A code without a panel keeps the caption and shows nothing.
    host.Choose(0x47);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("New NO Sensor "));
    EXPECT_FALSE(dlg->NoSensorWarning->isVisible());

    host.Choose(0xF1);
    EXPECT_TRUE(dlg->Label[11]->isVisible());
    EXPECT_EQ(dlg->Label[11]->text(), QStringLiteral("Reported Mode"));
    // The second radio group of the Mode Select panel has 8 items, and the first item starts out
    // checked.
    EXPECT_EQ(dlg->RadioGroup[1]->Items().size(), 8);
    EXPECT_TRUE(dlg->RadioGroup[1]->Button(0)->isChecked());
    // The widgets keep object names, Edit12 and BB4, that can be looked up by name.
    EXPECT_EQ(dlg->findChild<QLineEdit*>(QStringLiteral("Edit12")), E(12));
    EXPECT_NE(dlg->findChild<QRadioButton*>(QStringLiteral("BB4")), nullptr);
    ExpectBenchButtonsFit(*dlg->BenchGroup);
}

TEST_F(DialogTest, SendWithoutABenchOnlyTellsTheUser)
{
    host.SwitchedOn = {false, false, false, false};
    dlg->UpdateBenchSelection();
    host.Choose(0x04);
    dlg->SendBtn->click();
    // With no bench button on, Send only shows an information box. Nothing becomes pending, and
    // the dialog does not wait.
    EXPECT_EQ(host.Sink.Texts(), QStringList{"Please select Com port for Kestrel"});
    EXPECT_EQ(host.Sink.Shown[0].Caption, QStringLiteral("Information"));
    EXPECT_FALSE(host.Pending);
    EXPECT_TRUE(dlg->SendBtn->isEnabled());
    EXPECT_FALSE(dlg->WaitingForReply());
}

TEST_F(DialogTest, EntryFaultSendsNothingAndKeepsSendEnabled)
{
    host.Choose(0x02);
    // 256 is one more than a byte can hold, so the purge time is refused, and nothing is
    // remembered or sent.
    E(1)->setText(QStringLiteral("256"));
    EXPECT_TRUE(SendAndTick().empty());
    EXPECT_EQ(host.Sink.Texts(), QStringList{"Illegal Purge Time"});
    EXPECT_EQ(host.Sink.Shown[0].IconShown, IMessageSink::Icon::Error);
    EXPECT_TRUE(dlg->SendBtn->isEnabled());
    EXPECT_EQ(dlg->Remembered.LastPurgeTime, 0);

    // Hex input is accepted: 0x10 is 16. Send then stays disabled until the reply or a time-out.
    E(1)->setText(QStringLiteral("0x10"));
    EXPECT_EQ(SendAndTick(), (std::vector<uint8_t>{0x02, 0x10}));
    EXPECT_FALSE(dlg->SendBtn->isEnabled());
    EXPECT_EQ(host.TheLink.Benches[0].CommandArgs.PurgeTime, 16);
}

TEST_F(DialogTest, SystemIdReplyIsShownAndTheAckEndsTheWait)
{
    host.Choose(0x04);
    EXPECT_EQ(SendAndTick(), (std::vector<uint8_t>{0x04}));
    EXPECT_TRUE(dlg->WaitingForReply());
    EXPECT_FALSE(host.Pending);

    // The fields are 6, 4, 10, 2, 10 and 2 bytes long, and trailing zeros are dropped. "ABC" plus
    // three zeros shows as "ABC", and "C" plus a zero shows as "C".
    const std::vector<uint8_t> data{'A', 'B', 'C', 0, 0, 0, '2', '1', '0', '0', 'H', 'W', '-', '1', 0, 0, 0, 0, 0, 0,
            'C', 0, 'S', 'W', '-', '7', '7', '2', '0', '-', '0', '5', '1', '2'};
    Reply(0, 0x06, 0x04, data);
    EXPECT_EQ(E(1)->text(), QStringLiteral("ABC"));
    EXPECT_EQ(E(2)->text(), QStringLiteral("2100"));
    EXPECT_EQ(E(3)->text(), QStringLiteral("HW-1"));
    EXPECT_EQ(E(4)->text(), QStringLiteral("C"));
    EXPECT_EQ(E(5)->text(), QStringLiteral("SW-7720-05"));
    EXPECT_EQ(E(6)->text(), QStringLiteral("12"));
    EXPECT_EQ(AckNak(), QStringLiteral("System ID  ACK")); // the command's name keeps its trailing blank
    EXPECT_FALSE(AckNakRed());
    EXPECT_TRUE(dlg->SendBtn->isEnabled());
    EXPECT_FALSE(dlg->WaitingForReply());
    EXPECT_FALSE(dlg->WaitTimer->isActive());
    // The link's ready flag for this command is cleared once the reply is shown.
    EXPECT_FALSE(host.TheLink.Benches[0].Commands[0x04].ReplyReady);

    // Send again: the old values go before the new request.
    dlg->SendBtn->click();
    // The edits are cleared at Send, before the tick and before any reply.
    EXPECT_TRUE(E(1)->text().isEmpty());
}

TEST_F(DialogTest, NakIsShownInRedAndLeavesTheFieldsEmpty)
{
    host.Choose(0x05);
    SendAndTick();
    // Start byte $15 marks a NAK, and the single data byte is its reason.
    Reply(0, 0x15, 0x05, {0x02});
    EXPECT_TRUE(AckNak().endsWith(QStringLiteral(" : Not Allowed at this time")));
    EXPECT_TRUE(AckNak().contains(QStringLiteral("NAK")));
    EXPECT_TRUE(AckNakRed());
    // Wider than the edit: it shows from its start, not scrolled to its end.
    EXPECT_GT(dlg->AckNakEdit->fontMetrics().horizontalAdvance(AckNak()), dlg->AckNakEdit->width());
    // A cursor at position 0 keeps the start of the text in view.
    EXPECT_EQ(dlg->AckNakEdit->cursorPosition(), 0);
    EXPECT_TRUE(E(1)->text().isEmpty());
    EXPECT_TRUE(dlg->SendBtn->isEnabled());
}

TEST_F(DialogTest, ShortValueReplyShowsNoValuesButEndsTheWait)
{
    host.Choose(0x05);
    SendAndTick();
    Reply(0, 0x06, 0x05, {0xFF, 0x9C}); // two bytes of ten
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(E(n)->text().isEmpty()) << n;
    // Even a reply too short to decode ends the wait.
    EXPECT_FALSE(dlg->WaitingForReply());
}

TEST_F(DialogTest, SilentBenchTimesOutInRed)
{
    host.Choose(0x12);
    SendAndTick();
    // A second tick before any time passes leaves the dialog waiting.
    host.Tick();
    EXPECT_TRUE(dlg->WaitingForReply());
    // 36 * 55 + 100 is 2080 ms, enough for the link to time the reply out.
    nowMs += 36 * 55 + 100;
    host.Tick();
    EXPECT_TRUE(AckNak().endsWith(QStringLiteral(" Timeout")));
    EXPECT_TRUE(AckNakRed());
    EXPECT_FALSE(dlg->WaitingForReply());
    EXPECT_TRUE(dlg->SendBtn->isEnabled());
}

TEST_F(DialogTest, FallbackTimerEndsAWaitNothingCompletes)
{
    host.Choose(0x47); // no request exists for it
    dlg->SendBtn->click();
    // The fallback timer is 10 s. The test calls WaitTimerTick directly instead of waiting it out.
    EXPECT_TRUE(dlg->WaitTimer->isActive());
    EXPECT_EQ(dlg->WaitTimer->interval(), 10000);
    host.Tick();
    EXPECT_TRUE(ports[0].TakeSent().empty());
    EXPECT_FALSE(dlg->SendBtn->isEnabled());
    dlg->WaitTimerTick();
    EXPECT_TRUE(dlg->SendBtn->isEnabled());
    EXPECT_FALSE(dlg->WaitingForReply());
    EXPECT_FALSE(dlg->WaitTimer->isActive());
    // Ending the wait this way writes no status text.
    EXPECT_TRUE(AckNak().isEmpty());
}

TEST_F(DialogTest, ReopeningTheSameCommandWhileWaitingStillShowsTheReply)
{
    host.Choose(0x07);
    dlg->RadioGroup[0]->SetItemIndex(1);
    EXPECT_EQ(SendAndTick(), (std::vector<uint8_t>{0x07, 0x01}));
    // Reopening the same command keeps the radio choice and the wait, so the reply that follows
    // still completes it.
    host.Choose(0x07);
    EXPECT_TRUE(dlg->WaitingForReply());
    EXPECT_EQ(dlg->RadioGroup[0]->ItemIndex(), 1); // remembered "On"
    Reply(0, 0x06, 0x07, {0x01});
    EXPECT_EQ(E(1)->text(), QStringLiteral("Pump On"));
    EXPECT_FALSE(dlg->WaitingForReply());
}

TEST_F(DialogTest, LateReplyOfAnEarlierCommandIsNeitherShownNorCompletes)
{
    host.Choose(0x17);
    SendAndTick();
    // Choosing another command while waiting makes the $17 reply that follows neither shown nor
    // completing. Only the fallback timer ends the wait then.
    host.Choose(0x46);
    Reply(0, 0x06, 0x17, {0x80});
    EXPECT_TRUE(E(1)->text().isEmpty());
    EXPECT_TRUE(dlg->WaitingForReply());
    EXPECT_FALSE(dlg->SendBtn->isEnabled());
    dlg->WaitTimerTick();
    EXPECT_TRUE(dlg->SendBtn->isEnabled());
}

TEST_F(DialogTest, LeftOverReplyFlagIsNotShownAsANewReply)
{
    // Bench 1 selected; its Misc Data answer comes after the dialog gave up.
    host.SwitchedOn = {true, true, false, false};
    dlg->UpdateBenchSelection();
    dlg->BenchGroup->Button[0]->click();
    ASSERT_EQ(dlg->SelectedBench(), 0);
    host.Choose(0x05);
    SendAndTick(0);
    // The dialog gives up before bench 0's answer arrives.
    dlg->WaitTimerTick();
    Reply(0, 0x06, 0x05, {0x00, 0xFA, 0, 1, 0, 2, 0, 3, 0, 4});
    EXPECT_TRUE(E(1)->text().isEmpty());

    // A new Send, then a Misc Data reply of the other bench: bench 1's old
    // values must not appear as the answer.
    SendAndTick(0);
    // Bench 1 sends its own Misc Data request so that its reply has a request to answer.
    host.TheLink.Benches[1].RequestMiscData();
    Reply(1, 0x06, 0x05, {0x00, 0x64, 0, 1, 0, 2, 0, 3, 0, 4});
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(E(n)->text().isEmpty()) << n;
}

TEST_F(DialogTest, InProgressFollowsTheStatusAlsoWhenNotWaiting)
{
    host.Choose(0x58);
    EXPECT_TRUE(dlg->InProgEdit->isVisible());
    host.TheLink.Benches[0].InProgress = true;
    // ShowCommandReply is called directly, with no command pending. The In Progress edit still
    // follows the bench's flag.
    dlg->ShowCommandReply(0);
    EXPECT_EQ(dlg->InProgEdit->text(), QStringLiteral("In Progress"));
    host.TheLink.Benches[0].InProgress = false;
    dlg->ShowCommandReply(0);
    EXPECT_TRUE(dlg->InProgEdit->text().isEmpty());
}

TEST_F(DialogTest, BenchButtonsFollowTheActiveBoxes)
{
    host.SetSwitchedOn(2, true);
    // Bench 0's button is still enabled, so switching on bench 2 does not move the selection.
    EXPECT_EQ(dlg->SelectedBench(), 0); // a selection still enabled is kept
    host.SetSwitchedOn(0, false);
    // Switching off the selected bench moves the selection to the bench still on. When none is
    // left on, the selection is -1.
    EXPECT_EQ(dlg->SelectedBench(), 2);
    EXPECT_TRUE(dlg->BenchButtonOn(2));
    EXPECT_FALSE(dlg->BenchGroup->Button[0]->isEnabled());
    host.SetSwitchedOn(2, false);
    EXPECT_EQ(dlg->SelectedBench(), -1);

    // The command goes to the bench whose button is on.
    host.SetSwitchedOn(1, true);
    host.SetSwitchedOn(3, true);
    dlg->BenchGroup->Button[1]->click();
    host.Choose(0x16);
    EXPECT_EQ(SendAndTick(1), (std::vector<uint8_t>{0x16}));
    // Bench 3 is switched on but not chosen, and it receives nothing.
    EXPECT_TRUE(ports[3].TakeSent().empty());
}

TEST_F(DialogTest, BenchClickRebuildsThePanel)
{
    host.SwitchedOn = {true, true, false, false};
    dlg->UpdateBenchSelection();
    host.Choose(0x0B);
    E(2)->setText(QStringLiteral("99"));
    dlg->AckNakEdit->setText(QStringLiteral("old"));
    ASSERT_EQ(dlg->SelectedBench(), 0);
    dlg->BenchGroup->Button[1]->click();
    EXPECT_EQ(dlg->SelectedBench(), 1);
    // Choosing another bench rebuilds the panel, so edit 2 goes back to "0" and the status line is
    // cleared.
    EXPECT_EQ(E(2)->text(), QStringLiteral("0"));
    EXPECT_TRUE(AckNak().isEmpty());

    // Clicking the bench already chosen keeps what the user typed.
    E(2)->setText(QStringLiteral("99"));
    dlg->BenchGroup->Button[1]->click();
    EXPECT_EQ(E(2)->text(), QStringLiteral("99"));
}

TEST_F(DialogTest, SoftResetAckReachesTheDisconnectHook)
{
    host.Choose(0xF0);
    EXPECT_EQ(SendAndTick(), (std::vector<uint8_t>{0xF0}));
    // The host's tick sets the grace to 10 when it hands over a soft reset ($F0).
    EXPECT_EQ(host.TheLink.SoftResetGrace, 10);
    // The soft reset's ACK carries no data.
    Reply(0, 0x06, 0xF0, {});
    EXPECT_EQ(host.SoftResetDisconnects, 1);
    EXPECT_TRUE(AckNak().endsWith(QStringLiteral(" ACK")));
    EXPECT_FALSE(dlg->WaitingForReply());
}

TEST_F(DialogTest, HelpAsksForTopic6001)
{
    int topic = 0;
    dlg->HelpBtn->click(); // no hook wired yet: nothing happens
    dlg->ShowHelp = [&](int t) { topic = t; };
    dlg->HelpBtn->click();
    // The Help button asks the hook for topic 6001.
    EXPECT_EQ(topic, 6001);
}

TEST_F(DialogTest, CloseOnlyHidesAndTheWaitGoesOn)
{
    host.Choose(0x18);
    SendAndTick();
    dlg->CloseBtn->click();
    // Close only hides the dialog. The wait goes on, and the reply still fills the edits.
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(dlg->WaitingForReply());
    Reply(0, 0x06, 0x18, {0x3C, 0x5A, 0x12, 0x9E});
    EXPECT_EQ(E(2)->text(), QStringLiteral("0x3C"));
    EXPECT_EQ(E(5)->text(), QStringLiteral("0x9E"));
    EXPECT_FALSE(dlg->WaitingForReply());
    EXPECT_TRUE(AckNak().isEmpty()); // the status line is written only while shown
}

TEST_F(DialogTest, CommaLocaleReadsAndShowsCommas)
{
    // With Dot false, the dialog reads and shows numbers with a comma as the decimal sign.
    host.Dot = false;
    host.Choose(0x11);
    EXPECT_EQ(E(1)->text(), QStringLiteral("0,0"));
    E(1)->setText(QStringLiteral("12,34"));
    dlg->RadioGroup[0]->SetItemIndex(1);
    // After the code come 0x01 and $007B. $007B is 123, so "12,34" was read as 12.34 and sent in
    // tenths.
    EXPECT_EQ(SendAndTick(), (std::vector<uint8_t>{0x11, 0x01, 0x00, 0x7B}));
}

} // namespace
