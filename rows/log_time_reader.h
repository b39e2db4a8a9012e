#pragma once
// Reading the times and dates a data log was written with: the time cells of its rows, and the
// dates of its creation, appending and comment lines, in the formats of the locale that wrote it.
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTime>

#include <string>
#include <string_view>
#include <vector>

// The date and time formats the log's lines were written with, tried in order.
struct LogFormats {
    QStringList DateFormats; // short date of the creation, appending and comment lines
    QStringList TimeFormats; // long time of the time cells and those lines
    // When the file was last written, if known. A creation date that reads in more than one
    // order (11/12/26) is read in the order that puts it on or before that day, nearest to it.
    QDateTime FileTime;
    // The system locale's formats first, then common numeric ones.
    static LogFormats System();
    // The same for another locale's formats first.
    static LogFormats ForLocale(const QLocale& locale);
};

// Reads the time cells. The locale's parser costs microseconds a call and a
// night's log has a new second every few rows, so the common formats are read
// here directly: a text of digits like "9:05:00" is read as the first format
// that can take it would read it ("HH:mm:ss" wants two hour digits, a format
// with AM/PM or without seconds cannot take it). Other formats and texts go
// to the locale, the last answer kept.
class LogTimeReader {
public:
    explicit LogTimeReader(const LogFormats& f);

    // The time of a time cell's text; invalid when no format reads it.
    QTime Read(std::string_view text) const;

    // A copy: a reader may be made from formats that do not outlive it.
    const LogFormats Formats;

private:
    enum class Step { TwoDigitHour, AnyHour, CannotMatch, Unknown };

    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
    // "h:mm:ss" or "hh:mm:ss".
    static bool Digits(std::string_view t, int& h, int& m, int& s, int& hourDigits);

    std::vector<Step> Plan;
    mutable std::string LastText;
    mutable QTime LastTime;
    mutable bool HaveLast = false;
};

// A date in the first of the formats that reads it (two-digit years after 1970); invalid when none does.
QDate ReadLogDate(const QString& text, const QStringList& formats);
// "date time" with the date's own blanks allowed: every split at a blank is tried.
bool ReadLogDateTime(const QString& text, const QStringList& dateFormats, const LogTimeReader& times, QDate& date,
                     QTime& time);
// The date formats of a file whose creation line holds `text`: those of the order it was
// written in first. A text that only one order reads tells the order; one that reads in
// several (11/12/26) is taken in the order that puts it on or before the file's last
// change, nearest to it; without that, the formats' own order decides.
QStringList LogDateFormatsOfFile(const QString& text, const QStringList& formats, const QDateTime& fileTime);
