#pragma once

// What the link, the acquisition cycle and the windows need to know about the benches of the
// program that owns the ports, k = 0..3.
class IBenchStates {
public:
    virtual ~IBenchStates() = default;
    // The program is shutting down: port input is dropped and the poll tick stands still.
    virtual bool Closing() const = 0;
    // Bench k's port is open: its status line is shown and it is asked for data.
    virtual bool PortOpen(int k) const = 0;
    // The user wants bench k (switched on): the time-out pass looks at its requests.
    virtual bool BenchSwitchedOn(int k) const = 0;
};
