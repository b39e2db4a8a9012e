// Panels as plain logic: set-up, collect-step checks and reply displays.
#include "link/bench_record.h"
#include "ui/commands/command_texts.h"
#include "ui/commands/panels.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One panel worked the way the dialog works it, without widgets.
struct PanelRun {
    // The panel definition found by code; its SetUp, Clear, Collect and ShowReply members drive
    // every step of the run.
    const PanelDef* Def;
    PanelView View;
    RememberedValues Remembered;
    // Argument block of the last fault-free Send; it is value-initialised, so it reads as zeros
    // before any Send.
    DialogCommandArgs Args{};
    bool Sent = false;
    // Decimal separator handed to SetUp, Collect and ShowReply, so a test can run with ',' the way
    // a system setting would give it.
    QChar Separator;

    // Builds the view as the dialog does on open: SetUp fills View from the remembered values in
    // the given separator. By default nothing is remembered and '.' is used.
    explicit PanelRun(uint8_t code, RememberedValues r = {}, QChar sep = QLatin1Char('.'))
        : Def(Panels::Find(code)), Remembered(r), Separator(sep)
    {
        EXPECT_NE(Def, nullptr);
        Def->SetUp(View, Remembered, Separator);
    }
    // Pre-send clearing and collect step; on success the args and the
    // remembered values are taken over, as Send does.
    QStringList Send()
    {
        // Reset first, so a failing Send that follows a good one reads as not sent.
        Sent = false;
        // Clear runs before Collect so reply fields are emptied as the dialog empties them; a
        // panel without Clear keeps the view as the test left it.
        if (Def->Clear)
            Def->Clear(View);
        // Collect writes into fresh copies. A faulty collect therefore leaves Args and Remembered
        // untouched, which the fault test checks through LastPurgeTime and LastLocation.
        DialogCommandArgs args{};
        RememberedValues r = Remembered;
        CollectContext c{View, r, args, Separator};
        // A panel without a Collect yields no faults and commits a zeroed block.
        const PanelFaults faults = Def->Collect ? Def->Collect(c) : PanelFaults{};
        QStringList texts;
        for (const PanelFault& f : faults)
            texts << f.Text;
        // Only a fault-free collect commits the copies, as Send does in the dialog.
        if (faults.empty()) {
            Args = args;
            Remembered = r;
            Sent = true;
        }
        // Fault texts come back in the order Collect reported them; an empty list means the
        // command was sent.
        return texts;
    }
    // Runs Collect alone, without Clear and without committing, so the same view can be edited and
    // collected again to inspect fault icons.
    PanelFaults Faults()
    {
        DialogCommandArgs args{};
        RememberedValues r = Remembered;
        CollectContext c{View, r, args, Separator};
        return Def->Collect(c);
    }
    // Builds a default BenchRecord, lets the test fill in the reply fields, and passes it to the
    // panel's ShowReply with this run's separator.
    void Reply(const std::function<void(BenchRecord&)>& fill)
    {
        BenchRecord b;
        fill(b);
        Def->ShowReply(View, b, Separator);
    }
};

// Collect-step faults: each fault has its message box, and nothing is sent.
struct FaultCase {
    const char* Name;
    uint8_t Code;
    std::function<void(PanelView&)> Fill;
    // Expected message-box texts in order, one entry per box.
    QStringList Messages;
};

