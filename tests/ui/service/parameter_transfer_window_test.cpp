// The parameter editor and the upload/download window against two simulated
// benches over ptys: the windows, the link and the serial ports as the program
// runs them, with the main window's poll tick played by the test.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cstdio>
#include <deque>

#include "ui/common/bench_buttons.h"
#include "ui/service/bench_file_rows.h"
#include "ui/service/parameter_transfer_window.h"
#include "link/com_port.h"
#include "support/fake_host.h"
#include "ui/service/parameter_editor.h"
#include "support/pty_fixture.h"
#include "support/sim_ports_fixture.h"
#include "scripted_service_dialogs.h"
#include "sim/sim_server.h"
#include "link/ticks.h"

namespace {

// Runs the parameter editor and the upload/download window against two simulated benches. The
// fixture starts the benches, switches on benches 0 and 1 in a FakeHost, and builds the editor and
// then the window, which is handed the editor. Tests drive the real widgets: a bench box, a file
// edit, the last-parameter edit, a direction radio and OK. They then poll until OK is enabled
// again, which is what Running() treats as the end of a transfer. The link clock is elapsed time
// plus OffsetMs, so a test can push it past reply deadlines without waiting.
class ParamSimTest : public ::testing::Test {
protected:
    DevicesFolder Devices;
    QTemporaryDir Dir;
    SimulatedPorts Sim;
    FakeHost Host;
    ScriptedServiceDialogs Dialogs;
    std::unique_ptr<ParameterEditor> Editor;
    std::unique_ptr<ParameterTransferWindow> Window;
    QElapsedTimer Clock;
    int64_t OffsetMs = 0;

    void SetUp() override
    {
        // Points HALYARD_DRIVE_C into the temporary directory before anything is built; TearDown
        // unsets it so later tests do not inherit it.
        qputenv("HALYARD_DRIVE_C", Dir.filePath(QStringLiteral("drive_c")).toLocal8Bit());
        Clock.start();
        // The link's tick source becomes real elapsed time plus OffsetMs; TearDown hands back an
        // empty function so no later test keeps a lambda on this destroyed fixture.
        Ticks::SetClock([this] { return Clock.elapsed() + OffsetMs; });
        // Two benches are started; the Configure hook runs on their config first, which lets a
        // subclass such as the line-rate test change the baud.
        Sim.Start(Host.TheLink, Devices.Path(), 2, [this](sim::SimServerConfig& c) { Configure(c); });
        // A failed assertion inside Start leaves the windows unbuilt; TearDown still resets null
        // pointers and stops the simulator.
        if (HasFatalFailure())
            return;
        // Benches 0 and 1 are on and benches 2 and 3 are off, so only the first two bench boxes
        // can be enabled once the selections below are refreshed.
        Host.SwitchedOn = {true, true, false, false};
        Host.TheLink.SetBenchStates(&Host);

        Editor = std::make_unique<ParameterEditor>(Host, Dir.filePath(QStringLiteral("ParamLst.c")));
        Window = std::make_unique<ParameterTransferWindow>(Host, Editor.get());
        Window->Dialogs = &Dialogs;
        Window->Transfer().TimerMs = 1; // the 100 ms pace is not what is tested here
        Window->Transfer().TracePath = Dir.filePath(QStringLiteral("tryfile.txt"));
        // Both selections are refreshed after the switch states are set, so each widget sees
        // benches 0 and 1 as available.
        Editor->UpdateBenchSelection();
        Window->UpdateBenchSelection();
        Window->show();
    }
    virtual void Configure(sim::SimServerConfig&) {}
    void TearDown() override
    {
        // The window goes first because it was given a raw pointer to the editor; the simulator is
        // stopped only after neither can touch the ports.
        Window.reset();
        Editor.reset();
        Sim.Stop();
        Ticks::SetClock({});
        qunsetenv("HALYARD_DRIVE_C");
    }

