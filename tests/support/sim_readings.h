#pragma once
// What a simulated bench sent in its data replies, as a test expects to find it in a log.
#include "sim/sim_bench.h"

#include <functional>
#include <set>
#include <string>

// Each $01 data reply the bench sent whole (its checksum untouched), as `shown` writes its values.
inline std::set<std::string> SentReadings(const sim::SimBench& bench,
                                          const std::function<std::string(const sim::SimMeasurements&)>& shown)
{
    std::set<std::string> sent;
    for (const sim::SimReading& r : bench.Readings())
        if (r.code == 0x01 && !r.corrupted)
            sent.insert(shown(r.values));
    return sent;
}