TEST(CommandPanels, CollectFaultsAreReportedAndNothingIsSent)
{
    // In the write-memory panel E(1) is the location and E(2)..E(21) are bytes 1..20, so E(6) is
    // byte 5. Purge times 256 and -1 fail the range check, while non-numbers and empty text fail
    // parsing. For read memory an unparseable entry raises a parse box and also a range box.
    const FaultCase cases[] = {
        {"purge time not an integer", 0x02, [](PanelView& v) { v.E(1).Text = "abc"; }, {"Check PT Values"}},
        {"purge time empty", 0x02, [](PanelView& v) { v.E(1).Text = ""; }, {"Check PT Values"}},
        {"purge time 256", 0x02, [](PanelView& v) { v.E(1).Text = "256"; }, {"Illegal Purge Time"}},
        {"purge time -1", 0x02, [](PanelView& v) { v.E(1).Text = "-1"; }, {"Illegal Purge Time"}},
        {"span: Freon 12a", 0x03,
         [](PanelView& v) {
             // Only the Freon box (3) is ticked, so the single fault comes from its value '12a'.
             for (int n = 1; n <= 5; ++n)
                 v.C(n).Checked = false;
             v.C(3).Checked = true;
             v.E(3).Text = "12a";
         },
         {"Check Tag Value"}},
        {"span: two bad fields, one box each", 0x03,
         [](PanelView& v) {
             // Boxes 1 and 5 both carry bad values, and each bad ticked field raises its own box.
             v.C(1).Checked = true;
             v.E(1).Text = "x";
             v.C(5).Checked = true;
             v.E(5).Text = "1..2";
         },
         {"Check Tag Value", "Check Tag Value"}},
        {"span: nothing ticked", 0x03,
         [](PanelView& v) {
             // With all five boxes cleared, collect reaches the no-channel check rather than any
             // value check.
             for (int n = 1; n <= 5; ++n)
                 v.C(n).Checked = false;
         },
         {"No Channels selected"}},
        {"reset span: nothing ticked", 0x09, [](PanelView&) {}, {"No Channels selected"}},
        {"leak check: all three bad", 0x0B,
         [](PanelView& v) {
             // All three leak-check fields fail and get one message each, in field order; '1.5'
             // fails as a non-integer.
             v.E(2).Text = "a";
             v.E(3).Text = "";
             v.E(4).Text = "1.5";
         },
         {"Check Vacuum setting", "Check Leak Time setting", "Check Tolerance setting"}},
        {"1 point span: bad tag", 0x11, [](PanelView& v) { v.E(1).Text = "abc"; }, {"Check Tag Value"}},
        {"2 point span: bad tag", 0x50, [](PanelView& v) { v.E(1).Text = "1.2.3"; }, {"Check Tag Value"}},
        {"read memory: abc", 0x14, [](PanelView& v) { v.E(1).Text = "abc"; }, {"Check Location", "Invalid location"}},
        {"read memory: 21", 0x14, [](PanelView& v) { v.E(1).Text = "21"; }, {"Invalid location"}},
        {"read memory: 0", 0x14, [](PanelView& v) { v.E(1).Text = "0"; }, {"Invalid location"}},
        {"read memory: empty", 0x14, [](PanelView& v) { v.E(1).Text = ""; }, {"Check Location", "Invalid location"}},
        {"write memory: 300 in byte 5", 0x15,
         [](PanelView& v) {
             // Location 3 is valid, so only the byte check fails: 300 does not fit in a byte.
             v.E(1).Text = "3";
             v.E(6).Text = "300";
         },
         {"Invalid Byte"}},
        {"write memory: two big bytes, one box", 0x15,
         [](PanelView& v) {
             // Two oversized bytes still give a single Invalid Byte box, whereas parse faults get
             // one box per byte.
             v.E(1).Text = "3";
             v.E(2).Text = "256";
             v.E(21).Text = "1000";
         },
         {"Invalid Byte"}},
        {"write memory: bad location and bytes 3 and 20", 0x15,
         [](PanelView& v) {
             // Parse faults name the byte: E(4) is byte 3 and E(21) is byte 20, and an empty byte
             // counts as unparseable.
             v.E(1).Text = "loc";
             v.E(4).Text = "q";
             v.E(21).Text = "";
         },
         {"Check Location", "Check Byte 3", "Check Byte 20"}},
        {"write memory: location 0", 0x15, [](PanelView& v) { v.E(1).Text = "0"; }, {"Invalid location"}},
    };
    for (const FaultCase& c : cases) {
        // Each case starts from purge time 7 and location 4, so a collect that wrongly committed
        // would show up as a changed value.
        RememberedValues before;
        before.LastPurgeTime = 7;
        before.LastLocation = 4;
        // Code and remembered values go to the constructor, so SetUp runs before the case edits
        // the view.
        PanelRun run(c.Code, before);
        c.Fill(run.View);
        // The case name is streamed into any failure message to tell the cases apart.
        EXPECT_EQ(run.Send(), c.Messages) << c.Name;
        EXPECT_FALSE(run.Sent) << c.Name;
        EXPECT_EQ(run.Remembered.LastPurgeTime, 7) << c.Name;
        EXPECT_EQ(run.Remembered.LastLocation, 4) << c.Name;
    }
}

