#include "logchart/log_chart_data.h"

#include "rows/continuation_files.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>
#include <charconv>

namespace {

constexpr int kNoTrace = -1;
constexpr size_t kKeySlots = 1000; // value keys are 1000 + 0..999
constexpr qint64 kHeadBytes = 512;  // compared to tell a log replaced under its name

float CellValue(std::string_view text)
{
    float v = NAN;
    if (text.empty())
        return v;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [at, ec] = std::from_chars(begin, end, v);
    if (ec != std::errc() || at != end || !std::isfinite(v))
        return NAN;
    return v;
}

// The formats, with the file's own time when the caller gave none: the reader
// dates a log without a date from it.
LogFormats WithFileTime(LogFormats formats, const QString& path)
{
    if (!formats.FileTime.isValid())
        formats.FileTime = QFileInfo(path).lastModified();
    return formats;
}

float Low(const LogTrace& t, size_t i)
{
    return t.Values[i] - t.Stdev[i];
}

float High(const LogTrace& t, size_t i)
{
    return t.Values[i] + t.Stdev[i];
}

} // namespace

double ChartSeconds(QDate date, int secondsOfDay)
{
    static const qint64 epoch = QDate(1970, 1, 1).toJulianDay();
    return double(date.toJulianDay() - epoch) * 86400.0 + secondsOfDay;
}

QString LogTrace::ValueName() const { return QString::fromLatin1(LogColumns::ValueName(Group, Value)); }

QString LogTrace::Name() const { return QStringLiteral("Bench %1 %2").arg(Bench + 1).arg(ValueName()); }

QString LogTrace::Unit() const
{
    const QString name = ValueName();
    const int open = int(name.lastIndexOf(QLatin1Char('[')));
    const int close = int(name.lastIndexOf(QLatin1Char(']')));
    return open >= 0 && close > open ? name.mid(open + 1, close - open - 1) : QString();
}

ValueRange LogTrace::Range(size_t from, size_t to, bool band) const
{
    from = std::max(from, FirstRow) - FirstRow;
    to = to > FirstRow ? to - FirstRow : 0;
    if (band && HasBand())
        return Band.Query(
            from, to, [this](size_t i) { return Low(*this, i); }, [this](size_t i) { return High(*this, i); });
    return Extremes.Query(
        from, to, [this](size_t i) { return Values[i]; }, [this](size_t i) { return Values[i]; });
}

struct LogChartData::Loader {
    LogFormats Asked;               // as Open was given them
    LogFormats Formats;
    QByteArray Head;                // the first bytes of the file read now
    std::unique_ptr<QFile> File;
    QIODevice* In = nullptr;
    std::unique_ptr<LogReader> Reader;
    bool LogLines = false;
    size_t StdevRow = SIZE_MAX;     // the row a STDEV line on the next line belongs to
    size_t SecondStart = 0;         // first row of the last second
    bool HaveSecond = false;
    double LastSecond = 0;          // whole second of the last row
    double SectionStart = 0;        // time of the last creation or appending line
    bool AnyRow = false;
    double RowSecond = 0;           // whole second of the last row, whatever its run
    size_t RunStart = 0;            // first row of the current run
    std::vector<int> TraceIndex = std::vector<int>(kKeySlots, kNoTrace);
    bool Reserved = false;
    std::function<void()> Progress;
};

LogChartData::LogChartData() : L(std::make_unique<Loader>()) {}

LogChartData::~LogChartData() = default;

LogChartData& LogChartData::operator=(LogChartData&&) noexcept = default;

bool LogChartData::Open(const QString& path, QString* error, const LogFormats& formats,
                        const std::function<void()>& progress)
{
    Path = path;
    L->Asked = formats;
    if (!OpenFile(path, error))
        return false;
    return Read(*L->File, error, WithFileTime(formats, path), progress);
}

bool LogChartData::OpenFile(const QString& path, QString* error)
{
    auto file = std::make_unique<QFile>(path);
    // Unbuffered: the reader reads large blocks itself, and sees what the writer adds later.
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = QStringLiteral("Cannot open %1: %2").arg(path, file->errorString());
        return false;
    }
    Reading = path;
    L->Head = file->peek(kHeadBytes);
    L->Reader.reset(); // it reads the file it was made for
    L->File = std::move(file);
    return true;
}

