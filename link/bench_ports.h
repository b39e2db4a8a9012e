#pragma once
#include <array>
#include <functional>
#include <memory>

class ComPort;
class Link;

// The four bench ports of a program and their wiring to its link: bench k's (0..3) port starts
// on device COM(k+1), is the port of the link's bench record k, hands its received bytes to the
// link and, when its device goes away, has the link tell its listeners. The ports close when
// this goes; the link must outlive it.
class BenchPorts {
public:
    explicit BenchPorts(Link& link);
    ~BenchPorts();
    BenchPorts(const BenchPorts&) = delete;
    BenchPorts& operator=(const BenchPorts&) = delete;

    ComPort& Port(int k) { return *ports_[size_t(k)]; }
    std::array<ComPort*, 4> Ports();
    // Closes every port (queued bytes are given their chance first).
    void CloseAll();
    // Told that bench k's port went away, before the link's listeners are.
    std::function<void(int k)> BeforeLossReported;

private:
    std::array<std::unique_ptr<ComPort>, 4> ports_;
};
