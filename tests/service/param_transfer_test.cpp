// The upload/download step machine against an in-memory bench: the test plays
// the link (replies, refusals, time-outs) and the 100 ms timer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <deque>
#include <map>
#include <set>
#include <unistd.h>

#include "link/command_slot.h"
#include "service/param_transfer.h"
#include "sim/sim_parameters.h"
#include "support/ack_frame.h"

namespace {

// Returns an empty array when the file cannot be opened, so a missing file shows up as a failed
// content check rather than an error in the helper.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One command the machine handed to the bench, kept so that tests can count it and so that it can
// be answered later.
struct Request {
    uint8_t Code;
    int Bench;
    int Number;
    std::vector<uint8_t> Text; // as handed to the encoder
};

// A view whose bench answers from a simulated parameter store.
struct BenchView : ParamTransfer::View, ParamTransfer::IRequests {
    // One simulated store per bench; the constructor builds each with a different number (10 to
    // 13).
    std::array<std::unique_ptr<sim::SimParameterStore>, 4> Stores;
    // Consulted only for loads (0x55), and only after the code-wide refusals and the list-length
    // check in Answer have let the request through.
    std::map<int, uint8_t> RefuseLoad;    // parameter -> reason
    std::map<uint8_t, uint8_t> RefuseCode; // code -> reason
    // Checked first in Answer, so a silent code becomes a time-out even if the same code is also
    // listed in RefuseCode.
    std::set<uint8_t> SilentCodes;
    // Replies to reads with only the first N bytes of the value (-1: whole).
    int ShortReadBytes = -1;
    // Parameter numbers each bench has; it refuses the others as invalid.
    std::array<int, 4> ListLength{401, 401, 401, 401};

    // Sent keeps every request for Count; Pending is drained as requests are answered, so a test
    // can clear Pending to drop requests the bench never answers.
    std::vector<Request> Sent;
    std::deque<Request> Pending;
    QStringList States;
    QString Parameter;
    bool StartEnabled = true, TimerOn = false;
    // Answers to the overwrite question, used front first; when the queue is empty the answer is
    // "no".
    std::deque<bool> OverwriteAnswers;
    int Questions = 0;
    // NowSeconds returns this, and nothing here advances it, so every call in a test sees the same
    // time unless the test changes it.
    int64_t Now = 1000;

    BenchView()
    {
        for (int k = 0; k < 4; ++k)
            Stores[size_t(k)] = std::make_unique<sim::SimParameterStore>(uint32_t(10 + k));
    }
    void ShowProcessState(const QString& text) override { States << text; }
    void ShowParameter(const QString& text) override { Parameter = text; }
    void SetStartEnabled(bool enabled) override { StartEnabled = enabled; }
    void StopTimer() override { TimerOn = false; }
    void StartTimer(int) override { TimerOn = true; }
    // Counts every question, including those asked when no answer is queued.
    bool AskOverwrite() override
    {
        ++Questions;
        if (OverwriteAnswers.empty())
            return false;
        const bool a = OverwriteAnswers.front();
        OverwriteAnswers.pop_front();
        return a;
    }
    // Names exist only for 0 to 400; any higher number gets an empty name.
    std::string ParamName(int n) override { return n <= 400 ? "P" + std::to_string(n) : std::string(); }
    int64_t NowSeconds() override { return Now; }
    // The text is copied only for writes, so tests can compare exactly the bytes handed over,
    // terminating zero included.
    void Queue(uint8_t code, int bench, int n, const uint8_t* text = nullptr, int length = 0)
    {
        Request r{code, bench, n, {}};
        if (text)
            r.Text.assign(text, text + length);
        Sent.push_back(r);
        Pending.push_back(r);
    }
    void SendLoad(int bench, uint16_t n) override { Queue(0x55, bench, n); }
    void SendRead(int bench, uint16_t n) override { Queue(0x49, bench, n); }
    void SendWrite(int bench, uint16_t n, const uint8_t* text, int length) override { Queue(0x48, bench, n, text, length); }
    void SendStore(int bench, uint16_t n) override { Queue(0x54, bench, n); }

