#pragma once
#include <QDate>
#include <QTime>

// Where the rows of a log stand in time. A row's line holds only its time of day; the date
// comes from the creation, appending and comment lines, and moves on by a day where midnight
// passed between two rows:
// - within a run, when the time of day falls back by more than 12 hours (a smaller step back
//   is the clock being set back, not a new day);
// - at a new run (Start writes a header line without a date), when its first row is earlier
//   in the day than the last row or dated line before it: Stop in the evening (perhaps with a
//   comment), Start the next morning.
// A log without a readable date still counts its days, from its first row.
// Times handed out never decrease: a row earlier than one already placed (the clock was set
// back, or a dated line went back in time) is not in order, and is counted.
class LogCalendar {
public:
    struct Place {
        bool InOrder = false; // false: earlier than a row already placed
        QDate Date;           // invalid while the log gave no date
        int Day = 0;          // days since the log's first date, or its first row without one
        int Seconds = 0;      // of the day
    };

    // A line with a date and, but for the creation line, a time; an invalid date changes nothing.
    void Set(QDate date, QTime time);
    // A header line: a new run starts.
    void NewRun();
    // Places a row written at the valid time of day `t`. `count`: an out-of-order row adds to
    // OutOfOrder() (a STDEV line shares its mean line's time and is not counted again).
    Place PlaceRow(QTime t, bool count = true);

    bool DateKnown() const { return base_.isValid(); }
    // The date of a day as Place::Day counts them; invalid while no date is known.
    QDate DateOfDay(int day) const { return base_.isValid() ? base_.addDays(day) : QDate(); }
    // The day of the last row or dated line, counted as Place::Day counts.
    int Day() const { return day_; }
    int OutOfOrder() const { return outOfOrder_; }

private:
    static constexpr int kNewDayStep = 12 * 3600; // seconds the time of day must fall back within a run

    QDate base_;             // the date of day 0
    int day_ = 0;
    bool haveLast_ = false;  // the last row or dated line had a time
    int lastSeconds_ = 0;    // of the day, of that time
    bool newRun_ = false;
    qint64 lastPlaced_ = -1; // day_ * 86400 + seconds of the last row in order
    int outOfOrder_ = 0;
    QDate date_;             // the date of day dateDay_, kept while the day lasts
    int dateDay_ = 0;
};
