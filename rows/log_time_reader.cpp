/*
 * Reads the time cells and dates of a data log. ForLocale builds the ordered date and time format
 * lists. LogTimeReader turns its time formats into a Plan once, so Read can take "h:mm:ss" and
 * "hh:mm:ss" texts from their digits and goes to the locale parser only when the Plan cannot
 * decide, keeping the last answer. ReadLogDate tries the date formats in order, and
 * ReadLogDateTime splits a "date time" text at each blank. LogDateFormatsOfFile reorders the
 * formats so those matching the creation line's day, month and year order come first.
 */
#include "rows/log_time_reader.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

QTime ReadTimeSlow(const QString& text, const LogFormats& f)
{
    const QString t = text.trimmed();
    // For each format the system locale is tried before the C locale, so localized and English
    // AM/PM names both read, and the first format that reads the text wins.
    for (const QString& format : f.TimeFormats) {
        QTime time = QLocale::system().toTime(t, format);
        if (!time.isValid())
            time = QLocale::c().toTime(t, format);
        if (time.isValid())
            return time;
    }
    return {};
}


// A four-digit year below 1970 is moved as well: 1926 and 1969 both gain a century, becoming 2026
// and 2069.
QDate FixCentury(QDate d)
{
    // Two-digit years are read as 19yy; logs are younger than 1970.
    if (d.isValid() && d.year() < 1970)
        d = d.addYears(100);
    return d;
}

// The order of a date format's day, month and year, e.g. "dMy"; empty when it lacks one.
QString FieldOrder(const QString& format)
{
    // Text between quotes is skipped, and only each letter's first appearance counts: "dd/MM/yyyy"
    // gives "dMy" and "yyyy-MM-dd" gives "yMd".
    QString order;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) && !order.contains(c))
            order += c;
    }
    return order.size() == 3 ? order : QString();
}

} // namespace

LogFormats LogFormats::System() { return ForLocale(QLocale::system()); }

LogFormats LogFormats::ForLocale(const QLocale& locale)
{
    LogFormats f;
    // The locale's short format comes first, so removeDuplicates keeps it there and drops a later
    // numeric format equal to it.
    f.DateFormats << locale.dateFormat(QLocale::ShortFormat) << QStringLiteral("dd/MM/yyyy")
                  << QStringLiteral("d/M/yyyy") << QStringLiteral("yyyy-MM-dd") << QStringLiteral("d.M.yyyy")
                  << QStringLiteral("M/d/yyyy") << QStringLiteral("d/M/yy") << QStringLiteral("M/d/yy")
                  << QStringLiteral("d.M.yy");
    // The time cells are written without the time zone of the long format.
    QString longTime;
    bool quoted = false;
    // 't' outside quotes is dropped: "HH:mm:ss t" becomes "HH:mm:ss ", which is then trimmed to
    // "HH:mm:ss".
    for (QChar c : locale.timeFormat(QLocale::LongFormat)) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        longTime += c;
    }
    f.TimeFormats << longTime.trimmed() << QStringLiteral("H:mm:ss") << QStringLiteral("h:mm:ss AP")
                  << QStringLiteral("h:mm:ss ap") << QStringLiteral("H:mm");
    f.DateFormats.removeDuplicates();
    f.TimeFormats.removeDuplicates();
    return f;
}

LogTimeReader::LogTimeReader(const LogFormats& f) : Formats(f)
{
    // Plan has one Step per time format, in the same order. CannotMatch marks formats without
    // seconds or with AM/PM, which cannot read a bare digit text. Unknown hands the text on to the
    // locale.
    static const QRegularExpression ampm(QStringLiteral("^(h|hh|H|HH):mm(:ss)? ?(AP|ap|A|a)$"));
    for (const QString& format : f.TimeFormats) {
        const QString t = format.trimmed();
        if (t == QLatin1String("HH:mm:ss") || t == QLatin1String("hh:mm:ss"))
            Plan.push_back(Step::TwoDigitHour);
        else if (t == QLatin1String("H:mm:ss") || t == QLatin1String("h:mm:ss"))
            Plan.push_back(Step::AnyHour);
        else if (t == QLatin1String("H:mm") || t == QLatin1String("HH:mm") || t == QLatin1String("h:mm")
                 || t == QLatin1String("hh:mm") || ampm.match(t).hasMatch())
            Plan.push_back(Step::CannotMatch);
        else
            Plan.push_back(Step::Unknown);
    }
}

