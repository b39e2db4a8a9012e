/*
 * Reads a halyard-log configuration file into name and value entries. Read refuses a folder, a
 * file that will not open and a file over kMaxBytes, then hands the bytes to Parse. Parse trims
 * each line, skips blank and comment lines, and keeps each "name = value" with its 1-based line
 * number. At the first line without a name it drops everything gathered and returns only the
 * error, written by AtLine.
 */
#include "programs/halyard-log/logger_config.h"

#include <QFile>
#include <QFileInfo>

LoggerConfig LoggerConfig::Read(const QString& path)
{
    LoggerConfig c;
    QFile file(path);
    // A folder gets its own message, checked before any attempt to open it.
    if (QFileInfo(path).isDir()) {
        c.Error = QStringLiteral("cannot read the configuration file %1: it is a folder").arg(path);
        return c;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        c.Error = QStringLiteral("cannot read the configuration file %1: %2").arg(path, file.errorString());
        return c;
    }
    // One byte more than the limit is read, so a file of exactly kMaxBytes passes and any longer
    // one shows up as kMaxBytes + 1 bytes without the rest being read.
    const QByteArray text = file.read(kMaxBytes + 1);
    if (text.size() > kMaxBytes) {
        c.Error = QStringLiteral("the configuration file %1 is over %2 bytes long").arg(path).arg(kMaxBytes);
        return c;
    }
    return Parse(text, path);
}

LoggerConfig LoggerConfig::Parse(const QByteArray& text, const QString& path)
{
    LoggerConfig c;
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        // A line without '=', or with '=' first ("rotate", "= yes"), gives an empty name and is
        // refused.
        const QString name = eq < 0 ? QString() : line.left(eq).trimmed();
        if (name.isEmpty()) {
            c.Error = AtLine(path, i + 1, QStringLiteral("expected \"name = value\", not \"%1\"").arg(line));
            // Cleared so that a refused file hands back no partial set of entries.
            c.Entries.clear();
            return c;
        }
        QString value = line.mid(eq + 1).trimmed();
        // A value written in quotes, as it would be on a command line, is the text between them.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        c.Entries.push_back({i + 1, name, value});
    }
    return c;
}

QString LoggerConfig::AtLine(const QString& path, int line, const QString& message)
{
    return QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(message);
}
