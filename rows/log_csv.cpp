/*
 * Converts a data log to CSV in two passes over the same device. The first pass gathers every
 * run's column keys, which kinds of data line each run has, and whether comments occur. The second
 * pass writes the rows, holding each data line back until the next line shows whether a STDEV line
 * follows. CsvWriter buffers the output; exportLogToCsv wraps the conversion in files, so a CSV is
 * replaced only when complete.
 */
#include "rows/log_csv.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>
#include <QSaveFile>
#include <QDate>
#include <QTime>

#include <array>
#include <cstdio>
#include <string_view>
#include <set>
#include <string>
#include <vector>

#include "rows/log_reader.h"

namespace {

// Quotes a field when it has leading or trailing spaces, a comma, a quote or a line break,
// doubling inner quotes: a"b becomes "a""b".
QByteArray CsvField(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    bool quote = bytes.startsWith(' ') || bytes.endsWith(' ');
    for (char c : bytes)
        quote = quote || c == ',' || c == '"' || c == '\r' || c == '\n';
    if (!quote)
        return bytes;
    bytes.replace("\"", "\"\"");
    return '"' + bytes + '"';
}

// What a run's lines told: Raw for a data line with Tells 1, Mean for Tells 2, Stdev for any STDEV
// line.
struct RunInfo {
    bool Stdev = false, Raw = false, Mean = false;
};

// A field of Latin-1 text (the log's) as UTF-8, quoted as CsvField quotes.
void AppendField(std::string& out, std::string_view latin1)
{
    bool quote = !latin1.empty() && (latin1.front() == ' ' || latin1.back() == ' ');
    for (char c : latin1)
        quote = quote || c == ',' || c == '"' || c == '\r' || c == '\n';
    if (quote)
        out += '"';
    // Latin-1 bytes of 0x80 and above become two UTF-8 bytes: 0xE9 gives 0xC3 0xA9.
    for (char c : latin1) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            out += char(0xC0 | (u >> 6));
            out += char(0x80 | (u & 0x3F));
            continue;
        }
        // A quote is doubled; this runs whether or not the field is quoted.
        if (c == '"')
            out += '"';
        out += c;
    }
    if (quote)
        out += '"';
}

// Writes the rows in large blocks; a CSV of a night's log has millions of them.
class CsvWriter {
public:
    static constexpr int kNoColumn = -1;

    // The set is sorted, so the i-th smallest key gets CSV column i; keys outside 0..1999 get no
    // column.
    CsvWriter(QIODevice& out, const std::set<int>& keys, bool comments) : Out(out), HasComments(comments)
    {
        int i = 0;
        for (int k : keys)
            if (k >= 0 && k < int(ColumnOfKey.size()))
                ColumnOfKey[size_t(k)] = i++;
    }
    // Writes any rows still buffered; a failure here is not reported.
    ~CsvWriter() { Flush(); }
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    // The CSV column of a log column key, kNoColumn for none.
    int Column(int key) const { return key >= 0 && key < int(ColumnOfKey.size()) ? ColumnOfKey[size_t(key)] : kNoColumn; }

    // Time, Kind and Run, one field per key column, then the comment field only when the log has
    // comments, ending in CRLF; flushed once the buffer reaches 1 MiB.
    void Row(std::string_view time, std::string_view kind, int run, const std::vector<std::string>& cells,
             std::string_view comment)
    {
        AppendField(Buffer, time);
        Buffer += ',';
        AppendField(Buffer, kind);
        Buffer += ',';
        Buffer += std::to_string(run);
        for (const std::string& c : cells) {
            Buffer += ',';
            AppendField(Buffer, c);
        }
        if (HasComments) {
            Buffer += ',';
            AppendField(Buffer, comment);
        }
        Buffer += "\r\n";
        if (Buffer.size() >= kBlock)
            Flush();
    }

    // Flushes at once, used for the header line.
    void Write(const QByteArray& bytes)
    {
        Buffer.append(bytes.constData(), size_t(bytes.size()));
        Flush();
    }

    // Ok stays false after the first short write, so later flushes write nothing and the row loop
    // stops.
    bool Flush()
    {
        if (!Buffer.empty())
            Ok = Ok && Out.write(Buffer.data(), qint64(Buffer.size())) == qint64(Buffer.size());
        Buffer.clear();
        return Ok;
    }

