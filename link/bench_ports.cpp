/*
 * Creates four ComPorts, numbered 1..4 for benches 0..3, and ties each one to the link. Each port
 * is bound to its bench record, and its received bytes and line errors are forwarded to
 * Link::Receive. When a port reports Failed, BeforeLossReported runs first and then
 * Link::ReportPortLost.
 */
#include "link/bench_ports.h"

#include "link/com_port.h"
#include "link/link.h"

BenchPorts::BenchPorts(Link& link)
{
    for (int k = 0; k < 4; ++k) {
        ports_[size_t(k)] = std::make_unique<ComPort>(k + 1);
        ComPort& port = *ports_[size_t(k)];
        link.Benches[size_t(k)].Setup(&port);
        port.SetReceiver([&link, k](std::span<const uint8_t> bytes, bool lineError) { link.Receive(k, bytes, lineError); });
        // The port is the connection's context, so this handler goes away with the port.
        // BeforeLossReported is looked up each time the signal fires, so it may be set after
        // construction.
        QObject::connect(&port, &ComPort::Failed, &port, [this, &link, k] {
            if (BeforeLossReported)
                BeforeLossReported(k);
            link.ReportPortLost(k);
        });
    }
}

BenchPorts::~BenchPorts()
{
    CloseAll();
}

std::array<ComPort*, 4> BenchPorts::Ports()
{
    std::array<ComPort*, 4> ports{};
    for (size_t k = 0; k < 4; ++k)
        ports[k] = ports_[k].get();
    return ports;
}

void BenchPorts::CloseAll()
{
    for (auto& port : ports_)
        port->Close();
}
