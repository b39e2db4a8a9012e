#pragma once
#include <QString>

// A log that reaches its line limit goes on in numbered files beside it:
// "run.LOG", then "run-002.LOG", "run-003.LOG", ... (halyard-log --rotate).

// The name of continuation file n (2, 3, ...) of a log: "run.LOG" -> "run-002.LOG".
QString ContinuationFileName(const QString& path, int n);

// The file that goes on after `path` when it is there: "run.LOG" -> "run-002.LOG",
// "run-002.LOG" -> "run-003.LOG" (or "run-002-002.LOG" when the run began with
// "run-002.LOG" itself); empty while there is none.
QString NextContinuationFile(const QString& path);
