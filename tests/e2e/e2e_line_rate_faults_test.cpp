// End to end: two benches stream at line rate into the main window with the log on while bench 2, the
// one whose replies make the rows, suffers a line fault. Through every fault the program runs on,
// bench 1's rows keep coming into the log, every logged value is one the simulator really sent in a
// good frame, the fault shows in bench 2's status field where the host can see it, and once the fault
// is over bench 2 logs again. Beside them: a pulled adapter (the window, and halyard-log with the
// lower or the top bench pulled) and a disk that fills up under the window's log.
#include "support/link_spy.h"
#include "support/log_formats.h"
#include "support/sim_app_fixture.h"
#include "support/sim_readings.h"

#include "programs/halyard-log/headless_logger.h"
#include "ui/main/main_window.h"
#include "ui/common/radio_group.h"
#include "sim/sim_link.h"
#include "sim/sim_server.h"
#include "support/small_disk.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kBaud = 19200;

// A hundredths reading as its cell shows it, from the integer alone: "-0.05", "12.34", right aligned.
std::string HundredthsCell(int raw, int width)
{
    const int magnitude = raw < 0 ? -raw : raw;
    char text[32];
    std::snprintf(text, sizeof text, "%s%d.%02d", raw < 0 ? "-" : "", magnitude / 100, magnitude % 100);
    const std::string digits = text;
    return std::string(size_t(std::max(0, width - int(digits.size()))), ' ') + digits;
}

std::string IntCell(long v, int width)
{
    char text[32];
    std::snprintf(text, sizeof text, "%*ld", width, v);
    return text;
}

// One bench's block of a raw log line (CO2, Freon, O2, NO), made here from the integers sent.
std::string GasBlock(const sim::SimMeasurements& m)
{
    return HundredthsCell(m.co2, 7) + IntCell(m.freon, 9) + HundredthsCell(m.o2, 7) + IntCell(m.no, 6);
}
constexpr size_t kBlockWidth = 29;
const std::string kTime = "12:00:00  ";

// The blocks of every data reply a bench sent whole (its checksum untouched).
std::set<std::string> GoodBlocks(const sim::SimBench& bench) { return SentReadings(bench, GasBlock); }

struct StatusShown {
    QString Text;
    bool Red = false;
};

struct LineRateFaultsTest : SimulatedAppTest {
    LinkSpy Spy;
    void TearDown() override
    {
        Spy.Leave();
        SimulatedAppTest::TearDown();
    }
    QString LogPath;
    // Bench 2's status field as the user saw it after each change.
    std::vector<StatusShown> Bench2Status;
    std::array<int, 2> Decoded{};

    void StartTwoBenchesLogging()
    {
        StartBenchesAndApp(2, [](sim::SimServer& s) {
            for (int i = 0; i < 2; ++i)
                s.Link(i)->Bench().SetLineRate(true, kBaud);
        });
        for (int k = 0; k < 2; ++k) {
            ASSERT_TRUE(App->ActiveBench[k]->isEnabled()) << k;
            App->ActiveBench[k]->click();
            ASSERT_TRUE(App->PortOpen(k)) << k;
        }
        // Subscribed after the main window: the edit already shows what the link told it.
        Spy.Status = [this](int k, const std::string&, bool) {
            if (k == 1) {
                const QLineEdit* edit = App->AckNakEdit[1];
                Bench2Status.push_back({edit->text(), edit->palette().color(QPalette::Text) == QColor(255, 0, 0)});
            }
        };
        Spy.Decoded = [this](int k, ReplyKind kind, const RxFrame&) {
            if (kind == ReplyKind::DataStatus && k >= 0 && k < 2)
                ++Decoded[size_t(k)];
        };
        Spy.Join(App->BenchLink());
        LogPath = Places.InDriveC(QStringLiteral("RUN.LOG"));
        Dialogs.SavePaths.push_back(LogPath);
        App->findChild<QAction*>(QStringLiteral("NewFile"))->trigger();
        ASSERT_TRUE(App->LogFileOpen());
        App->Logging->Items[0]->click();
        App->StartBtn->click();
        ASSERT_TRUE(App->StopBtn->isEnabled());
    }
    sim::SimLink& Faulty() { return *Server->Link(1); }
    int Rows() const { return App->Rows().AcceptCounter; }
    bool RowsGrowBy(int n)
    {
        const int from = Rows();
        return QTest::qWaitFor([&] { return Rows() >= from + n; }, kWaitMs);
    }
    // Waits for n more data replies of bench k to be decoded and n more rows made.
    bool BenchLogsAgain(int k, int n)
    {
        const int from = Decoded[size_t(k)];
        const int rows = Rows();
        return QTest::qWaitFor([&] { return Decoded[size_t(k)] >= from + n && Rows() >= rows + n; }, kWaitMs);
    }
    bool StatusShows(size_t from, const QString& fragment) const
    {
        for (size_t i = from; i < Bench2Status.size(); ++i)
            if (Bench2Status[i].Red && Bench2Status[i].Text.contains(fragment))
                return true;
        return false;
    }
    void StopAndClose()
    {
        App->StopBtn->click();
        QTest::qWait(100);
        App->findChild<QAction*>(QStringLiteral("CloseFile1"))->trigger();
        ASSERT_FALSE(App->LogFileOpen());
    }