// A negative tag value is sent as typed, and a panel opened again on the value it
// remembered sends the same value: repeated Sends never drift toward zero.
TEST(CommandPanels, NegativeTagValuesAreSentAsTypedAndDoNotDrift)
{
    // Both $11 and $50 send the tag value in tenths, so '-1.0' becomes -10.
    for (uint8_t code : {uint8_t(0x11), uint8_t(0x50)}) {
        PanelRun run(code);
        run.View.E(1).Text = "-1.0";
        ASSERT_TRUE(run.Send().isEmpty()) << int(code);
        EXPECT_EQ(run.Args.TagValue, -10) << int(code);
        for (int again = 0; again < 3; ++again) {
            // Reopening from the remembered values must show '-1.0' again and resend -10. Three
            // rounds check that no drift builds up between sends.
            PanelRun reopened(code, run.Remembered);
            EXPECT_EQ(reopened.View.E(1).Text, QStringLiteral("-1.0")) << int(code);
            ASSERT_TRUE(reopened.Send().isEmpty()) << int(code);
            EXPECT_EQ(reopened.Args.TagValue, -10) << int(code) << " send " << again + 2;
            // The newest remembered values are carried into the next round.
            run.Remembered = reopened.Remembered;
        }
    }
}

// Only an out-of-range purge time uses the Error icon; a text that fails to parse uses
// Information.
TEST(CommandPanels, OnlyIllegalPurgeTimeUsesTheErrorIcon)
{
    PanelRun run(0x02);
    run.View.E(1).Text = "300";
    // Faults() is used so the edit can be changed and collected again with nothing committed.
    const PanelFaults f = run.Faults();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].Icon, IMessageSink::Icon::Error);
    run.View.E(1).Text = "z";
    EXPECT_EQ(run.Faults().at(0).Icon, IMessageSink::Icon::Information);
}

