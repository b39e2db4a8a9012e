// End to end: faults of the bench lines while the main window collects. A box raised while replies
// are handled, an adapter pulled, and a bench falling silent must not stop the other benches' rows.
#include "support/sim_app_fixture.h"
#include "support/sim_readings.h"

#include "rows/log_reader.h"
#include "ui/main/main_window.h"
#include "ui/common/radio_group.h"
#include "sim/sim_link.h"
#include "sim/sim_server.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A bench's gas values as the reader gives them back (CO2|Freon|O2|NO, trimmed); "" for blanks.
std::string GasValues(const sim::SimMeasurements& m)
{
    char text[80];
    std::snprintf(text, sizeof text, "%.2f|%d|%.2f|%d", m.co2 / 100.0, int(m.freon), m.o2 / 100.0, int(m.no));
    return text;
}


// A log as the project's reader files it: for each data line the gas values of the 1st to 4th
// bench of its run's layout, and the lines it could not read and the header lines it met.
struct ReadBack {
    std::vector<std::array<std::string, 4>> Rows;
    int Unread = 0;
    int Headers = 0;
};

ReadBack ReadGasBack(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const LogFormats formats = LogFormats::System();
    LogReader reader(buffer, formats);
    LogReader::Line line;
    ReadBack back;
    while (reader.Next(line)) {
        back.Unread += line.What == LogReader::Kind::Bad;
        back.Headers += line.What == LogReader::Kind::Header;
        if (line.What != LogReader::Kind::Data)
            continue;
        std::array<std::array<std::string, 4>, 4> values{};
        for (const LogReader::Cell& cell : line.Cells)
            if (LogColumns::IsValue(cell.Key) && LogColumns::GroupOf(cell.Key) == kGroupGas && LogColumns::ValueOf(cell.Key) < 4)
                values[size_t(LogColumns::BenchOf(cell.Key))][size_t(LogColumns::ValueOf(cell.Key))] = std::string(cell.Text);
        std::array<std::string, 4> row;
        for (size_t b = 0; b < 4; ++b)
            if (!values[b][0].empty())
                row[b] = values[b][0] + "|" + values[b][1] + "|" + values[b][2] + "|" + values[b][3];
        back.Rows.push_back(row);
    }
    return back;
}


// Records each box and, while it "stands", runs what the test gives it: a modal box runs a nested
// event loop just like this.
struct ModalMessages : RecordingMessages {
    std::function<void()> WhileOpen;
    void Show(const QString& caption, const QString& text, Icon icon) override
    {
        RecordingMessages::Show(caption, text, icon);
        if (WhileOpen)
            WhileOpen();
    }
};

struct LinkFaultsTest : SimulatedAppTest {
    ModalMessages Modal;

