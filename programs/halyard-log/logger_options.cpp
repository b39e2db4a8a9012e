/*
 * Turns halyard-log's command line and its optional configuration file into LoggerOptions through
 * one table of options. Each row is either a flag field or a setter that checks its own value.
 * ParseLoggerOptions scans the command line against the table, then applies --config, then the
 * file's entries, then the command line's values, so later settings overwrite earlier ones.
 * CheckTogether then checks what the options ask of each other and settles on one mode: plotting,
 * CSV conversion or logging. LoggerUsage and LoggerLogFile give the --help text and map
 * drive-letter log paths.
 */
#include "programs/halyard-log/logger_options.h"

#include "link/paths.h"
#include "programs/halyard-log/logger_config.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <iterator>

namespace {

// These are the only rates --baud accepts; its refusal message lists them by hand, so the two
// change together.
constexpr int kBaudRates[] = {9600, 19200, 38400, 57600, 115200};
// The password is the first line of its file, read no further than this: a device or a file
// without line ends named by mistake must not be read without end.
constexpr qint64 kMaxPasswordLine = 4096;

bool ParseWhole(const QString& text, int& out)
{
    // One to nine digits only: no sign and no spaces, and at most 999999999, which fits an int, so
    // toInt cannot overflow.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(text).hasMatch())
        return false;
    out = text.toInt();
    return true;
}

QString ParseBenches(const QString& text, std::array<bool, 4>& benches)
{
    // Cleared first, so a later --benches (the command line's after the file's) replaces an
    // earlier one instead of adding to it.
    benches = {};
    const QStringList items = text.split(QLatin1Char(','));
    for (const QString& item : items) {
        int n = 0;
        // Each comma-separated item must be 1 to 4; an empty item, as in "1,,3" or with a trailing
        // comma, fails ParseWhole.
        if (!ParseWhole(item.trimmed(), n) || n < 1 || n > 4)
            return QStringLiteral("--benches takes bench numbers 1 to 4 separated by commas, not \"%1\"").arg(text);
        // A repeat is refused: "1,3,1" stops at its third item, naming bench 1.
        if (benches[n - 1])
            return QStringLiteral("--benches names bench %1 twice").arg(n);
        benches[n - 1] = true;
    }
    return {};
}

// A flag's value in a configuration file ("rotate = yes").
bool ParseYesNo(const QString& text, bool& out)
{
    // Case-insensitive, so "Yes" and "ON" are taken as well.
    const QString v = text.toLower();
    if (v == QLatin1String("yes") || v == QLatin1String("true") || v == QLatin1String("on") || v == QLatin1String("1"))
        out = true;
    else if (v == QLatin1String("no") || v == QLatin1String("false") || v == QLatin1String("off") || v == QLatin1String("0"))
        out = false;
    else
        return false;
    return true;
}

QString ParseFeedNumber(const char* name, const QString& value, int& field)
{
    bool ok = false;
    // toInt takes a leading sign, so negative numbers pass this check; when the parse fails the
    // field is left at 0 and the message names the option.
    field = value.trimmed().toInt(&ok);
    return ok ? QString() : QStringLiteral("--%1 needs a whole number, not \"%2\".").arg(QLatin1String(name), value);
}

QString ParseTime(const char* name, const QString& value, QString& field)
{
    // Only the shape is checked: "7:05", "07:05:30" and a date part followed by a space or 'T' and
    // the time all match, but "25:99" matches too; the value is kept as typed, only trimmed.
    static const QRegularExpression time(
        QStringLiteral("^([0-9]{4}-[0-9]{2}-[0-9]{2}[ T])?[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?$"));
    field = value.trimmed();
    if (!time.match(field).hasMatch())
        return QStringLiteral("--%1 takes a time as HH:mm[:ss] or yyyy-MM-dd HH:mm[:ss], not \"%2\"").arg(QLatin1String(name), value);
    return {};
}

// The options, in the order of --help. A row's setter checks its own value; what options ask of
// each other is checked once all are read (CheckTogether).
const std::vector<LoggerOptionDef> kOptionTable = {
    {.Name = "benches", .Set = [](LoggerOptions& o, const QString& v) { return ParseBenches(v, o.Benches); }},
    {.Name = "log",
     .Set = [](LoggerOptions& o, const QString& v) {
         // Stored even when empty, and the empty value is then refused; "--log=" reaches here with
         // an empty value.
         o.LogPath = v;
         return v.isEmpty() ? QStringLiteral("--log needs a file name") : QString();
     }},
    {.Name = "append", .Flag = &LoggerOptions::Append},
    {.Name = "averaging",
     .Set = [](LoggerOptions& o, const QString& v) {
         // Case-insensitive; 0, 1 and 2 follow the order given in LoggerOptions::AveragingMode.
         const QString mode = v.toLower();
         if (mode == QLatin1String("none"))
             o.AveragingMode = 0;
         else if (mode == QLatin1String("mean"))
             o.AveragingMode = 1;
         else if (mode == QLatin1String("mean+stdev"))
             o.AveragingMode = 2;
         else
             return QStringLiteral("--averaging takes none, mean or mean+stdev, not \"%1\"").arg(v);
         return QString();
     }},
    {.Name = "samples",
     .Set = [](LoggerOptions& o, const QString& v) {
         // As the window's entry: a whole number of 0 or more.
         if (!ParseWhole(v, o.SamplesPerBlock))
             return QStringLiteral("Number of samples must be a whole number of 0 or more, not \"%1\"").arg(v);
         return QString();
     }},
    {.Name = "minutes",
     .Set = [](LoggerOptions& o, const QString& v) {
         // ParseWhole already rejects signs, so the lower bound only has 0 left to refuse.
         if (!ParseWhole(v, o.Minutes) || o.Minutes < 1)
             return QStringLiteral("--minutes takes a whole number of 1 or more, not \"%1\"").arg(v);
         return QString();
     }},
    {.Name = "rotate", .Flag = &LoggerOptions::Rotate},
    {.Name = "baud",
     .Set = [](LoggerOptions& o, const QString& v) {
         // The number is stored before it is looked up in kBaudRates; a refused rate still ends
         // the parse with an error.
         const bool known = ParseWhole(v, o.Baud)
             && std::find(std::begin(kBaudRates), std::end(kBaudRates), o.Baud) != std::end(kBaudRates);
         if (!known)
             return QStringLiteral("--baud takes 9600, 19200, 38400, 57600 or 115200, not \"%1\"").arg(v);
         return QString();
     }},
    {.Name = "csv",
     .Set = [](LoggerOptions& o, const QString& v) {
         o.CsvPath = v;
         return v.isEmpty() ? QStringLiteral("--csv needs a file name") : QString();
     }},
    {.Name = "plot",
     .Set = [](LoggerOptions& o, const QString& v) {
         o.PlotPath = v;
         return v.isEmpty() ? QStringLiteral("--plot needs a log file") : QString();
     }},
    {.Name = "out",
     .Set = [](LoggerOptions& o, const QString& v) {
         // Only the ending is checked, in any case ("A.PNG" passes); the file is not opened here.
         static const QRegularExpression picture(QStringLiteral("\\.(png|svg|pdf)$"), QRegularExpression::CaseInsensitiveOption);
         o.OutPath = v;
         if (!picture.match(v).hasMatch())
             return QStringLiteral("--out takes a file name ending in .png, .svg or .pdf, not \"%1\"").arg(v);
         return QString();
     }},
    {.Name = "from", .Set = [](LoggerOptions& o, const QString& v) { return ParseTime("from", v, o.From); }},
    {.Name = "to", .Set = [](LoggerOptions& o, const QString& v) { return ParseTime("to", v, o.To); }},
    {.Name = "columns",
     .Set = [](LoggerOptions& o, const QString& v) {
         // Blank items are dropped: " CO2, ,Bench 2" gives two names. A name cannot itself contain
         // a comma.
         o.Columns.clear();
         for (const QString& item : v.split(QLatin1Char(','), Qt::SkipEmptyParts))
             if (!item.trimmed().isEmpty())
                 o.Columns << item.trimmed();
         if (o.Columns.isEmpty())
             return QStringLiteral("--columns needs names, for example --columns \"CO2,Bench 2\"");
         return QString();
     }},
    {.Name = "size",
     .Set = [](LoggerOptions& o, const QString& v) {
         // Three to five digits a side keeps toInt in range. The 100..16384 bounds are then
         // checked on the numbers, and a value that does not match leaves 0x0, which fails them.
         static const QRegularExpression size(QStringLiteral("^([0-9]{3,5})[xX]([0-9]{3,5})$"));
         const QRegularExpressionMatch m = size.match(v);
         o.Width = m.hasMatch() ? m.captured(1).toInt() : 0;
         o.Height = m.hasMatch() ? m.captured(2).toInt() : 0;
         // A side of 16384 pixels (the picture export's limit) is a 1 GB picture at the most.
         if (o.Width < 100 || o.Height < 100 || o.Width > 16384 || o.Height > 16384)
             return QStringLiteral("--size takes WIDTHxHEIGHT in pixels, 100 to 16384 each, not \"%1\"").arg(v);
         return QString();
     }},
    {.Name = "layout",
     .Set = [](LoggerOptions& o, const QString& v) {
         const QString layout = v.trimmed().toLower();
         // Trimmed and lowercased, so " Stacked " is taken; any word other than the two is
         // refused.
         o.Stacked = layout == QLatin1String("stacked");
         if (!o.Stacked && layout != QLatin1String("overlay"))
             return QStringLiteral("--layout takes stacked or overlay, not \"%1\"").arg(v);
         return QString();
     }},
    // The row feed (FeedOptionsUsage).
    {.Name = "mqtt-host",
     .Set = [](LoggerOptions& o, const QString& v) {
         // Trimmed, and an empty host is accepted here; CheckTogether takes the mere giving of
         // this option as turning the feed on.
         o.Feed.Host = v.trimmed();
         return QString();
     }},
    {.Name = "mqtt-port", .Set = [](LoggerOptions& o, const QString& v) { return ParseFeedNumber("mqtt-port", v, o.Feed.Port); }},
    {.Name = "mqtt-prefix",
     .Set = [](LoggerOptions& o, const QString& v) {
         o.Feed.Prefix = v;
         return QString();
     }},
    {.Name = "station",
     .Set = [](LoggerOptions& o, const QString& v) {
         o.Feed.Station = v;
         return QString();
     }},
    {.Name = "mqtt-user",
     .Set = [](LoggerOptions& o, const QString& v) {
         o.Feed.User = v;
         return QString();
     }},
    {.Name = "mqtt-password-file",
     .Set = [](LoggerOptions& o, const QString& v) {
         // Read from the first line of its file, so the password shows in no process list.
         QFile f(v);
         // Only the open is checked; an empty file gives an empty password.
         if (!f.open(QIODevice::ReadOnly))
             return QStringLiteral("Password file \"%1\" cannot be read.").arg(v);
         // Reads at most kMaxPasswordLine bytes, up to and including the first newline; both CR
         // and LF are removed, so a file saved with CRLF line ends gives the bare password.
         o.Feed.Password = QString::fromUtf8(f.readLine(kMaxPasswordLine)).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
         return QString();
     }},
    {.Name = "mqtt-ca",
     .Set = [](LoggerOptions& o, const QString& v) {
         o.Feed.CaFile = v;
         return QString();
     }},
    {.Name = "mqtt-cert",
     .Set = [](LoggerOptions& o, const QString& v) {
         o.Feed.CertFile = v;
         return QString();
     }},
    {.Name = "mqtt-key",
     .Set = [](LoggerOptions& o, const QString& v) {
         o.Feed.KeyFile = v;
         return QString();
     }},
    {.Name = "queue", .Set = [](LoggerOptions& o, const QString& v) { return ParseFeedNumber("queue", v, o.Feed.QueueSize); }},
    {.Name = "config",
     .Set = [](LoggerOptions& o, const QString& v) {
         // --config is applied on its own before the file and the other options; InFile false
         // keeps a file from naming another file.
         o.ConfigPath = v;
         return v.isEmpty() ? QStringLiteral("--config needs a file name") : QString();
     },
     .InFile = false},
    {.Name = "help", .Flag = &LoggerOptions::Help, .InFile = false},
};

// Sets one option from its value. A flag on the command line has none; in a file it says
// whether the flag is on ("rotate = yes").
QString ApplyOption(const LoggerOptionDef& def, const QString& value, bool inFile, LoggerOptions& o)
{
    // A value option's setter gets the value as it stands, and may store it before refusing it.
    if (!def.Flag)
        return def.Set(o, value);
    bool on = true;
    // On the command line a flag's presence means on; only a file can set a flag off ("append =
    // no"), and a command-line flag still turns it back on.
    if (inFile && !ParseYesNo(value, on))
        return QStringLiteral("%1 takes yes or no, not \"%2\"").arg(QLatin1String(def.Name), value);
    // Writes through the row's member pointer, for example &LoggerOptions::Rotate.
    o.*def.Flag = on;
    return {};
}

// What the options ask of each other, once the file and the command line are read.
QString CheckTogether(LoggerOptions& o, const QSet<QString>& given)
{
    // The feed: its options without a broker are a mistake, not a silent no-op.
    FeedSettings& s = o.Feed;
    // Without --mqtt-host, a feed option is caught only when its field differs from a
    // default-built FeedSettings, so an option given with exactly the default value passes.
    if (!given.contains(QStringLiteral("mqtt-host"))) {
        const FeedSettings defaults;
        if (s.Port != defaults.Port || !s.User.isEmpty() || !s.CaFile.isEmpty() || !s.Station.isEmpty()
            || s.Prefix != defaults.Prefix || !s.CertFile.isEmpty() || !s.KeyFile.isEmpty()
            || s.QueueSize != defaults.QueueSize || !s.Password.isEmpty())
            return QStringLiteral("The feed options need --mqtt-host.");
    } else {
        // Enabled is set here, not in the --mqtt-host setter, so the feed is on whether the host
        // came from the file or from the command line.
        s.Enabled = true;
        const QStringList problems = s.Problems();
        if (!problems.isEmpty())
            return problems.join(QLatin1Char(' '));
    }

    const bool benchesGiven = given.contains(QStringLiteral("benches"));
    // Any plot-only option, from the file or the command line, puts the run in plot mode, which
    // then requires --plot. --size and --layout count by being given, since their values can equal
    // the defaults.
    const bool plotOnly = !o.OutPath.isEmpty() || !o.From.isEmpty() || !o.To.isEmpty() || !o.Columns.isEmpty()
        || given.contains(QStringLiteral("size")) || given.contains(QStringLiteral("layout"));
    if (!o.PlotPath.isEmpty() || plotOnly) {
        // The checks run in this order, so "--out x.png" alone reports the missing --plot before
        // anything else.
        if (o.PlotPath.isEmpty())
            return QStringLiteral("--out, --from, --to, --columns, --size and --layout go with --plot LOG");
        if (benchesGiven || !o.LogPath.isEmpty() || !o.CsvPath.isEmpty())
            return QStringLiteral("--plot draws an existing log: give it without --benches, --log and --csv");
        if (o.OutPath.isEmpty())
            return QStringLiteral("--plot needs the picture to write (--out FILE.png, .svg or .pdf)");
        return {};
    }
    // CSV mode is reached only when no option of plot mode was given.
    if (!o.CsvPath.isEmpty()) {
        if (benchesGiven)
            return QStringLiteral("--csv converts an existing log: give it with --log and without --benches");
        if (o.LogPath.isEmpty())
            return QStringLiteral("--csv needs the log to convert (--log FILE)");
        return {};
    }
    // Logging mode needs --benches and --log. --benches counts by being given, and a given
    // --benches always names at least one bench, since an empty list fails ParseWhole.
    if (!benchesGiven)
        return QStringLiteral("--benches is missing (for example --benches 1,3)");
    if (o.LogPath.isEmpty())
        return QStringLiteral("--log is missing (for example --log run.LOG)");
    return {};
}

} // namespace