    QIODevice& Out;
    bool HasComments;
    bool Ok = true;

private:
    static constexpr size_t kBlock = 1 << 20;
    std::array<int, 2000> ColumnOfKey = MakeNoColumns();
    std::string Buffer;

    static std::array<int, 2000> MakeNoColumns()
    {
        std::array<int, 2000> a;
        a.fill(kNoColumn);
        return a;
    }
};

// "yyyy-MM-dd HH:mm:ss", or "HH:mm:ss" without a date, kept while the second lasts.
class CsvTimeText {
public:
    // Formats again only when date or time changed, so rows of the same second share one string;
    // without a valid date only "HH:mm:ss" is written after the 0-length prefix.
    const std::string& Of(QDate date, QTime time)
    {
        if (date != Date || time != Time || Text.empty()) {
            Date = date;
            Time = time;
            char text[32];
            int n = 0;
            if (date.isValid())
                n = std::snprintf(text, sizeof text, "%04d-%02d-%02d ", date.year(), date.month(), date.day());
            std::snprintf(text + n, sizeof text - size_t(n), "%02d:%02d:%02d", time.hour(), time.minute(),
                          time.second());
            Text = text;
        }
        return Text;
    }

private:
    QDate Date;
    QTime Time;
    std::string Text;
};

// Tells 1 is Raw, Tells 2 or a run with STDEV lines is Mean; otherwise a run with only one of the
// two kinds names the line after it, and a run with both or neither gives "Raw/Mean".
const char* KindName(int tells, const RunInfo& run)
{
    if (tells == 1)
        return "Raw";
    if (tells == 2 || run.Stdev)
        return "Mean";
    if (run.Raw != run.Mean)
        return run.Raw ? "Raw" : "Mean";
    return "Raw/Mean";
}

} // namespace