    void StartTwoBenches(bool lineRate)
    {
        MessagesOverride = &Modal;
        StartBenchesAndApp(2, [lineRate](sim::SimServer& s) {
            for (int i = 0; i < 2; ++i)
                if (lineRate)
                    s.Link(i)->Bench().SetLineRate(true, 19200);
        });
        for (int k = 0; k < 2; ++k) {
            ASSERT_TRUE(App->ActiveBench[k]->isEnabled()) << k;
            App->ActiveBench[k]->click();
            ASSERT_TRUE(App->PortOpen(k)) << k;
        }
    }
    void LogAndStart(int lineLimit = LogFile::kLineLimit)
    {
        Dialogs.SavePaths.push_back(Places.InDriveC(QStringLiteral("RUN.LOG")));
        App->findChild<QAction*>(QStringLiteral("NewFile"))->trigger();
        ASSERT_TRUE(App->LogFileOpen());
        App->Log().SetLineLimit(lineLimit);
        App->Logging->Items[0]->click();
        App->StartBtn->click();
        ASSERT_TRUE(App->StopBtn->isEnabled());
    }
    void CloseLog()
    {
        App->findChild<QAction*>(QStringLiteral("CloseFile1"))->trigger();
        ASSERT_FALSE(App->LogFileOpen());
    }
    QByteArray LogBytes() const { return ReadAll(Places.InDriveC(QStringLiteral("RUN.LOG"))); }
    // Bench's CO2 cell in the latest row (none before the first row under the header rows).
    std::string LatestCell(int bench) const
    {
        const int row = App->Rows().MeanRow();
        return row < 2 ? std::string() : App->GridContents().Cell(App->Rows().GroupColumn(kGroupGas, bench), row);
    }
    bool BlankInLatestRow(int bench) const
    {
        const std::string cell = LatestCell(bench);
        return !cell.empty() && cell.find_first_not_of(' ') == std::string::npos;
    }
    bool FilledInLatestRow(int bench) const { return LatestCell(bench).find_first_not_of(' ') != std::string::npos; }
    int DataRequests(int bench) const
    {
        const auto& requests = Server->Link(bench)->Bench().Requests();
        return int(std::count_if(requests.begin(), requests.end(), [](const sim::SimRequestRecord& r) {
            return r.code == 0x01 && !r.data.empty() && r.data[0] != 0;
        }));
    }
    // The log read back: every line read, `headers` header lines, and each bench's values in every
    // line ones that bench sent, or blanks.
    ReadBack ReadLogBack(int headers)
    {
        const ReadBack back = ReadGasBack(LogBytes());
        EXPECT_EQ(back.Unread, 0);
        EXPECT_EQ(back.Headers, headers);
        std::array<std::set<std::string>, 4> sent;
        for (int b = 0; b < Server->Count() && b < 4; ++b)
            sent[size_t(b)] = SentReadings(Server->Link(b)->Bench(), GasValues);
        for (size_t i = 0; i < back.Rows.size(); ++i)
            for (size_t b = 0; b < 4; ++b)
                EXPECT_TRUE(back.Rows[i][b].empty() || sent[b].count(back.Rows[i][b]))
                    << "line " << i << ": bench " << b + 1 << " reads [" << back.Rows[i][b] << "]";
        return back;
    }
    // Rows made so far (every row moves the accept counter, logged or not).
    int Rows() const { return App->Rows().AcceptCounter; }
    bool RowsGrowBy(int n)
    {
        const int from = Rows();
        return QTest::qWaitFor([&] { return Rows() >= from + n; }, kWaitMs);
    }
    ComPort& Port(int k) { return App->Ports().Port(k); }
};

// "Log File is full" comes from the row output inside reply handling. While the box stands, both
// ports keep draining: rows go on and the unread input stays small; nothing is dropped.
TEST_F(LinkFaultsTest, ABoxRaisedWhileRepliesAreHandledLeavesThePortsDraining)
{
    StartTwoBenches(/*lineRate=*/true);
    int rowsWhileOpen = 0;
    int mostUnread = 0;
    Modal.WhileOpen = [&] {
        const int from = Rows();
        QElapsedTimer open;
        open.start();
        while (open.elapsed() < 1500) {
            QTest::qWait(5);
            mostUnread = std::max({mostUnread, Port(0).BytesWaiting(), Port(1).BytesWaiting()});
        }
        rowsWhileOpen = Rows() - from;
    };
    LogAndStart(/*lineLimit=*/5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Modal.Messages.isEmpty(); }, kWaitMs));
    Modal.WhileOpen = nullptr;
    EXPECT_EQ(Modal.Texts(), QStringList{QStringLiteral("Log File is full")});
    // At 19200 baud a bench sends about 90 data replies in 1.5 s.
    EXPECT_GT(rowsWhileOpen, 20) << "rows stalled while the box stood";
    EXPECT_LT(mostUnread, 1024) << "input piled up while the box stood";
    EXPECT_EQ(Port(0).DroppedInput() + Port(1).DroppedInput(), 0u);
    EXPECT_TRUE(RowsGrowBy(10));
    EXPECT_EQ(Modal.Texts().size(), 1) << "the full log is reported once";
}

