// halyard-log's command line: what each good line sets, and the message of each bad one.
#include "programs/halyard-log/logger_feed.h"
#include "programs/halyard-log/logger_options.h"

#include <gtest/gtest.h>

namespace {

// Splits on single spaces and drops empty pieces; there is no quoting, so a value containing
// spaces has to be appended to the list by hand, as the plot test does.
QStringList Args(const char* line) { return QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// The parse expected from one line. Benches index 0 is bench 1; Mode is the averaging mode as a
// number, which the cases set as 0 for none, 1 for mean and 2 for mean+stdev.
struct Good {
    const char* Line;
    std::array<bool, 4> Benches;
    int Mode;
    int Samples;
    bool Append;
    int Minutes;
    bool Rotate;
    int Baud;
};

TEST(LoggerOptions, GoodLines)
{
    // The first case shows the defaults: 4 samples, no append, 0 minutes, no rotate, 19200 baud.
    // The third shows the "=" form, benches in any order, "MEAN" taken regardless of case, and 0
    // samples allowed.
    const Good cases[] = {
        {"--benches 1,3 --log run.LOG", {true, false, true, false}, 0, 4, false, 0, false, 19200},
        {"--benches 4 --averaging mean+stdev --samples 8 --log r.LOG --append --minutes 10 --rotate --baud 115200",
         {false, false, false, true}, 2, 8, true, 10, true, 115200},
        {"--benches=2,1 --averaging=MEAN --samples=0 --log=x.LOG", {true, true, false, false}, 1, 0, false, 0, false, 19200},
        {"--log run.LOG --benches 1,2,3,4 --averaging none", {true, true, true, true}, 0, 4, false, 0, false, 19200},
    };
    for (const Good& c : cases) {
        SCOPED_TRACE(c.Line);
        const LoggerOptionsResult r = ParseLoggerOptions(Args(c.Line));
        // ASSERT ends the whole test at the first line that fails to parse, since its options
        // would not be worth comparing.
        ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
        EXPECT_EQ(r.Options.Benches, c.Benches);
        EXPECT_EQ(r.Options.AveragingMode, c.Mode);
        EXPECT_EQ(r.Options.SamplesPerBlock, c.Samples);
        EXPECT_EQ(r.Options.Append, c.Append);
        EXPECT_EQ(r.Options.Minutes, c.Minutes);
        EXPECT_EQ(r.Options.Rotate, c.Rotate);
        EXPECT_EQ(r.Options.Baud, c.Baud);
    }
}

// Each message is compared in full, so any change of wording in the parser shows up here.
TEST(LoggerOptions, BadLinesSayWhatIsWrong)
{
    const struct {
        const char* Line;
        const char* Message;
    } cases[] = {
        {"--benches 1 --log a.LOG --verbose", "unknown option \"--verbose\""},
        {"--benches 1 --log a.LOG extra", "unknown option \"extra\""},
        {"--log a.LOG", "--benches is missing (for example --benches 1,3)"},
        {"--benches 1", "--log is missing (for example --log run.LOG)"},
        {"--benches 1 --log", "--log needs a value"},
        {"--benches 1 --log=", "--log needs a file name"},
        {"--benches 0 --log a.LOG", "--benches takes bench numbers 1 to 4 separated by commas, not \"0\""},
        {"--benches 5 --log a.LOG", "--benches takes bench numbers 1 to 4 separated by commas, not \"5\""},
        {"--benches 1,,2 --log a.LOG", "--benches takes bench numbers 1 to 4 separated by commas, not \"1,,2\""},
        {"--benches 2,2 --log a.LOG", "--benches names bench 2 twice"},
        {"--benches 1 --log a.LOG --averaging median", "--averaging takes none, mean or mean+stdev, not \"median\""},
        {"--benches 1 --log a.LOG --samples -1", "Number of samples must be a whole number of 0 or more, not \"-1\""},
        {"--benches 1 --log a.LOG --samples 4x", "Number of samples must be a whole number of 0 or more, not \"4x\""},
        {"--benches 1 --log a.LOG --samples 99999999999", "Number of samples must be a whole number of 0 or more, not \"99999999999\""},
        {"--benches 1 --log a.LOG --minutes 0", "--minutes takes a whole number of 1 or more, not \"0\""},
        {"--benches 1 --log a.LOG --baud 12345", "--baud takes 9600, 19200, 38400, 57600 or 115200, not \"12345\""},
        {"--benches 1 --log a.LOG --rotate=yes", "--rotate takes no value"},
        {"--benches 1 --log a.LOG --csv a.csv", "--csv converts an existing log: give it with --log and without --benches"},
        {"--csv a.csv", "--csv needs the log to convert (--log FILE)"},
        {"--plot a.LOG", "--plot needs the picture to write (--out FILE.png, .svg or .pdf)"},
        {"--plot a.LOG --out a.gif", "--out takes a file name ending in .png, .svg or .pdf, not \"a.gif\""},
        {"--out a.png", "--out, --from, --to, --columns, --size and --layout go with --plot LOG"},
        {"--layout stacked", "--out, --from, --to, --columns, --size and --layout go with --plot LOG"},
        {"--plot a.LOG --out a.png --layout tiled", "--layout takes stacked or overlay, not \"tiled\""},
        {"--plot a.LOG --out a.png --benches 1", "--plot draws an existing log: give it without --benches, --log and --csv"},
        {"--plot a.LOG --out a.png --from 25", "--from takes a time as HH:mm[:ss] or yyyy-MM-dd HH:mm[:ss], not \"25\""},
        {"--plot a.LOG --out a.png --size 50x50", "--size takes WIDTHxHEIGHT in pixels, 100 to 16384 each, not \"50x50\""},
        {"--plot a.LOG --out a.png --size 20000x20000", "--size takes WIDTHxHEIGHT in pixels, 100 to 16384 each, not \"20000x20000\""},
        {"--plot a.LOG --out a.png --size 16384x16385", "--size takes WIDTHxHEIGHT in pixels, 100 to 16384 each, not \"16384x16385\""},
        {"--plot a.LOG --out a.png --columns ,", "--columns needs names, for example --columns \"CO2,Bench 2\""},
    };
    // "99999999999" does not fit an int and gets the same message as "-1" and "4x"; "16384x16385"
    // shows 16384 is allowed and the height is checked as well as the width.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        EXPECT_EQ(ParseLoggerOptions(Args(c.Line)).Error.toStdString(), c.Message);
    }
}

TEST(LoggerOptions, CsvConversionNeedsOnlyTheLog)
{
    // --csv with --log and no --benches is the conversion form; --benches with --csv is rejected
    // in the bad lines above.
    const LoggerOptionsResult r = ParseLoggerOptions(Args("--log run.LOG --csv run.csv"));
    EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    EXPECT_EQ(r.Options.CsvPath, QStringLiteral("run.csv"));
    EXPECT_EQ(r.Options.LogPath, QStringLiteral("run.LOG"));
}

TEST(LoggerOptions, PlotNeedsTheLogAndThePicture)
{
    QStringList args = Args("--plot run.LOG --out=night.svg --from 2013-01-17T23:00 --to 01:30:00 --size 800x400 "
                            "--layout Stacked");
    // The columns are split at commas with the spaces around them trimmed: "Bench 2, CO2 [%],NO"
    // gives three names.
    args << QStringLiteral("--columns") << QStringLiteral("Bench 2, CO2 [%],NO");
    const LoggerOptionsResult r = ParseLoggerOptions(args);
    ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    EXPECT_EQ(r.Options.PlotPath, QStringLiteral("run.LOG"));
    EXPECT_EQ(r.Options.OutPath, QStringLiteral("night.svg"));
    // --from and --to are kept as the text given; only bad forms such as "25" are refused while
    // parsing.
    EXPECT_EQ(r.Options.From, QStringLiteral("2013-01-17T23:00"));
    EXPECT_EQ(r.Options.To, QStringLiteral("01:30:00"));
    EXPECT_EQ(r.Options.Columns, (QStringList{"Bench 2", "CO2 [%]", "NO"}));
    EXPECT_EQ(r.Options.Width, 800);
    EXPECT_EQ(r.Options.Height, 400);
    // "Stacked" is taken regardless of case, while "overlay" leaves Stacked false.
    EXPECT_TRUE(r.Options.Stacked);
    EXPECT_FALSE(ParseLoggerOptions(Args("--plot run.LOG --out a.png --layout overlay")).Options.Stacked);
}

TEST(LoggerOptions, HelpNeedsNothingElseAndNamesEveryOption)
{
    const LoggerOptionsResult r = ParseLoggerOptions(Args("--help"));
    EXPECT_TRUE(r.Error.isEmpty());
    EXPECT_TRUE(r.Options.Help);
    // The program's usage and the feed options' usage are joined, and each name from the option
    // table has to appear in one of them followed by a space, so that finding it only as the start
    // of a longer name does not count.
    const QString usage = LoggerUsage() + FeedOptionsUsage();
    for (const LoggerOptionDef& option : LoggerOptionTable())
        EXPECT_TRUE(usage.contains(QStringLiteral("--%1 ").arg(QLatin1String(option.Name)))) << option.Name;
}

TEST(LoggerOptions, ContinuationFileNames)
{
    const struct {
        const char* Path;
        int N;
        const char* Expected;
    } cases[] = {
        {"/data/run.LOG", 2, "/data/run-002.LOG"},
        {"run.LOG", 12, "run-012.LOG"},
        {"/data/run.2024.LOG", 3, "/data/run.2024-003.LOG"},
        {"/data.d/run", 2, "/data.d/run-002"},
        {"/data/.hidden", 2, "/data/.hidden-002"},
    };
    // "-NNN", padded to three digits, goes before the last extension of the file name only:
    // "run.2024.LOG" keeps "run.2024", a dot in the directory "/data.d" is not taken as an
    // extension, and a name starting with a dot such as ".hidden" gets the suffix at its end.
    for (const auto& c : cases)
        EXPECT_EQ(ContinuationFileName(QString::fromLatin1(c.Path), c.N).toStdString(), c.Expected) << c.Path;
}

} // namespace
