// The command line of halyard-service as a table: what it takes, and what it refuses as bad
// usage before anything is opened.
#include <gtest/gtest.h>

#include "programs/halyard-service/service_options.h"

namespace {

// Splits on single spaces and drops empty pieces, so an empty line gives an empty list and no word
// can hold a space; "--text 1.5,2" works only because its value has none.
QStringList Words(const char* line) { return QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// Each accepted line must leave Error empty; the fields then show how the parser read it.
TEST(ServiceOptions, GoodCommandLines)
{
    using C = ServiceOptions::Command;
    {
        const ServiceOptionsResult r = ParseServiceOptions(Words("upgrade --benches 1,2,3,4 KITE.s19"));
        ASSERT_TRUE(r.Error.isEmpty()) << qPrintable(r.Error);
        EXPECT_EQ(r.Options.What, C::Upgrade);
        // Four benches named without --port: bench n gets COM n, as the ComNumbers check below
        // shows.
        EXPECT_EQ(r.Options.BenchCount(), 4);
        EXPECT_EQ(r.Options.File, QStringLiteral("KITE.s19"));
        EXPECT_EQ(r.Options.ComNumbers, (std::array<int, 4>{1, 2, 3, 4}));
    }
    {
        // Uses the "--benches=" form and a range: "1,3-4" names benches 1, 3 and 4, so index 1
        // (bench 2) stays false.
        const ServiceOptionsResult r =
            ParseServiceOptions(Words("params upload --benches=1,3-4 --first 5 --last 20 --out b{n}.par --port 3=COM7 --json"));
        ASSERT_TRUE(r.Error.isEmpty()) << qPrintable(r.Error);
        EXPECT_EQ(r.Options.What, C::Upload);
        EXPECT_EQ(r.Options.Benches, (std::array<bool, 4>{true, false, true, true}));
        EXPECT_EQ(r.Options.First, 5);
        EXPECT_EQ(r.Options.Last, 20);
        // Index 2 is bench 3, moved by "--port 3=COM7" from its default COM3 to COM7.
        EXPECT_EQ(r.Options.ComNumbers[2], 7);
        EXPECT_TRUE(r.Options.Json);
        // ForBench takes a zero-based index and puts the bench number in {n}: index 2 gives
        // "b3.par".
        EXPECT_EQ(ForBench(r.Options.Out, 2), QStringLiteral("b3.par"));
    }
    {
        // The value after --text is kept as given; numbers are not parsed here.
        const ServiceOptionsResult r = ParseServiceOptions(Words("params write --bench 2 --param 12 --text 1.5,2"));
        ASSERT_TRUE(r.Error.isEmpty()) << qPrintable(r.Error);
        EXPECT_EQ(r.Options.What, C::Write);
        EXPECT_EQ(r.Options.Param, 12);
        EXPECT_EQ(r.Options.Text, QStringLiteral("1.5,2"));
    }
    {
        // After "--" a word that looks like an option is a file name.
        const ServiceOptionsResult r = ParseServiceOptions(Words("upgrade --benches 1,2 -- --fw{n}.s19"));
        ASSERT_TRUE(r.Error.isEmpty()) << qPrintable(r.Error);
        // Index 1 fills {n} with 2, and the leading "--" of the file name survives because it came
        // after "--".
        EXPECT_EQ(ForBench(r.Options.File, 1), QStringLiteral("--fw2.s19"));
    }
    // One bench needs no {n}: its one trace and file names are its own.
    for (const char* line : {"params upload --bench 1 --out one.par", "cal check --bench 4 --trace t.txt x.CAL",
                             "params download --benches 1-4 --allow-flash-store same.par --trace t{n}",
                             "cal load --benches 1,3 --allow-flash-store --dry-run c{n}.CAL", "--help",
                             "cal load --bench 2 --allow-flash-store --any-serial c.CAL"}) {
        // Only an empty Error is checked here; options such as --dry-run and --any-serial are
        // accepted but their fields are not looked at.
        EXPECT_TRUE(ParseServiceOptions(Words(line)).Error.isEmpty()) << line;
    }
}

// Each line must be refused with a message holding the case's phrase.
TEST(ServiceOptions, BadUsageIsRefusedWithItsReason)
{
    struct Case {
        const char* Line;
        // A substring of the expected message, not all of it: "twice" also matches "named twice"
        // or "--port given twice".
        const char* Says;
    };
    // Covers a missing command or action, bench lists out of 1 to 4 or reversed, repeated options,
    // bad --port, --baud and --timeout values, files and traces that need {n}, parameter numbers
    // outside 0 to 400, options given to the wrong command, and flash stores without
    // --allow-flash-store.
    const Case cases[] = {
        {"", "no command"},
        {"flash --benches 1 x", "unknown command"},
        {"params --benches 1", "upload, download"},
        {"params copy --benches 1", "unknown action"},
        {"cal verify --benches 1 x.CAL", "unknown action"},
        {"upgrade KITE.s19", "no benches"},
        {"upgrade --benches 1", "no file"},
        {"upgrade --benches 1 a.s19 b.s19", "unexpected argument"},
        {"upgrade --benches 0 a.s19", "bad bench"},
        {"upgrade --benches 5 a.s19", "bad bench"},
        {"upgrade --benches 3-1 a.s19", "bad bench"},
        {"upgrade --benches 1-2-4 a.s19", "bad bench"},
        {"upgrade --benches 1,1 a.s19", "named twice"},
        {"upgrade --benches 1 --benches 2 a.s19", "twice"},
        {"upgrade --benches", "needs a value"},
        {"upgrade --bogus --benches 1 a.s19", "unknown option"},
        {"upgrade --json=yes --benches 1 a.s19", "takes no value"},
        {"upgrade --benches 1,2 --port 2=COM1 a.s19", "both on COM1"},
        {"upgrade --benches 1 --port 5=COM1 a.s19", "--port"},
        {"upgrade --benches 1 --port 1=COM0 a.s19", "--port"},
        {"upgrade --benches 1 --port 1=COM5 --port 1=COM6 a.s19", "--port given twice for bench 1"},
        {"upgrade --benches 1 -- a.s19 --json", "unexpected argument '--json'"},
        {"upgrade --benches 1 --baud 12345 a.s19", "--baud"},
        {"upgrade --benches 1 --timeout 0 a.s19", "--timeout"},
        {"params upload --benches 1", "--out"},
        {"params upload --benches 1,2 --out same.par", "{n}"},
        {"params upload --bench 1 --out a.par --first 9 --last 3", "--first is above"},
        {"params upload --bench 1 --out a.par --last 70000", "--last"},
        {"params upload --benches 1,2 --out b{n}.par --trace one.txt", "--trace"},
        {"cal check --benches 1,2 --trace one.txt c.CAL", "--trace"},
        {"params read --bench 1 --param 3 --any-serial", "--any-serial is for cal load"},
        {"params read --bench 1", "--param"},
        {"params read --bench 1 --param 401", "0 to 400"},
        {"params read --bench 1 --param x", "0 to 400"},
        {"params write --bench 1 --param 3", "--text"},
        {"params read --bench 1 --param 3 --text 4", "--text is for"},
        // Everything that stores to flash needs the permission.
        {"params store --bench 1 --param 3", "--allow-flash-store"},
        {"params download --bench 1 f.par", "--allow-flash-store"},
        {"cal load --bench 1 f.CAL", "--allow-flash-store"},
    };
    for (const Case& c : cases) {
        const ServiceOptionsResult r = ParseServiceOptions(Words(c.Line));
        // Every Says is non-empty, so a line that parses cleanly, with an empty Error, fails this
        // check.
        EXPECT_TRUE(r.Error.contains(QLatin1String(c.Says))) << c.Line << " -> " << qPrintable(r.Error);
    }
}

} // namespace