bool LogChartData::Read(QIODevice& in, QString* error, const LogFormats& formats,
                        const std::function<void()>& progress)
{
    L->Progress = progress;
    L->Formats = formats;
    L->In = &in;
    L->Reader = std::make_unique<LogReader>(in, L->Formats);
    // A log being written: its last line may be half written.
    L->Reader->SetWholeLinesOnly(true);
    ReadLines();
    L->Progress = {};
    if (!L->LogLines) {
        if (error)
            *error = QStringLiteral("This is not a log file: it has no creation, appending or header line.");
        return false;
    }
    // What reading reserved beyond the rows is given back.
    Times.shrink_to_fit();
    for (LogTrace& t : Traces) {
        t.Values.shrink_to_fit();
        t.Stdev.shrink_to_fit();
    }
    return true;
}

size_t LogChartData::Update()
{
    if (!L->Reader)
        return 0;
    if (L->File && Replaced()) {
        ReadAgain();
        return Rows();
    }
    const size_t before = Rows();
    // The next file is looked for first: once it is there, the logger has closed
    // this one, so what this one holds now is all it will hold.
    for (QString next = L->File ? NextContinuationFile(Reading) : QString();; next = NextContinuationFile(Reading)) {
        ReadLines();
        if (next.isEmpty() || !OpenFile(next, nullptr))
            break;
        L->Formats = WithFileTime(L->Asked, next); // the reader keeps them
        L->Reader = std::make_unique<LogReader>(*L->File, L->Formats);
        L->Reader->SetWholeLinesOnly(true);
        L->In = L->File.get();
    }
    return Rows() - before;
}

bool LogChartData::Replaced()
{
    // Another file under the name, a file cut shorter than what was read, or one
    // whose first bytes are no longer those read: a new log, to be read from its start.
    QFile now(Reading);
    if (!now.open(QIODevice::ReadOnly))
        return false; // gone for the moment: what was read stays
    if (now.size() < L->Reader->Position())
        return true;
    struct stat named {}, held {};
    if (::stat(QFile::encodeName(Reading).constData(), &named) == 0 && ::fstat(L->File->handle(), &held) == 0
        && (named.st_dev != held.st_dev || named.st_ino != held.st_ino))
        return true;
    const QByteArray head = now.read(kHeadBytes);
    if (!head.startsWith(L->Head))
        return true;
    L->Head = head;
    return false;
}

void LogChartData::ReadAgain()
{
    const int restarts = Restarts + 1;
    const LogFormats formats = L->Asked;
    const QString path = Path;
    *this = LogChartData();
    Restarts = restarts;
    Open(path, nullptr, formats);
}

void LogChartData::ReadLines()
{
    using Kind = LogReader::Kind;
    const size_t before = Rows();
    LogReader::Line line;
    while (L->Reader->Next(line)) {
        ++Lines;
        if (L->Progress && L->Reader->ProgressDue(line))
            L->Progress();
        if (line.What != Kind::Stdev)
            L->StdevRow = SIZE_MAX;
        switch (line.What) {
        case Kind::Created:
        case Kind::Appended:
            L->LogLines = true;
            if (line.Date.isValid()) {
                LearnDate();
                L->SectionStart =
                    ChartSeconds(line.Date, line.Time.isValid() ? line.Time.msecsSinceStartOfDay() / 1000 : 0);
            }
            StartRun();
            break;
        case Kind::Header:
            L->LogLines = true;
            ++Runs;
            StartRun();
            break;
        case Kind::Data: AddRow(line); break;
        case Kind::Stdev: AddStdev(line); break;
        case Kind::CommentStart: {
            LearnDate();
            LogComment c;
            c.Time = ChartSeconds(line.Date, line.Time.msecsSinceStartOfDay() / 1000);
            Comments.push_back(c);
            break;
        }
        case Kind::CommentLine:
            if (!Comments.empty() && Comments.back().Text.size() < 4096) {
                QString& text = Comments.back().Text;
                if (!text.isEmpty())
                    text += QLatin1Char('\n');
                text += QString::fromLatin1(line.Text.data(), qsizetype(line.Text.size())).trimmed();
            }
            break;
        case Kind::Bad:
            if (SkippedLines++ == 0)
                FirstSkippedLine = line.Number;
            break;
        case Kind::Blank: break;
        }
        if (!L->Reserved && Rows() == 1000)
            ReserveForFile();
    }
    LastLineIncomplete = L->Reader->LastLineIncomplete();
    Refresh(before);
}

