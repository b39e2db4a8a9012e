// A followed log on disk: it grows, is cut short, is replaced under its name, or
// goes on in its continuation files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <string>

#include "logchart/log_chart_data.h"
#include "support/log_formats.h"

namespace {

// A log's first lines, then `rows` rows a second apart from the time of day `from`.
QByteArray FollowedLog(const char* name, const char* date, int from, int rows)
{
    QByteArray text = QByteArray("MainLogfile C:\\") + name + " created " + date + "\r\n    Time       PEF \r\n";
    for (int i = 0; i < rows; ++i) {
        char line[40];
        const int s = (from + i) % 86400;
        std::snprintf(line, sizeof line, "%02d:%02d:%02d  %6.3f\r\n", s / 3600, s / 60 % 60, s % 60, 0.1 * (i % 9));
        text += line;
    }
    return text;
}

QByteArray MoreRows(int from, int rows)
{
    const QByteArray all = FollowedLog("X", "01/01/2000", from, rows);
    return all.mid(all.indexOf("PEF \r\n") + 6);
}

bool WriteFile(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile f(path);
    return f.open(mode) && f.write(bytes) == bytes.size();
}

double ChartDay(int d, int secondsOfDay) { return ChartSeconds(QDate(2013, 1, d), secondsOfDay); }

// A log cut short or replaced under its name is read again from its start, and
// only then: a log that only grew is read on from where it was.
TEST(LogChartFollow, ALogReplacedUnderItsNameIsReadAgain)
{
    const int ten = 10 * 3600, eleven = 11 * 3600;
    const struct {
        const char* Name;
        std::function<bool(const QString&)> Change;
        int Restarts;
        size_t Rows;
        double First; // time of the first row after the change
    } cases[] = {
        {"rows added", [](const QString& p) { return WriteFile(p, MoreRows(ten + 40, 5), QIODevice::Append); }, 0, 45,
         ChartDay(17, ten)},
        {"cut short (New File over the same name)",
         [=](const QString& p) { return WriteFile(p, FollowedLog("RUN.LOG", "18/01/2013", eleven, 3)); }, 1, 3,
         ChartDay(18, eleven)},
        {"rewritten longer than before",
         [=](const QString& p) { return WriteFile(p, FollowedLog("RUN.LOG", "17/01/2013", eleven, 90)); }, 1, 90,
         ChartDay(17, eleven)},
        {"another file put in its place",
         [=](const QString& p) {
             const QString other = p + QStringLiteral(".new");
             return WriteFile(other, FollowedLog("RUN.LOG", "17/01/2013", ten, 41)) && QFile::remove(p)
                 && QFile::rename(other, p);
         },
         1, 41, ChartDay(17, ten)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("RUN.LOG"));
        ASSERT_TRUE(WriteFile(path, FollowedLog("RUN.LOG", "17/01/2013", ten, 40)));
        LogChartData data;
        QString error;
        ASSERT_TRUE(data.Open(path, &error, FixedClockLogFormats())) << error.toStdString();
        ASSERT_EQ(data.Rows(), 40u);
        ASSERT_TRUE(c.Change(path));
        data.Update();
        EXPECT_EQ(data.Restarts, c.Restarts);
        ASSERT_EQ(data.Rows(), c.Rows);
        EXPECT_EQ(data.Times.front(), c.First);
        EXPECT_TRUE(std::is_sorted(data.Times.begin(), data.Times.end()));
        // Read again, it goes on growing as any log does.
        ASSERT_TRUE(WriteFile(path, MoreRows(eleven + 600, 2), QIODevice::Append));
        EXPECT_EQ(data.Update(), 2u);
        EXPECT_EQ(data.Restarts, c.Restarts);
    }
}

// A log that reaches its line limit goes on in run-002.LOG, run-003.LOG: the
// chart follows it there, each file a run of its own.
TEST(LogChartFollow, RotatedLogIsFollowedIntoItsNextFiles)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("run.LOG"));
    ASSERT_TRUE(WriteFile(first, FollowedLog("run.LOG", "17/01/2013", 23 * 3600 + 3590, 10)));
    // A file of another name that merely looks like a continuation is left alone.
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("run-2.LOG")), FollowedLog("run-2.LOG", "19/01/2013", 0, 7)));
    LogChartData data;
    ASSERT_TRUE(data.Open(first, nullptr, FixedClockLogFormats()));
    EXPECT_EQ(data.Update(), 0u);

    // The last line of the full file is whole before the next file is made.
    ASSERT_TRUE(WriteFile(first, MoreRows(23 * 3600 + 3600, 5), QIODevice::Append));
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("run-002.LOG")), FollowedLog("run-002.LOG", "18/01/2013", 5, 20)));
    EXPECT_EQ(data.Update(), 25u);
    EXPECT_EQ(data.Reading, dir.filePath(QStringLiteral("run-002.LOG")));
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("run-003.LOG")), FollowedLog("run-003.LOG", "18/01/2013", 25, 4)));
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("run-004.LOG")), FollowedLog("run-004.LOG", "18/01/2013", 29, 3)));
    EXPECT_EQ(data.Update(), 7u) << "on through every file there is";
    EXPECT_EQ(data.Reading, dir.filePath(QStringLiteral("run-004.LOG")));
    ASSERT_EQ(data.Rows(), 42u);
    EXPECT_EQ(data.Times.back(), ChartDay(18, 31));
    EXPECT_EQ(data.Times[15], ChartDay(18, 5)) << "the first row of run-002.LOG";
    EXPECT_TRUE(std::is_sorted(data.Times.begin(), data.Times.end()));
    EXPECT_EQ(data.RunStarts, (std::vector<size_t>{15, 35, 39}));
    EXPECT_EQ(data.Path, first) << "the chart is still the one of run.LOG";
}

} // namespace