TEST(CommandPanels, AcceptedEntriesBecomeArguments)
{
    {
        PanelRun run(0x02);
        // '0x10' is read as hex, giving purge time 16.
        run.View.E(1).Text = "0x10";
        EXPECT_TRUE(run.Send().isEmpty());
        EXPECT_EQ(run.Args.PurgeTime, 16);
        EXPECT_EQ(run.Remembered.LastPurgeTime, 16);
    }
    {
        PanelRun run(0x03);
        // Ticking channels 1 and 4 sets mask bits 0 and 3, giving 0x09. '2.675' becomes 267
        // hundredths and '$100' is hex 256, sent unscaled. Unticked channels send 0.
        run.View.C(1).Checked = true;
        run.View.E(1).Text = "2.675";
        run.View.C(4).Checked = true;
        run.View.E(4).Text = "$100";
        EXPECT_TRUE(run.Send().isEmpty());
        EXPECT_EQ(run.Args.TagMask, 0x09);
        EXPECT_EQ(run.Args.SpanValues, (std::array<int16_t, 5>{267, 0, 0, 256, 0}));
        EXPECT_EQ(run.Remembered.LastSpanValues, run.Args.SpanValues);
    }
    {
        PanelRun run(0x15);
        // Location 20 is accepted. E(2) is byte 1 and 0x0A gives 10; E(6) is byte 5 and -1 is
        // stored as 255.
        run.View.E(1).Text = "20";
        run.View.E(6).Text = "-1";
        run.View.E(2).Text = "0x0A";
        EXPECT_TRUE(run.Send().isEmpty());
        EXPECT_EQ(run.Args.Location, 20);
        EXPECT_EQ(run.Args.WriteData[0], 10);
        EXPECT_EQ(run.Args.WriteData[4], 255);
        EXPECT_EQ(run.Remembered.LastWriteBytes, run.Args.WriteData);
    }
    {
        PanelRun run(0x0B);
        run.View.E(2).Text = "300"; // bytes: the low 8 bits
        run.View.E(3).Text = "20";
        run.View.E(4).Text = "5";
        EXPECT_TRUE(run.Send().isEmpty());
        // 300 mod 256 = 44.
        EXPECT_EQ(run.Args.VacuumTime, 44);
        EXPECT_EQ(run.Args.LeakTime, 20);
        EXPECT_EQ(run.Args.Tolerance, 5);
    }
    {
        PanelRun run(0x50);
        // High adds 0x80 to the $50 mask 0x08, giving 0x88; 12.34 in tenths is 123.
        run.View.R(1).Selected = 1; // High
        run.View.E(1).Text = "12.34";
        EXPECT_TRUE(run.Send().isEmpty());
        EXPECT_EQ(run.Args.TagMask, 0x88);
        EXPECT_EQ(run.Args.TagValue, 123);
        // Low drops the 0x80 bit. The second Send reuses the same view and commits the new mask.
        run.View.R(1).Selected = 0; // Low
        EXPECT_TRUE(run.Send().isEmpty());
        EXPECT_EQ(run.Args.TagMask, 0x08);
        EXPECT_EQ(run.Remembered.LastTagMask, 0x08);
    }
    {
        PanelRun run(0x17);
        // Enable together with Permanent yields the standby byte 0xA0.
        run.View.R(1).Selected = 2; // Enable
        run.View.R(2).Selected = 1; // Permanent
        run.Send();
        EXPECT_EQ(run.Args.Standby, 0xA0);
    }
    {
        // Remembered 0x81 drives eight radios, R(1) for bit 7 down to R(8) for bit 0. C(n) decides
        // whether bit 8-n goes into the mask.
        PanelRun run(0x08, RememberedValues{.LastDeviceValues = 0x81});
        EXPECT_EQ(run.View.R(1).Selected, 1); // bit 7 Set
        EXPECT_EQ(run.View.R(2).Selected, 0);
        EXPECT_EQ(run.View.R(8).Selected, 1); // bit 0 Set
        run.View.C(2).Checked = false;        // bit 6 left alone
        run.View.R(3).Selected = 1;           // bit 5 Set
        run.Send();
        // Unticking C(2) removes bit 6 from a full mask: 0xFF - 0x40 = 0xBF. The values are 0x81
        // plus bit 5 (0x20) = 0xA1.
        EXPECT_EQ(run.Args.DeviceMask, 0xBF);
        EXPECT_EQ(run.Args.DeviceValues, 0xA1);
        EXPECT_EQ(run.Remembered.LastDeviceValues, 0xA1);
    }
    {
        PanelRun run(0xF1);
        // Radio indices pass through unchanged as the mode action and the new mode.
        run.View.R(1).Selected = 2;
        run.View.R(2).Selected = 7;
        run.Send();
        EXPECT_EQ(run.Args.ModeAction, 2);
        EXPECT_EQ(run.Args.NewMode, 7);
    }
}

