#pragma once
// Simulated benches on pseudo-terminals with the host's serial ports open on them, each port
// handing what it reads to a link as the program wires them: the start the window tests against
// the simulator share.
#include <QObject>
#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

#include "link/com_port.h"
#include "link/link.h"
#include "sim/sim_server.h"

struct SimulatedPorts {
    std::unique_ptr<sim::SimServer> Server;
    std::array<std::unique_ptr<ComPort>, 4> Ports;

    // Starts `benches` simulated benches named in devicesDir (configure may change the rest of
    // the configuration first) and opens COM1 onwards on them into the link. A failure fails
    // the test (check HasFatalFailure).
    void Start(Link& link, const QString& devicesDir, int benches,
               const std::function<void(sim::SimServerConfig&)>& configure = {})
    {
        sim::SimServerConfig config;
        config.devicesDir = devicesDir;
        config.benches = benches;
        if (configure)
            configure(config);
        Server = std::make_unique<sim::SimServer>(config);
        QString error;
        ASSERT_TRUE(Server->Start(&error)) << qPrintable(error);
        for (int k = 0; k < benches && k < 4; ++k) {
            auto& port = Ports[size_t(k)];
            port = std::make_unique<ComPort>(k + 1);
            ASSERT_TRUE(port->Open()) << qPrintable(port->LastError());
            link.Benches[size_t(k)].Setup(port.get());
            port->SetReceiver([&link, k](std::span<const uint8_t> bytes, bool lineError) { link.Receive(k, bytes, lineError); });
        }
    }
    // Closes the ports, then stops the benches.
    void Stop()
    {
        for (auto& p : Ports)
            if (p)
                p->Close();
        if (Server)
            Server->Stop();
    }
    sim::SimBench& Bench(int k) { return Server->Link(k)->Bench(); }
};
