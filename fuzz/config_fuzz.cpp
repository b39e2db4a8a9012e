// halyard-log's configuration file: whatever it holds, reading it ends with options or a message;
// a file that reads gives the same options as the same settings on the command line.
#include <QFile>
#include <QTemporaryDir>

#include "fuzz_check.h"
#include "programs/halyard-log/logger_config.h"
#include "programs/halyard-log/logger_options.h"

namespace {

bool SameOptions(const LoggerOptions& a, const LoggerOptions& b)
{
    const FeedSettings &f = a.Feed, &g = b.Feed;
    return a.Benches == b.Benches && a.AveragingMode == b.AveragingMode && a.SamplesPerBlock == b.SamplesPerBlock
        && a.LogPath == b.LogPath && a.Append == b.Append && a.Minutes == b.Minutes && a.Rotate == b.Rotate && a.Baud == b.Baud
        && a.CsvPath == b.CsvPath && a.PlotPath == b.PlotPath && a.OutPath == b.OutPath && a.From == b.From && a.To == b.To
        && a.Columns == b.Columns && a.Width == b.Width && a.Height == b.Height && a.Stacked == b.Stacked
        && f.Enabled == g.Enabled && f.Host == g.Host
        && f.Port == g.Port && f.Prefix == g.Prefix && f.Station == g.Station && f.User == g.User && f.Password == g.Password
        && f.CaFile == g.CaFile && f.CertFile == g.CertFile && f.KeyFile == g.KeyFile && f.QueueSize == g.QueueSize;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    // Values naming devices or the system's own files could block a read (a terminal, a pipe).
    if (size > 1 << 16 || text.contains("/dev") || text.contains("/proc") || text.contains("/sys"))
        return 0;
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rig.conf"));
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(f.write(text) == text.size());
    }
    const LoggerOptionsResult fromFile = ParseLoggerOptions({QStringLiteral("--config"), path});
    if (!fromFile.Error.isEmpty())
        return 0;

    // The same settings as a command line: each value as --name=value, each flag as it ended up.
    const LoggerConfig config = LoggerConfig::Parse(text, path);
    FUZZ_CHECK(config.Error.isEmpty());
    QStringList args;
    for (const LoggerConfig::Entry& e : config.Entries) {
        const QString name = e.Name.startsWith(QLatin1String("--")) ? e.Name.mid(2) : e.Name;
        const LoggerOptionDef* def = FindLoggerOption(name);
        FUZZ_CHECK(def && def->InFile);
        if (!def->Flag)
            args << QStringLiteral("--%1=%2").arg(name, e.Value);
    }
    for (const LoggerOptionDef& def : LoggerOptionTable())
        if (def.Flag && fromFile.Options.*def.Flag)
            args << QStringLiteral("--%1").arg(QLatin1String(def.Name));
    const LoggerOptionsResult fromLine = ParseLoggerOptions(args);
    FUZZ_CHECK(fromLine.Error.isEmpty());
    FUZZ_CHECK(SameOptions(fromFile.Options, fromLine.Options));
    return 0;
}