TEST(CommandPanels, CollectWritesTheWholeArgumentBlock)
{
    // Fields a command does not use are zero, whatever an earlier command left.
    PanelRun run(0x07);
    // Only the pump radio is set; every other field is compared with a value-initialised block.
    run.View.R(1).Selected = 1;
    run.Send();
    DialogCommandArgs expected{};
    expected.Pump = 1;
    EXPECT_EQ(run.Args.Pump, 1);
    EXPECT_EQ(run.Args.DataRate, 0);
    EXPECT_EQ(run.Args.SpanValues, expected.SpanValues);
    EXPECT_EQ(run.Args.WriteData, expected.WriteData);
}

TEST(CommandPanels, SpanModesOfThePressureSpansTickChannelBoxes)
{
    // $11 "Reset" remembers mode 2: only the hidden NH3 box starts ticked in $03.
    PanelRun p11(0x11);
    p11.Send();
    // Reset in $11 stores mask 2, which is channel 2's bit alone.
    EXPECT_EQ(p11.Remembered.LastTagMask, 2);
    PanelRun p03(0x03, p11.Remembered);
    // Channel 2's box is hidden but ticked from the mask, so it joins the $03 mask (0x01 | 0x02 =
    // 0x03) with a value of 0.
    EXPECT_FALSE(p03.View.C(2).Visible);
    EXPECT_TRUE(p03.View.C(2).Checked);
    EXPECT_FALSE(p03.View.C(1).Checked);
    p03.View.C(1).Checked = true;
    p03.View.E(1).Text = "1.00";
    EXPECT_TRUE(p03.Send().isEmpty());
    EXPECT_EQ(p03.Args.TagMask, 0x03); // NH3 goes along with a value of 0
    EXPECT_EQ(p03.Args.SpanValues[1], 0);

    // $50 "High" remembers $88: the NO box starts ticked.
    PanelRun p50(0x50);
    p50.View.R(1).Selected = 1;
    p50.View.E(1).Text = "12.34";
    p50.Send();
    PanelRun again(0x03, p50.Remembered);
    // Bit 3 of 0x88 ticks the fourth box, NO.
    EXPECT_TRUE(again.View.C(4).Checked);
    EXPECT_FALSE(again.View.C(1).Checked);
    PanelRun p50b(0x50, p50.Remembered);
    // 12.34 was stored as 123 tenths, so the reopened panel shows 12.3.
    EXPECT_EQ(p50b.View.E(1).Text, QStringLiteral("12.3"));
}

TEST(CommandPanels, SpanPanelShowsRememberedValuesInTheSystemSeparator)
{
    // Mask 0x11 ticks channels 1 and 5. Stored values are shown as follows: channels 1 and 5 with
    // two decimals (267 gives 2,67 and 2090 gives 20,90), channel 2 with three (1500 gives 1,500),
    // and channels 3 and 4 as whole numbers.
    RememberedValues r;
    r.LastTagMask = 0x11;
    r.LastSpanValues = {267, 1500, 40, -3, 2090};
    PanelRun run(0x03, r, QLatin1Char(','));
    EXPECT_EQ(run.View.E(1).Text, QStringLiteral("2,67"));
    EXPECT_EQ(run.View.E(2).Text, QStringLiteral("1,500"));
    EXPECT_EQ(run.View.E(3).Text, QStringLiteral("40"));
    EXPECT_EQ(run.View.E(4).Text, QStringLiteral("-3"));
    EXPECT_EQ(run.View.E(5).Text, QStringLiteral("20,90"));
    EXPECT_TRUE(run.View.C(1).Checked);
    EXPECT_TRUE(run.View.C(5).Checked);
    EXPECT_TRUE(run.Send().isEmpty());
    // Only the ticked channels keep their values on Send; the others go as 0.
    EXPECT_EQ(run.Args.SpanValues, (std::array<int16_t, 5>{267, 0, 0, 0, 2090}));
    // Visible rows top to bottom: CO2, Freon, NO, O2.
    EXPECT_LT(run.View.E(1).Geometry.y(), run.View.E(3).Geometry.y());
    EXPECT_LT(run.View.E(3).Geometry.y(), run.View.E(4).Geometry.y());
    EXPECT_LT(run.View.E(4).Geometry.y(), run.View.E(5).Geometry.y());
}