    // Answers one request the way the link hands it to the machine.
    void Answer(ParamTransfer& t, const Request& r)
    {
        // Order of outcomes: silence, then a refusal for the whole code, then the bench's list
        // length, then the per-code behaviour.
        sim::SimParameterStore& s = *Stores[size_t(r.Bench)];
        if (SilentCodes.count(r.Code))
            return t.Timeout(r.Code);
        if (RefuseCode.count(r.Code))
            return t.Refusal(r.Code, RefuseCode[r.Code]);
        // Applies to every code; with a list length of 300, number 300 is refused as invalid while
        // 299 is still served.
        if (r.Number >= ListLength[size_t(r.Bench)])
            return t.Refusal(r.Code, ParamTransfer::kInvalidParameterNumber);
        switch (r.Code) {
        case 0x55:
            if (RefuseLoad.count(r.Number))
                return t.Refusal(0x55, RefuseLoad[r.Number]);
            // The load copies the value into RAM; the reply that follows is a 0x49 frame, not a
            // 0x55 acknowledgement.
            s.Load(r.Number);
            // The editor reads the loaded parameter back; that reply moves the machine.
            return t.Reply(AckFrame(0x49, s.Ram(r.Number)));
        case 0x49: {
            std::string text = s.Ram(r.Number);
            // Example: with ShortReadBytes 1, a stored "1,2" is answered as "1".
            if (ShortReadBytes >= 0)
                text = text.substr(0, size_t(ShortReadBytes));
            return t.Reply(AckFrame(0x49, text));
        }
        case 0x48: {
            // The write text runs up to its first zero byte, so "1,2,3" followed by a zero is
            // stored as "1,2,3".
            const std::string text(r.Text.begin(), std::find(r.Text.begin(), r.Text.end(), uint8_t(0)));
            s.Write(r.Number, text);
            return t.Reply(AckFrame(0x48));
        }
        default:
            // Any code not matched above is treated as a store of that number.
            s.Store(r.Number);
            return t.Reply(AckFrame(0x54));
        }
    }

    // Runs requests and timer ticks until the machine waits for nothing.
    void Run(ParamTransfer& t)
    {
        // Pending requests always go before timer ticks. The guard stops a machine that keeps
        // re-arming its timer or queueing requests forever.
        for (int guard = 0; guard < 200000; ++guard) {
            if (!Pending.empty()) {
                const Request r = Pending.front();
                Pending.pop_front();
                Answer(t, r);
            } else if (TimerOn) {
                // The flag is cleared before the tick, so the machine must call StartTimer again
                // to get another tick.
                TimerOn = false;
                t.TimerTick();
            } else {
                return;
            }
        }
        // FAIL only marks the test failed and returns from this helper; the test's own checks
        // still run afterwards.
        FAIL() << "the machine did not come to rest";
    }
    int Count(uint8_t code) const
    {
        return int(std::count_if(Sent.begin(), Sent.end(), [code](const Request& r) { return r.Code == code; }));
    }
};

// T takes View twice, as its view and as its request sink. View is declared before T, so it is
// built before T receives references to it.
struct TransferTest : ::testing::Test {
    QTemporaryDir Dir;
    BenchView View;
    ParamTransfer T{View, View};

