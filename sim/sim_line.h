#pragma once
// The line between one emulated bench and the host. What the bench sends goes out through it:
// after the reply delay, never overtaking a frame made before it, and with paceLine at the pace
// of the line both ways. The line's own faults live here too: noise bursts before a frame,
// frames handed over in small pieces, garbage. While streams run at line rate it keeps the
// time at which it has sent what the bench gave it.

#include "sim/sim_bench_config.h"
#include "sim/sim_faults.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace sim {

class SimLine {
public:
    using Output = std::function<void(const std::vector<uint8_t>& piece)>;

    // config and faults are the bench's (the knobs may change while it runs); random is the
    // bench's generator, so one seed gives one run.
    SimLine(const SimBenchConfig& config, SimFaults& faults, std::function<uint32_t()> random);

    // Where the bytes go; each call is one write to the pty.
    void SetOutput(Output out) { output_ = std::move(out); }

    // A request of this many data bytes was handed over at nowMs: on a paced line its last
    // byte arrives a frame's time later, and no reply starts before that.
    void RequestHeard(int64_t nowMs, size_t dataBytes);
    // A frame of this many data bytes keeps a line at line rate busy (even when a fault loses
    // it). In a stream run the frames follow one another back to back.
    void Occupy(int64_t nowMs, size_t dataBytes, bool inStreamRun);
    // A whole frame: a noise burst may go before it, and it may be handed over in pieces.
    void SendFrame(int64_t nowMs, const std::vector<uint8_t>& frame);
    // Garbage that is due goes out, one piece a clock step.
    void SendGarbage(int64_t nowMs);
    // Frames held back whose time has come go out, in order.
    void Release(int64_t nowMs);
    // A shorter reply delay brings forward the frames already held back.
    void ShortenDelay(int64_t nowMs, int delayMs);
    // The bench vanished: the line is gone with what it held.
    void Drop();
    // The bench is back: a fresh line at nowMs.
    void Restart(int64_t nowMs);

    // Milliseconds one frame of n data bytes takes on the line.
    double FrameMs(size_t dataBytes) const;
    // Line rate: when the line has sent what the bench gave it; a stream run starts no earlier
    // than kLineCatchUpMs before nowMs, so a late timer costs no line time, yet a long stall is
    // not made up in a burst.
    double FreeAtMs() const { return lineFreeMs_; }
    void CatchUp(int64_t nowMs);

    // Earliest time a held-back frame is due; -1 when none.
    int64_t NextDueMs() const { return delayed_.empty() ? -1 : delayed_.front().first; }
    size_t HeldBack() const { return delayed_.size(); }
    uint64_t NoiseBytesSent() const { return noiseBytes_; }
    uint64_t GarbageBytesSent() const { return garbageSent_; }
    void ClearNoiseCount() { noiseBytes_ = 0; }

private:
    void Write(int64_t nowMs, const std::vector<uint8_t>& bytes);

    const SimBenchConfig& config_;
    SimFaults& faults_;
    std::function<uint32_t()> random_;
    Output output_;

    double lineFreeMs_ = 0;
    // With paceLine: when the line from the host has delivered the last request, and when
    // the line to the host has sent the last frame written to it.
    double inLineMs_ = 0;
    double outLineMs_ = 0;
    // With paceLine: when each frame held back has crossed the line (parallel to delayed_), and how
    // much later than that the last one went out: the clock's whole milliseconds and a late timer
    // are the simulator's delay, not the host's, so a request that follows is counted from the
    // moment the host could have had the reply.
    std::deque<double> pacedEnds_;
    double lastLateMs_ = 0;
    std::deque<std::pair<int64_t, std::vector<uint8_t>>> delayed_; // due time, bytes
    uint64_t noiseBytes_ = 0;
    uint64_t garbageSent_ = 0;

    static constexpr double kLineCatchUpMs = 10.0;
    // Garbage goes out in pieces of this size, one per clock step.
    static constexpr int64_t kGarbagePiece = 16384;
};

} // namespace sim