void LogChartData::LearnDate()
{
    if (DateKnown)
        return;
    DateKnown = true;
    // Rows before the log's first date were counted from 1970-01-01: they move to the days
    // the date gives them, all by the same span, so the times still never fall back.
    const QDate dayZero = L->Reader->Calendar().DateOfDay(0);
    if (!dayZero.isValid())
        return;
    const double shift = ChartSeconds(dayZero, 0) - ChartSeconds(QDate(1970, 1, 1), 0);
    for (double& t : Times)
        t += shift;
    L->LastSecond += shift;
    L->RowSecond += shift;
}

void LogChartData::ReserveForFile()
{
    // The rows so far tell the bytes a row takes; the file's size then tells how
    // many rows to make room for, so the series do not grow by doubling.
    L->Reserved = true;
    const qint64 size = L->In->size();
    const qint64 at = L->Reader->Position();
    if (size <= 0 || at <= 0)
        return;
    const size_t expected = size_t(double(size) / double(at) * double(Rows()) * 1.02) + 16;
    Times.reserve(expected);
    for (LogTrace& t : Traces)
        t.Values.reserve(expected - std::min(expected, t.FirstRow));
}

void LogChartData::StartRun()
{
    SpreadSecond(Rows());
    L->HaveSecond = false;
    L->RunStart = Rows();
    if (Rows() > 0 && (RunStarts.empty() || RunStarts.back() != Rows()))
        RunStarts.push_back(Rows());
}

LogTrace& LogChartData::TraceOf(int key, size_t row)
{
    int& index = L->TraceIndex[size_t(key - 1000) % kKeySlots];
    if (index == kNoTrace) {
        index = int(Traces.size());
        LogTrace t;
        t.Group = LogColumns::GroupOf(key);
        t.Value = LogColumns::ValueOf(key);
        t.Bench = LogColumns::BenchOf(key);
        t.FirstRow = row;
        if (L->Reserved && Times.capacity() > t.FirstRow)
            t.Values.reserve(Times.capacity() - t.FirstRow);
        Traces.push_back(std::move(t));
    }
    return Traces[size_t(index)];
}

void LogChartData::AddRow(const LogReader::Line& line)
{
    const size_t row = Rows();
    double second;
    if (line.HasTime && line.Time.isValid()) {
        if (!line.At.InOrder) {
            // Earlier than a row already drawn (the clock was set back): the axis only goes
            // forward, so the row is left out, and its STDEV line with it.
            ++OutOfOrder;
            return;
        }
        // A log without a date counts its days from 1970-01-01.
        static const QDate kNoDate(1970, 1, 1);
        second = ChartSeconds(line.At.Date.isValid() ? line.At.Date : kNoDate.addDays(line.At.Day), line.At.Seconds);
    } else {
        // Without a time the row follows the one before: in the same second when
        // its time was not understood, a second later in a run logged without times.
        if (line.HasTime)
            ++UnreadTimes;
        second = L->HaveSecond ? L->LastSecond + (line.HasTime ? 0 : 1) : L->SectionStart;
    }
    if (L->AnyRow && second < L->RowSecond) {
        // A row without a time of its own placed by a dated line that went back in time,
        // or a timed row after such a row.
        ++OutOfOrder;
        return;
    }
    // Rows of one second share it, across a new run too: the times never fall back.
    if (!L->AnyRow || second != L->RowSecond) {
        SpreadSecond(row);
        L->SecondStart = row;
    }
    L->AnyRow = true;
    L->RowSecond = second;
    L->HaveSecond = true;
    L->LastSecond = second;
    Times.push_back(second);
    for (const LogReader::Cell& cell : line.Cells) {
        if (!LogColumns::IsValue(cell.Key))
            continue;
        LogTrace& t = TraceOf(cell.Key, row);
        if (t.Values.size() < row - t.FirstRow)
            t.Values.resize(row - t.FirstRow, NAN);
        t.Values.push_back(CellValue(cell.Text));
    }
    L->StdevRow = row;
}

