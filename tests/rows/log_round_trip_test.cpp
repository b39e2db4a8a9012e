// Whatever the row output writes, the log reader reads back, cell for cell: the rows are
// made by the row code both programs run (the window with any columns, halyard-log with its
// own), written by the log file, and read back by the reader the CSV export and the log
// chart use. The row feed, handed the same completed rows, tells what each bench's cells hold.
#include <gtest/gtest.h>

#include <QFile>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rows/log_reader.h"
#include "rows/row_feed.h"
#include "rows_fixture.h"
#include "support/log_formats.h"

namespace {

struct RecordedFeed : IRowFeed {
    std::vector<FeedRow> Rows;
    void Row(const FeedRow& row) override { Rows.push_back(row); }
    void LinkStatus(int, const std::string&, bool) override {}
};

std::string TrimmedText(const std::string& s)
{
    const size_t from = s.find_first_not_of(' ');
    if (from == std::string::npos)
        return {};
    const std::string t = s.substr(from, s.find_last_not_of(' ') - from + 1);
    return t == "-nan" ? "nan" : t;
}

// One data or STDEV line as the row output made it: per bench of the layout, its cell
// texts, or none for a bench whose cells are blank.
struct WrittenLine {
    bool Stdev = false;
    std::string Time;
    std::vector<std::optional<std::vector<std::string>>> Benches;
};

// Columns of a case: the settings the window's check boxes (or halyard-log) give.
enum Columns : unsigned {
    kTime = 1u << 0,
    kAcceptCol = 1u << 1,
    kRelTimeCol = 1u << 2,
    kGas = 1u << 3,
    kDemod = 1u << 4,
    kOffsetCol = 1u << 5,
    kMinMax = 1u << 6,
    kTemps = 1u << 7,
    kAmbTempCol = 1u << 8,
    kPress = 1u << 9,
    kAmbPress = 1u << 10,
    kRawNoO2 = 1u << 11,
    kPefCol = 1u << 12,
    kEveryGroup = kGas | kDemod | kOffsetCol | kMinMax | kTemps | kAmbTempCol | kPress | kAmbPress | kRawNoO2 | kPefCol,
    kHalyardLog = kTime | kGas, // halyard-log's columns
};

void ApplyColumns(RowSettings& s, unsigned c)
{
    const std::pair<unsigned, bool RowSettings::*> switches[] = {
        {kTime, &RowSettings::TimeStamp},       {kAcceptCol, &RowSettings::AcceptCount},
        {kRelTimeCol, &RowSettings::RelativeTime}, {kGas, &RowSettings::GasConcentration},
        {kDemod, &RowSettings::DemodulatedIR},  {kOffsetCol, &RowSettings::Offset},
        {kMinMax, &RowSettings::MinMaxADC},     {kTemps, &RowSettings::Temperatures},
        {kAmbTempCol, &RowSettings::AmbTemp},   {kPress, &RowSettings::Pressures},
        {kAmbPress, &RowSettings::AmbPressure}, {kRawNoO2, &RowSettings::RawNoxO2},
        {kPefCol, &RowSettings::Pef}};
    for (const auto& [bit, member] : switches)
        s.*member = (c & bit) != 0;
}

// A run of a case: per sample, what each bench does, one letter per bench 1 to 4:
// r replies, s is silent (its request timed out), l is lost (its port closed under the
// layout), n has not replied since it was asked, - is not in the layout.
struct RoundTripCase {
    std::string Name;
    unsigned Cols;
    int Mode;
    int PerBlock;
    std::vector<std::string> Samples;
    bool Comment = false; // a comment block after the first half of the samples
    bool Append = false;  // Stop, Append to file and Start again after the first half
};

struct RoundTrip : RowsFixture {
    RecordedFeed feed;
    std::vector<WrittenLine> written;
    std::vector<int> layoutIndex = std::vector<int>(4, -1);
    int layoutBenches = 0;

    // Values that change with every sample and bench, negative and wide ones among them.
    void SetValues(int b, int i)
    {
        BenchRecord& r = (*benches)[size_t(b)];
        const int v = i * 7 + b * 3;
        r.GasData.CO2 = (v * 37) % 2400 - 300;
        r.GasData.Freon = (v * 113) % 6000;
        r.GasData.O2 = 2090 - v * 7;
        r.GasData.NO = (v * 53) % 3100 - 100;
        r.DemodIR = {100000 + v * 1001 - b * 50000, 5000 + v, 20000 - v * 333, 30000 + b};
        r.MinAdc = {int16_t(-v), int16_t(v * 9), int16_t(100 - v), int16_t(v)};
        r.MaxAdc = {int16_t(30000 - v), int16_t(v * 11), int16_t(v - 100), int16_t(2 * v)};
        r.DetTemp = {int16_t(4000 + v), int16_t(-v), 0, 0};
        r.ServiceData.AmbientTemp = 23.5f + float(v) * 0.25f;
        r.ServiceData.Pef = 0.48f + float(v) * 0.001f;
        r.ServiceData.RawO2 = int16_t(v * 13 - 50);
        r.ServiceData.RawNO = v * 1009 - 2000;
        r.PressureData.DifPressure = float(v) * 1.5f - 10.0f;
        r.PressureData.AbsPressure = 7600.0f + float(v);
        r.PressureData.AmbPressure = 7590.0f - float(v) * 0.5f;
        r.PressureData.DetSrc = float(v) * 0.1f;
        r.PressureData.DetCel = 25.0f + float(v) * 0.05f;
    }

