#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>

// What the service manager is told, through libsystemd: READY=1, STATUS=..., STOPPING=1 and the
// watchdog's WATCHDOG=1. Started without a service manager ($NOTIFY_SOCKET unset: a terminal,
// a script, a container) it sends nothing and asks for no watchdog.
class ServiceNotifier {
public:
    ServiceNotifier();

    // A service manager listens.
    bool Supervised() const { return supervised_; }
    // The watchdog time-out the manager set ($WATCHDOG_USEC), in microseconds; 0: no watchdog.
    uint64_t WatchdogUsec() const { return watchdogUsec_; }

    void Ready(const QString& status);
    void Status(const QString& status);
    void Stopping(const QString& status);
    void WatchdogPing();

private:
    void Notify(const QByteArray& state);

    bool supervised_ = false;
    uint64_t watchdogUsec_ = 0;
};
