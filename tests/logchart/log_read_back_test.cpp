// Small hand-written logs read back by both readers of a log, the CSV export and the chart's
// data: rows on the right day across an overnight Stop/Start and across midnight without a
// date, a torn last line left out, and dates read in the order their file was written in.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <string>
#include <vector>

#include "logchart/log_chart_data.h"
#include "rows/log_csv.h"
#include "support/log_formats.h"

namespace {

// Ends each line with CR LF, so every line it builds is complete; the torn-line cases add their
// last text after it without a line end.
std::string Lines(std::initializer_list<std::string> lines)
{
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    return text;
}

// One log with what each reader is expected to make of it. The CSV and chart expectations are kept
// apart because the readers differ: a row earlier than the row before it stays in the CSV but not
// in the chart, and a log with no date gives the CSV counted-back dates but the chart times alone.
struct ReadBackCase {
    const char* Name;
    std::string Log;
    LogFormats Formats;
    std::vector<std::string> CsvTimes;    // the Time column of the CSV's data rows
    std::string CsvSays;                  // a part of the CSV export's summary ("" none)
    std::vector<std::string> ChartTimes;  // the chart's rows, as TimeText gives them
    // Expected value of the chart's OutOfOrder count. It is 1 only in the clock-set-back case,
    // where 10:00:00 follows 10:20:00 and is the one row the chart leaves out.
    int ChartOutOfOrder;
    bool Torn;                            // the last line is incomplete
};

// Copies the formats and sets FileTime from ISO text. With "2013-01-20T00:30:00", the no-date
// case's last row 00:00:00 falls before that time, so it is put on the 20th. Each earlier crossing
// of midnight then moves back one day: 00:00:01 goes on the 19th, and 23:59:59 on the 18th.
LogFormats WithFileTime(LogFormats f, const char* isoTime)
{
    f.FileTime = QDateTime::fromString(QString::fromLatin1(isoTime), Qt::ISODate);
    return f;
}

// A header with a Time column and one value column. In these cases a blank line followed by this
// header again starts a new run.
const std::string kPefHeader = "    Time       PEF ";

std::vector<ReadBackCase> ReadBackCases()
{
    // The base formats for most cases; WithFileTime adds a file's last-change time to a copy of
    // them.
    const LogFormats numeric = FixedClockLogFormats();
    // Read where the locale writes day first, whatever locale wrote the log.
    const LogFormats british = LogFormats::ForLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // A reader that writes the month first. The last case's creation date 25/12/26 can only be day
    // first, so its comment date 1/2/27 is read as 1 February.
    const LogFormats american = LogFormats::ForLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // Worked examples from the cases. In the overnight case, 08:00:00 in a new run is earlier on
    // the clock than 18:00:00, so its day moves on to the 18th. In the ambiguous case with a file
    // time of 2026-11-13, reading 11/12/26 as 11 December would put it after the file's last
    // change, so 12 November is chosen.
    return {
        {"overnight Stop and Start: the morning's run is on the next day",
         Lines({"MainLogfile C:\\a.LOG created 17/01/2013", kPefHeader, "17:59:59   0.100", "18:00:00   0.200", "",
                kPefHeader, "08:00:00   0.300", "08:00:01   0.400"}),
         numeric,
         {"2013-01-17 17:59:59", "2013-01-17 18:00:00", "2013-01-18 08:00:00", "2013-01-18 08:00:01"},
         "4 rows of 2 runs exported.",
         {"2013-01-17 17:59:59", "2013-01-17 18:00:00", "2013-01-18 08:00:00", "2013-01-18 08:00:01"},
         0, false},
        {"overnight Stop, a comment, and Start the next morning",
         Lines({"MainLogfile C:\\a.LOG created 17/01/2013", kPefHeader, "17:59:59   0.100", "", "", "", "17/01/2013 18:05:00",
                "cleaned the cell", kPefHeader, "08:00:00   0.300"}),
         numeric,
         {"2013-01-17 17:59:59", "2013-01-18 08:00:00"},
         "",
         {"2013-01-17 17:59:59", "2013-01-18 08:00:00"},
         0, false},
        {"a new run later in the day stays on its day; a comment's date moves it on",
         Lines({"MainLogfile C:\\a.LOG created 17/01/2013", kPefHeader, "08:00:00   0.100", "", kPefHeader,
                "09:00:00   0.200", "", "", "", "19/01/2013 07:00:00", "note", kPefHeader, "07:00:05   0.300"}),
         numeric,
         {"2013-01-17 08:00:00", "2013-01-17 09:00:00", "2013-01-19 07:00:05"},
         "",
         {"2013-01-17 08:00:00", "2013-01-17 09:00:00", "2013-01-19 07:00:05"},
         0, false},
        {"the clock set back within a run: the CSV keeps the row, the chart leaves it out",
         Lines({"MainLogfile C:\\a.LOG created 17/01/2013", kPefHeader, "10:20:00   0.100", "10:00:00   0.200",
                "10:20:01   0.300", "23:50:00   0.400", "00:10:00   0.500"}),
         numeric,
         {"2013-01-17 10:20:00", "2013-01-17 10:00:00", "2013-01-17 10:20:01", "2013-01-17 23:50:00",
          "2013-01-18 00:10:00"},
         "1 rows are earlier than a row before them",
         {"2013-01-17 10:20:00", "2013-01-17 10:20:01", "2013-01-17 23:50:00", "2013-01-18 00:10:00"},
         1, false},
        {"no readable date: midnight still passes, the CSV dates the rows from the file",
         Lines({"MainLogfile C:\\a.LOG created 32/13/2013", kPefHeader, "23:59:58   0.100", "23:59:59   0.200",
                "00:00:01   0.300", "", kPefHeader, "00:00:00   0.400"}),
         WithFileTime(numeric, "2013-01-20T00:30:00"),
         {"2013-01-18 23:59:58", "2013-01-18 23:59:59", "2013-01-19 00:00:01", "2013-01-20 00:00:00"},
         "The log gives no date: the dates are counted back from the file's last change (2013-01-20 00:30:00).",
         {"23:59:58", "23:59:59", "00:00:01", "00:00:00"},
         0, false},
        {"no creation line; a comment's date dates the rows before it too",
         Lines({kPefHeader, "23:59:59   0.100", "00:00:01   0.200", "", "", "", "18/01/2013 00:05:00", "note", kPefHeader,
                "00:06:00   0.300"}),
         numeric,
         {"2013-01-17 23:59:59", "2013-01-18 00:00:01", "2013-01-18 00:06:00"},
         "",
         {"2013-01-17 23:59:59", "2013-01-18 00:00:01", "2013-01-18 00:06:00"},
         0, false},
        {"no creation line; the last row later in the day than the file's last change: it was the day before",
         Lines({kPefHeader, "23:59:58   0.100"}),
         WithFileTime(numeric, "2013-01-20T00:00:02"),
         {"2013-01-19 23:59:58"},
         "counted back from the file's last change",
         {"23:59:58"},
         0, false},
        {"a torn last line is no row",
         Lines({"MainLogfile C:\\a.LOG created 17/01/2013", kPefHeader, "10:00:00   0.100", "10:00:01   0.200"})
             + "10:00:02   0.3",
         numeric,
         {"2013-01-17 10:00:00", "2013-01-17 10:00:01"},
         "2 rows of 1 runs exported. The log's last line has no line end: last line incomplete, not exported.",
         {"2013-01-17 10:00:00", "2013-01-17 10:00:01"},
         0, true},
        {"a last line torn between its CR and LF",
         Lines({"MainLogfile C:\\a.LOG created 17/01/2013", kPefHeader, "10:00:00   0.100"}) + "10:00:01   0.200\r",
         numeric,
         {"2013-01-17 10:00:00"},
         "last line incomplete, not exported",
         {"2013-01-17 10:00:00"},
         0, true},
        {"month-first dates read where the day comes first: the creation line tells the order",
         Lines({"MainLogfile C:\\a.LOG created 12/25/26", "    Time       PEF ", "11:59:59 PM   0.100", "", "", "",
                "1/2/27 9:00:00 AM", "note", "    Time       PEF ", "9:00:01 AM   0.200"}),
         british,
         {"2026-12-25 23:59:59", "2027-01-02 09:00:01"},
         "",
         {"2026-12-25 23:59:59", "2027-01-02 09:00:01"},
         0, false},
        {"an ambiguous creation date is read in the order that puts it on or before the file's last change",
         Lines({"MainLogfile C:\\a.LOG created 11/12/26", kPefHeader, "10:00:00   0.100"}),
         WithFileTime(british, "2026-11-13T10:00:00"),
         {"2026-11-12 10:00:00"},
         "",
         {"2026-11-12 10:00:00"},
         0, false},
        {"an ambiguous creation date and no file time: the reading locale's order",
         Lines({"MainLogfile C:\\a.LOG created 11/12/26", kPefHeader, "10:00:00   0.100"}),
         british,
         {"2026-12-11 10:00:00"},
         "",
         {"2026-12-11 10:00:00"},
         0, false},
        {"day-first dates read where the month comes first",
         Lines({"MainLogfile C:\\a.LOG created 25/12/26", kPefHeader, "10:00:00   0.100", "", "", "",
                "1/2/27 10:00:00", "note", kPefHeader, "10:00:01   0.200"}),
         american,
         {"2026-12-25 10:00:00", "2027-02-01 10:00:01"},
         "",
         {"2026-12-25 10:00:00", "2027-02-01 10:00:01"},
         0, false},
    };
}

// The Time column of the CSV's data rows (comment rows left out).
std::vector<std::string> CsvTimes(const QByteArray& csv)
{
    // The CSV is split on LF alone and row 0, the header, is skipped. A "Comment" in the second
    // field marks a comment row. Rows with fewer than two fields, such as the empty piece after
    // the final LF, are skipped as well.
    std::vector<std::string> times;
    const QList<QByteArray> rows = csv.split('\n');
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QList<QByteArray> fields = rows[i].split(',');
        if (fields.size() > 1 && fields[1] != "Comment")
            times.push_back(fields[0].toStdString());
    }
    return times;
}

