// A logger killed mid-run (by the service manager's watchdog, a power cut) and started again
// with the same configuration keeps one log: every earlier byte as it was, an appending line,
// and the rows going on; with --rotate it goes on in the file it was in, which rotates once it
// holds the line limit, not the limit again on top of what it held.
#include "programs/halyard-log/headless_logger.h"
#include "support/scripted_replies.h"
#include "service_fixture.h"
#include "support/main_fixture.h"
#include "support/process_signal.h"
#include "sim/sim_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

using Kind = LogReader::Kind;

std::vector<Kind> Kinds(const std::vector<ReadLine>& lines, size_t from = 0)
{
    std::vector<Kind> kinds;
    for (size_t i = from; i < lines.size(); ++i)
        kinds.push_back(lines[i].What);
    return kinds;
}

// The lines of a file that count against the line limit, as the window counts them.
int Counted(const std::vector<ReadLine>& lines)
{
    int n = 0;
    for (const ReadLine& l : lines)
        n += l.What == Kind::Created || l.What == Kind::Appended || l.What == Kind::Data || l.What == Kind::Stdev;
    return n;
}

TEST(LoggerRestart, KilledAndStartedAgainWithTheSameConfigurationItKeepsOneLog)
{
    TempPlaces places;
    sim::SimServerConfig benches;
    benches.devicesDir = places.Devices;
    benches.benches = 2;
    benches.bench.replyPeriodMs = 10;
    sim::SimServer server(benches);
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();

    // As the service runs it: the rig's file, --append from the unit, its own working folder.
    const QString state = places.Root.filePath(QStringLiteral("state"));
    ASSERT_TRUE(QDir().mkpath(state));
    const QString conf = places.Root.filePath(QStringLiteral("line1.conf"));
    {
        QFile f(conf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("benches = 1,2\naveraging = mean\nsamples = 2\nlog = line1.LOG\nrotate = yes\n");
    }
    const QString log = state + QStringLiteral("/line1.LOG");
    QProcess logger;
    logger.setWorkingDirectory(state);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("NOTIFY_SOCKET"));
    logger.setProcessEnvironment(env);
    const QStringList args = {QStringLiteral("--config"), conf, QStringLiteral("--append")};
    auto rowsAfter = [&](size_t line) {
        const std::vector<ReadLine> lines = ReadLog(ReadAll(log));
        int n = 0;
        for (size_t i = line; i < lines.size(); ++i)
            n += lines[i].What == Kind::Data;
        return n;
    };

    logger.start(QStringLiteral(HALYARD_LOG_EXE), args);
    ASSERT_TRUE(logger.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowsAfter(0) >= 20; }, kWaitMs)) << logger.readAllStandardError().toStdString();
    ASSERT_TRUE(SignalProgram(logger, SIGKILL));
    ASSERT_TRUE(QTest::qWaitFor([&] { return logger.state() == QProcess::NotRunning; }, kWaitMs));
    const QByteArray before = ReadAll(log);
    const std::vector<ReadLine> first = ReadLog(before);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front().What, Kind::Created) << "the first start made the log";
    EXPECT_FALSE(before.endsWith("\r\n\r\n")) << "killed: no Stop line";

    // Started again (the ports' lock files of the killed run are stale, not in the way).
    logger.start(QStringLiteral(HALYARD_LOG_EXE), args);
    ASSERT_TRUE(logger.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowsAfter(first.size()) >= 20; }, kWaitMs)) << logger.readAllStandardError().toStdString();
    ASSERT_TRUE(SignalProgram(logger, SIGTERM));
    ASSERT_TRUE(QTest::qWaitFor([&] { return logger.state() == QProcess::NotRunning; }, kWaitMs));
    EXPECT_EQ(logger.exitCode(), 0) << logger.readAllStandardError().toStdString();

    const QByteArray after = ReadAll(log);
    ASSERT_TRUE(after.startsWith(before)) << "every earlier byte kept";
    const std::vector<ReadLine> lines = ReadLog(after);
    ASSERT_GT(lines.size(), first.size() + 3);
    const std::vector<Kind> restart = Kinds(lines, first.size());
    EXPECT_EQ(std::vector<Kind>(restart.begin(), restart.begin() + 3), (std::vector<Kind>{Kind::Appended, Kind::Blank, Kind::Header}));
    EXPECT_EQ(CountKind(lines, Kind::Created), 1);
    EXPECT_EQ(CountKind(lines, Kind::Appended), 1);
    EXPECT_EQ(lines.back().What, Kind::Blank) << "the Stop line";
    EXPECT_EQ(QDir(state).entryList(QDir::Files), QStringList{QStringLiteral("line1.LOG")}) << "one log";

    // The gap shows as the time from the last row to the appending line.
    QTime lastRow;
    for (const ReadLine& l : first)
        if (l.What == Kind::Data)
            lastRow = l.Time;
    const QTime appended = lines[first.size()].Time;
    ASSERT_TRUE(lastRow.isValid() && appended.isValid()) << lines[first.size()].Text.toStdString();
    const int gap = lastRow.secsTo(appended);
    EXPECT_TRUE((gap >= 0 && gap < 60) || gap < -12 * 3600) << gap << " s (midnight may pass between the two)";
}

