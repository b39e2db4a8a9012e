/*
 * Turns halyard-service's argument list into ServiceOptions in two passes: a loop that sorts
 * arguments into options and plain words, then checks that the command, its action, its file and
 * the options fit together. The first problem found stops parsing and comes back as the result's
 * Error, with Options filled only as far as parsing got. --help returns early with no further
 * checks. ParseBenches and ParseInt hold the number rules the options share, and ForBench expands
 * the {n} patterns that several of the checks insist on.
 */
#include "programs/halyard-service/service_options.h"

#include <algorithm>

namespace {

// The only rates --baud accepts; any other number is refused.
constexpr int kBaudRates[] = {9600, 19200, 38400, 57600, 115200};

// Blanks around the number are allowed, an empty or non-numeric text fails, and *out is written
// only when the value lies in lo..hi inclusive.
bool ParseInt(const QString& text, int lo, int hi, int* out)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// "1,2,3,4", "1-4", "1,3-4": each bench once.
bool ParseBenches(const QString& text, std::array<bool, 4>* benches, QString* error)
{
    // Built in a local array, so *benches is left untouched on any error.
    std::array<bool, 4> b{};
    const QStringList items = text.split(QLatin1Char(','));
    for (const QString& item : items) {
        // A plain number splits into one part, so first and last are the same bench; "1-2-3" gives
        // three parts, an empty item or a leading '-' fails ParseInt, and "4-1" fails by from >
        // to.
        const QStringList range = item.split(QLatin1Char('-'));
        int from = 0, to = 0;
        if (range.size() > 2 || !ParseInt(range.first(), 1, 4, &from) || !ParseInt(range.last(), 1, 4, &to) || from > to) {
            *error = QStringLiteral("--benches: bad bench '%1' (benches are 1 to 4: 1,3 or 1-4)").arg(item);
            return false;
        }
        for (int n = from; n <= to; ++n) {
            // Overlapping items are refused, so "1,1-2" fails at bench 1 instead of being merged.
            if (b[size_t(n - 1)]) {
                *error = QStringLiteral("--benches: bench %1 named twice").arg(n);
                return false;
            }
            b[size_t(n - 1)] = true;
        }
    }
    *benches = b;
    return true;
}

} // namespace

// Counts the benches set in Benches, 0 to 4.
int ServiceOptions::BenchCount() const { return int(std::count(Benches.begin(), Benches.end(), true)); }

bool ServiceOptions::StoresToFlash() const
{
    // The three commands that end in a flash store; ParseServiceOptions requires
    // --allow-flash-store for each of them.
    return What == Command::Store || What == Command::Download || What == Command::CalLoad;
}

// k is the zero-based bench index, so ForBench("bench{n}.par", 2) gives "bench3.par"; every "{n}"
// is replaced, and the copy leaves pattern unchanged.
QString ForBench(const QString& pattern, int k) { return QString(pattern).replace(QStringLiteral("{n}"), QString::number(k + 1)); }

