#pragma once
#include <QObject>
#include <QTimer>

class HeadlessLogger;
class ServiceNotifier;

// Keeps the service manager told how a running logger is: READY once the first row is logged,
// the progress line as STATUS every few seconds (`systemctl status` shows it), and WATCHDOG=1 at
// half the interval the manager asks for. The pings come from this program's event loop, the one
// that handles the ports and writes the rows: a loop that hangs stops them, and the manager
// kills and restarts the logger.
class ServiceStatus : public QObject {
    Q_OBJECT
public:
    static constexpr int kStatusMs = 5000;
    static constexpr int kReadyCheckMs = 100;

    ServiceStatus(const HeadlessLogger& logger, ServiceNotifier& notifier, QObject* parent = nullptr);

    // The ports and the log are open and the benches asked for their data.
    void Start();
    // The run is ending (a stop signal, --minutes, a failure): STOPPING=1, once.
    void Stop();

private:
    void ReadyCheck();
    void WatchdogTick();

    const HeadlessLogger& logger_;
    ServiceNotifier& notifier_;
    QTimer ready_, status_, watchdog_;
    bool stopping_ = false;
    // For tests only ($HALYARD_LOG_TEST_STALL=N): once N rows are logged the event loop stops
    // as a hung one would, so the watchdog is no longer fed.
    int stallAfterRows_ = 0;
};