    // Each test writes its trace into its own temporary folder.
    void SetUp() override { T.TracePath = Dir.filePath(QStringLiteral("tryfile.txt")); }
    QString File(const char* name) { return Dir.filePath(QString::fromLatin1(name)); }
    // Ticks exactly one bench and clears the file names of the others, then runs the machine to
    // rest.
    void Upload(int bench, const QString& file, int maxParam)
    {
        T.BenchFlags = {};
        T.BenchFlags[size_t(bench)] = true;
        T.ParamFileNames = {};
        T.ParamFileNames[size_t(bench)] = file;
        T.MaxParam = maxParam;
        // Start(false) starts an upload; Download below uses Start(true).
        T.Start(false);
        View.Run(T);
    }
    void Download(int bench, const QString& file)
    {
        T.BenchFlags = {};
        T.BenchFlags[size_t(bench)] = true;
        T.ParamFileNames = {};
        T.ParamFileNames[size_t(bench)] = file;
        T.Start(true);
        View.Run(T);
    }
    void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(TransferTest, UploadThenDownloadCopiesOneBenchIntoAnother)
{
    Upload(0, File("bench1.CAL"), 400);
    EXPECT_EQ(View.States.last(), QStringLiteral(" Successful  Upload"));
    EXPECT_TRUE(View.StartEnabled);
    EXPECT_EQ(T.TransferState, 0);

    Download(1, File("bench1.CAL"));
    EXPECT_EQ(View.States.last(), QStringLiteral(" Successful  Download"));
    EXPECT_EQ(View.Stores[1]->FlashImage(), View.Stores[0]->FlashImage());
    // The uploaded file covers the whole store, so the download ends in one store command per
    // parameter.
    EXPECT_EQ(View.Count(0x54), sim::SimParameterStore::kCount);
    EXPECT_FALSE(View.TimerOn);
}

TEST_F(TransferTest, UploadFileAndTraceHoldTheBenchTexts)
{
    // Writes the value to RAM and stores it.
    View.Stores[0]->Write(2, "1,2,3");
    View.Stores[0]->Store(2);
    Upload(0, File("b.CAL"), 2);
    const QByteArray file = ReadFile(File("b.CAL"));
    // In the file, each comma of the bench text is followed by a tab, the value line starts with
    // two spaces, and each line ends with a space before the newline.
    EXPECT_TRUE(file.contains("// 2 P2 \n  1,\t2,\t3 \n")) << file.constData();
    EXPECT_TRUE(file.startsWith("// 0 P0 \n"));
    const QByteArray trace = ReadFile(T.TracePath);
    EXPECT_TRUE(trace.startsWith("CalLoadState = eReadyForULoad \n"));
    EXPECT_TRUE(trace.contains("CalLoadState = eLoadParamU, CurrentParamIndex = 2, Time =          0 \n"));
    // The "past the last parameter" line may come from either the read or the load state, so both
    // are accepted.
    EXPECT_TRUE(trace.contains("CalLoadState = eReadParamU, CurrentParamIndex > MaxParameters") ||
                trace.contains("CalLoadState = eLoadParamU, CurrentParamIndex > MaxParameters"));
}

TEST_F(TransferTest, UploadLeavesOutParametersRefusedWithReasonTwoOrFour)
{
    // Reasons 2 and 4 only skip that number; the next test shows that reason 1 on a load ends the
    // run.
    View.RefuseLoad = {{7, 2}, {9, 4}};
    Upload(0, File("b.CAL"), 12);
    EXPECT_EQ(View.States.last(), QStringLiteral(" Successful  Upload"));
    const QByteArray file = ReadFile(File("b.CAL"));
    for (int n = 0; n <= 12; ++n) {
        const QByteArray header = "// " + QByteArray::number(n) + " P" + QByteArray::number(n) + " \n";
        EXPECT_EQ(file.contains(header), n != 7 && n != 9) << n;
    }
}

TEST_F(TransferTest, RepeatedFailuresEndTheRunWithTheirText)
{
    const struct {
        const char* What;
        bool Download;
        std::map<uint8_t, uint8_t> Refuse;
        std::set<uint8_t> Silent;
        QString End;
        uint8_t Code;
    } cases[] = {
        {"load refused for another reason", false, {{0x55, 1}}, {}, "Error  Upload Fail 1 Nak command $ 55 01", 0x55},
        {"read refused", false, {{0x49, 0x46}}, {}, "Error  Upload Fail 1 Nak command $ 49 46", 0x49},
        {"load unanswered", false, {}, {0x55}, "Error  Upload Fail 1 Timeout command $ 55", 0x55},
        {"write refused", true, {{0x48, 0x48}}, {}, "Error  Download Fail 1 Nak command $ 48 48", 0x48},
        // In a download an invalid number is an error like any other refusal.
        {"write refused as invalid", true, {{0x48, 0x46}}, {}, "Error  Download Fail 1 Nak command $ 48 46", 0x48},
        {"store unanswered", true, {}, {0x54}, "Error  Download Fail 1 Timeout command $ 54", 0x54},
    };
    // Two entries, so every download case has a write and a store to make.
    WriteFile(File("in.CAL"), "// 3 P3 \n  1 \n// 4 P4 \n  2 \n");
    for (const auto& c : cases) {
        View.RefuseCode = c.Refuse;
        View.SilentCodes = c.Silent;
        View.Sent.clear();
        // Removed so that the upload does not find an existing file; with no overwrite answer
        // queued, the question would be answered "no" and the run aborted.
        QFile::remove(File("out.CAL"));
        if (c.Download)
            Download(0, File("in.CAL"));
        else
            Upload(0, File("out.CAL"), 5);
        EXPECT_EQ(View.States.last(), c.End) << c.What;
        // The first try and ten repeats, then nothing more goes to the bench.
        EXPECT_EQ(View.Count(c.Code), ParamTransfer::kMaxRetries + 1) << c.What;
        EXPECT_TRUE(View.Pending.empty()) << c.What;
        EXPECT_FALSE(View.TimerOn) << c.What;
        EXPECT_TRUE(View.StartEnabled) << c.What;
        EXPECT_EQ(T.TransferState, 0) << c.What;
    }
}

// An upload that cannot be finished leaves the file it would replace byte for byte as it was,
// and a new file is not left half-made; a write that fails ends the run with the system's
// reason, never as a success.
TEST_F(TransferTest, AnUploadThatCannotFinishLeavesTheOldFileAsItWas)
{
    // What the test does after the fifth load: nothing, make loads go silent, or cancel.
    enum class Mid { Nothing, Silence, Cancel };
    const QByteArray old = "// 0 P0 \n  kept \n";
    // This folder is made read-only below, so only targets inside it are affected by missing write
    // permission.
    const QString locked = File("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    const struct {
        const char* What;
        QString Target;
        bool Exists;
        Mid Then;
        QString End;
        const char* Reason;
        bool NeedsUser; // permissions do not stop root
    } cases[] = {
        {"a full disk", QStringLiteral("/dev/full"), false, Mid::Nothing, "Error  Upload Fail 1 File Error ", "No space left on device", false},
        {"a folder without write permission", locked + QStringLiteral("/out.CAL"), true, Mid::Nothing,
         "Error  Upload Fail 1 File Error ", "ermission", true},
        {"a folder that is not there", File("gone/out.CAL"), false, Mid::Nothing, "Error  Upload Fail 1 File Error ", "No such file", false},
        {"a time-out mid-upload", File("out.CAL"), true, Mid::Silence, "Error  Upload Fail 1 Timeout command $ 55", "", false},
        {"Ctrl-C mid-upload", File("out.CAL"), true, Mid::Cancel, "Aborted  Upload", "", false},
        {"Ctrl-C mid-upload of a new file", File("new.CAL"), false, Mid::Cancel, "Aborted  Upload", "", false},
    };
    for (const auto& c : cases) {
        // Running as root ignores folder permissions, so that case could not fail as expected.
        if (c.NeedsUser && ::geteuid() == 0)
            continue;
        if (c.Exists) {
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            WriteFile(c.Target, old);
        }
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
        View.SilentCodes.clear();
        View.Sent.clear();
        View.Pending.clear();
        // Answers "yes" to overwrite, so the run really tries to replace an existing file.
        View.OverwriteAnswers = {true};
        T.BenchFlags = {true, false, false, false};
        T.ParamFileNames = {c.Target, {}, {}, {}};
        T.MaxParam = 50;
        T.Start(false);
        // Works like Run, but can step in partway; the loop ends once no request is pending and no
        // timer is running.
        for (int guard = 0; guard < 100000 && (View.TimerOn || !View.Pending.empty()); ++guard) {
            // From the fifth load onwards every load goes unanswered, so the retries run out and
            // the run ends with a load time-out.
            if (View.Count(0x55) == 5 && c.Then == Mid::Silence)
                View.SilentCodes = {0x55};
            // The pending reply is dropped so that it cannot arrive after the cancel. The state
            // check keeps a finished or already cancelled run from being cancelled again.
            if (View.Count(0x55) == 5 && c.Then == Mid::Cancel && T.TransferState != 0) {
                View.Pending.clear();
                T.Cancel();
            } else if (!View.Pending.empty()) {
                const Request r = View.Pending.front();
                View.Pending.pop_front();
                View.Answer(T, r);
            } else {
                View.TimerOn = false;
                T.TimerTick();
            }
        }
        EXPECT_EQ(T.TransferState, 0) << c.What;
        EXPECT_EQ(View.States.last(), c.End) << c.What;
        // An empty reason is contained in any text, so the time-out and cancel cases pass on any
        // reason. "ermission" matches both "Permission" and "permission".
        EXPECT_TRUE(T.FileErrorReason.contains(QLatin1String(c.Reason))) << c.What << ": " << qPrintable(T.FileErrorReason);
        // The absence of a new file is checked only for targets in the temporary folder, since
        // /dev/full always exists.
        if (c.Exists)
            EXPECT_EQ(ReadFile(c.Target), old) << c.What;
        else if (c.Target.startsWith(Dir.path()))
            EXPECT_FALSE(QFile::exists(c.Target)) << c.What;
        // No temporary file is left beside the target either.
        if (c.Target.startsWith(Dir.path()))
            EXPECT_TRUE(QDir(QFileInfo(c.Target).path()).entryList({QFileInfo(c.Target).fileName() + QStringLiteral(".*")}).isEmpty())
                << c.What;
    }
    // Makes the folder writable again so that the temporary folder can be removed.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(TransferTest, TimeoutsAreTracedAndRepeated)
{
    // With MaxParam 0 there is a single parameter, and its read never gets an answer.
    View.SilentCodes = {0x49};
    Upload(0, File("out.CAL"), 0);
    const QByteArray trace = ReadFile(T.TracePath);
    // Each of the kMaxRetries repeats is traced; the last failed try is traced as an error
    // instead.
    EXPECT_EQ(trace.count("Timeout, repeat command Time = "), ParamTransfer::kMaxRetries);
    EXPECT_TRUE(trace.endsWith("Timeout error \n"));
}

TEST_F(TransferTest, ReadBackInTheBenchsOwnFormFailsEveryComparison)
{
    // As the test name says, the bench gives the value back in its own form, so no read-back
    // equals the text written and every try of the write fails.
    WriteFile(File("in.CAL"), "// 5 P5 \n  1.50 \n");
    Download(0, File("in.CAL"));
    EXPECT_EQ(View.States.last(), QStringLiteral("Error  Download Fail 1 Param write != Param Read "));
    EXPECT_EQ(View.Count(0x48), ParamTransfer::kMaxRetries + 1);
    EXPECT_EQ(View.Count(0x54), 0); // nothing that failed its check reaches flash
}

TEST_F(TransferTest, ShorterReadBackIsNotTheValueWritten)
{
    WriteFile(File("in.CAL"), "// 5 P5 \n  1,2 \n");
    View.ShortReadBytes = 1; // the bench answers "1" only
    Download(0, File("in.CAL"));
    EXPECT_EQ(View.States.last(), QStringLiteral("Error  Download Fail 1 Param write != Param Read "));
    EXPECT_EQ(View.Count(0x54), 0);
}

TEST_F(TransferTest, DownloadSendsTheTextWithItsZeroAndSkipsBlankLines)
{
    // Blank lines before, between and after the entries are skipped; entry 6, which has no value
    // text, is expected to end up empty in flash.
    WriteFile(File("in.CAL"), "\n// 5 P5 \n  1, 2,\t3 \n\n\n// 6 P6 \n\n");
    Download(0, File("in.CAL"));
    EXPECT_EQ(View.States.last(), QStringLiteral(" Successful  Download"));
    ASSERT_GE(View.Sent.size(), 1u);
    EXPECT_EQ(View.Sent[0].Code, 0x48);
    EXPECT_EQ(View.Sent[0].Number, 5);
    // Spaces and tabs are gone from the sent text and a terminating zero is added.
    EXPECT_EQ(View.Sent[0].Text, (std::vector<uint8_t>{'1', ',', '2', ',', '3', 0}));
    EXPECT_EQ(View.Stores[0]->Flash(5), "1,2,3");
    EXPECT_EQ(View.Stores[0]->Flash(6), "");
}

TEST_F(TransferTest, BadFilesEndTheRunBeforeAnythingIsSent)
{
    const struct {
        const char* What;
        QByteArray File;
        QString End;
        // Writes sent before the bad part of the file is reached; the third case sends entry 5
        // before finding that entry 6 has no data.
        int Writes;
    } cases[] = {
        {"start is not //", "# 5 X\n 1\n", "Error  Download Fail 1 Start != //  ", 0},
        {"bad number", "// five X\n 1\n", "Error  Download Fail 1 Error ParamNo ", 0},
        {"no data after the last header", "// 5 X\n 1\n// 6 Y\n", "Error  Download Fail 1 No Param data ", 1},
    };
    for (const auto& c : cases) {
        View.Sent.clear();
        WriteFile(File("bad.CAL"), c.File);
        Download(0, File("bad.CAL"));
        EXPECT_EQ(View.States.last(), c.End) << c.What;
        EXPECT_EQ(View.Count(0x48), c.Writes) << c.What;
        EXPECT_FALSE(View.TimerOn) << c.What;
    }
    // Sent is cleared only here, so the final check covers the missing download file, the missing
    // upload folder and the missing trace folder together.
    View.Sent.clear();
    Download(0, File("missing.CAL"));
    EXPECT_EQ(View.States.last(), QStringLiteral("Error  Download Fail 1 File Error "));
    Upload(0, Dir.filePath(QStringLiteral("no/such/folder/out.CAL")), 3);
    EXPECT_EQ(View.States.last(), QStringLiteral("Error  Upload Fail 1 File Error "));
    // With the trace file impossible to create, the upload fails before any command is sent.
    T.TracePath = Dir.filePath(QStringLiteral("no/such/folder/tryfile.txt"));
    Upload(0, File("out.CAL"), 3);
    EXPECT_EQ(View.States.last(), QStringLiteral("Error  Upload Fail 1 Try File Error "));
    EXPECT_TRUE(View.Sent.empty());
}

TEST_F(TransferTest, OverwriteQuestionAnsweredNoLeavesTheFileAlone)
{
    // The file exists, so the upload asks before replacing it.
    WriteFile(File("old.CAL"), "keep me");
    View.OverwriteAnswers = {false};
    Upload(0, File("old.CAL"), 3);
    EXPECT_EQ(View.Questions, 1);
    EXPECT_EQ(View.States.last(), QStringLiteral("Aborted  Upload"));
    EXPECT_EQ(ReadFile(File("old.CAL")), QByteArray("keep me"));
    EXPECT_TRUE(View.Sent.empty());

    View.OverwriteAnswers = {true};
    // With MaxParam 0 the new file holds parameter 0 alone.
    Upload(0, File("old.CAL"), 0);
    EXPECT_EQ(View.States.last(), QStringLiteral(" Successful  Upload"));
    EXPECT_TRUE(ReadFile(File("old.CAL")).startsWith("// 0 P0 \n"));
}

TEST_F(TransferTest, BenchesWithoutTheirBoxArePassedOver)
{
    // Benches 1 and 3 (indices 0 and 2) are ticked. The states list a "Done" for each of the first
    // three benches, the unticked one included, before the success text.
    T.BenchFlags = {true, false, true, false};
    T.ParamFileNames = {File("one.CAL"), {}, File("three.CAL"), {}};
    T.MaxParam = 1;
    T.Start(false);
    View.Run(T);
    EXPECT_EQ(View.States, (QStringList{"Upload in progress", "Done 1", "Done 2", "Done 3", " Successful  Upload"}));
    std::set<int> benches;
    for (const Request& r : View.Sent)
        benches.insert(r.Bench);
    EXPECT_EQ(benches, (std::set<int>{0, 2}));
    EXPECT_TRUE(QFile::exists(File("three.CAL")));
}

// "Last Parameter" is one number for every bench ticked, 500 unless changed: a bench whose list
// ends before it refuses the next number as invalid. That ends its upload, complete, and the run
// goes on with the next bench.
TEST_F(TransferTest, ListEndingBeforeLastParameterCompletesThatBench)
{
    // Lists of 300 and 250 numbers end at 299 and 249. ListEnd keeps -1 for benches whose list did
    // not end before MaxParam.
    View.ListLength = {300, 401, 250, 401};
    T.BenchFlags = {true, false, true, false};
    T.ParamFileNames = {File("one.CAL"), {}, File("three.CAL"), {}};
    T.MaxParam = 500;
    T.Start(false);
    View.Run(T);
    EXPECT_EQ(View.States.last(), QStringLiteral(" Successful  Upload (bench 1 list ends at 299, bench 3 list ends at 249)"));
    EXPECT_EQ(T.ListEnd, (std::array<int, 4>{299, -1, 249, -1}));
    EXPECT_TRUE(View.StartEnabled);
    EXPECT_EQ(T.TransferState, 0);
    for (const auto& [file, last] : {std::pair{"one.CAL", 299}, std::pair{"three.CAL", 249}}) {
        const QByteArray text = ReadFile(File(file));
        EXPECT_TRUE(text.contains("// " + QByteArray::number(last) + " P" + QByteArray::number(last) + " \n")) << file;
        EXPECT_FALSE(text.contains("// " + QByteArray::number(last + 1) + " ")) << file;
        EXPECT_TRUE(text.endsWith(" \n")) << file; // whole entries, the file flushed and closed
    }
    EXPECT_TRUE(ReadFile(T.TracePath).contains("CalLoadState = eLoadParamU, list ends at 249, Time = "));
    // One refused load per bench: no repeats of a number the bench does not have.
    EXPECT_EQ(std::count_if(View.Sent.begin(), View.Sent.end(), [](const Request& r) { return r.Number == 300; }), 1);

    // The next run starts with no list ends of its own: it goes past the old ones.
    View.ListLength = {401, 401, 401, 401};
    // 320 lies past the old list end of 299, so the upload shows that the earlier ends are not
    // carried into this run.
    Upload(0, File("again.CAL"), 320);
    EXPECT_EQ(View.States.last(), QStringLiteral(" Successful  Upload"));
    EXPECT_TRUE(ReadFile(File("again.CAL")).contains("// 320 P320 \n"));

    // A bench that refuses the very first number has uploaded nothing: that stays an error.
    View.Sent.clear();
    // A list length of 0 makes the bench refuse number 0 itself.
    View.ListLength = {0, 401, 401, 401};
    // Removed so that the upload does not hit the overwrite question, which would be answered
    // "no".
    QFile::remove(File("one.CAL"));
    Upload(0, File("one.CAL"), 500);
    EXPECT_EQ(View.States.last(), QStringLiteral("Error  Upload Fail 1 Nak command $ 55 46"));
    EXPECT_EQ(View.Count(0x55), ParamTransfer::kMaxRetries + 1);
}

TEST_F(TransferTest, TypedDriveCPathServesUploadAndDownloadAlike)
{
    const QString driveC = Dir.filePath(QStringLiteral("drive_c"));
    ASSERT_TRUE(QDir().mkpath(driveC));
    qputenv("HALYARD_DRIVE_C", driveC.toLocal8Bit());
    Upload(0, QStringLiteral("C:\\bench1.CAL"), 20);
    EXPECT_EQ(View.States.last(), QStringLiteral(" Successful  Upload"));
    EXPECT_TRUE(QFile::exists(driveC + QStringLiteral("/bench1.CAL")));
    Download(1, QStringLiteral("C:\\bench1.CAL"));
    EXPECT_EQ(View.States.last(), QStringLiteral(" Successful  Download"));
    for (int n = 0; n <= 20; ++n)
        EXPECT_EQ(View.Stores[1]->Flash(n), View.Stores[0]->Flash(n)) << n;
    qunsetenv("HALYARD_DRIVE_C");
}

TEST_F(TransferTest, CancelEndsTheRunAlsoWhenIdle)
{
    // Cancel with no run started still reports an aborted upload and leaves no timer running.
    T.Cancel();
    EXPECT_EQ(View.States.last(), QStringLiteral("Aborted  Upload"));
    EXPECT_FALSE(View.TimerOn);

    T.BenchFlags = {true, false, false, false};
    T.ParamFileNames = {File("c.CAL"), {}, {}, {}};
    T.MaxParam = 50;
    T.Start(false);
    // Answers at most five requests, then drops whatever is still queued, so the cancel comes in
    // the middle of the upload.
    for (int i = 0; i < 5 && !View.Pending.empty(); ++i) {
        const Request r = View.Pending.front();
        View.Pending.pop_front();
        View.Answer(T, r);
    }
    View.Pending.clear();
    T.Cancel();
    EXPECT_EQ(View.States.last(), QStringLiteral("Aborted  Upload"));
    EXPECT_TRUE(View.StartEnabled);
    EXPECT_FALSE(View.TimerOn);
}

} // namespace
