#pragma once
#include <QtGlobal>

#include <memory>

#include "rows/log_reader.h"

// Reads a log's lines on a thread of its own while the caller takes them, batch by batch: the
// row parser and what the caller makes of the rows run side by side on two cores. The reader
// belongs to the pipe's thread until the pipe is gone; it is then where the last line left it.
class LogLinePipe {
public:
    explicit LogLinePipe(LogReader& reader);
    ~LogLinePipe();
    LogLinePipe(const LogLinePipe&) = delete;
    LogLinePipe& operator=(const LogLinePipe&) = delete;

    // The next line, valid until the next call; false at the end. `progressDue`: the
    // reader's ProgressDue() for it; `position`: the reader's Position() after it.
    bool Next(const LogReader::Line*& line, bool& progressDue, qint64& position);

private:
    struct Batch;
    struct Shared;
    void Produce();

    LogReader& reader_;
    std::unique_ptr<Shared> shared_;
    std::unique_ptr<Batch> current_;
    size_t next_ = 0;
};