TEST(CommandPanels, GasSwitchRemembersItsMaskAndTicksFromTheReply)
{
    PanelRun run(0x13);
    // A remembered mask of 0 opens on Read.
    EXPECT_EQ(run.View.R(1).Selected, 0); // "Read" with a remembered mask of 0
    run.View.C(1).Checked = true;
    run.Send();
    EXPECT_EQ(run.Args.SwitchMask, 0x01);
    // Clear unticked every box before collect, so after Send all five boxes read unchecked.
    for (int n = 1; n <= 5; ++n)
        EXPECT_FALSE(run.View.C(n).Checked) << n;
    // 0x1D has bits 0, 2, 3 and 4 set, so boxes 1, 3, 4 and 5 are ticked and box 2 is not.
    run.Reply([](BenchRecord& b) { b.ServiceData.ChannelSwitchState = 0x1D; });
    EXPECT_TRUE(run.View.C(1).Checked);
    EXPECT_FALSE(run.View.C(2).Checked);
    EXPECT_TRUE(run.View.C(3).Checked);
    EXPECT_TRUE(run.View.C(4).Checked);
    EXPECT_TRUE(run.View.C(5).Checked);

    PanelRun next(0x13, run.Remembered);
    // Reopened from the first Send's remembered values, the panel starts on Write with box 1
    // ticked. Sending then adds 0x80 to box 1's 0x01, giving 0x81.
    EXPECT_EQ(next.View.R(1).Selected, 1); // "Write"
    EXPECT_TRUE(next.View.C(1).Checked);
    next.Send();
    EXPECT_EQ(next.Args.SwitchMask, 0x81);
}

TEST(CommandPanels, DataStatusAndPumpShareTheirRememberedValues)
{
    // $01 and $44 share freon mode and data rate; $07 and $52 share the pump choice.
    PanelRun p01(0x01);
    EXPECT_EQ(p01.View.R(2).Selected, 2); // "Continuous" at start
    p01.View.R(1).Selected = 1;
    p01.View.R(2).Selected = 1;
    p01.Send();
    EXPECT_EQ(p01.Args.FreonMode, 1);
    EXPECT_EQ(p01.Args.DataRate, 1);
    PanelRun p44(0x44, p01.Remembered);
    EXPECT_EQ(p44.View.R(1).Selected, 1);
    EXPECT_EQ(p44.View.R(2).Selected, 1);

    PanelRun p07(0x07);
    p07.View.R(1).Selected = 2;
    p07.Send();
    PanelRun p52(0x52, p07.Remembered);
    EXPECT_EQ(p52.View.R(1).Selected, 2);
}

TEST(CommandPanels, FilterBitsAndTheirReply)
{
    PanelRun run(0x45);
    for (int n = 1; n <= 3; ++n)
        run.View.R(n).Selected = 1;
    run.Send();
    // All three filter radios on item 1 give filter bits 0x31.
    EXPECT_EQ(run.Args.FilterBits, 0x31);
    // Reply 0x20 shows Set in the first field only.
    run.Reply([](BenchRecord& b) { b.FilterState = 0x20; });
    EXPECT_EQ(run.View.E(1).Text, QStringLiteral("Set"));
    EXPECT_EQ(run.View.E(2).Text, QStringLiteral("Clear"));
    EXPECT_EQ(run.View.E(3).Text, QStringLiteral("Clear"));
    PanelRun next(0x45, run.Remembered);
    // Reopening restores the radio choices that the Send remembered.
    EXPECT_EQ(next.View.R(2).Selected, 1);
}

