// Where --append goes on: the log, or with --rotate its last continuation file, and how many
// lines that file holds against the line limit.
#include "programs/halyard-log/log_continuation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A failed open fails the test, but the ASSERT returns only from this helper.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Next is one past the highest continuation number found, or 2 when there is none. For example,
// with run-002 and run-005 the run goes on in run-005 and the next file is 6. Names with other
// digit counts, a lower-case extension, an extra suffix or a prefix are not counted.
TEST(LogContinuation, TheRunGoesOnInTheLastFileRotationMade)
{
    const struct {
        const char* Name;
        QStringList Files; // in the log's folder beforehand
        bool Rotate;
        const char* Continued; // "" none: a new file, the log itself
        int Next;
    } cases[] = {
        {"nothing there yet", {}, true, "", 2},
        {"the log alone", {"run.LOG"}, true, "run.LOG", 2},
        {"the last continuation file", {"run.LOG", "run-002.LOG", "run-003.LOG"}, true, "run-003.LOG", 4},
        {"past a gap", {"run.LOG", "run-002.LOG", "run-005.LOG"}, true, "run-005.LOG", 6},
        {"past the thousandth", {"run.LOG", "run-999.LOG", "run-1000.LOG"}, true, "run-1000.LOG", 1001},
        {"the log moved away, its continuation left", {"run-002.LOG"}, true, "run-002.LOG", 3},
        {"names rotation never makes",
         {"run.LOG", "run-2.LOG", "run-0002.LOG", "run-old.LOG", "run-002.log", "run-002.LOG.bak", "xrun-002.LOG"}, true, "run.LOG", 2},
        {"without --rotate: the log itself", {"run.LOG", "run-002.LOG"}, false, "run.LOG", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh folder for each case, so files from one case never reach the next.
        QTemporaryDir dir;
        for (const QString& name : c.Files)
            WriteFile(dir.filePath(name), "MainLogfile x created 14/11/2023\r\n");
        const QString base = dir.filePath(QStringLiteral("run.LOG"));
        const LogContinuation found = LogContinuation::Find(base, c.Rotate);
        EXPECT_EQ(found.File, *c.Continued ? dir.filePath(QLatin1String(c.Continued)) : base);
        EXPECT_EQ(found.Exists, *c.Continued != 0);
        EXPECT_EQ(found.NextNumber, c.Next);
        EXPECT_EQ(found.LinesCounted, c.Rotate && *c.Continued ? 1 : 0);
    }
}

TEST(LogContinuation, LinesCountedAgainstTheLimitLeaveOutTheEmptyOnes)
{
    // Cases put a line end, a blank line or a CR at the block edge. In "a CR ending a block",
    // kBlock-2 x's plus a blank fill the block up to its last byte, the CR; the LF starts the next
    // block.
    constexpr int kBlock = 1 << 20; // what is read at a time
    const struct {
        const char* Name;
        QByteArray Bytes;
        int Lines;
    } cases[] = {
        {"empty", "", 0},
        {"a run", "MainLogfile r created 14/11/2023\r\n\r\n    Time    CO2\r\n12:00:00  1.2\r\n12:00:01  1.3\r\n\r\n", 4},
        {"an empty text written as a blank", "a\r\n \r\n\r\nb\r\n", 2},
        {"a one-character line counts", "x\r\n", 1},
        {"a last line cut short counts", "a\r\n12:00:0", 2},
        {"line feeds alone", "a\nb\n\n", 2},
        {"a line across the blocks read", QByteArray(kBlock - 1, 'x') + "\r\n \r\nb\r\n", 2},
        {"a blank line across them", QByteArray(kBlock - 3, 'x') + "\r\n \r\n", 1},
        {"a CR ending a block", QByteArray(kBlock - 2, 'x') + " \r\n\r\n", 1},
    };
    // One folder for all cases: WriteFile truncates, so each case replaces the last case's text in
    // c.LOG.
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = dir.filePath(QStringLiteral("c.LOG"));
        WriteFile(path, c.Bytes);
        EXPECT_EQ(LogContinuation::CountLines(path), c.Lines);
    }
    // A file that does not exist counts 0 lines.
    EXPECT_EQ(LogContinuation::CountLines(dir.filePath(QStringLiteral("none.LOG"))), 0);
}

} // namespace
