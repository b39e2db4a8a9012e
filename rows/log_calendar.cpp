/*
 * Keeps the day count of a log's rows: Set anchors dates from dated lines, NewRun flags a header,
 * and PlaceRow advances the day when the time of day falls back.
 */
#include "rows/log_calendar.h"

void LogCalendar::Set(QDate date, QTime time)
{
    if (!date.isValid())
        return;
    // The first date fixes day 0 as that date minus the days already counted, so earlier rows keep
    // their day numbers.
    if (base_.isValid())
        day_ = int(base_.daysTo(date));
    else
        base_ = date.addDays(-day_); // rows before the first date keep their days
    haveLast_ = time.isValid();
    lastSeconds_ = haveLast_ ? time.msecsSinceStartOfDay() / 1000 : 0;
    newRun_ = false;
}

void LogCalendar::NewRun() { newRun_ = true; }

LogCalendar::Place LogCalendar::PlaceRow(QTime t, bool count)
{
    const int seconds = t.msecsSinceStartOfDay() / 1000;
    if (haveLast_) {
        const int back = lastSeconds_ - seconds;
        // Example: last 23:00 (82800 s), now 01:00 (3600 s), back 79200 > 43200, so a new day;
        // after NewRun, 18:00 then 08:00 is a new day too.
        if (back > kNewDayStep || (newRun_ && back > 0))
            ++day_;
    }
    newRun_ = false;
    haveLast_ = true;
    lastSeconds_ = seconds;
    Place p;
    p.Seconds = seconds;
    p.Day = day_;
    if (base_.isValid()) {
        if (dateDay_ != day_ || !date_.isValid()) {
            dateDay_ = day_;
            date_ = base_.addDays(day_);
        }
        p.Date = date_;
    }
    const qint64 at = qint64(day_) * 86400 + p.Seconds;
    // lastPlaced_ starts at -1, so the first row is always in order.
    p.InOrder = at >= lastPlaced_;
    if (p.InOrder)
        lastPlaced_ = at;
    else if (count)
        ++outOfOrder_;
    return p;
}
