// halyard-log --config FILE: "name = value" lines with the options' own names, read through the
// same table as the command line, which overrides them; a bad line is named, and the program
// ends with exit status 2 for it.
#include "programs/halyard-log/logger_config.h"
#include "programs/halyard-log/logger_options.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Keeps the temporary folder alive as long as the struct. Write truncates, so reusing a name
// replaces the text. A failed open is not reported and the path is returned anyway.
struct ConfigFiles {
    QTemporaryDir Dir;
    QString Write(const char* name, const QByteArray& text)
    {
        const QString path = Dir.filePath(QLatin1String(name));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text);
        return path;
    }
};

// Puts --config PATH first and splits more on blanks, so no extra argument may contain a blank.
QStringList WithConfig(const QString& path, const char* more = "")
{
    QStringList args = {QStringLiteral("--config"), path};
    args << QString::fromLatin1(more).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return args;
}

TEST(LoggerConfig, GoodFilesAndTheCommandLineOverThem)
{
    ConfigFiles files;
    const struct {
        const char* Name;
        QByteArray Text;
        const char* CommandLine;
        std::array<bool, 4> Benches;
        // Expected AveragingMode: 2 for mean+stdev, 1 for mean, and 0 where neither the file nor
        // the command line names one.
        int Mode;
        // Expected SamplesPerBlock. It is 4 where neither the file nor the command line sets it.
        int Samples;
        const char* Log;
        bool Append, Rotate;
        const char* MqttHost; // empty: no feed
        // Only the "... also when --config stands last" case sets this; the others keep the
        // default false.
        bool ConfigLast = false; // --config after the other options
    } cases[] = {
        {"the options a rig needs", "benches = 1,2\naveraging = mean+stdev\nlog = line1.LOG\nrotate = yes\nmqtt-host = broker.lab\n", "",
         {true, true, false, false}, 2, 4, "line1.LOG", false, true, "broker.lab"},
        {"comments, blank lines, CR LF, blanks and quotes",
         "# line 1 of the rig\r\n\r\n   benches=4   \r\n; was 8\r\nsamples = 6\r\nlog = \"C:\\run 1.LOG\"\r\nappend = on\r\n", "",
         {false, false, false, true}, 0, 6, "C:\\run 1.LOG", true, false, ""},
        {"a later line wins; a flag can be switched off; dashes as on a command line",
         "benches = 1\nsamples = 2\nsamples = 8\nrotate = yes\nrotate = no\n--log = a.LOG\n", "",
         {true, false, false, false}, 0, 8, "a.LOG", false, false, ""},
        {"the command line overrides the file",
         "benches = 1,2\nlog = a.LOG\nsamples = 8\naveraging = mean\n", "--benches 3 --samples=2 --append",
         {false, false, true, false}, 1, 2, "a.LOG", true, false, ""},
        {"... also when --config stands last", "benches = 1,2\nlog = a.LOG\nsamples = 8\n", "--benches 3 --samples=2",
         {false, false, true, false}, 0, 2, "a.LOG", false, false, "", true},
        {"what the file leaves out comes from the command line", "benches = 2\n", "--log b.LOG --rotate",
         {false, true, false, false}, 0, 4, "b.LOG", false, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = files.Write("rig.conf", c.Text);
        QStringList args = WithConfig(path, c.CommandLine);
        if (c.ConfigLast)
            args = args.mid(2) + args.mid(0, 2);
        const LoggerOptionsResult r = ParseLoggerOptions(args);
        ASSERT_EQ(r.Error.toStdString(), "");
        EXPECT_EQ(r.Options.Benches, c.Benches);
        EXPECT_EQ(r.Options.AveragingMode, c.Mode);
        EXPECT_EQ(r.Options.SamplesPerBlock, c.Samples);
        EXPECT_EQ(r.Options.LogPath.toStdString(), c.Log);
        EXPECT_EQ(r.Options.Append, c.Append);
        EXPECT_EQ(r.Options.Rotate, c.Rotate);
        // The feed counts as enabled exactly when an MQTT host is expected.
        EXPECT_EQ(r.Options.Feed.Enabled, *c.MqttHost != 0);
        if (*c.MqttHost)
            EXPECT_EQ(r.Options.Feed.Host.toStdString(), c.MqttHost);
    }
}

TEST(LoggerConfig, ABadLineIsNamedWithTheSameCheckAsTheOption)
{
    ConfigFiles files;
    const struct {
        const char* Name;
        QByteArray Text;
        const char* CommandLine;
        const char* Message; // after "FILE:" when it names a line; whole otherwise
        bool AtLine;
    } cases[] = {
        {"unknown name", "benches = 1\ncolour = red\n", "", "2: unknown option \"colour\"", true},
        {"bad value, counted past comments", "# rig\n\nbenches = 1\nlog = a.LOG\naveraging = median\n", "",
         "5: --averaging takes none, mean or mean+stdev, not \"median\"", true},
        {"bench out of range", "benches = 1,5\n", "--log a.LOG", "1: --benches takes bench numbers 1 to 4 separated by commas, not \"1,5\"", true},
        {"empty value", "benches = 1\nlog =\n", "", "2: --log needs a file name", true},
        {"a flag says yes or no", "rotate = maybe\n", "", "1: rotate takes yes or no, not \"maybe\"", true},
        {"no '='", "benches 1,2\n", "", "1: expected \"name = value\", not \"benches 1,2\"", true},
        {"no name", " = 1,2\n", "", "1: expected \"name = value\", not \"= 1,2\"", true},
        {"--help is for the command line", "help = yes\n", "", "1: --help cannot be given in a configuration file", true},
        {"a file names no other file", "config = other.conf\n", "", "1: --config cannot be given in a configuration file", true},
        {"a feed value", "mqtt-host = broker\nmqtt-port = 18x3\n", "", "2: --mqtt-port needs a whole number, not \"18x3\".", true},
        {"what the options ask of each other, over file and command line", "benches = 1\n", "",
         "--log is missing (for example --log run.LOG)", false},
        {"the feed without a broker", "benches = 1\nlog = a.LOG\nstation = bay7\n", "", "The feed options need --mqtt-host.", false},
        {"a bad value on the command line after a good file", "benches = 1\nlog = a.LOG\n", "--samples x",
         "Number of samples must be a whole number of 0 or more, not \"x\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = files.Write("bad.conf", c.Text);
        const LoggerOptionsResult r = ParseLoggerOptions(WithConfig(path, c.CommandLine));
        const std::string expected = c.AtLine ? (path + QLatin1Char(':')).toStdString() + c.Message : c.Message;
        EXPECT_EQ(r.Error.toStdString(), expected);
    }
}

TEST(LoggerConfig, AFileThatCannotBeReadIsRefusedWhole)
{
    ConfigFiles files;
    const QString missing = files.Dir.filePath(QStringLiteral("none.conf"));
    // Gives kMaxBytes plus the 12 bytes of the first line, so the file is over the size limit.
    const QString big = files.Write("big.conf", "benches = 1\n" + QByteArray(LoggerConfig::kMaxBytes, '#'));
    const struct {
        QStringList Args;
        std::string Message;
    } cases[] = {
        {WithConfig(missing), "cannot read the configuration file " + missing.toStdString() + ": No such file or directory"},
        {WithConfig(files.Dir.path()), "cannot read the configuration file " + files.Dir.path().toStdString() + ": it is a folder"},
        {WithConfig(big), "the configuration file " + big.toStdString() + " is over 1048576 bytes long"},
        {{QStringLiteral("--config=")}, "--config needs a file name"},
        {WithConfig(missing, "--config b.conf"), "--config is given twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        EXPECT_EQ(ParseLoggerOptions(c.Args).Error.toStdString(), c.Message);
    }
    // --help needs no file at all.
    const LoggerOptionsResult help = ParseLoggerOptions(WithConfig(missing, "--help"));
    EXPECT_TRUE(help.Error.isEmpty()) << help.Error.toStdString();
    EXPECT_TRUE(help.Options.Help);
}

// Every option the command line takes a file takes too, but the two that make no sense there.
TEST(LoggerConfig, EveryOptionButHelpAndConfigIsAKeyOfTheFile)
{
    ConfigFiles files;
    for (const LoggerOptionDef& option : LoggerOptionTable()) {
        SCOPED_TRACE(option.Name);
        // Each option becomes a one-line file: flags get yes, others get x.
        const QString path = files.Write("one.conf", QByteArray(option.Name) + " = " + (option.Flag ? "yes" : "x") + "\n");
        const QString error = ParseLoggerOptions(WithConfig(path)).Error;
        // Only these two phrases count as a refusal of the key. Other errors, such as a bad "x"
        // value or a missing --log, still mean the name was accepted as a key.
        const bool refusedAsKey = error.contains(QLatin1String("unknown option")) || error.contains(QLatin1String("cannot be given"));
        EXPECT_EQ(refusedAsKey, !option.InFile) << error.toStdString();
        // InFile must be false for help and config alone.
        EXPECT_EQ(option.InFile, QByteArray(option.Name) != "help" && QByteArray(option.Name) != "config");
    }
}

// The example the package ships reads as it is.
TEST(LoggerConfig, TheShippedExampleReads)
{
    // HALYARD_SOURCE_DIR comes from the build; the file is the one under packaging.
    const LoggerOptionsResult r = ParseLoggerOptions(WithConfig(QStringLiteral(HALYARD_SOURCE_DIR "/packaging/halyard-log.conf")));
    ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    EXPECT_EQ(r.Options.Benches, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_TRUE(r.Options.Rotate);
}

// The program: a bad file ends it with exit status 2 and the line named, before any port is
// touched.
TEST(LoggerConfig, TheProgramNamesTheBadLineAndEndsWithStatus2)
{
    ConfigFiles files;
    const QString path = files.Write("rig.conf", "benches = 1,2\nlog = run.LOG\naveraging = median\n");
    QProcess logger;
    // Runs the built program from HALYARD_LOG_EXE with nothing but --config, and waits up to 20
    // seconds for it to end.
    logger.start(QStringLiteral(HALYARD_LOG_EXE), WithConfig(path));
    ASSERT_TRUE(logger.waitForFinished(20000));
    EXPECT_EQ(logger.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(logger.exitCode(), 2);
    // Standard error must be exactly two lines. The first is the program name, then path:line: and
    // the message; the second points to --help.
    EXPECT_EQ(logger.readAllStandardError().toStdString(),
              "halyard-log: " + path.toStdString() + ":3: --averaging takes none, mean or mean+stdev, not \"median\"\n"
                  "Try 'halyard-log --help'.\n");
}

} // namespace
