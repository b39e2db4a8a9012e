#pragma once
// How one emulated bench is set up: its number, seed, stream pace and the line it sits on.

#include <cstddef>
#include <cstdint>

namespace sim {

struct SimBenchConfig {
    int benchNumber = 1;          // 1..4; goes into the serial number
    uint32_t seed = 1;            // noise, drift and seeded parameters
    int replyPeriodMs = 100;      // stream period of rate 2
    bool lineRate = false;        // stream back to back at the pace of the line instead
    int baud = 115200;            // pace of the emulated line (10 bits per byte)
    // Every frame takes its time on the line both ways: a request is heard once its
    // bytes have crossed at baud, and each frame reaches the host once its own bytes
    // have, one after another. Off, the pty carries frames as fast as it can.
    bool paceLine = false;
    int processMs = 3000;         // how long a zero, span or similar keeps "in progress"
    int partialFrameTimeoutMs = 250; // a request left incomplete this long is dropped
    int userMemoryLocations = 20; // valid locations 1..N of 0x14 and 0x15
    size_t logLimit = 100000;     // entries kept per log; the oldest go first
};

} // namespace sim