// The log must be open and seekable: it is read from the start twice.
LogCsvResult ConvertLogToCsv(QIODevice& log, QIODevice& csv, const LogCsvFormats& formats,
                             const LogCsvProgress& progress)
{
    using Kind = LogReader::Kind;
    LogCsvResult result;
    if (!log.isOpen() || log.isSequential() || !log.seek(0)) {
        result.Message = QStringLiteral("The log file cannot be read.");
        return result;
    }

    // Pass 1: the columns of every run, and what each run's lines tell of its mode.
    std::set<int> keys;
    // One entry per header line; run number n uses entry n-1.
    std::vector<RunInfo> runs;
    bool comments = false, logLines = false;
    // The position after the last whole line the first pass read, handed to the second pass's
    // reader.
    qint64 end = 0;
    bool dateKnown = false;
    QDate dayZero;    // the date of the rows' first day, once any line gave a date
    int days = 0;     // midnights the rows cross, for a log without a date
    QTime lastTime;   // of the last row
    {
        LogReader scan(log, formats);
        // A torn last line (a crash, or the log still being written) is no row.
        scan.SetWholeLinesOnly(true);
        LogReader::Line line;
        while (scan.Next(line)) {
            end = scan.Position();
            if (progress && scan.ProgressDue(line))
                progress();
            switch (line.What) {
            case Kind::Created:
            case Kind::Appended: logLines = true; break;
            case Kind::Header: {
                logLines = true;
                runs.emplace_back();
                for (int k : scan.Layout().Keys())
                    keys.insert(k);
                break;
            }
            case Kind::Data:
                if (line.Time.isValid())
                    lastTime = line.Time;
                if (line.Tells == 1)
                    runs.back().Raw = true;
                if (line.Tells == 2)
                    runs.back().Mean = true;
                break;
            case Kind::Stdev: runs.back().Stdev = true; break;
            case Kind::CommentStart: comments = true; break;
            case Kind::Bad:
                // Counts lines that are not log lines and keeps the number of the first one for
                // the message.
                if (result.SkippedLines++ == 0)
                    result.FirstSkippedLine = line.Number;
                break;
            default: break;
            }
        }
        // The calendar after the last line: days counts the midnights crossed, and dayZero is the
        // date of day 0 if any line gave one.
        result.LastLineIncomplete = scan.LastLineIncomplete();
        result.OutOfOrder = scan.Calendar().OutOfOrder();
        dateKnown = scan.Calendar().DateKnown();
        days = scan.Calendar().Day();
        dayZero = scan.Calendar().DateOfDay(0);
    }
    // A file without a creation, appending or header line is rejected as a whole, so its
    // skipped-line counts are cleared.
    if (!logLines) {
        result.Message = QStringLiteral("This is not a log file: it has no creation, appending or header line.");
        result.SkippedLines = result.FirstSkippedLine = 0;
        return result;
    }
    result.Runs = int(runs.size());
    // Only a log without any date, with at least one timed row, and with a known file time is
    // dated from the file.
    result.DatedFromFile = !dateKnown && lastTime.isValid() && formats.FileTime.isValid();

    // Pass 2: the rows.
    if (!log.seek(0)) {
        result.Message = QStringLiteral("The log file cannot be read.");
        return result;
    }
    CsvWriter out(csv, keys, comments);
    {
        // The columns follow the sorted key set, matching CsvWriter's column numbering.
        QByteArray header = "Time,Kind,Run";
        for (int k : keys)
            header += ',' + CsvField(LogColumns::Name(k));
        if (comments)
            header += ",Comment";
        header += "\r\n";
        out.Write(header);
    }

    // A row as it goes out, but for its kind (a data line is a mean when a STDEV line follows).
    struct Record {
        std::string Time;
        std::vector<std::string> Cells;
        int Tells = 0;
    };
    // A log without a readable date is dated from the file's last change: its last row was
    // written on that day, or the day before when its time of day is later than the change's.
    QDate firstDay = dayZero;
    if (result.DatedFromFile) {
        const QDateTime changed = formats.FileTime;
        // Example: changed at 08:00 with days 1 and last row at 23:30; 23:30 is later than 08:00,
        // so day 0 is the changed date minus 2.
        firstDay = changed.date().addDays(-days - (lastTime.isValid() && lastTime > changed.time() ? 1 : 0));
    }
    int run = 0;
    CsvTimeText times;
    // Fills `r` from a data or STDEV line (its strings keep their room from row to row).
    auto recordOf = [&](const LogReader::Line& row, Record& r) {
        r.Time.clear();
        if (row.HasTime) {
            if (row.Time.isValid()) {
                // Rows before the first dated line get their dates from it, counted back.
                const QDate date = row.At.Date.isValid() ? row.At.Date
                                   : firstDay.isValid()  ? firstDay.addDays(row.At.Day)
                                                         : QDate();
                r.Time = times.Of(date, row.Time);
            } else {
                // The time cell stays empty and the count goes into the message.
                ++result.UnreadTimes;
            }
        }
        // One cell per CSV column, cleared, so columns this run lacks stay empty.
        r.Cells.resize(keys.size());
        for (std::string& c : r.Cells)
            c.clear();
        for (const LogReader::Cell& cell : row.Cells) {
            const int at = out.Column(cell.Key);
            if (at != CsvWriter::kNoColumn)
                r.Cells[size_t(at)].assign(cell.Text);
        }
        r.Tells = row.Tells;
    };
    auto writeRow = [&](const Record& r, std::string_view kind) {
        out.Row(r.Time, kind, run, r.Cells, {});
        ++result.Rows;
    };

    bool pendingData = false;
    Record pending, stdevRecord;
    // A data line is written only once the next line is read, as Mean when that line is a STDEV
    // line.
    auto flushData = [&](bool followedByStdev) {
        if (!pendingData)
            return;
        pendingData = false;
        // Run 0 (data before any header) gets an empty RunInfo, so KindName falls back to the
        // line's Tells or "Raw/Mean".
        const RunInfo info = run > 0 && size_t(run) <= runs.size() ? runs[size_t(run - 1)] : RunInfo();
        writeRow(pending, followedByStdev ? "Mean" : KindName(pending.Tells, info));
    };

    bool inComment = false;
    QString commentTime;
    QStringList commentLines;
    // Drops trailing blank lines and writes the comment as one row with empty value cells and its
    // lines joined by newlines.
    auto flushComment = [&] {
        if (!inComment)
            return;
        inComment = false;
        while (!commentLines.isEmpty() && commentLines.last().trimmed().isEmpty())
            commentLines.removeLast();
        // The text goes back to Latin-1 because AppendField turns Latin-1 into UTF-8.
        out.Row(commentTime.toStdString(), "Comment", run, std::vector<std::string>(keys.size()),
                commentLines.join(QLatin1Char('\n')).toLatin1().toStdString());
        ++result.Rows;
        commentLines.clear();
    };

    LogReader scan(log, formats, end);
    LogReader::Line line;
    while (scan.Next(line) && out.Ok) {
        if (progress && scan.ProgressDue(line))
            progress();
        const bool stdev = line.What == Kind::Stdev;
        // Runs before the STDEV row is written, so a mean row always comes before its deviation
        // row.
        flushData(stdev);
        // Blank lines and comment lines continue a comment; any other line ends it.
        if (line.What != Kind::CommentLine && line.What != Kind::Blank)
            flushComment();
        switch (line.What) {
        case Kind::Blank:
            // A blank line inside a comment is kept as an empty line; trailing ones are trimmed
            // when it ends.
            if (inComment)
                commentLines << QString();
            break;
        case Kind::Created:
        case Kind::Appended: break;
        case Kind::Header: ++run; break;
        case Kind::Data:
            recordOf(line, pending);
            pendingData = true;
            break;
        case Kind::Stdev:
            recordOf(line, stdevRecord);
            // Written at once, right after the mean row flushed above.
            writeRow(stdevRecord, "STDEV");
            break;
        case Kind::CommentStart:
            inComment = true;
            commentTime = line.Date.toString(Qt::ISODate) + QLatin1Char(' ')
                + line.Time.toString(QStringLiteral("HH:mm:ss"));
            break;
        case Kind::CommentLine:
            commentLines << QString::fromLatin1(line.Text.data(), qsizetype(line.Text.size()));
            break;
        case Kind::Bad: break;
        }
    }
    // The last data line has no STDEV line after it.
    flushData(false);
    flushComment();
    out.Flush();

    if (!out.Ok) {
        result.Message = QStringLiteral("The CSV file could not be written.");
        return result;
    }
    result.Ok = true;
    result.Message = QStringLiteral("%1 rows of %2 runs exported.").arg(result.Rows).arg(result.Runs);
    // Each count that is above zero adds its own sentence to the message.
    if (result.SkippedLines > 0)
        result.Message += QStringLiteral(" %1 lines that are no log lines were skipped (the first is line %2).")
                              .arg(result.SkippedLines)
                              .arg(result.FirstSkippedLine);
    if (result.UnreadTimes > 0)
        result.Message += QStringLiteral(" %1 times of day were not understood and are left empty.")
                              .arg(result.UnreadTimes);
    if (result.OutOfOrder > 0)
        result.Message += QStringLiteral(" %1 rows are earlier than a row before them (the clock was set back);"
                                         " they keep the times the log gives.")
                              .arg(result.OutOfOrder);
    if (result.DatedFromFile)
        result.Message += QStringLiteral(" The log gives no date: the dates are counted back from the file's"
                                         " last change (%1).")
                              .arg(formats.FileTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (result.LastLineIncomplete)
        result.Message += QStringLiteral(" The log's last line has no line end: last line incomplete, not exported.");
    return result;
}

// Returns true only when the CSV was committed; message gets the result text either way, if given.
bool exportLogToCsv(const QString& logPath, const QString& csvPath, QString* message, const LogCsvFormats& formats,
                    const LogCsvProgress& progress)
{
    auto say = [message](const QString& text) {
        if (message)
            *message = text;
    };
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("Cannot open %1: %2").arg(logPath, log.errorString()));
        return false;
    }
    // Written in full or not at all: an existing file is replaced only by a complete CSV.
    QSaveFile csv(csvPath);
    if (!csv.open(QIODevice::WriteOnly)) {
        say(QStringLiteral("Cannot create %1: %2").arg(csvPath, csv.errorString()));
        return false;
    }
    LogCsvFormats withTime = formats;
    // Without a file time from the caller, the log's last modification time dates a log that gives
    // none.
    if (!withTime.FileTime.isValid())
        withTime.FileTime = QFileInfo(logPath).lastModified();
    const LogCsvResult result = ConvertLogToCsv(log, csv, withTime, progress);
    if (!result.Ok) {
        // Discards the partial output, leaving any existing CSV unchanged.
        csv.cancelWriting();
        say(result.Message);
        return false;
    }
    // commit replaces the target file only now; a failure here leaves it unchanged too.
    if (!csv.commit()) {
        say(QStringLiteral("Cannot write %1: %2").arg(csvPath, csv.errorString()));
        return false;
    }
    say(result.Message);
    return true;
}
