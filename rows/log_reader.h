#pragma once
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "rows/log_calendar.h"
#include "rows/log_columns.h"
#include "rows/log_time_reader.h"

class QIODevice;

// Reading a data log (Latin-1, CR LF, fields run together without separators)
// line by line: what each line is, the cells of data and STDEV lines with the
// column each belongs to (LogColumns, split by LogLineParser), and the dates of the
// creation, appending and comment lines (LogTimeReader). The CSV export and the log
// chart both read through it.

class LogReader {
public:
    enum class Kind { Blank, Created, Appended, Header, Data, Stdev, CommentStart, CommentLine, Bad };

    // One cell of a data or STDEV line. Text is trimmed ("-nan" reads "nan"); an
    // empty text is a cell left empty (a silent bench), which holds no value.
    struct Cell {
        int Key = 0;
        std::string_view Text;
    };

    // Views (Text, Cells, TimeText) stay valid until the next call of Next().
    struct Line {
        Kind What = Kind::Bad;
        int Number = 0;           // 1-based
        std::string_view Text;    // without the line end
        // Data and STDEV lines:
        std::vector<Cell> Cells;  // value, accept and relative time cells in line order
        bool HasTime = false;     // the line has a time cell
        std::string_view TimeText;
        QTime Time;               // the time cell's time of day (invalid: not understood);
                                  // for Appended and CommentStart lines their time
        int Tells = 0;            // 1 raw, 2 mean, 0 the line cannot say
        // Data and STDEV lines whose time is understood: where the row stands in time (see
        // LogCalendar). A row with At.InOrder false is earlier than a row before it.
        LogCalendar::Place At;
        // Created, Appended, CommentStart:
        QDate Date;
    };

    // Reads from `in` from its current position up to `limit` (a byte position of
    // `in`; -1: to its end). `in` may grow while it is read.
    LogReader(QIODevice& in, const LogFormats& formats, qint64 limit = -1);
    ~LogReader();
    LogReader(const LogReader&) = delete;
    LogReader& operator=(const LogReader&) = delete;

    // The next line, false at the end. With WholeLinesOnly a last line without its
    // line end is left unread (the writer is in the middle of it), and a later
    // call reads it once the file has grown; otherwise (the default) it is read as it is.
    bool Next(Line& line);
    void SetWholeLinesOnly(bool on);
    // With WholeLinesOnly: the input ends in a line without its line end, left unread (torn by
    // a crash, or still being written). Known once Next() has returned false.
    bool LastLineIncomplete() const;
    // Byte position of `in` after the last line returned.
    qint64 Position() const;

    // Every few thousand lines, and sooner after lines that cost the row parser
    // many steps: a window's event loop then serves the ports however the log reads.
    bool ProgressDue(const Line& line);

    bool HaveLayout() const;
    const LogLayout& Layout() const;

    // The time of a time cell's text; invalid when no format reads it.
    QTime ReadTime(std::string_view text) const;

    // The dates of the lines read so far: whether the log gave one, the day reached, and the
    // rows that were not in order.
    const LogCalendar& Calendar() const;
    // The date formats the file's dates are read with now: the order its creation line was
    // written in first.
    const QStringList& DateFormatsInUse() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
