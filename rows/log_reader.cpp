#include "rows/log_reader.h"

#include <QIODevice>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "rows/column_table.h"
#include "rows/log_line_parser.h"

namespace {

using LogColumns::kMaxBenches;

constexpr const char* kAcceptHeader = "Accept";
constexpr const char* kTimeHeader = "    Time     ";
constexpr const char* kRelTimeHeader = "  RTime   ";
constexpr std::string_view kStdevSuffix = "    STDEV";
// Longer lines are no log lines (four benches with every group are under 2000 characters).
constexpr qint64 kMaxLine = 16384;

bool StartsWith(std::string_view s, size_t p, std::string_view text)
{
    return p <= s.size() && s.substr(p, text.size()) == text;
}

bool EndsWith(std::string_view s, std::string_view text)
{
    return s.size() >= text.size() && s.substr(s.size() - text.size()) == text;
}

} // namespace

struct LogReader::Impl {
    Impl(QIODevice& in, const LogFormats& f, qint64 limit) : In(in), Limit(limit), Times(f), DateFormats(f.DateFormats)
    {
        BufferStart = in.pos();
    }

    // Reads the next block, keeping the unread rest; false when nothing came.
    bool Fill()
    {
        if (Begin > 0) {
            Buffer.erase(0, Begin);
            BufferStart += qint64(Begin);
            Begin = 0;
        }
        qint64 want = kBlock;
        if (Limit >= 0)
            want = std::min(want, Limit - (BufferStart + qint64(Buffer.size())));
        if (want <= 0)
            return false;
        const size_t had = Buffer.size();
        Buffer.resize(had + size_t(want));
        const qint64 got = In.read(Buffer.data() + had, want);
        Buffer.resize(had + size_t(std::max<qint64>(got, 0)));
        return got > 0;
    }

    // The next line's bytes without the line end, or false at the end. A line
    // too long to be a log line comes back with `tooLong` and as much of it as kMaxLine.
    bool NextText(std::string_view& text, bool& tooLong)
    {
        tooLong = false;
        for (;;) {
            if (SkippingLongLine) {
                const size_t nl = Buffer.find('\n', Begin);
                if (nl == std::string::npos) {
                    Begin = Buffer.size();
                    if (!Fill())
                        return false;
                    continue;
                }
                Begin = nl + 1;
                SkippingLongLine = false;
            }
            const size_t nl = Buffer.find('\n', Begin);
            size_t end = nl;
            const bool whole = nl != std::string::npos;
            if (!whole && Buffer.size() - Begin < size_t(kMaxLine - 1) && Fill())
                continue;
            if (!whole)
                end = Buffer.size();
            if (end - Begin >= size_t(kMaxLine - 1)) {
                // The rest of an over-long line belongs to it.
                tooLong = true;
                text = std::string_view(Buffer).substr(Begin, size_t(kMaxLine - 1));
                LongLine.assign(text);
                text = LongLine;
                if (whole) {
                    Begin = nl + 1;
                } else {
                    Begin = Buffer.size();
                    SkippingLongLine = true;
                }
                return true;
            }
            if (!whole && (end == Begin || WholeLines)) {
                Incomplete = end != Begin;
                return false;
            }
            Incomplete = false;
            text = std::string_view(Buffer).substr(Begin, end - Begin);
            Begin = whole ? nl + 1 : end;
            if (!text.empty() && text.back() == '\r')
                text.remove_suffix(1);
            return true;
        }
    }

    bool ParseRow(std::string_view line, const LogCellSets& sets, Line& out)
    {
        // First as the row output writes today, then with cells left blank as wide as their format.
        for (bool empty : {false, true})
            for (const LogTimeReader* times : {static_cast<const LogTimeReader*>(&Times), static_cast<const LogTimeReader*>(nullptr)}) {
                if (!times && !CurrentLayout.Time)
                    break;
                for (int benches = CurrentLayout.Benches; benches >= (CurrentLayout.Benches > 0 ? 1 : 0); --benches)
                    if (ParseRowWith(line, sets[size_t(benches)], times, empty, out))
                        return true;
            }
        return false;
    }

