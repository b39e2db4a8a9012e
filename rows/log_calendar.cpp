#include "rows/log_calendar.h"

void LogCalendar::Set(QDate date, QTime time)
{
    if (!date.isValid())
        return;
    if (base_.isValid())
        day_ = int(base_.daysTo(date));
    else
        base_ = date.addDays(-day_); // rows before the first date keep their days
    last_ = time;
    lastIsRow_ = false;
    newRun_ = false;
}

void LogCalendar::NewRun() { newRun_ = true; }

LogCalendar::Place LogCalendar::PlaceRow(QTime t, bool count)
{
    if (last_.isValid()) {
        const int back = t.secsTo(last_);
        if (back > kNewDayStep || (newRun_ && lastIsRow_ && back > 0))
            ++day_;
    }
    newRun_ = false;
    last_ = t;
    lastIsRow_ = true;
    Place p;
    p.Seconds = t.msecsSinceStartOfDay() / 1000;
    p.Day = day_;
    if (base_.isValid())
        p.Date = base_.addDays(day_);
    const qint64 at = qint64(day_) * 86400 + p.Seconds;
    p.InOrder = at >= lastPlaced_;
    if (p.InOrder)
        lastPlaced_ = at;
    else if (count)
        ++outOfOrder_;
    return p;
}