    void Begin(const RoundTripCase& c)
    {
        RowSettings& s = rows.Settings;
        ApplyColumns(s, c.Cols);
        s.AveragingMode = c.Mode;
        s.SamplesPerBlock = c.PerBlock;
        rows.Feed = &feed;
        std::vector<int> open;
        for (int b = 0; b < 4; ++b)
            if (c.Samples.front()[size_t(b)] != '-') {
                layoutIndex[size_t(b)] = layoutBenches++;
                open.push_back(b);
            }
        rows.Settings.PortOpen = {};
        for (int b : open)
            rows.Settings.PortOpen[size_t(b)] = true;
        rows.RebuildHeader(visibleRows);
        if (c.Cols & kOffsetCol)
            rows.OffsetButton(true);
        StartLogging();
        log.WriteHeaderLine(rows.HeaderLine());
    }

    // One sample: every bench does what the case says, then the row maker's reply makes the row.
    void Sample(const std::string& what, int i)
    {
        for (int b = 0; b < 4; ++b) {
            BenchRecord& r = (*benches)[size_t(b)];
            switch (what[size_t(b)]) {
            case 'r':
                SetValues(b, i);
                rows.Settings.PortOpen[size_t(b)] = true;
                r.DataSinceRequest = true;
                r.DataTimedOut = false;
                rows.MarkNewData(b);
                break;
            case 's': r.DataTimedOut = true; break;
            case 'l': rows.Settings.PortOpen[size_t(b)] = false; break;
            case 'n':
                rows.Settings.PortOpen[size_t(b)] = true;
                r.DataSinceRequest = false;
                r.DataTimedOut = false;
                break;
            default: break;
            }
        }
        const size_t feedBefore = feed.Rows.size();
        const size_t linesBefore = LogLines().size();
        rows.AddDataRow();
        const size_t added = LogLines().size() - linesBefore;
        // A completed row gave the feed its benches and the log one line, with a STDEV line in
        // Mean+STDEV mode.
        WrittenLine data, stdev;
        stdev.Stdev = true;
        for (WrittenLine* w : {&data, &stdev}) {
            w->Time = rows.Settings.TimeStamp ? TrimmedText(FixedClock(&now).LongTime(now)) : "";
            w->Benches.assign(size_t(layoutBenches), std::nullopt);
        }
        for (size_t k = feedBefore; k < feed.Rows.size(); ++k) {
            const FeedRow& row = feed.Rows[k];
            WrittenLine& w = row.Kind == FeedRowKind::Stdev ? stdev : data;
            std::vector<std::string> texts;
            for (const FeedValue& v : row.Values)
                texts.push_back(TrimmedText(v.Text));
            w.Benches[size_t(layoutIndex[size_t(row.Bench - 1)])] = texts;
        }
        if (added >= 1)
            written.push_back(data);
        if (added == 2)
            written.push_back(stdev);
        ASSERT_LE(added, 2u);
    }