TEST(LogReadBack, CsvAndChartPlaceEveryRow)
{
    // Each case reads its log twice, from two separate buffers: once for the CSV export and once
    // for the chart.
    for (const ReadBackCase& c : ReadBackCases()) {
        QBuffer log;
        log.setData(QByteArray::fromStdString(c.Log));
        log.open(QIODevice::ReadOnly);
        QBuffer csv;
        csv.open(QIODevice::WriteOnly);
        const LogCsvResult r = ConvertLogToCsv(log, csv, c.Formats);
        // ASSERT ends the whole test here, so cases after a failed conversion are not run.
        ASSERT_TRUE(r.Ok) << c.Name << ": " << r.Message.toStdString();
        EXPECT_EQ(CsvTimes(csv.data()), c.CsvTimes) << c.Name << "\n" << csv.data().toStdString();
        // find("") returns 0, so a case with an empty CsvSays accepts any message.
        EXPECT_NE(r.Message.toStdString().find(c.CsvSays), std::string::npos) << c.Name << ": " << r.Message.toStdString();
        EXPECT_EQ(r.LastLineIncomplete, c.Torn) << c.Name;

        QBuffer in;
        in.setData(QByteArray::fromStdString(c.Log));
        in.open(QIODevice::ReadOnly);
        LogChartData chart;
        QString error;
        ASSERT_TRUE(chart.Read(in, &error, c.Formats)) << c.Name << ": " << error.toStdString();
        std::vector<std::string> times;
        for (size_t row = 0; row < chart.Rows(); ++row)
            times.push_back(chart.TimeText(row).toStdString());
        EXPECT_EQ(times, c.ChartTimes) << c.Name;
        // The chart's Times must ascend. That is why the set-back row appears in CsvTimes but not
        // in ChartTimes.
        EXPECT_TRUE(std::is_sorted(chart.Times.begin(), chart.Times.end())) << c.Name;
        EXPECT_EQ(chart.OutOfOrder, c.ChartOutOfOrder) << c.Name;
        EXPECT_EQ(chart.LastLineIncomplete, c.Torn) << c.Name;
    }
}

} // namespace