    // Silent benches leave their cells empty, always the highest ones of the layout,
    // so fewer benches are tried when the full set does not fit. A reading whose
    // time cell is a time of day wins over one whose time is not understood (an
    // accept count wider than its cell runs into the time).
    bool ParseRowWith(std::string_view line, const std::vector<LogCellSpec>& cells, const LogTimeReader* times, bool empty,
                      Line& out)
    {
        if (cells.empty() || !Parser.Parse(line, cells, times, empty, Work))
            return false;
        out.Cells.clear();
        out.HasTime = false;
        out.TimeText = {};
        out.Tells = 0;
        size_t p = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            const size_t e = Parser.End(i);
            if (cells[i].Key == 0) {
                out.HasTime = true;
                out.TimeText = LogCellText(line, p, e);
            } else {
                out.Cells.push_back({cells[i].Key, LogCellText(line, p, e)});
            }
            if (cells[i].Tells && Parser.FormOf(i) != 2)
                out.Tells = Parser.FormOf(i) == 0 ? 1 : 2;
            p = e;
        }
        return true;
    }

    // A header line: the fixed headers, then each shown group's block once per bench.
    static bool ParseHeader(std::string_view line, LogLayout& out)
    {
        LogLayout l;
        size_t p = 0;
        auto take = [&](std::string_view text) {
            if (!StartsWith(line, p, text))
                return false;
            p += text.size();
            return true;
        };
        l.Accept = take(kAcceptHeader);
        l.Time = take(kTimeHeader);
        l.RelTime = take(kRelTimeHeader);
        for (int g : kGroupLayoutOrder) {
            const std::string& block = LogColumns::HeaderBlock(g);
            int reps = 0;
            while (reps < kMaxBenches && StartsWith(line, p, block)) {
                p += block.size();
                ++reps;
            }
            if (reps == 0)
                continue;
            if (l.Benches != 0 && reps != l.Benches)
                return false;
            l.Benches = reps;
            l.Shown[size_t(g)] = true;
        }
        if (p != line.size() || p == 0)
            return false;
        out = l;
        return true;
    }

    void Classify(Line& line)
    {
        const std::string_view s = line.Text;
        if (s.empty() || s == " ") {
            line.What = Kind::Blank;
            return;
        }
        auto latin1 = [&] { return QString::fromLatin1(s.data(), qsizetype(s.size())); };
        if (StartsWith(s, 0, "MainLogfile ")) {
            const QString text = latin1();
            const int at = int(text.lastIndexOf(QStringLiteral(" created ")));
            if (at > 0) {
                line.What = Kind::Created;
                // A new file: its dates are read in the order its creation line was written in.
                DateFormats = LogDateFormatsOfFile(text.mid(at + 9), Times.Formats.DateFormats, Times.Formats.FileTime);
                line.Date = ReadLogDate(text.mid(at + 9), DateFormats);
                Calendar.Set(line.Date, QTime());
                NewSection();
                return;
            }
        }
        if (StartsWith(s, 0, "Logfile ")) {
            const QString text = latin1();
            const int at = int(text.lastIndexOf(QStringLiteral(" opened for appending ")));
            if (at > 0) {
                line.What = Kind::Appended;
                ReadLogDateTime(text.mid(at + 22), DateFormats, Times, line.Date, line.Time);
                Calendar.Set(line.Date, line.Time);
                NewSection();
                return;
            }
        }
        if (LayoutKnown && EndsWith(s, kStdevSuffix)
            && ParseRow(s.substr(0, s.size() - kStdevSuffix.size()), StdevCells, line)) {
            line.What = Kind::Stdev;
            ReadRowTime(line, false);
            InComment = false;
            return;
        }
        LogLayout header;
        if (ParseHeader(s, header)) {
            line.What = Kind::Header;
            Calendar.NewRun();
            CurrentLayout = header;
            DataCells = LogCellSetsOf(header, false);
            StdevCells = LogCellSetsOf(header, true);
            LayoutKnown = true;
            InComment = false;
            return;
        }
        if (LayoutKnown && ParseRow(s, DataCells, line)) {
            line.What = Kind::Data;
            ReadRowTime(line, true);
            InComment = false;
            return;
        }
        if (ReadLogDateTime(latin1(), DateFormats, Times, line.Date, line.Time)) {
            line.What = Kind::CommentStart;
            Calendar.Set(line.Date, line.Time);
            InComment = true;
            return;
        }
        line.What = InComment ? Kind::CommentLine : Kind::Bad;
    }

    // `count`: a data line; a STDEV line shares its mean line's time and is not counted again.
    void ReadRowTime(Line& line, bool count)
    {
        if (line.HasTime)
            line.Time = Times.Read(line.TimeText);
        if (line.Time.isValid())
            line.At = Calendar.PlaceRow(line.Time, count);
    }

    void NewSection()
    {
        // A new file or an appending starts without a layout until Start writes a header.
        LayoutKnown = false;
        InComment = false;
    }

    static constexpr int kProgressLines = 4096;
    // Row parser steps between two progress calls, some milliseconds of work.
    static constexpr uint64_t kProgressWork = 100000;
    static constexpr qint64 kBlock = 1 << 20;

    QIODevice& In;
    qint64 Limit;
    LogTimeReader Times;
    std::string Buffer;       // bytes read and not yet returned start at Begin
    size_t Begin = 0;
    qint64 BufferStart = 0;   // position of Buffer[0] in In
    bool SkippingLongLine = false;
    bool WholeLines = false;
    bool Incomplete = false;
    QStringList DateFormats;  // of the file being read: its creation line's order first
    LogCalendar Calendar;
    std::string LongLine;
    int Number = 0;
    uint64_t Work = 0;
    LogLineParser Parser;
    LogLayout CurrentLayout;
    LogCellSets DataCells, StdevCells;
    bool LayoutKnown = false;
    bool InComment = false;
};