    // Every row line of the log: bench 1's block always, bench 2's when it was not left empty.
    struct LoggedRow {
        std::string Bench1, Bench2;
    };
    std::vector<LoggedRow> LoggedRows()
    {
        std::vector<LoggedRow> rows;
        const QByteArray all = ReadAll(LogPath);
        for (QByteArray line : all.split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            const std::string l = line.toStdString();
            if (l.rfind(kTime, 0) != 0)
                continue; // creation line, header, stop's empty line
            const std::string rest = l.substr(kTime.size());
            LoggedRow r;
            r.Bench1 = rest.substr(0, kBlockWidth);
            if (rest.size() > kBlockWidth)
                r.Bench2 = rest.substr(kBlockWidth);
            if (r.Bench2.find_first_not_of(' ') == std::string::npos)
                r.Bench2.clear();
            rows.push_back(r);
        }
        return rows;
    }
    // No logged value comes from anything but a good frame; the last rows carry bench 2 again.
    void CheckLog(int lastRowsWithBench2)
    {
        const std::set<std::string> good1 = GoodBlocks(Server->Link(0)->Bench());
        const std::set<std::string> good2 = GoodBlocks(Faulty().Bench());
        const std::vector<LoggedRow> rows = LoggedRows();
        ASSERT_GT(rows.size(), 50u);
        size_t bad = 0;
        bool bench1Replied = false;
        for (size_t i = 0; i < rows.size(); ++i) {
            // Until bench 1's first reply its cells are blanks: ports are read in batches, so
            // bench 2 may well reply first.
            const bool blank1 = rows[i].Bench1.find_first_not_of(' ') == std::string::npos;
            const bool ok1 = good1.count(rows[i].Bench1) > 0 || (blank1 && !bench1Replied);
            bench1Replied = bench1Replied || !blank1;
            const bool ok2 = rows[i].Bench2.empty() || good2.count(rows[i].Bench2) > 0;
            if (!ok1 || !ok2)
                ADD_FAILURE() << "row " << i << " not from a good frame: [" << rows[i].Bench1 << "|" << rows[i].Bench2
                              << "]";
            bad += !ok1 || !ok2;
            if (bad > 5)
                break;
        }
        ASSERT_GE(rows.size(), size_t(lastRowsWithBench2));
        for (size_t i = rows.size() - size_t(lastRowsWithBench2); i < rows.size(); ++i)
            EXPECT_FALSE(rows[i].Bench2.empty()) << "row " << i << " of " << rows.size() << ": bench 2 logs again";
    }
};

struct LineFault {
    const char* Name;
    std::function<void(sim::SimBench&)> Begin;
    std::function<void(sim::SimBench&)> End;
    // What bench 2's status field turns to (red) while the fault lasts; null where the fault costs
    // no good frame (noise, split writes), so the host rides it out with nothing to report.
    const char* Shows;
    // The fault lasts until this holds (with the rows of bench 1 going on meanwhile).
    std::function<bool(sim::SimBench&)> Over;
    // Set where the program does not yet behave soundly: the case is skipped with this reason.
    const char* KnownFault = nullptr;
};