const std::vector<LoggerOptionDef>& LoggerOptionTable() { return kOptionTable; }

// A linear search over the table with exact comparison, so "Benches" finds nothing.
const LoggerOptionDef* FindLoggerOption(const QString& name)
{
    for (const LoggerOptionDef& def : kOptionTable)
        if (name == QLatin1String(def.Name))
            return &def;
    return nullptr;
}

LoggerOptionsResult ParseLoggerOptions(const QStringList& args)
{
    LoggerOptionsResult r;
    LoggerOptions& o = r.Options;

    // The command line, checked against the table: every option known, values where they belong.
    struct Given {
        const LoggerOptionDef* Def;
        QString Value;
    };
    std::vector<Given> line;
    for (int i = 0; i < args.size(); ++i) {
        QString name = args[i];
        QString value;
        bool hasValue = false;
        const int eq = name.indexOf(QLatin1Char('='));
        // Only a "--" option is split, at its first '=': "--mqtt-prefix=a=b" gives the value
        // "a=b". A "-x=1" stays whole and is unknown.
        if (name.startsWith(QLatin1String("--")) && eq > 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            hasValue = true;
        }
        // -h is the only short form; anything else that does not start with "--" is unknown.
        if (name == QLatin1String("-h"))
            name = QStringLiteral("--help");
        const LoggerOptionDef* def = name.startsWith(QLatin1String("--")) ? FindLoggerOption(name.mid(2)) : nullptr;
        if (!def) {
            r.Error = QStringLiteral("unknown option \"%1\"").arg(args[i]);
            return r;
        }
        if (def->Flag && hasValue) {
            r.Error = QStringLiteral("%1 takes no value").arg(name);
            return r;
        }
        if (!def->Flag && !hasValue) {
            if (i + 1 >= args.size()) {
                r.Error = QStringLiteral("%1 needs a value").arg(name);
                return r;
            }
            // The next argument is taken whatever it is, so "--log --append" names a log file
            // called "--append".
            value = args[++i];
        }
        // --help ends the scan at once: the arguments after it are not checked, and nothing is
        // applied.
        if (def->Flag == &LoggerOptions::Help) {
            o.Help = true;
            return r;
        }
        line.push_back({def, value});
    }

    // Names of the options set by the file or the command line, for CheckTogether.
    QSet<QString> given;
    // The file first, wherever --config stands, so that the command line overrides it.
    const LoggerOptionDef* config = FindLoggerOption(QStringLiteral("config"));
    // Applied alone and first; a second --config is refused before any file is read.
    for (const Given& g : line) {
        if (g.Def != config)
            continue;
        if (!o.ConfigPath.isEmpty()) {
            r.Error = QStringLiteral("--config is given twice");
            return r;
        }
        r.Error = ApplyOption(*config, g.Value, false, o);
        if (!r.Error.isEmpty())
            return r;
    }
    if (!o.ConfigPath.isEmpty()) {
        const LoggerConfig file = LoggerConfig::Read(o.ConfigPath);
        if (!file.Error.isEmpty()) {
            r.Error = file.Error;
            return r;
        }
        for (const LoggerConfig::Entry& e : file.Entries) {
            // "--benches = 1" is taken as "benches = 1", as copied from a command line.
            const QString name = e.Name.startsWith(QLatin1String("--")) ? e.Name.mid(2) : e.Name;
            const LoggerOptionDef* def = FindLoggerOption(name);
            QString error;
            if (!def)
                error = QStringLiteral("unknown option \"%1\"").arg(e.Name);
            else if (!def->InFile)
                error = QStringLiteral("--%1 cannot be given in a configuration file").arg(name);
            else
                error = ApplyOption(*def, e.Value, true, o);
            if (!error.isEmpty()) {
                // Every refusal from the file gets the "FILE:LINE:" prefix, so the user can find
                // the line; the first bad line ends the parse.
                r.Error = LoggerConfig::AtLine(o.ConfigPath, e.Line, error);
                return r;
            }
            // Recorded under the name without dashes, as the command line's are below, so
            // CheckTogether sees both alike. A name repeated in the file is applied each time, and
            // the last line wins.
            given.insert(name);
        }
    }
    // Command-line values overwrite the file's, and of two equal options on the command line the
    // later one wins.
    for (const Given& g : line) {
        if (g.Def == config)
            continue;
        r.Error = ApplyOption(*g.Def, g.Value, false, o);
        if (!r.Error.isEmpty())
            return r;
        given.insert(QLatin1String(g.Def->Name));
    }
    // CheckTogether's message, empty when all is well, becomes the result's error; the options are
    // returned filled in either way.
    r.Error = CheckTogether(o, given);
    return r;
}