LogReader::LogReader(QIODevice& in, const LogFormats& formats, qint64 limit)
    : impl_(std::make_unique<Impl>(in, formats, limit))
{
}

LogReader::~LogReader() = default;

bool LogReader::Next(Line& line)
{
    std::string_view text;
    bool tooLong = false;
    if (!impl_->NextText(text, tooLong))
        return false;
    line.What = Kind::Bad;
    line.Number = ++impl_->Number;
    line.Text = text;
    line.Cells.clear();
    line.HasTime = false;
    line.TimeText = {};
    line.Time = QTime();
    line.Tells = 0;
    line.At = {};
    line.Date = QDate();
    if (tooLong) {
        impl_->InComment = false;
        return true;
    }
    impl_->Classify(line);
    return true;
}

void LogReader::SetWholeLinesOnly(bool on) { impl_->WholeLines = on; }

bool LogReader::LastLineIncomplete() const { return impl_->Incomplete; }

const LogCalendar& LogReader::Calendar() const { return impl_->Calendar; }

const QStringList& LogReader::DateFormatsInUse() const { return impl_->DateFormats; }

qint64 LogReader::Position() const { return impl_->BufferStart + qint64(impl_->Begin); }

bool LogReader::ProgressDue(const Line& line)
{
    if (line.Number % Impl::kProgressLines != 0 && impl_->Work < Impl::kProgressWork)
        return false;
    impl_->Work = 0;
    return true;
}

bool LogReader::HaveLayout() const { return impl_->LayoutKnown; }

const LogLayout& LogReader::Layout() const { return impl_->CurrentLayout; }

QTime LogReader::ReadTime(std::string_view text) const { return impl_->Times.Read(text); }
