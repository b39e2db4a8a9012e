/*
 * Simulates one bench at the far end of a serial line. Fed bytes are assembled into request frames
 * for OnRequest. Advance moves the clock, expires partial frames, steps the model, sends injected
 * noise, runs the data streams and releases held replies through line_. Every reply goes through
 * Emit, which occupies the line, applies the silent and corrupt faults, and logs the reply and any
 * reading. NextEventMs tells a driver when the next Advance has work.
 */
#include "sim/sim_bench.h"

#include <algorithm>
#include <cstdio>

namespace sim {

// Each generator mixes the seed and the bench number differently, so benches sharing one seed
// still differ.
SimBench::SimBench(const SimBenchConfig& config)
    : config_(config),
      model_(config.seed * 2654435761u + uint32_t(config.benchNumber)),
      params_(config.seed + uint32_t(config.benchNumber)),
      assembler_([this](const RequestFrame& f) { OnRequest(f); }),
      rng_(config.seed * 747796405u + 2891336453u + uint32_t(config.benchNumber)),
      line_(config_, faults_, [this] { return NextRandom(); })
{
    // Non-positive period and rate are replaced by 1 ms and 115200 baud.
    if (config_.replyPeriodMs <= 0)
        config_.replyPeriodMs = 1;
    if (config_.baud <= 0)
        config_.baud = 115200;
    config_.userMemoryLocations = std::clamp(config_.userMemoryLocations, 1, 255);
    // One entry more than the locations: with 10 locations, indexes 0 to 10 are valid in
    // UserMemory.
    userMemory_.resize(size_t(config_.userMemoryLocations) + 1);
    for (uint8_t code : {0x01, 0x06, 0x44, 0x40, 0x41, 0x42})
        streams_[code] = Stream{};
    model_.Advance(0);
    params_.SetSerialNumber(SerialNumber());
}

std::string SimBench::SerialNumber() const
{
    char serial[8];
    // The bench number is clamped to 0..8999, giving serials KS1000 to KS9999, which fit the
    // 8-byte buffer with its terminator.
    std::snprintf(serial, sizeof serial, "KS%04d", 1000 + std::clamp(config_.benchNumber, 0, 8999));
    return serial;
}

uint32_t SimBench::NextRandom()
{
    // xorshift: cheap and reproducible from the seed
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return rng_;
}

void SimBench::SetSilentCode(uint8_t code, bool on)
{
    if (on)
        faults_.silentCodes.insert(code);
    else
        faults_.silentCodes.erase(code);
}

void SimBench::SetReplyDelayMs(int ms)
{
    faults_.replyDelayMs = std::max(ms, 0);
    line_.ShortenDelay(nowMs_, faults_.replyDelayMs);
}

void SimBench::SetStatusBits(int index, uint8_t bits)
{
    // Indexes outside 0..15 are ignored; StatusBytes ORs these bits in, so they can only add to
    // the bench's own bits.
    if (index >= 0 && index < 16)
        forcedStatus_[size_t(index)] = bits;
}

void SimBench::SetLineRate(bool on, int baud)
{
    config_.lineRate = on;
    if (baud > 0)
        config_.baud = baud;
}

bool SimBench::Streaming(uint8_t code) const
{
    auto it = streams_.find(code);
    return it != streams_.end() && it->second.on;
}

const std::array<uint8_t, 20>& SimBench::UserMemory(int location) const
{
    static const std::array<uint8_t, 20> empty{};
    // Locations out of range read a shared block of zeros instead of failing.
    if (location < 0 || size_t(location) >= userMemory_.size())
        return empty;
    return userMemory_[size_t(location)];
}

double SimBench::FrameMs(size_t dataBytes) const { return line_.FrameMs(dataBytes); }

int SimBench::TotalRepliesSent() const
{
    int total = 0;
    for (int n : replyCount_)
        total += n;
    return total;
}

void SimBench::ClearLogs()
{
    requests_.clear();
    replies_.clear();
    readings_.clear();
    replyCount_.fill(0);
    line_.ClearNoiseCount();
}

std::array<uint8_t, 16> SimBench::StatusBytes() const
{
    std::array<uint8_t, 16> st{};
    // Byte 0 comes from the bench's state: standby with the pump on gives 0x82, and 0x10 is added
    // while a process runs.
    uint8_t s0 = 0;
    if (standbyState_ & 0x80)
        s0 |= 0x80; // operating mode 2: standby
    if (faults_.zeroRequired)
        s0 |= 0x20;
    if (InProgress())
        s0 |= 0x10;
    if (pumpState_ == 1)
        s0 |= 0x02;
    if (freon2_)
        s0 |= 0x01;
    st[0] = s0;
    if (pumpState_ == 1)
        st[14] |= 0x20; // engineering pump state "on"
    for (size_t i = 0; i < 16; ++i)
        st[i] |= forcedStatus_[i];
    return st;
}

void SimBench::Feed(const uint8_t* bytes, size_t n)
{
    if (vanished_ || bytes == nullptr)
        return;
    assembler_.Feed(bytes, n, nowMs_);
}

void SimBench::Advance(int64_t nowMs)
{
    // Time never runs backwards: an earlier nowMs keeps the current clock.
    if (nowMs < nowMs_)
        nowMs = nowMs_;
    nowMs_ = nowMs;
    if (vanished_)
        return;
    // A scheduled vanish takes effect at the first step at or after its time, before any other
    // work of that step.
    if (faults_.vanishAtMs >= 0 && nowMs_ >= faults_.vanishAtMs) {
        Vanish();
        return;
    }
    assembler_.Expire(nowMs_, config_.partialFrameTimeoutMs);
    model_.Advance(nowMs_);
    // A pending zero clears the zero-required flag once the process in progress has ended.
    if (zeroPending_ && !InProgress()) {
        zeroPending_ = false;
        faults_.zeroRequired = false;
    }
    line_.SendGarbage(nowMs_);
    RunStreams();
    line_.Release(nowMs_);
}

void SimBench::Reappear()
{
    if (!vanished_)
        return;
    vanished_ = false;
    faults_.vanishAtMs = -1;
    for (auto& [code, s] : streams_)
        s.on = false;
    line_.Restart(nowMs_);
    SoftReset();
}

int64_t SimBench::NextEventMs() const
{
    if (vanished_)
        return -1;
    int64_t next = -1;
    auto consider = [&](int64_t t) {
        if (t >= 0 && (next < 0 || t < next))
            next = t;
    };
    consider(faults_.vanishAtMs);
    if (faults_.garbageBytes > 0)
        consider(nowMs_);
    consider(line_.NextDueMs());
    if (assembler_.Pending() > 0)
        consider(assembler_.LastByteMs() + config_.partialFrameTimeoutMs);
    if (zeroPending_)
        consider(processUntilMs_);
    for (const auto& [code, s] : streams_) {
        if (!s.on)
            continue;
        // With line rate, a running stream is due once the line is free; adding 0.999 rounds up,
        // so 10.2 gives 11 and 10.0 stays 10.
        if (config_.lineRate)
            consider(int64_t(line_.FreeAtMs() + 0.999));
        else
            consider(s.nextDueMs);
    }
    return next;
}

void SimBench::RunStreams()
{
    if (config_.lineRate) {
        std::vector<uint8_t> on;
        for (const auto& [code, s] : streams_)
            if (s.on)
                on.push_back(code);
        // One frame after another, each once the line is free: never faster than the line.
        // The time the line was free before this step still counts, up to the catch-up cap.
        if (on.empty())
            return;
        line_.CatchUp(nowMs_);
        // The flag lets Emit tell line_ that these frames come from the stream loop.
        inStreamRun_ = true;
        // At most 64 frames per step, taking the running streams in turn and carrying the rotation
        // over from the last step.
        for (int guard = 0; line_.FreeAtMs() <= double(nowMs_) && guard < 64; ++guard) {
            const uint8_t code = on[roundRobin_++ % on.size()];
            SendData(code);
        }
        inStreamRun_ = false;
        return;
    }
    for (auto& [code, s] : streams_) {
        if (!s.on || nowMs_ < s.nextDueMs)
            continue;
        SendData(code);
        // With replyPeriodMs 100 and a stream due at 1000, a step at 1050 sends and schedules
        // 1100; a step at 1250 sends once and schedules 1350.
        s.nextDueMs += config_.replyPeriodMs;
        if (s.nextDueMs <= nowMs_) // fell behind: no burst to catch up
            s.nextDueMs = nowMs_ + config_.replyPeriodMs;
    }
}

void SimBench::Vanish()
{
    if (vanished_)
        return;
    vanished_ = true;
    for (auto& [code, s] : streams_)
        s.on = false;
    line_.Drop(); // the line is gone with what it held
    if (onVanish_)
        onVanish_();
}

void SimBench::Trim()
{
    // Each log keeps only its newest logLimit entries.
    while (requests_.size() > config_.logLimit)
        requests_.pop_front();
    while (replies_.size() > config_.logLimit)
        replies_.pop_front();
    while (readings_.size() > config_.logLimit)
        readings_.pop_front();
}

void SimBench::Ack(uint8_t code, const std::vector<uint8_t>& data) { Emit(kAck, code, data, nullptr); }

void SimBench::Nak(uint8_t code, uint8_t reason) { Emit(kNak, code, {reason}, nullptr); }

void SimBench::Emit(uint8_t start, uint8_t code, const std::vector<uint8_t>& data, const SimReading* reading)
{
    if (vanished_)
        return;
    line_.Occupy(nowMs_, data.size(), inStreamRun_); // busy sending even when a fault loses the frame
    // A silenced frame has already spent its line time, but it is neither sent, logged nor
    // counted.
    if (faults_.silentAll || faults_.silentCodes.count(code))
        return;

    std::vector<uint8_t> frame = BuildReply(start, code, data);
    bool corrupted = false;
    // corruptNext spoils that many coming frames, one at a time; corruptAll spoils every frame;
    // the last byte is XORed with 0x5A.
    if (faults_.corruptAll || faults_.corruptNext > 0) {
        if (faults_.corruptNext > 0)
            --faults_.corruptNext;
        frame.back() ^= 0x5A;
        corrupted = true;
    }

    line_.SendFrame(nowMs_, frame);

    replies_.push_back(SimReplyRecord{nowMs_, start, code, corrupted, frame});
    ++replyCount_[code];
    // Only acknowledged replies that carry a reading add to readings_ and reach OnReading, along
    // with the corruption flag.
    if (reading && start == kAck) {
        SimReading r = *reading;
        r.corrupted = corrupted;
        readings_.push_back(r);
        if (OnReading)
            OnReading(r);
    }
    Trim();
}

} // namespace sim
