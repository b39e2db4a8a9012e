/*
 * SimLine carries bench frames to the output callback. SendFrame may put a noise burst first and
 * cut the frame into pieces of 1 to 3 bytes, then hands each piece to Write. Write either outputs
 * a piece at once or queues it in delayed_, and Release drains the queue in order as the clock
 * reaches each due time. With paceLine, inLineMs_ and outLineMs_ model the crossing time of
 * requests and replies, and pacedEnds_ with lastLateMs_ keeps simulator lateness out of that
 * model. With lineRate, Occupy and CatchUp keep lineFreeMs_ for the bench's stream scheduling.
 */
#include "sim/sim_line.h"

#include <algorithm>
#include <cmath>

#include "sim/sim_frame.h"

namespace sim {

SimLine::SimLine(const SimBenchConfig& config, SimFaults& faults, std::function<uint32_t()> random)
    : config_(config), faults_(faults), random_(std::move(random))
{
}

// Four bytes of framing are added, at 10 bits per byte. Ten data bytes at 115200 baud take
// 14·10·1000/115200 ≈ 1.22 ms.
double SimLine::FrameMs(size_t dataBytes) const { return double(dataBytes + 4) * 10.0 * 1000.0 / double(config_.baud); }

void SimLine::RequestHeard(int64_t nowMs, size_t dataBytes)
{
    // With now = 100, lastLate = 3, inLine = 90 and two data bytes at 115200 baud, this gives
    // max(90, 97) + 0.52 = 97.52.
    if (config_.paceLine)
        inLineMs_ = std::max(inLineMs_, double(nowMs) - lastLateMs_) + FrameMs(dataBytes);
}

void SimLine::Occupy(int64_t nowMs, size_t dataBytes, bool inStreamRun)
{
    if (!config_.lineRate)
        return;
    // In a stream run each frame starts where the previous one ended, even if that is in the past.
    // Outside a run a frame starts no earlier than now.
    const double from = inStreamRun ? lineFreeMs_ : std::max(lineFreeMs_, double(nowMs));
    lineFreeMs_ = from + FrameMs(dataBytes);
}

// With lineFree = 50 and now = 100 this gives 90, so a stalled stream catches up by at most 10 ms.
void SimLine::CatchUp(int64_t nowMs) { lineFreeMs_ = std::max(lineFreeMs_, double(nowMs) - kLineCatchUpMs); }

void SimLine::SendFrame(int64_t nowMs, const std::vector<uint8_t>& frame)
{
    bool noise = false;
    // A queued noise burst is used before the random percentage is tried.
    if (faults_.noiseNext > 0) {
        --faults_.noiseNext;
        noise = true;
    } else if (faults_.noisePercent > 0 && int(random_() % 100) < faults_.noisePercent) {
        noise = true;
    }
    if (noise) {
        // A burst is 1 to noiseMaxBytes bytes long, and at least 1 even when that knob is 0 or
        // less.
        const int n = 1 + int(random_() % uint32_t(std::max(1, faults_.noiseMaxBytes)));
        std::vector<uint8_t> burst;
        for (int i = 0; i < n; ++i) {
            uint8_t b = uint8_t(random_());
            if (!faults_.noiseMayHoldStartBytes && (b == kAck || b == kNak))
                b ^= 0x40;
            burst.push_back(b);
        }
        noiseBytes_ += burst.size();
        // The burst goes through Write like a frame, so it is delayed and paced along with the
        // frame it precedes.
        Write(nowMs, burst);
    }

    if (faults_.splitWrites) {
        size_t i = 0;
        while (i < frame.size()) {
            const size_t len = std::min<size_t>(frame.size() - i, 1 + random_() % 3);
            Write(nowMs, std::vector<uint8_t>(frame.begin() + long(i), frame.begin() + long(i + len)));
            i += len;
        }
    } else {
        Write(nowMs, frame);
    }
}

void SimLine::SendGarbage(int64_t nowMs)
{
    if (faults_.garbageBytes <= 0)
        return;
    const int64_t n = std::min(faults_.garbageBytes, kGarbagePiece);
    std::vector<uint8_t> piece(size_t(n), 0);
    for (uint8_t& b : piece)
        b = uint8_t(random_() >> 24); // every value, 0x06 and 0x15 included
    faults_.garbageBytes -= n;
    garbageSent_ += uint64_t(n);
    Write(nowMs, piece);
}

void SimLine::Write(int64_t nowMs, const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return;
    if (config_.paceLine) {
        // A reply starts once its request has arrived and the frames before it have gone.
        outLineMs_ = std::max({outLineMs_, inLineMs_, double(nowMs)}) + double(bytes.size()) * 10.0 * 1000.0 / double(config_.baud);
        // A piece is due no earlier than the reply delay allows. The next line also keeps it no
        // earlier than the last queued piece, so queue order is output order.
        const int64_t due = std::max(int64_t(std::ceil(outLineMs_)), nowMs + faults_.replyDelayMs);
        delayed_.emplace_back(std::max(due, delayed_.empty() ? due : delayed_.back().first), bytes);
        pacedEnds_.push_back(outLineMs_);
        Release(nowMs);
        return;
    }
    // A nonempty queue forces queuing even with no delay, so a new frame cannot pass ones still
    // held back.
    if (faults_.replyDelayMs > 0 || !delayed_.empty()) {
        delayed_.emplace_back(nowMs + faults_.replyDelayMs, bytes);
        Release(nowMs); // what was held back goes once the delay is lifted
        return;
    }
    if (output_)
        output_(bytes);
}

void SimLine::Release(int64_t nowMs)
{
    // In order of making: a frame never overtakes one made before it.
    while (!delayed_.empty() && delayed_.front().first <= nowMs) {
        const std::vector<uint8_t> bytes = std::move(delayed_.front().second);
        delayed_.pop_front();
        if (!pacedEnds_.empty()) {
            // This is how much later than its modelled crossing the piece really went out;
            // RequestHeard subtracts it.
            lastLateMs_ = std::max(0.0, double(nowMs) - pacedEnds_.front());
            pacedEnds_.pop_front();
        }
        if (output_)
            output_(bytes);
    }
}

void SimLine::ShortenDelay(int64_t nowMs, int delayMs)
{
    for (auto& [due, bytes] : delayed_)
        due = std::min(due, nowMs + delayMs);
}

void SimLine::Drop()
{
    delayed_.clear();
    pacedEnds_.clear();
}

void SimLine::Restart(int64_t nowMs)
{
    Drop();
    lineFreeMs_ = double(nowMs);
    inLineMs_ = outLineMs_ = double(nowMs);
}

} // namespace sim