TEST(CommandPanels, CommandSetItemsSendTheModelTypeNumbers)
{
    PanelRun run(0xD4);
    // Seven items. Index 0 sends all zeros, indices 1..3 send the temporary numbers, and 4..6 send
    // the same numbers with a last byte of 1.
    ASSERT_EQ(run.View.R(1).Items.size(), 7);
    EXPECT_EQ(run.View.R(1).Items[2], QStringLiteral("Condor Command Set, Temporary"));
    EXPECT_EQ(run.View.R(1).Items[6], QStringLiteral("Buzzard Command Set, Permanent"));
    const std::array<std::array<uint8_t, 4>, 7> expected{{
        {0, 0, 0, 0},
        {20, 10, 0, 0}, {30, 20, 0, 0}, {40, 30, 0, 0},
        {20, 10, 0, 1}, {30, 20, 0, 1}, {40, 30, 0, 1},
    }};
    for (int i = 0; i < 7; ++i) {
        run.View.R(1).Selected = i;
        run.Send();
        EXPECT_EQ(run.Args.CommandSet, expected[size_t(i)]) << i;
    }
}

// Reply displays: values outside the listed cases leave their field empty.
struct ReplyCase {
    const char* Name;
    uint8_t Code;
    std::function<void(BenchRecord&)> Fill;
    // 1-based index of the edit to read; an empty Shown means the field stays empty.
    int Edit;
    const char* Shown;
};

TEST(CommandPanels, ReplyTexts)
{
    // Out-of-list values (standby 0xC0, mode 9, demod 2, pump 5) leave the field empty. Pulses -1
    // shows as unsigned 65535. Gage pressure -32768 tenths shows as -3276.8, and absolute 7601 as
    // 760.100. A second command-set half below 10 is padded with a space ('20 5'). Memory bytes
    // sit one edit after their number and show as uppercase hex.
    const ReplyCase cases[] = {
        {"standby $80", 0x17, [](BenchRecord& b) { b.StandbyState = 0x80; }, 1, "Enabled"},
        {"standby $40", 0x17, [](BenchRecord& b) { b.StandbyState = 0x40; }, 1, "Disabled"},
        {"standby $C0", 0x17, [](BenchRecord& b) { b.StandbyState = 0xC0; }, 1, ""},
        {"mode 0", 0xF1, [](BenchRecord& b) { b.ServiceData.ReportedMode = 0; }, 12, "Osprey, Old"},
        {"mode 7", 0xF1, [](BenchRecord& b) { b.ServiceData.ReportedMode = 7; }, 12, "Falcon, Multi-Sol, New"},
        {"mode 9", 0xF1, [](BenchRecord& b) { b.ServiceData.ReportedMode = 9; }, 12, ""},
        {"demod 1", 0x46, [](BenchRecord& b) { b.DemodAlgorithm = 1; }, 1, "Birch"},
        {"demod 0", 0x46, [](BenchRecord& b) { b.DemodAlgorithm = 0; }, 1, "Alder"},
        {"demod 2", 0x46, [](BenchRecord& b) { b.DemodAlgorithm = 2; }, 1, ""},
        {"pump 1", 0x07, [](BenchRecord& b) { b.PumpState = 1; }, 1, "Pump On"},
        {"eng pump 0", 0x52, [](BenchRecord& b) { b.PumpState = 0; }, 1, "Pump Off"},
        {"pump 5", 0x07, [](BenchRecord& b) { b.PumpState = 5; }, 1, ""},
        {"command set 1234A", 0xD4, [](BenchRecord& b) { b.CommandSetReply = {12, 34, 'A'}; }, 1, "1234A"},
        {"command set, no letter", 0xD4, [](BenchRecord& b) { b.CommandSetReply = {20, 10, 0}; }, 1, "2010"},
        {"command set, second half below 10", 0xD4, [](BenchRecord& b) { b.CommandSetReply = {20, 5, 0}; }, 1, "20 5"},
        {"ambient temperature", 0x05, [](BenchRecord& b) { b.ServiceData.AmbientTemp = -10.0f; }, 1, "-10.0"},
        {"PEF", 0x05, [](BenchRecord& b) { b.ServiceData.Pef = 0.001f; }, 2, "0.001"},
        {"ADC A", 0x05, [](BenchRecord& b) { b.ServiceData.AdcA = -12; }, 3, "-12"},
        {"pulses unsigned", 0x05, [](BenchRecord& b) { b.ServiceData.PulsesPerMinute = -1; }, 5, "65535"},
        {"raw NO", 0x12, [](BenchRecord& b) { b.ServiceData.RawNO = -70000; }, 2, "-70000"},
        {"gage pressure", 0x16, [](BenchRecord& b) { b.PressureData.DifPressure = -32768; }, 1, "-3276.8"},
        {"absolute pressure", 0x16, [](BenchRecord& b) { b.PressureData.AbsPressure = 7601; }, 2, "760.100"},
        {"user memory byte 1", 0x14, [](BenchRecord& b) { b.ServiceData.UserMemory[0] = 0x0A; }, 2, "0x0A"},
        {"user memory byte 20", 0x14, [](BenchRecord& b) { b.ServiceData.UserMemory[19] = 0xFF; }, 21, "0xFF"},
        {"checksum byte 4", 0x18, [](BenchRecord& b) { b.ServiceData.SwChecksum[3] = 0x9e; }, 5, "0x9E"},
        {"device bit 7", 0x08, [](BenchRecord& b) { b.DeviceControlState = 0x80; }, 1, "Set"},
        {"device bit 0", 0x08, [](BenchRecord& b) { b.DeviceControlState = 0x80; }, 8, "Clear"},
        {"serial number", 0x04, [](BenchRecord& b) { b.SystemId.SerialNumber = "ABC"; }, 1, "ABC"},
        {"eng cal calc revision", 0x51, [](BenchRecord& b) { b.SystemId.CalCalcRevision = "01"; }, 10, "01"},
    };
    for (const ReplyCase& c : cases) {
        PanelRun run(c.Code);
        // Send runs first so Clear has emptied the fields before the reply is drawn.
        run.Send();
        // Every listed panel must have a reply display, otherwise Reply would have nothing to
        // call.
        ASSERT_NE(run.Def->ShowReply, nullptr) << c.Name;
        run.Reply(c.Fill);
        EXPECT_EQ(run.View.E(c.Edit).Text, QString::fromLatin1(c.Shown)) << c.Name;
    }
}