// In the program's own loop, with a small line limit: the rotation goes on where it left off.
TEST(LoggerRestart, WithRotateItGoesOnInTheFileItWasInAndRotatesAtTheLimit)
{
    constexpr int kLimit = 10;
    TempPlaces places;
    FixedClock clock;
    RecordingMessages messages;
    sim::SimServerConfig benches;
    benches.devicesDir = places.Devices;
    sim::SimServer server(benches);
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();

    LoggerOptions options;
    options.Benches = {true, false, false, false};
    options.LogPath = places.InDriveC(QStringLiteral("run.LOG"));
    options.Append = true; // as the service starts it, the first time too
    options.Rotate = true;
    auto run = [&](int rows, bool stop) {
        HeadlessLogger logger(options, messages, clock.Clock());
        EXPECT_TRUE(logger.OpenPorts(&error)) << error.toStdString();
        ScriptedReplies replies(logger.BenchLink());
        EXPECT_TRUE(logger.Start(&error)) << error.toStdString();
        logger.Log().SetLineLimit(kLimit);
        replies.Feed(options.Benches, rows);
        QCoreApplication::processEvents();
        if (stop)
            logger.Stop();
        // Otherwise it ends as a killed program does: no Stop line, the file as the rows left it.
    };
    const QString base = places.InDriveC(QStringLiteral("run.LOG"));
    const QString second = places.InDriveC(QStringLiteral("run-002.LOG"));
    const QString third = places.InDriveC(QStringLiteral("run-003.LOG"));

    run(12, false);
    const QByteArray baseBefore = ReadAll(base), secondBefore = ReadAll(second);
    ASSERT_EQ(CountKind(ReadLog(baseBefore), Kind::Data), kLimit - 2);
    ASSERT_EQ(CountKind(ReadLog(secondBefore), Kind::Data), 4);

    run(6, true);
    EXPECT_EQ(ReadAll(base), baseBefore) << "the first file is done with";
    const QByteArray secondAfter = ReadAll(second);
    ASSERT_TRUE(secondAfter.startsWith(secondBefore)) << "every earlier byte kept";
    const std::vector<ReadLine> secondLines = ReadLog(secondAfter);
    const size_t kept = ReadLog(secondBefore).size();
    EXPECT_EQ(Kinds(secondLines, kept), (std::vector<Kind>{Kind::Appended, Kind::Blank, Kind::Header, Kind::Data, Kind::Data}));
    EXPECT_LT(Counted(secondLines), kLimit) << "it rotated once the file held the limit";

    const std::vector<ReadLine> thirdLines = ReadLog(ReadAll(third));
    EXPECT_EQ(Kinds(thirdLines),
              (std::vector<Kind>{Kind::Created, Kind::Header, Kind::Data, Kind::Data, Kind::Data, Kind::Data, Kind::Blank}));
    EXPECT_FALSE(QFile::exists(places.InDriveC(QStringLiteral("run-004.LOG"))));
    EXPECT_TRUE(messages.Messages.isEmpty()) << messages.Texts().join('|').toStdString();
}

} // namespace