void PrintTo(const LineFault& fault, std::ostream* os) { *os << fault.Name; }

struct LineRateFaultTest : LineRateFaultsTest, ::testing::WithParamInterface<LineFault> {};

TEST_P(LineRateFaultTest, OtherBenchLogsOnNoBadValueIsLoggedAndTheBenchLogsAgain)
{
    const LineFault& fault = GetParam();
    if (fault.KnownFault)
        GTEST_SKIP() << fault.KnownFault;
    StartTwoBenchesLogging();
    ASSERT_TRUE(BenchLogsAgain(1, 20)) << "both benches stream before the fault";

    const size_t statusFrom = Bench2Status.size();
    sim::SimBench& bench = Faulty().Bench();
    fault.Begin(bench);
    if (fault.Shows) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return StatusShows(statusFrom, QString::fromLatin1(fault.Shows)); }, kWaitMs))
            << "bench 2's status field never showed \"" << fault.Shows << "\"";
    }
    EXPECT_TRUE(RowsGrowBy(60)) << "rows stopped during the fault";
    if (fault.Over)
        EXPECT_TRUE(QTest::qWaitFor([&] { return fault.Over(bench); }, kWaitMs));
    fault.End(bench);

    EXPECT_TRUE(BenchLogsAgain(1, 40)) << "bench 2 did not come back";
    EXPECT_TRUE(App->StopBtn->isEnabled()) << "collection ended";
    StopAndClose();
    CheckLog(10);
    EXPECT_TRUE(Messages.Messages.isEmpty()) << Messages.Texts().join('|').toStdString();
}

const LineFault kFaults[] = {
    {"NoiseWithStartBytes",
     [](sim::SimBench& b) {
         b.Faults().noiseMayHoldStartBytes = true;
         b.Faults().noiseMaxBytes = 8;
         b.SetNoisePercent(100);
     },
     [](sim::SimBench& b) { b.SetNoisePercent(0); }, nullptr,
     [](sim::SimBench& b) { return b.NoiseBytesSent() > 600; }},
    {"CorruptChecksums", [](sim::SimBench& b) { b.SetCorruptAll(true); },
     [](sim::SimBench& b) { b.SetCorruptAll(false); }, "Data Status  Timeout", nullptr},
    {"SplitWrites", [](sim::SimBench& b) { b.SetSplitWrites(true); },
     [](sim::SimBench& b) { b.SetSplitWrites(false); }, nullptr, nullptr},
    {"NakStorm", [](sim::SimBench& b) { b.SetNakStream(0x03); }, [](sim::SimBench& b) { b.SetNakStream(-1); },
     "Data Status  NAK  : Sample Delivery Problem", nullptr},
    {"SilentAndBack", [](sim::SimBench& b) { b.SetSilent(true); }, [](sim::SimBench& b) { b.SetSilent(false); },
     "Data Status  Timeout", nullptr},
    {"DelayedReplies", [](sim::SimBench& b) { b.SetReplyDelayMs(3000); },
     [](sim::SimBench& b) { b.SetReplyDelayMs(0); }, "Data Status  Timeout", nullptr},
    // Among a megabyte of random bytes some false frames pass the 8-bit checksum with a code nothing
    // waits for: the status shows them as "XX ?".
    {"GarbageBurstOf1MB", [](sim::SimBench& b) { b.InsertGarbage(1 << 20); }, [](sim::SimBench&) {}, " ?",
     [](sim::SimBench& b) { return b.GarbageBytesSent() >= (1u << 20); }},
};

INSTANTIATE_TEST_SUITE_P(Faults, LineRateFaultTest, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<LineFault>& info) { return std::string(info.param.Name); });