QString LoggerUsage()
{
    return QStringLiteral(
        "usage: halyard-log --benches LIST --log FILE [options]\n"
        "       halyard-log --config FILE [options]\n"
        "       halyard-log --log FILE --csv CSVFILE\n"
        "       halyard-log --plot FILE --out PICTURE [--from T] [--to T] [--columns LIST] [--size WxH]\n"
        "                   [--layout stacked|overlay]\n"
        "Streams the chosen benches into a log file without a window: the same creation line,\n"
        "header, rows and Stop line as the main window writes with the same settings.\n"
        "\n"
        "  --benches LIST        benches to log, numbers 1 to 4 separated by commas (1,3);\n"
        "                        bench n is on port COMn\n"
        "  --log FILE            the log file; created new (an existing file is not replaced)\n"
        "                        unless --append is given. \"C:\\name\" means the drive C folder\n"
        "  --append              continue FILE: its lines are kept, an appending line is written;\n"
        "                        with --rotate the run goes on in the last continuation file.\n"
        "                        A FILE not there yet is created\n"
        "  --averaging MODE      none (every sample a row), mean, or mean+stdev; default none\n"
        "  --samples N           samples per averaged block, 0 or more; default 4\n"
        "  --minutes N           stop after N minutes; without it, run until SIGINT, SIGTERM or\n"
        "                        SIGHUP\n"
        "  --rotate              when FILE reaches the line limit, go on in FILE-002.LOG,\n"
        "                        FILE-003.LOG, ... (the same header); without it logging stops\n"
        "                        with \"Log File is full\"\n"
        "  --baud RATE           9600, 19200, 38400, 57600 or 115200; default 19200\n"
        "  --csv CSVFILE         no logging: convert the --log file to CSV (replaced only when\n"
        "                        the conversion succeeds) and end\n"
        "  --plot FILE           no logging: draw the log FILE as a chart into --out and end\n"
        "  --out PICTURE         the picture: .png, .svg or .pdf (replaced only when drawn)\n"
        "  --from T, --to T      the time range drawn, HH:mm[:ss] (the first such time of the\n"
        "                        log, --to the first after --from) or yyyy-MM-dd HH:mm[:ss];\n"
        "                        default the whole log\n"
        "  --columns LIST        benches and values to draw, separated by commas: \"Bench 2\",\n"
        "                        \"CO2\", \"NO [ppm]\", \"Bench 1 O2\" (a bench and a value); a value\n"
        "                        is drawn for every bench named, all when none is; default all\n"
        "  --size WxH            picture size in pixels (PDF: points), 100 to 16384 each;\n"
        "                        default 1200x700\n"
        "  --layout L            overlay (default): every value in one plot, a second unit on\n"
        "                        the right axis; stacked: one pane per value, one above the\n"
        "                        other on the same time axis\n"
        "  --config FILE         read options from FILE first: one \"name = value\" line each,\n"
        "                        named as here without the dashes (benches = 1,2; averaging =\n"
        "                        mean+stdev; log = line1.LOG; rotate = yes; mqtt-host = ...);\n"
        "                        '#' starts a comment line. The command line overrides the file\n"
        "  --help                this text\n"
        "\n"
        "On a terminal a progress line is printed every few seconds. SIGINT, SIGTERM or SIGHUP (a\n"
        "closed terminal; not when started under nohup) stops the benches, writes the Stop line\n"
        "and closes the log. A bench whose device goes away gets blank cells in the rows (the\n"
        "others go on) until the device is back under the same name; it is then opened again\n"
        "and asked for its data. So does a bench that is silent or has not replied yet: a row\n"
        "never repeats a value as if it were new. When the disk is full the run ends with the\n"
        "reason, and the log keeps whole lines only.\n"
        "Ports: COMn is <devices>/COMn when it exists, else /dev/ttyS(n-1); <devices> is\n"
        "$HALYARD_DEVICES. Exit status: 0 done, 1 a port or the log failed, 2 a bad option.\n"
        "Started by the service manager (halyard-log@NAME.service) it reports there: ready once\n"
        "the first row is logged, its progress line as the status, the watchdog fed while it\n"
        "runs; its messages go to the journal, errors as errors.\n");
}

QString LoggerLogFile(const QString& given)
{
    // A letter, a colon and a back or forward slash ("C:\run.LOG", "d:/run.LOG") goes through
    // Paths::DriveCPath, whatever the letter; any other path is used as given.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    return drive.match(given).hasMatch() ? Paths::DriveCPath(given) : given;
}
