#pragma once
#include "feed/feed_settings.h"
#include "rows/continuation_files.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// What halyard-log was asked to do, read from its command line and its --config file.
struct LoggerOptions {
    std::array<bool, 4> Benches{};   // --benches 1,3: bench k (0..3) is switched on
    int AveragingMode = 0;           // --averaging none | mean | mean+stdev (0, 1, 2 as the window's group)
    int SamplesPerBlock = 4;         // --samples N, the window's "4" by default
    QString LogPath;                 // --log FILE ("C:\name" maps to the drive C folder)
    bool Append = false;             // --append: continue FILE (created when it is not there yet)
    int Minutes = 0;                 // --minutes N: stop after N minutes; 0 runs until a signal
    bool Rotate = false;             // --rotate: at the line limit go on in FILE-002.LOG, ...
    int Baud = 19200;                // --baud RATE, one of the communications dialog's rates
    QString CsvPath;                 // --csv FILE: convert the --log file to CSV, no benches
    QString PlotPath;                // --plot LOG: draw the log as a chart into --out, no benches
    QString OutPath;                 // --out FILE.png|.svg|.pdf
    QString From, To;                // --from T, --to T: the time range drawn (as given)
    QStringList Columns;             // --columns A,B: the benches and values drawn; all when empty
    int Width = 1200, Height = 700;  // --size WxH of the picture
    bool Stacked = false;            // --layout stacked: one pane per value; overlay (default): one plot
    FeedSettings Feed;               // --mqtt-host ...: the row feed, Enabled when --mqtt-host was given
    QString ConfigPath;              // --config FILE: options read from FILE, under the command line's
    bool Help = false;               // --help
};

// One option of halyard-log. The command line gives it as "--benches 1,3" or "--benches=1,3", a
// --config file as "benches = 1,3": both read it through this table, so they take the same
// values and refuse the same ones with the same message.
struct LoggerOptionDef {
    const char* Name;                    // without the dashes: "benches"
    bool LoggerOptions::*Flag = nullptr; // a flag, which takes no value: the field it switches on
    // An option with a value: sets its field, or returns why the value is refused.
    QString (*Set)(LoggerOptions& options, const QString& value) = nullptr;
    bool InFile = true;                  // false: the command line only (--help, --config)
};

// Every option, in the order --help lists them.
const std::vector<LoggerOptionDef>& LoggerOptionTable();
// The option of that name (without the dashes); null when there is none.
const LoggerOptionDef* FindLoggerOption(const QString& name);

struct LoggerOptionsResult {
    LoggerOptions Options;
    // Empty when the command line (and its --config file) was good; else the message for the user.
    QString Error;
};

// Parses the arguments after the program name. Options take their value as the next
// argument or after '=' ("--samples 4", "--samples=4"). With --config FILE the file's options
// are read first, wherever --config stands, and the command line's override them.
LoggerOptionsResult ParseLoggerOptions(const QStringList& args);

// The --help text.
QString LoggerUsage();

// The log path as a file name of this machine: "C:\x" goes to the drive C folder.
QString LoggerLogFile(const QString& given);