// The adapter of bench 2 is pulled and plugged in again: the user is told, bench 1's rows go on
// meanwhile, and once the box is ticked again and collection restarted bench 2 logs again.
TEST_F(LineRateFaultsTest, AVanishedBenchLogsAgainAfterItIsTickedAgain)
{
    StartTwoBenchesLogging();
    ASSERT_TRUE(BenchLogsAgain(1, 20));
    bool back = false;
    QObject::connect(&Faulty(), &sim::SimLink::CameBack, [&] { back = true; });

    Faulty().VanishFor(1500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Messages.Messages.isEmpty(); }, kWaitMs));
    EXPECT_EQ(Messages.Texts(), QStringList{QStringLiteral("COM2: device lost")});
    EXPECT_FALSE(App->ActiveBench[1]->isChecked());
    // The status field says so, in red, for as long as the device is away.
    EXPECT_EQ(App->AckNakEdit[1]->text(), QStringLiteral("Device lost"));
    EXPECT_EQ(App->AckNakEdit[1]->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_TRUE(RowsGrowBy(60)) << "bench 1's rows stopped while bench 2 was gone";
    EXPECT_EQ(App->AckNakEdit[1]->text(), QStringLiteral("Device lost"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return back; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return App->ActiveBench[1]->isEnabled(); }, kWaitMs));
    EXPECT_EQ(App->AckNakEdit[1]->text(), QStringLiteral("Device back"));
    EXPECT_EQ(App->AckNakEdit[1]->palette().color(QPalette::Text), QColor(0, 0, 0));
    App->ActiveBench[1]->click();
    ASSERT_TRUE(App->PortOpen(1));
    App->StopBtn->click();
    App->StartBtn->click();
    EXPECT_TRUE(BenchLogsAgain(1, 40)) << "bench 2 did not come back";
    StopAndClose();
    CheckLog(10);
    EXPECT_EQ(Messages.Messages.size(), 1);
}

// The disk the log is on fills up while both benches stream, and space returns a little later:
// the user is told once why writing failed, the log holds only whole rows (none glued to a piece
// of one that did not fit), and the rows go on into it once there is room again.
TEST_F(LineRateFaultsTest, AFullDiskLeavesOnlyWholeLinesAndLoggingGoesOnWhenSpaceReturns)
{
    SmallDisk disk(Places.Root.filePath(QStringLiteral("small")));
    SMALL_DISK_OR_SKIP(disk);
    StartBenchesAndApp(2, [](sim::SimServer& s) {
        for (int i = 0; i < 2; ++i)
            s.Link(i)->Bench().SetLineRate(true, kBaud);
    });
    for (int k = 0; k < 2; ++k) {
        App->ActiveBench[k]->click();
        ASSERT_TRUE(App->PortOpen(k)) << k;
    }
    LogPath = disk.Path(QStringLiteral("RUN.LOG"));
    Dialogs.SavePaths.push_back(LogPath);
    App->findChild<QAction*>(QStringLiteral("NewFile"))->trigger();
    ASSERT_TRUE(App->LogFileOpen());
    App->Logging->Items[0]->click();
    App->StartBtn->click();
    ASSERT_TRUE(RowsGrowBy(40));

    ASSERT_TRUE(disk.Fill());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Messages.Messages.isEmpty(); }, kWaitMs)) << "the full disk went unnoticed";
    const QByteArray atFull = ReadAll(LogPath);
    EXPECT_TRUE(RowsGrowBy(100)) << "the rows stopped";
    EXPECT_TRUE(App->StopBtn->isEnabled());
    EXPECT_EQ(ReadAll(LogPath), atFull) << "nothing reached the full disk";
    EXPECT_TRUE(atFull.endsWith("\r\n")) << "the row that did not fit was cut off";

    disk.Free();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadAll(LogPath).count("\r\n") >= atFull.count("\r\n") + 40; }, kWaitMs))
        << "the rows did not come back into the log";
    StopAndClose();
    ASSERT_EQ(Messages.Messages.size(), 1) << Messages.Texts().join('|').toStdString();
    EXPECT_EQ(Messages.Messages[0].Caption, QStringLiteral("Information"));
    EXPECT_EQ(Messages.Messages[0].Text, QStringLiteral("Problem with log file!\n") + LogPath + QStringLiteral(": ") +
                                             QString::fromLocal8Bit(std::strerror(ENOSPC)));
    // Whole lines only: every row holds the time and both benches' blocks, each from a good frame.
    const QByteArray all = ReadAll(LogPath);
    ASSERT_TRUE(all.endsWith("\r\n\r\n")) << "the Stop line ends the log";
    for (const QByteArray& line : all.split('\n').mid(3)) {
        if (line.isEmpty() || line == "\r")
            continue;
        EXPECT_TRUE(line.endsWith('\r') && line.size() == qsizetype(kTime.size() + 2 * kBlockWidth + 1))
            << "[" << line.toStdString() << "]";
    }
    CheckLog(10);
}