// A pulled adapter: the user is told once which port went, its box is unticked and disabled as on a
// failed open, the other bench's rows go on, and once the device is back the box can be ticked again.
TEST_F(LinkFaultsTest, APulledAdapterIsReportedOnceAndCanBeTickedAgainWhenBack)
{
    StartTwoBenches(/*lineRate=*/false);
    LogAndStart();
    ASSERT_TRUE(RowsGrowBy(3));

    const QString path = Server->Link(1)->LinkPath();
    Server->Link(1)->Vanish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Modal.Messages.isEmpty(); }, kWaitMs));
    EXPECT_EQ(Modal.Messages[0].Caption, QStringLiteral("Warning"));
    EXPECT_EQ(Modal.Messages[0].Text, QStringLiteral("COM2: device lost"));
    EXPECT_FALSE(App->ActiveBench[1]->isChecked());
    EXPECT_FALSE(App->ActiveBench[1]->isEnabled());
    EXPECT_FALSE(App->PortOpen(1));
    EXPECT_TRUE(RowsGrowBy(3)) << "bench 1 is the highest open bench now";
    QTest::qWait(300);
    EXPECT_EQ(Modal.Messages.size(), 1);

    // The device comes back on the same path.
    ASSERT_FALSE(QFile::exists(path));
    sim::SimLink back(Server->Link(1)->Bench().Config());
    QString error;
    ASSERT_TRUE(back.Open(path, &error)) << error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return App->ActiveBench[1]->isEnabled(); }, kWaitMs));
    App->ActiveBench[1]->click();
    EXPECT_TRUE(App->PortOpen(1));
    App->StopBtn->click();
    App->StartBtn->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return back.Bench().Streaming(0x01); }, kWaitMs));
    EXPECT_TRUE(RowsGrowBy(3));
    App->StopBtn->click();
}

// Bench 2, the highest, falls silent: once it is past its own pace, long before its stream times out,
// bench 1 makes the rows with bench 2's cells empty; when bench 2 answers again its replies make the
// rows and its values come back.
TEST_F(LinkFaultsTest, OneSilentBenchDoesNotStopTheOthersRows)
{
    StartTwoBenches(/*lineRate=*/false);
    LogAndStart();
    ASSERT_TRUE(RowsGrowBy(3));
    const int bench2 = App->Rows().GroupColumn(kGroupGas, 1);
    ASSERT_GE(bench2, 0);

    Server->Link(1)->Bench().SetSilent(true);
    const int from = Rows();
    ASSERT_TRUE(RowsGrowBy(5)) << "rows stopped with the silent bench";
    EXPECT_FALSE(App->BenchLink().Benches[1].DataTimedOut) << "the rows waited for the time-out";
    const int row = App->Rows().MeanRow();
    EXPECT_EQ(App->GridContents().Cell(bench2, row), "       ") << "blank, as wide as its value";
    EXPECT_NE(App->GridContents().Cell(App->Rows().GroupColumn(kGroupGas, 0), row), "") << "bench 1's values are there";
    // Bench 2's last values are not repeated: the rows made since (but the first, which a reply
    // already on its way may have made) show it blank.
    const int made = Rows() - from;
    for (int r = std::max(2, row - made + 2); r <= row; ++r)
        EXPECT_EQ(App->GridContents().Cell(bench2, r), "       ") << "row " << r;

    Server->Link(1)->Bench().SetSilent(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return FilledInLatestRow(1); }, kWaitMs)) << "bench 2's values did not come back";
    App->StopBtn->click();
}