    sim::SimBench& Bench(int k) { return Sim.Bench(k); }
    QString File(const char* name) { return Dir.filePath(QString::fromLatin1(name)); }
    QString State() { return Window->StateEdit->text(); }
    bool Running() { return !Window->OKBtn->isEnabled(); }
    void OnlyBench(int k)
    {
        // Every box is cleared except box k, and box k is checked only if it is enabled; for k = 2
        // no bench ends up selected.
        for (int i = 0; i < 4; ++i)
            Window->Benches->BenchBox[size_t(i)]->setChecked(i == k && Window->Benches->BenchBox[size_t(i)]->isEnabled());
    }
    void StartUpload(int k, const QString& file, const char* last)
    {
        OnlyBench(k);
        Window->Benches->FileEdit[size_t(k)]->setText(file);
        Window->NumParamEdit->setText(QString::fromLatin1(last));
        Window->UploadRadio->setChecked(true);
        Window->OKBtn->click();
    }
    void StartDownload(int k, const QString& file)
    {
        OnlyBench(k);
        // The scripted dialog hands this path back when the row's Open button asks for a file.
        Dialogs.Paths.push_back(file);
        Window->Benches->OpenButton[size_t(k)]->click();
        Window->DownloadRadio->setChecked(true);
        Window->OKBtn->click();
    }
    bool WaitForEnd(int ms) { return WaitFor([this] { return !Running(); }, ms); }
    void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(ParamSimTest, EditorReadsWritesStoresAndLoadsOneParameter)
{
    Editor->BenchGroup->Button[0]->click();
    ASSERT_EQ(Editor->SelectedBench(), 0);
    sim::SimParameterStore& p = Bench(0).Parameters();
    // Flash is captured first so the next check can prove that Write changed only RAM.
    const std::string flashBefore = p.Flash(12);

    Editor->ParamNumberEdit->setText(QStringLiteral("12"));
    Editor->ValueText->setPlainText(QStringLiteral("4.250"));
    Editor->WriteBtn->click();
    ASSERT_TRUE(WaitFor([&] { return p.Ram(12) == "4.25"; }));
    EXPECT_EQ(p.Flash(12), flashBefore);
    // Waits until the button's state matches the editor's FlashStoreAllowed; it is then forced on
    // so Store is exercised either way.
    ASSERT_TRUE(WaitFor([&] { return Editor->StoreBtn->isEnabled() == Editor->FlashStoreAllowed; }));

    Editor->StoreBtn->setEnabled(true);
    Editor->StoreBtn->click();
    ASSERT_TRUE(WaitFor([&] { return p.Flash(12) == "4.25"; }));

    Editor->ValueText->setPlainText(QStringLiteral("9"));
    Editor->WriteBtn->click();
    ASSERT_TRUE(WaitFor([&] { return p.Ram(12) == "9"; }));

    // Load brings flash back into RAM and the editor reads it back on its own.
    Editor->LoadBtn->click();
    ASSERT_TRUE(WaitFor([&] { return Editor->ValueText->toPlainText() == QStringLiteral("4.25"); }));
    EXPECT_EQ(p.Ram(12), "4.25");

    Editor->ReadButton->click();
    // Read first empties the value box, and the reply fills it in later.
    EXPECT_TRUE(Editor->ValueText->toPlainText().isEmpty());
    ASSERT_TRUE(WaitFor([&] { return Editor->ValueText->toPlainText() == QStringLiteral("4.25"); }));
    EXPECT_EQ(Editor->LastParamText(), QByteArray("4.25"));
}

TEST_F(ParamSimTest, UploadOneBenchAndDownloadItIntoAnother)
{
    // The two flash images must differ at the start, so the equality at the end shows a real copy.
    ASSERT_NE(Bench(0).Parameters().FlashImage(), Bench(1).Parameters().FlashImage());
    StartUpload(0, File("bench1.CAL"), "abc");
    // The non-number "abc" in the last-parameter field comes back as 400.
    EXPECT_EQ(Window->NumParamEdit->text(), QStringLiteral("400"));
    EXPECT_EQ(State(), QStringLiteral("Upload in progress"));
    ASSERT_TRUE(WaitForEnd(120000)) << qPrintable(State());
    // The window's text starts with a space and has two spaces between the words.
    EXPECT_EQ(State(), QStringLiteral(" Successful  Upload"));

    StartDownload(1, File("bench1.CAL"));
    // After Open, the row shows only the file name, not the full path.
    EXPECT_EQ(Window->Benches->FileEdit[1]->text(), QStringLiteral("bench1.CAL"));
    ASSERT_TRUE(WaitForEnd(240000)) << qPrintable(State());
    EXPECT_EQ(State(), QStringLiteral(" Successful  Download"));
    EXPECT_EQ(Bench(1).Parameters().FlashImage(), Bench(0).Parameters().FlashImage());
}

TEST_F(ParamSimTest, ReadBackThatDiffersEndsTheDownload)
{
    // A one-parameter file asking parameter 5 to hold 1.50.
    WriteFile(File("in.CAL"), "// 5 P \n  1.50 \n");
    StartDownload(0, File("in.CAL"));
    ASSERT_TRUE(WaitForEnd(20000)) << qPrintable(State());
    EXPECT_EQ(State(), QStringLiteral("Error  Download Fail 1 Param write != Param Read "));
    // The bench never sent a 0x54 reply, so the download stopped before reaching that step.
    EXPECT_EQ(Bench(0).RepliesSent(0x54), 0);
}

TEST_F(ParamSimTest, RefusalReasonTwoIsSkippedAndReasonOneStops)
{
    // A refusal with reason 2 on parameter 7 is expected to leave only that parameter out of the
    // file.
    Bench(0).Faults().nakParameter[7] = 2;
    StartUpload(0, File("b.CAL"), "10");
    ASSERT_TRUE(WaitForEnd(20000)) << qPrintable(State());
    EXPECT_EQ(State(), QStringLiteral(" Successful  Upload"));
    QFile f(File("b.CAL"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("// 6 "));
    EXPECT_FALSE(text.contains("// 7 "));
    EXPECT_TRUE(text.contains("// 8 "));
    EXPECT_TRUE(text.contains("// 10 "));
    f.close();

    // A refusal with reason 1 on parameter 3 ends the upload. b.CAL already exists from the first
    // half, so the overwrite question is asked once and answered yes.
    Bench(0).Faults().nakParameter[3] = 1;
    Dialogs.Answers = {true};
    StartUpload(0, File("b.CAL"), "10");
    ASSERT_TRUE(WaitForEnd(20000)) << qPrintable(State());
    EXPECT_EQ(State(), QStringLiteral("Error  Upload Fail 1 Nak command $ 55 01"));
    EXPECT_EQ(Dialogs.Questions, QStringList{QStringLiteral("File Exists! Overwrite?")});
}

TEST_F(ParamSimTest, BenchThatStopsAnsweringTimesOut)
{
    // Answers the load of parameter 0 and the editor's read-back of it; the procedure's own read goes unanswered.
    Bench(0).Faults().silentFromParamRequest = 3;
    StartUpload(0, File("b.CAL"), "10");
    ASSERT_TRUE(WaitFor([this] { return Bench(0).ParameterRequests() >= 3; }));
    // The main window's poll tick, with the link clock moved past each request's reply time.
    for (int i = 0; i < 30 && Running(); ++i) {
        // Each pass moves the link clock 2100 ms and calls the timeout check as the main window's
        // tick would, then spins 20 ms so the retry can go out. At most 30 passes are made, which
        // stops the loop if the window never gives up.
        OffsetMs += 2100;
        Host.TheLink.CheckReplyTimeouts();
        SpinFor(20);
    }
    EXPECT_EQ(State(), QStringLiteral("Error  Upload Fail 1 Timeout command $ 49"));
    EXPECT_EQ(Bench(0).ParameterRequests(), 2 + 11) << "the read tried eleven times, then nothing more";
}

TEST_F(ParamSimTest, OverwriteAnsweredNoKeepsTheFile)
{
    // b.CAL is written before the upload so that it already exists; answering no must abort before
    // any request reaches the bench.
    WriteFile(File("b.CAL"), "keep");
    Dialogs.Answers = {false};
    StartUpload(0, File("b.CAL"), "10");
    ASSERT_TRUE(WaitForEnd(5000));
    EXPECT_EQ(State(), QStringLiteral("Aborted  Upload"));
    QFile f(File("b.CAL"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep"));
    EXPECT_EQ(Bench(0).ParameterRequests(), 0);
}

// Not a timed test: run by hand (--gtest_also_run_disabled_tests) to see what a
// whole-bench upload costs at the benches' own line rate, against the bytes on the wire.
class ParamSimLineRateTest : public ParamSimTest {
protected:
    // The benches run at their own line rate instead of the simulator's default.
    void Configure(sim::SimServerConfig& config) override { config.bench.baud = 19200; }
};

TEST_F(ParamSimLineRateTest, DISABLED_WholeBenchUploadAt19200Baud)
{
    // One pass uses the window's real step timer and one uses 1 ms, so the step pacing can be
    // compared against the time the bytes need on the wire.
    for (int timerMs : {ParamTransfer::kTimerMs, 1}) {
        // The logs are cleared so the byte count covers only this pass.
        Bench(0).ClearLogs();
        Bench(1).ClearLogs();
        Window->Transfer().TimerMs = timerMs;
        // The second pass finds whole.CAL from the first one and must say yes to overwriting it.
        Dialogs.Answers = {true};
        QElapsedTimer run;
        run.start();
        StartUpload(0, File("whole.CAL"), "400");
        ASSERT_TRUE(WaitForEnd(600000)) << qPrintable(State());
        const double seconds = double(run.elapsed()) / 1000.0;
        ASSERT_EQ(State(), QStringLiteral(" Successful  Upload"));
        // Bench 1's own traffic; the editor's read-back goes to the bench chosen there.
        size_t bytes = 0;
        for (const sim::SimRequestRecord& r : Bench(0).Requests())
            bytes += 4 + r.data.size(); // start, length, code, data, checksum
        for (const sim::SimReplyRecord& r : Bench(0).Replies())
            bytes += r.frame.size();
        for (const sim::SimRequestRecord& r : Bench(1).Requests())
            bytes += 4 + r.data.size();
        for (const sim::SimReplyRecord& r : Bench(1).Replies())
            bytes += r.frame.size();
        // Ten bit times per byte at 19200 baud; for example, 19200 bytes would take 10.0 s on the
        // wire.
        std::printf("step timer %d ms: %.1f s for 401 parameters, %zu bytes on the wire = %.1f s at 19200 baud\n", timerMs,
                    seconds, bytes, double(bytes) * 10.0 / 19200.0);
    }
}

} // namespace