// halyard-log at line rate on four benches, one of which has its adapter pulled for a while:
// its cells are blank for the whole outage (never its last values), the rows go on without a
// gap (when the pulled bench made them, the next one down takes over at once), every value logged
// is one its bench sent in a good frame (none before a bench's first reply either), and the bench
// logs again once its device is back.
struct PulledBench {
    const char* Name;
    int Pulled;         // 0-based
    int MakerMeanwhile; // the bench whose replies make the rows during the outage
};

void PrintTo(const PulledBench& c, std::ostream* os) { *os << c.Name; }

struct LoggerPulledBenchTest : ::testing::TestWithParam<PulledBench> {
    static constexpr int kBenches = 4;
    TempPlaces Places;
    FixedClock Clock;
    RecordingMessages Messages;
    std::unique_ptr<sim::SimServer> Server;
    std::unique_ptr<HeadlessLogger> Logger;
    LinkSpy Spy; // after the logger: it leaves the logger's link before the logger goes
    std::array<int, kBenches> Decoded{};
    QString Path;

    // The blocks of a data line by bench, blank ones empty.
    static std::vector<std::string> Blocks(const std::string& line)
    {
        std::vector<std::string> blocks;
        for (int b = 0; b < kBenches; ++b) {
            std::string block = line.size() >= kTime.size() + size_t(b + 1) * kBlockWidth
                ? line.substr(kTime.size() + size_t(b) * kBlockWidth, kBlockWidth)
                : std::string();
            if (block.find_first_not_of(' ') == std::string::npos)
                block.clear();
            blocks.push_back(block);
        }
        return blocks;
    }
    // Data lines of the log from byte `from` on.
    std::vector<std::vector<std::string>> Rows(qsizetype from = 0) const
    {
        std::vector<std::vector<std::string>> rows;
        for (QByteArray line : ReadAll(Path).mid(from).split('\n')) {
            if (!line.endsWith('\r'))
                continue; // the last, unfinished piece
            line.chop(1);
            if (line.startsWith(QByteArray::fromStdString(kTime)))
                rows.push_back(Blocks(line.toStdString()));
        }
        return rows;
    }
};

