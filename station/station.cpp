/*
 * Puts one station together over a driver and a clock: it builds the link, rows, log, acquisition
 * cycle and ports, joins the link as a listener, and makes a row from each data reply while the
 * driver says rows are being made. It owns the feed that the rows and status lines go to.
 */
#include "station/station.h"

#include "link/com_port.h"
#include "feed/feed_publisher.h"

Station::Station(StationDriver& driver, CalendarClock clock)
    : driver_(driver)
    , clock_(clock.NowSeconds ? clock : CalendarClock::System())
    , rows_(link_.Benches, grid_, clock_)
    , log_(clock_)
    , acquisition_(link_, driver, driver)
    , ports_(link_)
{
    link_.SetBenchStates(&driver_);
    link_.Subscribe(*this);
    rows_.Log = &log_;
    rows_.StartTime = clock_.NowSeconds();
    rows_.AcceptCounter = 1;
}

Station::~Station()
{
    link_.Unsubscribe(*this);
    link_.SetBenchStates(nullptr);
    rows_.Feed = nullptr;
    feed_.reset();
    ports_.CloseAll();
}

void Station::SetFeed(std::unique_ptr<FeedPublisher> feed)
{
    // Rows drop the pointer before the old feed is destroyed, so they never hold a freed one.
    rows_.Feed = nullptr;
    feed_ = std::move(feed);
    rows_.Feed = feed_.get();
}

void Station::MakeRow()
{
    if (!driver_.BeforeRow())
        return;
    // The line count before and after tells AfterRow whether the row reached the log.
    const int before = log_.LinesWritten();
    rows_.Settings = driver_.RowSettingsNow();
    rows_.AddDataRow();
    driver_.AfterRow(log_.LinesWritten() > before);
}

void Station::ReplyDecoded(int k, ReplyKind kind, const RxFrame&)
{
    if (kind != ReplyKind::DataStatus)
        return;
    rows_.MarkNewData(k);
    if (driver_.MakingRows())
        MakeRow();
}

void Station::StatusShown(int k, const std::string& text, bool error)
{
    // The feed numbers benches from 1.
    if (feed_)
        feed_->LinkStatus(k + 1, text, error);
}