void LogChartData::AddStdev(const LogReader::Line& line)
{
    const size_t row = L->StdevRow;
    L->StdevRow = SIZE_MAX;
    if (row == SIZE_MAX)
        return;
    for (const LogReader::Cell& cell : line.Cells) {
        if (!LogColumns::IsValue(cell.Key))
            continue;
        LogTrace& t = TraceOf(cell.Key, row);
        if (row < t.FirstRow)
            continue;
        const size_t i = row - t.FirstRow;
        if (t.Values.size() <= i)
            t.Values.resize(i + 1, NAN);
        if (t.Stdev.size() <= i) {
            if (t.Stdev.empty())
                t.Stdev.reserve(t.Values.capacity());
            t.Stdev.resize(i + 1, NAN);
        }
        t.Stdev[i] = CellValue(cell.Text);
    }
}

void LogChartData::SpreadSecond(size_t end)
{
    const size_t start = L->SecondStart;
    if (!L->HaveSecond || end <= start + 1 || end > Rows())
        return;
    const double n = double(end - start);
    for (size_t k = start; k < end; ++k)
        Times[k] = L->LastSecond + double(k - start) / n;
}

void LogChartData::Refresh(size_t changedFrom)
{
    // The last second may still grow: its rows are spread over it as far as known.
    SpreadSecond(Rows());
    // A STDEV line may have come for the last row read before.
    const size_t from = changedFrom > 0 ? changedFrom - 1 : 0;
    for (LogTrace& t : Traces) {
        const size_t first = from > t.FirstRow ? from - t.FirstRow : 0;
        t.Extremes.Update(
            t.Values.size(), first, [&t](size_t i) { return t.Values[i]; }, [&t](size_t i) { return t.Values[i]; });
        if (t.HasBand()) {
            t.Stdev.resize(t.Values.size(), NAN);
            t.Band.Update(
                t.Values.size(), first, [&t](size_t i) { return Low(t, i); }, [&t](size_t i) { return High(t, i); });
        }
    }
}

size_t LogChartData::FirstRowAtOrAfter(double t) const
{
    return size_t(std::lower_bound(Times.begin(), Times.end(), t) - Times.begin());
}

size_t LogChartData::FirstRowAfter(double t) const
{
    return size_t(std::upper_bound(Times.begin(), Times.end(), t) - Times.begin());
}

QString LogChartData::TimeText(size_t row) const
{
    if (row >= Rows())
        return {};
    const QDateTime at = QDateTime::fromSecsSinceEpoch(qint64(std::floor(Times[row])), Qt::UTC);
    return at.toString(DateKnown ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("HH:mm:ss"));
}

QString LogChartData::Summary() const
{
    QString s = QStringLiteral("%1 rows of %2 runs.").arg(Rows()).arg(Runs);
    if (SkippedLines > 0)
        s += QStringLiteral(" %1 lines that are no log lines were skipped (the first is line %2).")
                 .arg(SkippedLines)
                 .arg(FirstSkippedLine);
    if (UnreadTimes > 0)
        s += QStringLiteral(" %1 times of day were not understood.").arg(UnreadTimes);
    if (OutOfOrder > 0)
        s += QStringLiteral(" %1 rows were earlier than a row before them and are not drawn.").arg(OutOfOrder);
    if (LastLineIncomplete)
        s += QStringLiteral(" The last line is incomplete and not drawn.");
    if (Restarts > 0)
        s += QStringLiteral(" The log was cut short or replaced, and read again from its start.");
    if (Reading != Path)
        s += QStringLiteral(" Followed into %1.").arg(QFileInfo(Reading).fileName());
    return s;
}

size_t LogChartData::Bytes() const
{
    size_t n = Times.capacity() * sizeof(double);
    for (const LogTrace& t : Traces)
        n += (t.Values.capacity() + t.Stdev.capacity()) * sizeof(float) + t.Extremes.Bytes() + t.Band.Bytes();
    return n;
}
