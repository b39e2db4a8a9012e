// halyard-log --plot: the picture of a log without a screen, the same as the chart
// window exports for the same range and columns.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "logchart/log_chart_data.h"
#include "logchart/log_chart_export.h"
#include "logchart/log_chart_selection.h"
#include "logchart/log_chart_view.h"
#include "ui/graphs/log_chart_window.h"

namespace {

// Each test runs this program as a separate process, and the path comes from the HALYARD_LOG_EXE
// macro, so the build has to define it.
const QString kLoggerProgram = QStringLiteral(HALYARD_LOG_EXE);

// Every test gets a fresh temporary folder whose RUN.LOG is written by SetUp before the test body
// runs.
struct PlotTest : ::testing::Test {
    QTemporaryDir Dir;
    QString Log;

    void SetUp() override
    {
        Log = Dir.filePath(QStringLiteral("RUN.LOG"));
        QFile f(Log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The creation line carries the day that PlotDrawsWhatTheWindowExports passes to
        // ChartSeconds. The header lists CO2, Freon, O2 and NO twice, one group per bench.
        f.write("MainLogfile C:\\RUN.LOG created 17/01/2013\r\n"
                "    Time       CO2 [%]  Freon[ppm]  O2 [%]  NO [ppm]  CO2 [%]  Freon[ppm]  O2 [%]  NO [ppm]\r\n");
        char line[200];
        // This writes two rows per second from 23:50:00, taken mod 86400 so the clock wraps past
        // midnight. For example, i = 1200 gives 85800 + 600 = 86400, which is 00:00:00, and i =
        // 3999 gives 87799 mod 86400 = 1399 s, which is 00:23:19, the last row.
        for (int i = 0; i < 4000; ++i) {
            const int s = (23 * 3600 + 50 * 60 + i / 2) % 86400;
            // Bench 1's four values cycle with i over 97, 31, 13 and 7. Bench 2 keeps CO2 at 6.00
            // and O2 at 20.80 while its Freon and NO cycle. The fixed widths line the numbers up
            // under the header.
            std::snprintf(line, sizeof line, "%02d:%02d:%02d  %7.2f%9d%7.2f%6d%7.2f%9d%7.2f%6d\r\n", s / 3600,
                          s / 60 % 60, s % 60, 5 + 0.01 * (i % 97), 100 + i % 31, 20.9 - 0.01 * (i % 13), i % 7, 6.0,
                          50 + i % 11, 20.8, i % 9);
            f.write(line);
        }
    }

    // Runs halyard-log as on a machine without a desktop.
    int Run(const QStringList& args, QByteArray* err = nullptr)
    {
        // Removing the display variables makes the program start with no desktop, which is the
        // case --plot has to handle.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(kLoggerProgram, args);
        EXPECT_TRUE(p.waitForFinished(60000));
        if (err)
            *err = p.readAllStandardError();
        // A crash or kill returns -1, so it cannot pass for an exit code such as 0, 1 or 2.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
};

// The window's export and --plot of the same log, range, columns and layout: the same pixels.
TEST_F(PlotTest, PlotDrawsWhatTheWindowExports)
{
    QTemporaryDir driveC; // where the window keeps its layout choice
    // The window keeps its layout choice in the folder this variable names, so the choice made
    // here stays in a temporary folder.
    qputenv("HALYARD_DRIVE_C", driveC.path().toLocal8Bit());
    for (const bool stacked : {false, true}) {
        SCOPED_TRACE(stacked ? "stacked" : "overlay");
        const QString plotted = Dir.filePath(QStringLiteral("plot.png"));
        QByteArray err;
        // The range crosses midnight, and --columns keeps only bench 2's CO2 and NO.
        ASSERT_EQ(Run({QStringLiteral("--plot"), Log, QStringLiteral("--out"), plotted, QStringLiteral("--from"),
                       QStringLiteral("23:55"), QStringLiteral("--to"), QStringLiteral("00:05:30"),
                       QStringLiteral("--columns"), QStringLiteral("Bench 2,CO2,NO"), QStringLiteral("--size"),
                       QStringLiteral("1000x600"), QStringLiteral("--layout"),
                       stacked ? QStringLiteral("stacked") : QStringLiteral("overlay")},
                      &err),
                  0)
            << err.toStdString();
        // All 4000 rows count as one run, even though the clock wraps past midnight.
        EXPECT_TRUE(err.contains("plot.png written. 4000 rows of 1 runs.")) << err.toStdString();

        LogChartWindow window;
        QString error;
        ASSERT_TRUE(window.OpenLogs({Log}, &error)) << error.toStdString();
        window.ShowStacked(stacked);
        // These calls set up the same columns the --columns argument asks halyard-log for.
        window.ShowBench(0, false);
        window.ShowValue(0, 1, false); // Freon
        window.ShowValue(0, 2, false); // O2
        // Here day is midnight at the start of the log's creation day. So 23:55 is day + 86100,
        // and 00:05:30 on the next day is day + 86400 + 330.
        const double day = ChartSeconds(QDate(2013, 1, 17), 0);
        window.ShowRange(day + 23 * 3600 + 55 * 60, day + 86400 + 5 * 60 + 30);
        const QString exported = Dir.filePath(QStringLiteral("window.png"));
        ASSERT_TRUE(window.ExportTo(exported, QSize(1000, 600), &error)) << error.toStdString();

        const QImage a(plotted), b(exported);
        ASSERT_EQ(a.size(), QSize(1000, 600));
        // QImage equality compares size, format and every pixel.
        EXPECT_TRUE(a == b) << "halyard-log --plot and the window's export differ";
    }
    qunsetenv("HALYARD_DRIVE_C");
}

// What is not drawn is told: a row earlier than the one before it, and a torn last line.
TEST_F(PlotTest, PlotSaysWhatItLeftOut)
{
    QFile f(Log);
    ASSERT_TRUE(f.open(QIODevice::Append));
    // The log runs from 23:50:00 to 00:23:19.
    f.write("00:30:00     5.00      100  20.90     1   6.00       50  20.80     1\r\n"
            "00:10:00     5.00      100  20.90     1   6.00       50  20.80     1\r\n" // the clock set back
            "00:40:00     5.00      100  20.90     1   6.");
    f.close();
    const QString out = Dir.filePath(QStringLiteral("left.png"));
    QByteArray err;
    ASSERT_EQ(Run({"--plot", Log, "--out", out}, &err), 0) << err.toStdString();
    EXPECT_TRUE(err.contains("left.png written. 4001 rows of 1 runs. 1 rows were earlier than a row before them and "
                             "are not drawn. The last line is incomplete and not drawn."))
        << err.toStdString();
}

// Asked for all time there is, the picture shows the log and its margin, at once.
TEST_F(PlotTest, AllTimeIsTheWholeLog)
{
    const QString out = Dir.filePath(QStringLiteral("ever.png"));
    QByteArray err;
    // The extreme dates stand for all time. With no --size the picture comes out 1200x700.
    ASSERT_EQ(Run({"--plot", Log, "--out", out, "--from", "0001-01-01 00:00", "--to", "9999-12-31 00:00"}, &err), 0)
        << err.toStdString();
    EXPECT_EQ(QImage(out).size(), QSize(1200, 700));
}

TEST_F(PlotTest, SvgAndPdfToo)
{
    // Only the size of each file is checked, which must be over 1000 bytes; its content is not.
    for (const char* name : {"night.svg", "night.pdf"}) {
        const QString out = Dir.filePath(QString::fromLatin1(name));
        QByteArray err;
        EXPECT_EQ(Run({QStringLiteral("--plot"), Log, QStringLiteral("--out"), out}, &err), 0) << err.toStdString();
        EXPECT_GT(QFile(out).size(), 1000) << name;
    }
}

TEST_F(PlotTest, FailuresSayWhy)
{
    const QString notes = Dir.filePath(QStringLiteral("notes.txt"));
    QFile f(notes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("shopping list\r\n");
    f.close();
    const QString out = Dir.filePath(QStringLiteral("x.png"));
    // Exit 1 means the file cannot be used, and exit 2 means the arguments are wrong. The messages
    // are matched as prefixes because "Cannot open " is followed by more text.
    const struct {
        QStringList Args;
        int Exit; // 2: the command line asks for what cannot be
        const char* Message;
    } cases[] = {
        {{"--plot", notes, "--out", out}, 1, "halyard-log: This is not a log file"},
        {{"--plot", Dir.filePath(QStringLiteral("missing.LOG")), "--out", out}, 1, "halyard-log: Cannot open "},
        {{"--plot", Log, "--out", out, "--columns", "Ozone"}, 2,
         "halyard-log: the log has no column \"Ozone\"; it has: Bench 1, Bench 2, CO2 [%]"},
        {{"--plot", Log, "--out", out, "--columns", "Bench 3"}, 2,
         "halyard-log: the log has no column \"Bench 3\"; it has: Bench 1, Bench 2, CO2 [%], Freon [ppm], O2 [%], NO [ppm]"},
        {{"--plot", Log, "--out", out, "--columns", "bench 1,Bench 3 NO"}, 2,
         "halyard-log: the log has no column \"Bench 3 NO\"; it has: Bench 1, Bench 2, CO2 [%]"},
        {{"--plot", Log, "--out", out, "--size", "20000x20000"}, 2,
         "halyard-log: --size takes WIDTHxHEIGHT in pixels, 100 to 16384 each, not \"20000x20000\""},
        {{"--plot", Log, "--out", out, "--from", "2013-01-18 00:00", "--to", "2013-01-17 23:00"}, 1,
         "halyard-log: --to must come after --from"},
    };
    for (const auto& c : cases) {
        QByteArray err;
        EXPECT_EQ(Run(c.Args, &err), c.Exit) << c.Message;
        EXPECT_TRUE(err.startsWith(c.Message)) << err.toStdString();
        // A failing run must not write the output file, and this is checked after every case.
        EXPECT_FALSE(QFile::exists(out));
    }
}

} // namespace
