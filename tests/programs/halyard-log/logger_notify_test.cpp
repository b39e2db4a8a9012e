// halyard-log under a service manager, played by a datagram socket the test owns as
// $NOTIFY_SOCKET: READY once the ports are open and the first row is logged, STATUS with the
// rows, WATCHDOG=1 at half the interval $WATCHDOG_USEC asks for (and none once the loop stalls),
// STOPPING on SIGTERM; what keeps it from starting is its STATUS, with no READY.
#include "service_fixture.h"
#include "support/main_fixture.h"
#include "support/process_signal.h"
#include "sim/sim_server.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace {

const QString kLoggerProgram = QStringLiteral(HALYARD_LOG_EXE);

struct LoggerNotifyTest : ::testing::Test {
    TempPlaces Places;
    NotifySocket Manager{Places.Root.filePath(QStringLiteral("notify"))};
    std::unique_ptr<sim::SimServer> Server;
    QProcess Logger;

    void SetUp() override { ASSERT_TRUE(Manager.Listening()) << Manager.Path().toStdString(); }
    void TearDown() override
    {
        if (Logger.state() != QProcess::NotRunning) {
            Logger.kill();
            Logger.waitForFinished();
        }
    }
    void StartBenches(int benches)
    {
        sim::SimServerConfig config;
        config.devicesDir = Places.Devices;
        config.benches = benches;
        config.bench.replyPeriodMs = 10;
        Server = std::make_unique<sim::SimServer>(config);
        QString error;
        ASSERT_TRUE(Server->Start(&error)) << error.toStdString();
    }
    // Starts halyard-log as the service manager would: $NOTIFY_SOCKET, and the watchdog's
    // $WATCHDOG_USEC when given (0: none).
    void StartLogger(const QStringList& args, qint64 watchdogUsec, const QString& stallAfterRows = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NOTIFY_SOCKET"), Manager.Path());
        env.remove(QStringLiteral("WATCHDOG_USEC"));
        env.remove(QStringLiteral("WATCHDOG_PID"));
        env.remove(QStringLiteral("JOURNAL_STREAM"));
        if (watchdogUsec > 0)
            env.insert(QStringLiteral("WATCHDOG_USEC"), QString::number(watchdogUsec));
        if (!stallAfterRows.isEmpty())
            env.insert(QStringLiteral("HALYARD_LOG_TEST_STALL"), stallAfterRows);
        Logger.setProcessEnvironment(env);
        Logger.start(kLoggerProgram, args);
        ASSERT_TRUE(Logger.waitForStarted());
    }
    bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, kWaitMs); }
};

int LoggedRows(const QString& path) { return CountKind(ReadLog(ReadAll(path)), LogReader::Kind::Data); }

// "rows 12 | 1: ... " -> 12
int RowsInStatus(const QByteArray& status)
{
    if (!status.startsWith("rows "))
        return -1;
    bool ok = false;
    const int n = status.mid(5, status.indexOf(' ', 5) - 5).toInt(&ok);
    return ok ? n : -1;
}

// The median gap between the messages, in ms.
qint64 MedianGap(const std::vector<NotifySocket::Message>& messages)
{
    std::vector<qint64> gaps;
    for (size_t i = 1; i < messages.size(); ++i)
        gaps.push_back(messages[i].AtMs - messages[i - 1].AtMs);
    if (gaps.empty())
        return -1;
    std::nth_element(gaps.begin(), gaps.begin() + long(gaps.size() / 2), gaps.end());
    return gaps[gaps.size() / 2];
}

