/*
 * Opens and closes the bench ports and keeps open_, the per-bench flag that PortOpen and
 * BenchSwitchedOn report to the link. A port loss clears that bench's flag through
 * BeforeLossReported.
 */
#include "service/service_station.h"

#include "link/com_port.h"

ServiceStation::ServiceStation()
    : ports_(link_)
{
    ports_.BeforeLossReported = [this](int k) { open_[size_t(k)] = false; };
    link_.SetBenchStates(this);
}

ServiceStation::~ServiceStation()
{
    link_.SetBenchStates(nullptr);
    CloseAll();
}

bool ServiceStation::OpenBench(int k, int baud, QString* error)
{
    ComPort& port = Port(k);
    port.SetBaud(baud);
    if (!port.Open()) {
        // When the port gives no reason, the message falls back to its name.
        if (error)
            *error = port.LastError().isEmpty() ? port.ComName() + QStringLiteral(": cannot open the port") : port.LastError();
        return false;
    }
    open_[size_t(k)] = true;
    return true;
}

void ServiceStation::CloseAll()
{
    ports_.CloseAll();
    open_.fill(false);
}
