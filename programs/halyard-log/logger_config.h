#pragma once
#include <QString>

#include <vector>

// A halyard-log configuration file as it stands: "name = value" lines, one option a line, named
// as on the command line without the dashes ("benches = 1,2", "rotate = yes"). Blank lines and
// lines starting with '#' or ';' are left out. Which names and values are good is the option
// table's matter; this only splits the lines.
struct LoggerConfig {
    struct Entry {
        int Line = 0; // 1-based
        QString Name, Value;
    };
    std::vector<Entry> Entries;
    // Empty when the file was read; else the message for the user, naming the file (and the line).
    QString Error;

    // Larger files are refused unread: no configuration is that long, and a device or a
    // runaway file given by mistake must not be read without end.
    static constexpr qint64 kMaxBytes = 1 << 20;

    static LoggerConfig Read(const QString& path);
    // The text of a file named `path` (for the messages).
    static LoggerConfig Parse(const QByteArray& text, const QString& path);
    // "FILE:LINE: message", as compilers and the service manager name a line.
    static QString AtLine(const QString& path, int line, const QString& message);
};