TEST_F(LoggerNotifyTest, ReadyAfterThePortsOpenAndTheFirstRowThenStatusWithTheRowsAndStoppingOnSigterm)
{
    StartBenches(2);
    const QString path = Places.InDriveC(QStringLiteral("LINE1.LOG"));
    StartLogger({QStringLiteral("--benches"), QStringLiteral("1,2"), QStringLiteral("--log"), path}, 1'000'000);

    ASSERT_TRUE(WaitFor([&] { return !Manager.With("READY=1").empty(); })) << Logger.readAllStandardError().toStdString();
    // Ready means running: both ports held and a row in the log already.
    EXPECT_EQ(SerialLockFiles(Places.Devices).size(), 2);
    const int rowsAtReady = LoggedRows(path);
    EXPECT_GE(rowsAtReady, 1);
    const NotifySocket::Message ready = Manager.With("READY=1").front();
    const int readyRows = RowsInStatus(ready.Value("STATUS"));
    EXPECT_GE(readyRows, 1) << ready.Text.toStdString();
    EXPECT_LE(readyRows, rowsAtReady);
    EXPECT_EQ(Manager.With("READY=1").size(), 1u);

    // Every few seconds the rows so far, each bench's state and the time-outs.
    ASSERT_TRUE(WaitFor([&] { return Manager.Statuses().back().AtMs > ready.AtMs; }));
    const QByteArray status = Manager.Statuses().back().Value("STATUS");
    EXPECT_GT(RowsInStatus(status), readyRows) << status.toStdString();
    EXPECT_LE(RowsInStatus(status), LoggedRows(path));
    EXPECT_TRUE(status.contains(" | 1: ") && status.contains(" | 2: ") && status.contains(" | time-outs 0 | LINE1.LOG"))
        << status.toStdString();

    // The watchdog was fed at half its time-out all along.
    const std::vector<NotifySocket::Message> pings = Manager.With("WATCHDOG=1");
    ASSERT_GE(pings.size(), 6u);
    EXPECT_GE(MedianGap(pings), 250);
    EXPECT_LE(MedianGap(pings), 750);

    // Stop as SIGTERM does, and the manager is told.
    ASSERT_TRUE(SignalProgram(Logger, SIGTERM));
    ASSERT_TRUE(WaitFor([&] { return Logger.state() == QProcess::NotRunning; }));
    EXPECT_EQ(Logger.exitCode(), 0);
    EXPECT_EQ(Manager.With("STOPPING=1").size(), 1u);
    EXPECT_TRUE(ReadAll(path).endsWith("\r\n\r\n")) << "the Stop line ends the log";
    EXPECT_EQ(SerialLockFiles(Places.Devices), QStringList{});
    // Its messages stay on standard error where no journal is.
    EXPECT_TRUE(Logger.readAllStandardError().startsWith("halyard-log: ")) << "the last line: rows and time-outs";
}

// The pings come from the event loop: when the loop stalls (the test's stand-in for a hang),
// they stop, and the service manager would kill and restart the logger.
TEST_F(LoggerNotifyTest, AStalledLoopStopsFeedingTheWatchdog)
{
    StartBenches(1);
    const QString path = Places.InDriveC(QStringLiteral("STALL.LOG"));
    StartLogger({QStringLiteral("--benches"), QStringLiteral("1"), QStringLiteral("--log"), path}, 300'000, QStringLiteral("200"));
    auto stalled = [&] {
        for (const NotifySocket::Message& m : Manager.All())
            if (m.Value("STATUS").startsWith("stalled for a test"))
                return m.AtMs;
        return qint64(-1);
    };
    ASSERT_TRUE(WaitFor([&] { return stalled() >= 0; })) << Logger.readAllStandardError().toStdString();
    const std::vector<NotifySocket::Message> before = Manager.With("WATCHDOG=1");
    ASSERT_GE(before.size(), 5u);
    EXPECT_GE(MedianGap(before), 75);
    EXPECT_LE(MedianGap(before), 225);
    // Many intervals pass without a ping while the program still runs, and no row is added.
    const int rows = LoggedRows(path);
    EXPECT_FALSE(QTest::qWaitFor([&] { return Manager.With("WATCHDOG=1").size() > before.size(); }, 2000));
    EXPECT_EQ(Logger.state(), QProcess::Running);
    EXPECT_EQ(LoggedRows(path), rows);
}

// What keeps it from starting: the reason as its STATUS, no READY, no watchdog, and the exit
// status as before (1 a port or the log, 2 an option or the configuration).
TEST_F(LoggerNotifyTest, WhatKeepsItFromStartingIsItsStatus)
{
    StartBenches(1);
    const QString conf = Places.Root.filePath(QStringLiteral("rig.conf"));
    {
        QFile f(conf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("benches = 1,3\nlog = RIG.LOG\n");
    }
    const QString badConf = Places.Root.filePath(QStringLiteral("bad.conf"));
    {
        QFile f(badConf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("benches = 1\nbaud = 12345\n");
    }
    const struct {
        QStringList Args;
        int Status;
        QByteArray Reason;
    } cases[] = {
        // COM3 is a dangling entry.
        {{QStringLiteral("--config"), conf}, 1, "COM3: cannot open the port"},
        {{QStringLiteral("--config"), badConf}, 2, badConf.toUtf8() + ":2: --baud takes 9600, 19200, 38400, 57600 or 115200, not \"12345\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const size_t before = Manager.All().size();
        Logger.setWorkingDirectory(Places.DriveC);
        StartLogger(c.Args, 1'000'000);
        ASSERT_TRUE(WaitFor([&] { return Logger.state() == QProcess::NotRunning; }));
        EXPECT_EQ(Logger.exitCode(), c.Status);
        std::vector<NotifySocket::Message> sent(Manager.All().begin() + long(before), Manager.All().end());
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(sent[0].Value("STATUS").startsWith(c.Reason)) << sent[0].Text.toStdString();
        EXPECT_FALSE(sent[0].Has("READY=1"));
    }
}

} // namespace
