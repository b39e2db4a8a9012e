/*
 * Each call sends something only when NOTIFY_SOCKET is set, and the watchdog interval is read
 * once, at construction. Ready, Status and Stopping each end their message with one STATUS line,
 * so the manager always shows the latest text.
 */
#include "programs/halyard-log/service_notifier.h"

#include <systemd/sd-daemon.h>

namespace {
// One STATUS line: a line end would end the assignment early.
QByteArray StatusLine(const QString& status) { return "STATUS=" + QString(status).replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8(); }
} // namespace

ServiceNotifier::ServiceNotifier()
    : supervised_(!qEnvironmentVariableIsEmpty("NOTIFY_SOCKET"))
{
    uint64_t usec = 0;
    // sd_watchdog_enabled is positive only when a watchdog applies to this process; otherwise
    // watchdogUsec_ stays 0.
    if (supervised_ && sd_watchdog_enabled(0, &usec) > 0)
        watchdogUsec_ = usec;
}

void ServiceNotifier::Notify(const QByteArray& state)
{
    if (supervised_)
        sd_notify(0, state.constData());
}

void ServiceNotifier::Ready(const QString& status) { Notify("READY=1\n" + StatusLine(status)); }

void ServiceNotifier::Status(const QString& status) { Notify(StatusLine(status)); }

void ServiceNotifier::Stopping(const QString& status) { Notify("STOPPING=1\n" + StatusLine(status)); }

void ServiceNotifier::WatchdogPing() { Notify("WATCHDOG=1"); }