ServiceOptionsResult ParseServiceOptions(const QStringList& args)
{
    ServiceOptionsResult r;
    ServiceOptions& o = r.Options;
    // Returns a copy of r with the reason set, so each check reads as return fail(...).
    auto fail = [&](const QString& why) {
        r.Error = why;
        return r;
    };
    // Non-option arguments in their order: the command, a params or cal action, then the file.
    QStringList words;
    bool benchesGiven = false;
    // Per bench, whether --port already named it, so a second --port for the same bench is an
    // error instead of an override.
    std::array<bool, 4> portGiven{};
    bool optionsEnded = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // After "--", and for anything not starting with "--", the argument is a word; a
        // single-dash "-x" is a word too.
        if (optionsEnded || !a.startsWith(QLatin1String("--"))) {
            words << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        QString name = a, value;
        bool hasValue = false;
        // Only the first '=' splits, so "--port=2=COM7" gives name "--port" and value "2=COM7".
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        if (eq > 0) {
            name = a.left(eq);
            value = a.mid(eq + 1);
            hasValue = true;
        }
        // Flags and valued options are told apart by name; anything in neither list fails as
        // unknown before any value is looked at.
        static const QStringList flags = {"--help", "--json", "--dry-run", "--allow-flash-store", "--overwrite",
                                          "--any-serial"};
        static const QStringList valued = {"--benches", "--bench", "--port", "--out", "--first", "--last", "--param",
                                           "--text", "--trace", "--param-list", "--baud", "--timeout"};
        if (flags.contains(name)) {
            if (hasValue)
                return fail(name + QStringLiteral(" takes no value"));
            if (name == QLatin1String("--help"))
                o.Help = true;
            else if (name == QLatin1String("--json"))
                o.Json = true;
            else if (name == QLatin1String("--dry-run"))
                o.DryRun = true;
            else if (name == QLatin1String("--allow-flash-store"))
                o.AllowFlashStore = true;
            else if (name == QLatin1String("--any-serial"))
                o.AnySerial = true;
            else
                o.Overwrite = true;
            continue;
        }
        if (!valued.contains(name))
            return fail(QStringLiteral("unknown option ") + name);
        if (!hasValue) {
            // The next argument is taken as the value whatever it looks like, so "--out --json"
            // sets Out to "--json".
            if (i + 1 >= args.size())
                return fail(name + QStringLiteral(" needs a value"));
            value = args[++i];
        }
        if (name == QLatin1String("--benches") || name == QLatin1String("--bench")) {
            // --bench and --benches share one flag, so "--bench 1 --benches 2" fails as given
            // twice.
            if (benchesGiven)
                return fail(QStringLiteral("--benches given twice"));
            benchesGiven = true;
            // ParseBenches writes its own message into r.Error, so r is returned as it stands.
            if (!ParseBenches(value, &o.Benches, &r.Error))
                return r;
        } else if (name == QLatin1String("--port")) {
            // "2=COM7", "2=com7" and "2=7" all put bench 2 on port 7; "COM07" is also read as 7.
            const QStringList parts = value.split(QLatin1Char('='));
            QString com = parts.size() == 2 ? parts[1].trimmed() : QString();
            if (com.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
                com = com.mid(3);
            int bench = 0, number = 0;
            if (parts.size() != 2 || !ParseInt(parts[0], 1, 4, &bench) || !ParseInt(com, 1, 99, &number))
                return fail(QStringLiteral("--port wants BENCH=COMn (bench 1 to 4, n 1 to 99), got ") + value);
            if (portGiven[size_t(bench - 1)])
                return fail(QStringLiteral("--port given twice for bench %1").arg(bench));
            portGiven[size_t(bench - 1)] = true;
            o.ComNumbers[size_t(bench - 1)] = number;
        } else if (name == QLatin1String("--out")) {
            // Out, Trace, First, Last, Param, Text and the other repeatable options keep the last
            // value given.
            o.Out = value;
        } else if (name == QLatin1String("--first") || name == QLatin1String("--last")) {
            // The pointer chosen by name lets one range check serve both options.
            if (!ParseInt(value, 0, 65535, name == QLatin1String("--first") ? &o.First : &o.Last))
                return fail(name + QStringLiteral(" must be a parameter number 0 to 65535"));
        } else if (name == QLatin1String("--param")) {
            // The editor's range: anything else is "Illegal Parameter number".
            if (!ParseInt(value, 0, 400, &o.Param))
                return fail(QStringLiteral("--param must be 0 to 400"));
        } else if (name == QLatin1String("--text")) {
            o.Text = value;
            // HasText is what later checks use, so "--text=" counts as a given, empty text.
            o.HasText = true;
        } else if (name == QLatin1String("--trace")) {
            o.Trace = value;
        } else if (name == QLatin1String("--param-list")) {
            o.ParamList = value;
            o.ParamListGiven = true;
        } else if (name == QLatin1String("--baud")) {
            // Unlike ParseInt, the value is not trimmed here, so " 19200" is refused.
            bool ok = false;
            o.Baud = value.toInt(&ok);
            if (!ok || std::find(std::begin(kBaudRates), std::end(kBaudRates), o.Baud) == std::end(kBaudRates))
                return fail(QStringLiteral("--baud must be 9600, 19200, 38400, 57600 or 115200"));
        } else if (name == QLatin1String("--timeout")) {
            if (!ParseInt(value, 1, 3600, &o.NoReplySeconds))
                return fail(QStringLiteral("--timeout must be 1 to 3600 seconds"));
        }
    }
    // Help ends parsing without error once every argument has been read, so a bad option still
    // fails with --help but a missing command does not.
    if (o.Help)
        return r;
    if (words.isEmpty())
        return fail(QStringLiteral("no command: upgrade, params or cal"));
    // The first word is the command; only params and cal take an action word after it.
    const QString command = words.takeFirst();
    QString action;
    if (command == QLatin1String("params") || command == QLatin1String("cal")) {
        if (words.isEmpty())
            return fail(command + (command == QLatin1String("cal") ? QStringLiteral(": load or check?")
                                                                    : QStringLiteral(": upload, download, read, write, store or load?")));
        action = words.takeFirst();
    }
    // A file word is required for upgrade, params download and both cal actions; the other params
    // actions take none.
    bool wantsFile = true;
    if (command == QLatin1String("upgrade")) {
        o.What = ServiceOptions::Command::Upgrade;
    } else if (command == QLatin1String("params")) {
        const QStringList actions = {"upload", "download", "read", "write", "store", "load"};
        const ServiceOptions::Command kinds[] = {ServiceOptions::Command::Upload, ServiceOptions::Command::Download,
                                                 ServiceOptions::Command::Read,   ServiceOptions::Command::Write,
                                                 ServiceOptions::Command::Store,  ServiceOptions::Command::Load};
        const qsizetype at = actions.indexOf(action);
        if (at < 0)
            return fail(QStringLiteral("params: unknown action '%1' (upload, download, read, write, store, load)").arg(action));
        o.What = kinds[at];
        // Among params actions only download reads a file; upload writes to --out instead.
        wantsFile = o.What == ServiceOptions::Command::Download;
    } else if (command == QLatin1String("cal")) {
        if (action == QLatin1String("load"))
            o.What = ServiceOptions::Command::CalLoad;
        else if (action == QLatin1String("check"))
            o.What = ServiceOptions::Command::CalCheck;
        else
            return fail(QStringLiteral("cal: unknown action '%1' (load or check)").arg(action));
    } else {
        return fail(QStringLiteral("unknown command '%1' (upgrade, params or cal)").arg(command));
    }
    if (wantsFile) {
        if (words.isEmpty())
            return fail(QStringLiteral("no file given"));
        o.File = words.takeFirst();
    }
    // Any word left over, such as a second file, is an error instead of being ignored.
    if (!words.isEmpty())
        return fail(QStringLiteral("unexpected argument '%1'").arg(words.first()));
    // There is no default bench: a command line without --benches is refused, --dry-run included.
    if (!benchesGiven || o.BenchCount() == 0)
        return fail(QStringLiteral("no benches: give --benches (1 to 4, as 1,3 or 1-4)"));

    const bool several = o.BenchCount() > 1;
    using C = ServiceOptions::Command;
    if (o.What == C::Upload) {
        if (o.Out.isEmpty())
            return fail(QStringLiteral("params upload needs --out FILE ({n} stands for the bench number)"));
        // With one bench a fixed name is fine; with two or more, "{n}" keeps their files apart.
        if (several && !o.Out.contains(QStringLiteral("{n}")))
            return fail(QStringLiteral("--out must hold {n} when several benches upload: each needs its own file"));
        // --first and --last are compared only here; the other commands ignore them.
        if (o.First > o.Last)
            return fail(QStringLiteral("--first is above --last"));
    }
    if (o.What == C::Read || o.What == C::Write || o.What == C::Store || o.What == C::Load) {
        // Param keeps its -1 default until --param is given, which is how its absence is seen.
        if (o.Param < 0)
            return fail(QStringLiteral("--param N is needed (0 to 400)"));
        if (o.What == C::Write && !o.HasText)
            return fail(QStringLiteral("params write needs --text T"));
    }
    // Only write uses the text, so --text given to any other command is an error.
    if (o.HasText && o.What != C::Write)
        return fail(QStringLiteral("--text is for params write only"));
    const bool traced = o.What == C::Upload || o.What == C::Download || o.What == C::CalLoad || o.What == C::CalCheck;
    // The default trace pattern holds "{n}", so only a --trace without it fails here, as
    // "--benches 1,2 --trace t.txt" does.
    if (traced && several && !o.Trace.contains(QStringLiteral("{n}")))
        return fail(QStringLiteral("--trace must hold {n} when several benches run: each needs its own trace"));
    if (o.AnySerial && o.What != C::CalLoad)
        return fail(QStringLiteral("--any-serial is for cal load only"));
    // Checked after the command is known, since StoresToFlash depends on What.
    if (o.StoresToFlash() && !o.AllowFlashStore)
        return fail(QStringLiteral("this stores parameters to the bench's flash: give --allow-flash-store to allow it"));
    // Each pair of benches in the run is compared once; default ports 1 to 4 never clash, so a
    // clash comes from --port, as "--benches 1,2 --port 2=COM1" gives "benches 1 and 2 are both on
    // COM1". A --port for a bench outside the run is not compared.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            if (o.Benches[size_t(a)] && o.Benches[size_t(b)] && o.ComNumbers[size_t(a)] == o.ComNumbers[size_t(b)])
                return fail(QStringLiteral("benches %1 and %2 are both on COM%3").arg(a + 1).arg(b + 1).arg(o.ComNumbers[size_t(a)]));
    return r;
}

// The defaults it names (19200 baud, 30 s, parameters 0 to 400, tryfile-{n}.txt, ParamLst.c) are
// the initial values in ServiceOptions, so a change to one needs the same change in the other.
QString ServiceUsage()
{
    return QStringLiteral(
        "Usage:\n"
        "  halyard-service upgrade   --benches 1,2,3,4 FIRMWARE.s19|.s28|.s37\n"
        "  halyard-service params    upload   --benches 1-4 [--first 0] [--last 400] --out 'bench{n}.par'\n"
        "  halyard-service params    download --benches 2 --allow-flash-store FILE\n"
        "  halyard-service params    read|write|store|load --bench 1 --param N [--text T]\n"
        "  halyard-service cal       load|check --benches 1,3 FILE.CAL\n"
        "\n"
        "The service procedures of the program's windows (firmware upgrade, parameter upload and\n"
        "download, the flash parameter editor's requests, calibration load and check) without a\n"
        "window, on several benches at the same time: each bench has its own port, step machine,\n"
        "files and trace. Same requests, retries, time-outs and checks as the windows; the same\n"
        "parameter, .CAL and trace file formats.\n"
        "\n"
        "Benches and ports:\n"
        "  --benches LIST      benches 1 to 4, as 1,3 or 1-4 (--bench N for one)\n"
        "  --port K=COMn       bench K on port COMn; bench k is on COMk otherwise (as in the window)\n"
        "  --baud RATE         9600, 19200 (default), 38400, 57600 or 115200\n"
        "\n"
        "Files ({n} in a name stands for the bench number, 1 to 4; C:\\ names reach the drive C folder):\n"
        "  FILE                the firmware, parameter or .CAL file; with {n}, one file per bench\n"
        "  --out PATTERN       upload: the file each bench's parameters go to (must hold {n} for\n"
        "                      several benches)\n"
        "  --overwrite         upload: replace files that exist (the window asks; without this\n"
        "                      the run stops before any bench is touched)\n"
        "  --trace PATTERN     the trace of each bench's parameter or calibration run\n"
        "                      (default tryfile-{n}.txt in the working directory; the window writes\n"
        "                      one tryfile.txt, which benches in parallel cannot share)\n"
        "  --param-list FILE   names of uploaded parameters (default ParamLst.c, as the window)\n"
        "\n"
        "Parameters:\n"
        "  --first N, --last N upload: parameter numbers (default 0 and 400); a bench whose list\n"
        "                      ends earlier is uploaded up to its end\n"
        "  --param N           read|write|store|load: the parameter, 0 to 400\n"
        "  --text T            write: the value text; blanks are taken out, as the editor does\n"
        "\n"
        "Safety:\n"
        "  --allow-flash-store needed by everything that stores to flash (params store, params\n"
        "                      download, cal load): the role of the window's C:\\Flash.Ok marker;\n"
        "                      params store also refuses parameters of the RAM bank\n"
        "  --any-serial        cal load: load a .CAL file whose serial number is not the bench's\n"
        "                      (parameter 1); refused otherwise\n"
        "  --dry-run           check the files and that each bench answers (System Identification);\n"
        "                      send nothing that changes a bench\n"
        "  Firmware, parameter and .CAL files are read and checked whole before any bench is\n"
        "  touched (the firmware with the window's own check). Every bench is asked for its System\n"
        "  Identification first; one that refuses it (its boot program is active, say) fails.\n"
        "  Files written (uploads, traces) replace their target only when written whole.\n"
        "\n"
        "Time-outs:\n"
        "  A request unanswered for 36 ticks (about 2 s) is a time-out; parameter transfers repeat\n"
        "  it up to 10 times, calibration steps wait 0.5 to 4 s and compare up to 3 times, as the\n"
        "  windows do.\n"
        "  --timeout S         upgrade: give up a bench after S seconds without any reply (default\n"
        "                      30; the window waits for ever); End Flash Download is sent\n"
        "\n"
        "Output:\n"
        "  On a terminal one progress line per bench (stage, done of total, retries) on standard\n"
        "  error, then one result line per bench and a summary. Values read by params read and\n"
        "  load go to standard output.\n"
        "  --json              one JSON object per line on standard output for each event:\n"
        "                      {\"bench\":1,\"port\":\"COM1\",\"stage\":\"programming\",\n"
        "                       \"progress\":{\"done\":12,\"total\":2048,\"retries\":0},\n"
        "                       \"result\":null|\"ok\"|\"failed\",\"message\":\"...\"}\n"
        "                      and last {\"summary\":{\"ok\":[...],\"failed\":[...]},\"exit\":N}\n"
        "\n"
        "Exit status: 0 every bench succeeded, 1 any failed or was cancelled, or output was lost\n"
        "(the summary names which and why), 2 bad usage. SIGINT and SIGTERM cancel cleanly: a\n"
        "firmware download in progress is ended with End Flash Download, whose reply is awaited,\n"
        "files are closed, and the exit status is 1; a second signal changes nothing. A closed\n"
        "standard output or error (a pipeline's reader gone) stops the reporting, not the run.\n"
        "\n"
        "  --help              this text\n");
}