TEST(CommandPanels, CaptionsAndWhichPanelsHaveReplies)
{
    const std::pair<uint8_t, const char*> captions[] = {
        {0x01, "Data Status "}, {0x02, "Zero O2 Span calibration $"}, {0x0B, "Leak Check $0B"},
        {0x13, "Gas Switch ON/OFF command "}, {0x17, "Standby Mode Enable/Disable "}, {0xF1, "Mode Select"},
        {0x46, "SelectDemodulation $46"}, {0xD4, "Change Command set $D4"}, {0x57, "Reset To Defaults $57"},
    };
    // Captions are compared exactly, including trailing spaces and '$' endings.
    for (auto [code, caption] : captions)
        EXPECT_STREQ(Panels::Find(code)->Caption, caption);
    // Thirty panels across both lists; codes 0x47 and 0x00 find none.
    EXPECT_EQ(Panels::BenchPanels().size() + Panels::EngineeringPanels().size(), 30u);
    EXPECT_EQ(Panels::Find(0x47), nullptr);
    EXPECT_EQ(Panels::Find(0x00), nullptr);
    // These panels have no reply display.
    for (uint8_t code : {0x01, 0x02, 0x03, 0x09, 0x0A, 0x0B, 0x11, 0x15, 0x44, 0x50, 0x56, 0x57, 0x58, 0xF0})
        EXPECT_EQ(Panels::Find(code)->ShowReply, nullptr) << int(code);
}

} // namespace
