/*
 * Checks the MQTT feed options through ParseLoggerOptions. A good set fills Options.Feed and keeps
 * Benches and LogPath as given, while a bad one gives an error that contains a given phrase. A
 * password is taken from the first line of its file, and a file with no line ends is read only to
 * a bounded length.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "programs/halyard-log/logger_options.h"

namespace {
// Splits on blanks, so no argument in these cases may contain one.
QStringList Split(const char* line) { return QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts); }
} // namespace

// The feed's options are rows of the logger's option table: they fill the feed settings and
// leave the logger's own options as they are.
TEST(LoggerFeedOptions, FeedOptionsFillTheFeedSettings)
{
    struct Case {
        const char* args;
        std::array<bool, 4> benches;
        bool enabled;
        // A phrase the error must contain. Error cases leave benches and enabled unchecked.
        const char* errorHas; // empty: no error
    };
    const Case cases[] = {
        {"--benches 1,2 --log RUN.LOG", {true, true, false, false}, false, ""},
        {"--mqtt-host 127.0.0.1 --benches 1 --log RUN.LOG", {true, false, false, false}, true, ""},
        {"--benches 3 --mqtt-host=broker --mqtt-port=1884 --station bay7 --queue 50 --log RUN.LOG", {false, false, true, false}, true, ""},
        {"--mqtt-port 1884", {}, false, "need --mqtt-host"},
        {"--station bay7 --benches 1", {}, false, "need --mqtt-host"},
        {"--mqtt-host h --mqtt-port x", {}, false, "whole number"},
        {"--mqtt-host h --mqtt-port 0", {}, false, "outside 1 to 65535"},
        {"--mqtt-host h --queue 0", {}, false, "Queue size 0"},
        {"--mqtt-host h --station a/b", {}, false, "Station name"},
        {"--mqtt-host", {}, false, "needs a value"},
        {"--mqtt-host h --mqtt-password-file /nonexistent/pw", {}, false, "cannot be read"},
        {"--mqtt-host h --mqtt-cert c.pem", {}, false, "go together"},
    };
    for (const Case& c : cases) {
        const LoggerOptionsResult r = ParseLoggerOptions(Split(c.args));
        SCOPED_TRACE(c.args);
        // An error case checks only the message; continue skips the option checks.
        if (*c.errorHas) {
            EXPECT_TRUE(r.Error.contains(QLatin1String(c.errorHas))) << r.Error.toStdString();
            continue;
        }
        EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
        EXPECT_EQ(r.Options.Benches, c.benches);
        // Every good case passes --log RUN.LOG.
        EXPECT_EQ(r.Options.LogPath, QStringLiteral("RUN.LOG"));
        EXPECT_EQ(r.Options.Feed.Enabled, c.enabled);
    }
}

TEST(LoggerFeedOptions, ValuesReachTheSettingsAndThePasswordComesFromItsFile)
{
    QTemporaryDir dir;
    const QString pw = dir.filePath(QStringLiteral("pw"));
    QFile f(pw);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The password is the first line without its CR LF, "s3cret word", with its inner blank kept;
    // the second line is ignored.
    f.write("s3cret word\r\nsecond line\n");
    f.close();
    // Mixes the --name value and --name=value forms, since both fill the settings.
    QStringList args = {QStringLiteral("--mqtt-host"), QStringLiteral("broker.lab"), QStringLiteral("--mqtt-port"), QStringLiteral("8883"),
                        QStringLiteral("--mqtt-prefix=lab/gas"), QStringLiteral("--station"), QStringLiteral("bay7"),
                        QStringLiteral("--mqtt-user"), QStringLiteral("halyard"), QStringLiteral("--mqtt-password-file"), pw,
                        QStringLiteral("--queue"), QStringLiteral("300"), QStringLiteral("--benches"), QStringLiteral("1"),
                        QStringLiteral("--log"), QStringLiteral("RUN.LOG")};
    const LoggerOptionsResult r = ParseLoggerOptions(args);
    ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    const FeedSettings& s = r.Options.Feed;
    EXPECT_TRUE(s.Enabled);
    EXPECT_EQ(s.Host, QStringLiteral("broker.lab"));
    EXPECT_EQ(s.Port, 8883);
    EXPECT_EQ(s.Prefix, QStringLiteral("lab/gas"));
    EXPECT_EQ(s.Station, QStringLiteral("bay7"));
    EXPECT_EQ(s.User, QStringLiteral("halyard"));
    EXPECT_EQ(s.Password, QStringLiteral("s3cret word"));
    EXPECT_EQ(s.QueueSize, 300);
}

// A password file named by mistake that has no line end (a device, say) is read no further than
// a line can be, instead of without end.
TEST(LoggerFeedOptions, APasswordFileWithoutLineEndsIsReadOnlySoFar)
{
    // /dev/zero has no line ends. A password of no more than 4096 characters is expected, not an
    // endless read.
    const LoggerOptionsResult r = ParseLoggerOptions(Split("--benches 1 --log RUN.LOG --mqtt-host h --mqtt-user u --mqtt-password-file /dev/zero"));
    EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    EXPECT_LE(r.Options.Feed.Password.size(), 4096);
}