TEST_P(LoggerPulledBenchTest, BlankCellsNoGapAndTheBenchLogsAgain)
{
    const PulledBench& c = GetParam();
    sim::SimServerConfig config;
    config.devicesDir = Places.Devices;
    config.benches = kBenches;
    config.bench.replyPeriodMs = 20;
    Server = std::make_unique<sim::SimServer>(config);
    QString error;
    ASSERT_TRUE(Server->Start(&error)) << error.toStdString();
    for (int k = 0; k < kBenches; ++k)
        Server->Link(k)->Bench().SetLineRate(true, kBaud);

    LoggerOptions options;
    options.Benches = {true, true, true, true};
    options.LogPath = Places.InDriveC(QStringLiteral("RUN.LOG"));
    Logger = std::make_unique<HeadlessLogger>(options, Messages, Clock.Clock());
    ASSERT_TRUE(Logger->OpenPorts(&error)) << error.toStdString();
    Spy.Decoded = [this](int k, ReplyKind kind, const RxFrame&) {
        if (kind == ReplyKind::DataStatus && k >= 0 && k < kBenches)
            ++Decoded[size_t(k)];
    };
    Spy.Join(Logger->BenchLink());
    ASSERT_TRUE(Logger->Start(&error)) << error.toStdString();
    Path = Logger->CurrentLogFile();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] { Logger->PollTick(); });
    poll.start(200);
    auto rowsWithAll = [&](qsizetype from) {
        int n = 0;
        for (const auto& row : Rows(from))
            n += std::none_of(row.begin(), row.end(), [](const std::string& b) { return b.empty(); });
        return n;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowsWithAll(0) >= 40; }, kWaitMs));

    bool back = false;
    sim::SimLink& pulled = *Server->Link(c.Pulled);
    QObject::connect(&pulled, &sim::SimLink::CameBack, [&] { back = true; });
    pulled.VanishFor(3000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Messages.Messages.isEmpty(); }, kWaitMs));
    EXPECT_EQ(Messages.Texts(), QStringList{QStringLiteral("COM%1: device lost").arg(c.Pulled + 1)});
    const qsizetype lostAt = ReadAll(Path).size();
    const int repliesAtLoss = Decoded[size_t(c.MakerMeanwhile)];
    const int rowsAtLoss = Logger->RowsLogged();
    ASSERT_TRUE(QTest::qWaitFor([&] { return back; }, kWaitMs));
    const qsizetype backAt = ReadAll(Path).size();
    const int replies = Decoded[size_t(c.MakerMeanwhile)] - repliesAtLoss;
    const int rows = Logger->RowsLogged() - rowsAtLoss;

    // No gap: each reply of the bench that makes the rows now made a row.
    EXPECT_GT(replies, 20);
    EXPECT_GE(rows, replies - 2) << rows << " rows for " << replies << " replies of bench " << c.MakerMeanwhile + 1;
    // Blank while lost; the others go on.
    const auto outage = Rows(lostAt);
    for (size_t i = 0; i < outage.size() && i < size_t(rows); ++i) {
        EXPECT_TRUE(outage[i][size_t(c.Pulled)].empty()) << "row " << i << " of the outage: " << outage[i][size_t(c.Pulled)];
        for (int b = 0; b < kBenches; ++b)
            if (b != c.Pulled)
                EXPECT_FALSE(outage[i][size_t(b)].empty()) << "row " << i << " bench " << b + 1;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return rowsWithAll(backAt) >= 40; }, kWaitMs)) << "the bench did not log again";
    Logger->Stop();

    // Every value logged is one its bench sent whole; a bench not yet heard from has blank cells.
    std::array<std::set<std::string>, kBenches> good;
    for (int b = 0; b < kBenches; ++b)
        good[size_t(b)] = GoodBlocks(Server->Link(b)->Bench());
    size_t bad = 0;
    const auto all = Rows();
    ASSERT_GT(all.size(), 100u);
    for (size_t i = 0; i < all.size() && bad < 5; ++i)
        for (int b = 0; b < kBenches; ++b)
            if (!all[i][size_t(b)].empty() && !good[size_t(b)].count(all[i][size_t(b)])) {
                ADD_FAILURE() << "row " << i << " bench " << b + 1 << " not from a good frame: [" << all[i][size_t(b)] << "]";
                ++bad;
            }
    EXPECT_TRUE(ReadAll(Path).endsWith("\r\n\r\n")) << "the Stop line ends the log";

    // The log reader (the CSV export's and the chart's) reads every row back as it was written:
    // no line skipped, each bench's values and blanks in its own place.
    QFile file(Path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const LogFormats formats = FixedClockLogFormats();
    LogReader reader(file, formats);
    LogReader::Line line;
    size_t row = 0;
    while (reader.Next(line) && row < all.size()) {
        ASSERT_NE(line.What, LogReader::Kind::Bad) << "line " << line.Number << " skipped: " << std::string(line.Text);
        if (line.What != LogReader::Kind::Data)
            continue;
        std::array<std::string, kBenches> read;
        for (const LogReader::Cell& cell : line.Cells)
            if (!cell.Text.empty()) {
                std::string& bench = read[size_t(LogColumns::BenchOf(cell.Key))];
                bench += (bench.empty() ? "" : " ") + std::string(cell.Text);
            }
        for (int b = 0; b < kBenches; ++b)
            EXPECT_EQ(read[size_t(b)], QByteArray::fromStdString(all[row][size_t(b)]).simplified().toStdString())
                << "row " << row << " bench " << b + 1;
        ++row;
    }
    EXPECT_EQ(row, all.size()) << "rows the reader did not read";
}

const PulledBench kPulledBenches[] = {
    {"LowerBench", 1, 3},
    {"TopBench", 3, 2},
};

INSTANTIATE_TEST_SUITE_P(HalyardLog, LoggerPulledBenchTest, ::testing::ValuesIn(kPulledBenches),
                         [](const ::testing::TestParamInfo<PulledBench>& info) { return std::string(info.param.Name); });

} // namespace