QTime LogTimeReader::Read(std::string_view text) const
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    int h = 0, m = 0, s = 0, hourDigits = 0;
    // With "9:05:00", hourDigits is 1. For the Plan [TwoDigitHour, AnyHour], the first step is
    // skipped and the second returns 09:05:00. If no step is Unknown and none matched, the text is
    // invalid without asking the locale.
    if (Digits(text, h, m, s, hourDigits) && h < 24 && m < 60 && s < 60) {
        for (Step step : Plan) {
            if (step == Step::Unknown)
                break;
            if (step == Step::AnyHour || (step == Step::TwoDigitHour && hourDigits == 2))
                return QTime(h, m, s);
            if (step == Step::CannotMatch || step == Step::TwoDigitHour)
                continue;
        }
        if (std::find(Plan.begin(), Plan.end(), Step::Unknown) == Plan.end())
            return {};
    }
    // Only the last text is kept, so rows repeating the same second skip the locale parser.
    if (text == LastText && HaveLast)
        return LastTime;
    LastText.assign(text);
    HaveLast = true;
    LastTime = ReadTimeSlow(QString::fromLatin1(text.data(), qsizetype(text.size())), Formats);
    return LastTime;
}

// "h:mm:ss" or "hh:mm:ss".
bool LogTimeReader::Digits(std::string_view t, int& h, int& m, int& s, int& hourDigits)
{
    // A length of 7 means one hour digit and 8 means two, and c points at the first colon. For
    // "12:30:05" this gives 12, 30 and 5. The caller checks the ranges.
    hourDigits = t.size() == 7 ? 1 : t.size() == 8 ? 2 : 0;
    if (hourDigits == 0)
        return false;
    const char* c = t.data() + hourDigits;
    for (int i = 0; i < hourDigits; ++i)
        if (!IsDigit(t[size_t(i)]))
            return false;
    if (c[0] != ':' || c[3] != ':' || !IsDigit(c[1]) || !IsDigit(c[2]) || !IsDigit(c[4]) || !IsDigit(c[5]))
        return false;
    h = hourDigits == 1 ? t[0] - '0' : (t[0] - '0') * 10 + (t[1] - '0');
    m = (c[1] - '0') * 10 + (c[2] - '0');
    s = (c[4] - '0') * 10 + (c[5] - '0');
    return true;
}

QDate ReadLogDate(const QString& text, const QStringList& formats)
{
    const QString t = text.trimmed();
    for (const QString& format : formats) {
        // A format is tried in both locales before the next format, so an earlier format wins over
        // a later one.
        const QDate d = QLocale::system().toDate(t, format);
        if (d.isValid())
            return FixCentury(d);
        const QDate c = QLocale::c().toDate(t, format);
        if (c.isValid())
            return FixCentury(c);
    }
    return {};
}

bool ReadLogDateTime(const QString& text, const QStringList& dateFormats, const LogTimeReader& times, QDate& date,
                  QTime& time)
{
    const QString t = text.trimmed();
    // Each blank is tried as the split, in turn. The left part must read as a date and the rest as
    // a time, so a date containing blanks fails at its inner blanks and succeeds at a later one.
    for (int i = int(t.indexOf(QLatin1Char(' '))); i > 0; i = int(t.indexOf(QLatin1Char(' '), i + 1))) {
        const QDate d = ReadLogDate(t.left(i), dateFormats);
        if (!d.isValid())
            continue;
        const QByteArray rest = t.mid(i + 1).toLatin1();
        const QTime tm = times.Read(std::string_view(rest.constData(), size_t(rest.size())));
        if (tm.isValid()) {
            date = d;
            time = tm;
            return true;
        }
    }
    return false;
}

QStringList LogDateFormatsOfFile(const QString& text, const QStringList& formats, const QDateTime& fileTime)
{
    const QString t = text.trimmed();
    QString best;
    QDate bestDate;
    // lastDay is the day after the file's date, which allows one day of slack.
    const QDate lastDay = fileTime.isValid() ? fileTime.date().addDays(1) : QDate();
    for (const QString& format : formats) {
        const QString order = FieldOrder(format);
        const QDate d = ReadLogDate(t, QStringList{format});
        if (order.isEmpty() || !d.isValid())
            continue;
        if (best.isEmpty()) {
            best = order;
            bestDate = d;
            continue;
        }
        // A later candidate wins only by the file's time: on or before its last day, and nearer.
        if (lastDay.isValid() && d <= lastDay && (bestDate > lastDay || d > bestDate)) {
            best = order;
            bestDate = d;
        }
    }
    if (best.isEmpty())
        return formats;
    // The formats of the chosen order move to the front, and both groups keep their relative
    // order.
    QStringList first, rest;
    for (const QString& format : formats)
        (FieldOrder(format) == best ? first : rest) << format;
    return first + rest;
}
