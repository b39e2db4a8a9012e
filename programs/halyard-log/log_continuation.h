#pragma once
#include <QString>

// Where a run that continues a log (--append) goes on, so that a logger restarted by the service
// manager or after a power cut keeps one log: the log itself, or with --rotate the last of its
// continuation files, the one the earlier run was writing. A log not there yet is created.
struct LogContinuation {
    QString File;          // the file the rows go to
    bool Exists = false;   // File is there: it is appended to, else created
    int NextNumber = 2;    // the number of the continuation file after File
    int LinesCounted = 0;  // with --rotate: lines File holds already, counted against the line limit

    // base: the log as given (an absolute path).
    static LogContinuation Find(const QString& base, bool rotate);
    // The lines of a file that may count against the line limit: every line but the empty ones
    // (the Stop lines). Header and comment lines do not count either, but taking them in only
    // rotates a little early, never late.
    static int CountLines(const QString& path);
};