    void Run(const RoundTripCase& c)
    {
        Begin(c);
        const size_t half = c.Samples.size() / 2;
        for (size_t i = 0; i < c.Samples.size(); ++i) {
            if (i == half && c.Comment) {
                ASSERT_TRUE(log.WriteComment(std::vector<std::string>{"note one", "", "  note two"}));
            }
            if (i == half && c.Append) {
                ASSERT_TRUE(log.WriteEmptyLine()); // Stop
                log.Close();
                now += 600;
                ASSERT_TRUE(log.Append(LogPath()));
                rows.RebuildHeader(visibleRows);
                ASSERT_TRUE(log.WriteHeaderLine(rows.HeaderLine()));
            }
            Sample(c.Samples[i], int(i));
            now += i % 3 == 0 ? 0 : 1; // some rows share their second
        }
        log.Close();
    }
};

// Cell texts per bench of the layout, as the reader gives them.
std::vector<std::vector<std::string>> ReadBenches(const LogReader::Line& line, int benches)
{
    std::vector<std::vector<std::string>> out(static_cast<size_t>(benches));
    for (const LogReader::Cell& cell : line.Cells)
        if (LogColumns::IsValue(cell.Key) && LogColumns::BenchOf(cell.Key) < benches)
            out[size_t(LogColumns::BenchOf(cell.Key))].emplace_back(cell.Text);
    return out;
}

void CheckReadBack(RoundTrip& t, const std::string& name)
{
    QFile file(t.LogPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const LogFormats formats = FixedClockLogFormats();
    LogReader reader(file, formats);
    LogReader::Line line;
    size_t next = 0;
    while (reader.Next(line)) {
        const std::string text(line.Text);
        ASSERT_NE(line.What, LogReader::Kind::Bad) << name << ": line " << line.Number << " skipped: \"" << text << "\"";
        if (line.What != LogReader::Kind::Data && line.What != LogReader::Kind::Stdev)
            continue;
        ASSERT_LT(next, t.written.size()) << name << ": more rows read than written";
        const WrittenLine& w = t.written[next++];
        EXPECT_EQ(line.What == LogReader::Kind::Stdev, w.Stdev) << name << ": line " << line.Number;
        EXPECT_EQ(std::string(line.TimeText), w.Time) << name << ": line " << line.Number;
        const auto read = ReadBenches(line, t.layoutBenches);
        for (size_t b = 0; b < w.Benches.size(); ++b) {
            if (w.Benches[b]) {
                EXPECT_EQ(read[b], *w.Benches[b]) << name << ": line " << line.Number << " bench " << b + 1 << "\n"
                                                  << text;
            } else {
                for (const std::string& cell : read[b]) {
                    EXPECT_EQ(cell, "") << name << ": line " << line.Number << " bench " << b + 1 << " was blank\n"
                                        << text;
                }
            }
        }
    }
    EXPECT_EQ(next, t.written.size()) << name << ": rows lost";
    EXPECT_FALSE(t.written.empty()) << name;
}

std::vector<RoundTripCase> RoundTripCases()
{
    const std::vector<std::string> silentFirst = {"rr--", "sr--", "sr--", "rr--", "rr--", "sr--", "rr--", "rr--"};
    const std::vector<std::string> silentLast = {"rrr-", "rrs-", "rrs-", "rrr-", "rrl-", "rrl-", "rrr-", "rrr-"};
    const std::vector<std::string> mixed4 = {"rrrr", "srrr", "rsrr", "rrsr", "nrrr", "rlrr", "rrls",
                                             "rrrr", "ssrr", "sssr", "rsss", "slls", "rrrr", "lrrr", "rrrr"};
    std::vector<RoundTripCase> cases = {
        {"halyard-log: raw, every bench replying", kHalyardLog, kAverageNone, 4, {"rrrr", "rrrr", "rrrr"}},
        {"halyard-log: raw, the first bench silent", kHalyardLog, kAverageNone, 4, silentFirst},
        {"halyard-log: Mean, the first bench silent in part of a block", kHalyardLog, kAverageMean, 2, silentFirst},
        {"halyard-log: Mean+STDEV, the first bench silent", kHalyardLog, kAverageMeanStdev, 2, silentFirst},
        {"halyard-log: Mean, the last bench silent and lost", kHalyardLog, kAverageMean, 2, silentLast},
        {"halyard-log: Mean+STDEV, four benches", kHalyardLog, kAverageMeanStdev, 2, mixed4},
        {"window: every column, raw, four benches", kEveryGroup | kTime | kAcceptCol | kRelTimeCol, kAverageNone, 4,
         mixed4},
        {"window: every column, Mean", kEveryGroup | kTime | kAcceptCol | kRelTimeCol, kAverageMean, 2, mixed4},
        {"window: every column, Mean+STDEV", kEveryGroup | kTime | kAcceptCol, kAverageMeanStdev, 2, mixed4},
        {"window: no time, Mean+STDEV, bench 3 alone then lost", kGas | kAcceptCol, kAverageMeanStdev, 2,
         {"--r-", "--r-", "--r-", "--l-", "--r-", "--r-"}},
        {"window: comment lines and an appended run", kHalyardLog | kDemod, kAverageMeanStdev, 2, silentFirst, true,
         true},
        {"halyard-log: raw, comment lines and an appended run", kHalyardLog, kAverageNone, 4, silentLast, true, true},
    };
    // Every group alone, in each mode, with the first bench silent and the last not yet replying.
    const std::vector<std::pair<unsigned, const char*>> groups = {
        {kGas, "gas"},           {kDemod, "demodulated IR"}, {kOffsetCol, "offset"},
        {kMinMax, "min/max ADC"}, {kTemps, "temperatures"},    {kAmbTempCol, "ambient temperature"},
        {kPress, "pressures"},   {kAmbPress, "ambient pressure"}, {kRawNoO2, "raw NO/O2"},
        {kPefCol, "PEF"}};
    const std::vector<std::string> edges = {"rrr-", "srr-", "srr-", "rrr-", "rrs-", "rrs-", "srs-", "rrr-"};
    for (const auto& [cols, name] : groups)
        for (int mode : {kAverageNone, kAverageMean, kAverageMeanStdev})
            cases.push_back({std::string("window: ") + name + " alone, mode " + std::to_string(mode), cols | kTime, mode,
                             2, edges});
    return cases;
}

TEST(LogRoundTrip, EveryRowReadsBackAsWritten)
{
    for (const RoundTripCase& c : RoundTripCases()) {
        RoundTrip t;
        t.Run(c);
        CheckReadBack(t, c.Name);
    }
}

} // namespace
