/*
 * Three timers run on the logger's event loop. ready_ polls until the first row, then sends READY
 * and starts status_. watchdog_ pings the manager. Start does nothing unless supervised. Stop
 * freezes status reporting before the logger itself stops.
 */
#include "programs/halyard-log/service_status.h"

#include "programs/halyard-log/headless_logger.h"
#include "programs/halyard-log/progress_line.h"
#include "programs/halyard-log/service_notifier.h"

#include <algorithm>

#include <unistd.h>

ServiceStatus::ServiceStatus(const HeadlessLogger& logger, ServiceNotifier& notifier, QObject* parent)
    : QObject(parent)
    , logger_(logger)
    , notifier_(notifier)
{
    ready_.setInterval(kReadyCheckMs);
    connect(&ready_, &QTimer::timeout, this, &ServiceStatus::ReadyCheck);
    status_.setInterval(kStatusMs);
    connect(&status_, &QTimer::timeout, this, [this] {
        if (!stopping_)
            notifier_.Status(ProgressLine(logger_));
    });
    watchdog_.setTimerType(Qt::PreciseTimer);
    connect(&watchdog_, &QTimer::timeout, this, &ServiceStatus::WatchdogTick);
}

void ServiceStatus::Start()
{
    if (!notifier_.Supervised())
        return;
    notifier_.Status(QStringLiteral("ports open, waiting for the first row"));
    ready_.start();
    // Dividing by 2000 turns microseconds into half as many milliseconds: 30 000 000 µs gives 15
    // 000 ms. The clamp keeps the result between 1 ms and one day, so the int cast cannot
    // overflow.
    if (notifier_.WatchdogUsec() > 0) {
        // Half the time-out, as the manager advises: one late ping is not yet a hang.
        watchdog_.setInterval(int(std::clamp<uint64_t>(notifier_.WatchdogUsec() / 2000, 1, 24 * 3600 * 1000)));
        watchdog_.start();
        // It is read only with a watchdog, since WatchdogTick is the only place it is checked.
        stallAfterRows_ = qEnvironmentVariableIntValue("HALYARD_LOG_TEST_STALL");
    }
}

void ServiceStatus::ReadyCheck()
{
    // Polling goes on until the first row is logged; once stopping, READY is never sent.
    if (stopping_ || logger_.RowsLogged() == 0)
        return;
    ready_.stop();
    notifier_.Ready(ProgressLine(logger_));
    // Periodic STATUS starts only after READY, so the waiting message stays until then.
    status_.start();
}

void ServiceStatus::WatchdogTick()
{
    if (stallAfterRows_ > 0 && logger_.RowsLogged() >= stallAfterRows_) {
        notifier_.Status(QStringLiteral("stalled for a test (HALYARD_LOG_TEST_STALL)"));
        // pause() blocks the event loop and is called again after any signal, so no further ping
        // goes out and the manager's watchdog fires.
        for (;;)
            ::pause();
    }
    notifier_.WatchdogPing();
}

void ServiceStatus::Stop()
{
    // A failure and a stop signal can both reach here; the flag sends STOPPING=1 once. watchdog_
    // keeps running, so pings go on during the drain.
    if (stopping_)
        return;
    stopping_ = true;
    ready_.stop();
    status_.stop();
    if (notifier_.Supervised())
        notifier_.Stopping(QStringLiteral("stopping: %1").arg(ProgressLine(logger_)));
}