// Bench 1's adapter is pulled while the window logs two benches: the run keeps its layout, bench 1's
// cells are blank from then on, and the log read back files bench 2's values under bench 2 in every
// line, before and after the loss.
TEST_F(LinkFaultsTest, APulledFirstBenchKeepsItsPlaceAndBench2ReadsBackAsBench2)
{
    StartTwoBenches(/*lineRate=*/false);
    LogAndStart();
    ASSERT_TRUE(RowsGrowBy(5));
    const int columns = App->Rows().ColumnCount();

    Server->Link(0)->Vanish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Modal.Messages.isEmpty(); }, kWaitMs));
    EXPECT_EQ(Modal.Messages[0].Text, QStringLiteral("COM1: device lost"));
    EXPECT_FALSE(App->ActiveBench[0]->isChecked());
    ASSERT_TRUE(RowsGrowBy(10));
    EXPECT_EQ(App->Rows().ColumnCount(), columns) << "the layout changed mid-run";
    App->StopBtn->click();
    CloseLog();

    const ReadBack back = ReadLogBack(/*headers=*/1);
    ASSERT_GE(back.Rows.size(), 15u);
    int blank1 = 0;
    for (size_t i = 0; i < back.Rows.size(); ++i) {
        EXPECT_FALSE(back.Rows[i][1].empty()) << "line " << i << ": bench 2, the row maker, is in every line";
        blank1 += back.Rows[i][0].empty();
    }
    EXPECT_GE(blank1, 10) << "bench 1's place after the loss";
    EXPECT_TRUE(back.Rows.back()[0].empty());
}

// Boxes ticked or unticked mid-run leave the layout of the run until the next Start: a bench of the
// layout unticked is blank, ticked again it is asked for its stream at once and its cells fill; a
// bench outside the layout is not asked until Start, which writes the new layout's header line.
TEST_F(LinkFaultsTest, BoxesChangedMidRunLeaveTheLayoutUntilTheNextStart)
{
    MessagesOverride = &Modal;
    StartBenchesAndApp(3);
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(App->ActiveBench[k]->isEnabled()) << k;
        App->ActiveBench[k]->click();
    }
    LogAndStart();
    ASSERT_TRUE(RowsGrowBy(3));
    const int columns = App->Rows().ColumnCount();
    const int bench1 = App->Rows().GroupColumn(kGroupGas, 0);

    App->ActiveBench[2]->click();
    EXPECT_TRUE(App->PortOpen(2));
    ASSERT_TRUE(RowsGrowBy(5));
    EXPECT_EQ(App->Rows().ColumnCount(), columns);
    EXPECT_EQ(App->Rows().GroupColumn(kGroupGas, 2), -1);
    EXPECT_EQ(DataRequests(2), 0) << "a bench outside the layout was asked mid-run";

    App->ActiveBench[0]->click();
    EXPECT_FALSE(App->PortOpen(0));
    ASSERT_TRUE(RowsGrowBy(3));
    EXPECT_EQ(App->Rows().ColumnCount(), columns);
    EXPECT_EQ(App->Rows().GroupColumn(kGroupGas, 0), bench1);
    EXPECT_TRUE(BlankInLatestRow(0));

    const int asked = DataRequests(0);
    App->ActiveBench[0]->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return DataRequests(0) > asked; }, kWaitMs)) << "bench 1 was not asked again";
    EXPECT_TRUE(QTest::qWaitFor([&] { return FilledInLatestRow(0); }, kWaitMs)) << "bench 1's cells did not fill";
    EXPECT_EQ(App->Rows().ColumnCount(), columns);

    App->StopBtn->click();
    App->StartBtn->click();
    EXPECT_GT(App->Rows().ColumnCount(), columns);
    EXPECT_GE(App->Rows().GroupColumn(kGroupGas, 2), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return DataRequests(2) > 0 && FilledInLatestRow(2); }, kWaitMs));
    App->StopBtn->click();
    CloseLog();

    const ReadBack back = ReadLogBack(/*headers=*/2);
    ASSERT_FALSE(back.Rows.empty());
    EXPECT_FALSE(back.Rows.back()[2].empty()) << "bench 3 logs after Start";
    EXPECT_TRUE(Modal.Messages.isEmpty()) << Modal.Texts().join('|').toStdString();
}

} // namespace
