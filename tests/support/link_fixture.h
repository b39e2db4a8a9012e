/*
 * Provides a link over four in-memory ports with a clock the test drives through nowMs, and stands
 * in for both the bench states and the link's listener. switchedOn answers both PortOpen and
 * BenchSwitchedOn, status texts land in edits and editRed, and reply and request-end notices
 * become strings in events, filtered by dialogCommand as the command dialog would filter them.
 * Reply builds a checksummed frame and passes it to the link's receive path, so tests exercise the
 * same decoding a port would.
 */
#pragma once
#include <array>
#include <string>
#include <vector>

#include "link/decoders.h"
#include "link/link.h"
#include "memory_port.h"
#include "link/ticks.h"

// A link over four in-memory ports with a hand-driven clock, recording what it
// announces the way the main window and the command dialog take it.
struct LinkFixture : IBenchStates, LinkListener {
    Link link;
    std::array<MemoryPort, 4> ports;
    int64_t nowMs = 1'000'000;
    uint8_t dialogCommand = 0;
    bool collecting = false;
    bool closing = false;
    std::array<bool, 4> switchedOn{true, true, true, true};
    std::array<std::string, 4> edits;
    std::array<bool, 4> editRed{};
    std::vector<std::string> events;

    LinkFixture()
    {
        Ticks::SetClock([this] { return nowMs; });
        for (int k = 0; k < 4; ++k)
            link.Benches[k].Setup(&ports[k]);
        link.SetBenchStates(this);
        link.Subscribe(*this);
    }

    bool Closing() const override { return closing; }
    bool PortOpen(int k) const override { return switchedOn[k]; }
    bool BenchSwitchedOn(int k) const override { return switchedOn[k]; }
    void StatusShown(int k, const std::string& t, bool red) override
    {
        edits[k] = t;
        editRed[k] = red;
    }
    // As the main window's rows and the command dialog take the notices.
    void ReplyDecoded(int k, ReplyKind kind, const RxFrame& f) override
    {
        // A notice counts only when its code matches dialogCommand; then the slot is marked
        // ReplyReady and "reply" with the hex code is recorded.
        auto shown = [&](uint8_t code) {
            if (dialogCommand == code) {
                link.Benches[k].Commands[code].ReplyReady = true;
                events.push_back("reply " + HexByte(code));
            }
        };
        switch (kind) {
        case ReplyKind::DataStatus:
            // Every DataStatus notice records "reply 00" whatever its code; a 0x44 frame also
            // counts as the dialog's reply.
            if (collecting)
                events.push_back("row " + std::to_string(k));
            if (f.Code == 0x44)
                shown(0x44);
            events.push_back("reply 00");
            break;
        case ReplyKind::RawIR:
            // A RawIR frame shorter than its code's layout is not shown.
            if (f.Length >= ReplyLayoutLength(f.Code))
                shown(f.Code);
            break;
        case ReplyKind::EngStatus:
        case ReplyKind::Value:
        case ReplyKind::AckOnly:
        case ReplyKind::SoftReset: shown(f.Code); break;
        default: break;
        }
    }
    void RequestEnded(int, uint8_t code) override
    {
        if (dialogCommand == code)
            events.push_back("complete");
    }
    ~LinkFixture() override
    {
        // Undoes the constructor's subscription and state hook, and drops the clock lambda that
        // reads nowMs through this.
        link.Unsubscribe(*this);
        link.SetBenchStates(nullptr);
        Ticks::SetClock({});
    }

    // Delivers a reply frame to bench k as the bench would send it.
    void Reply(int k, uint8_t start, uint8_t code, std::vector<uint8_t> data)
    {
        // Layout is start, code, data length, data, checksum; the checksum makes all bytes sum to
        // zero mod 256: Ack(k, 0x04) sums 0x0A and ends with 0xF6.
        std::vector<uint8_t> f{start, code, uint8_t(data.size())};
        unsigned sum = start + code + data.size();
        for (auto b : data) {
            f.push_back(b);
            sum += b;
        }
        f.push_back(uint8_t(-sum));
        link.Receive(k, f, false);
    }
    void Ack(int k, uint8_t code, std::vector<uint8_t> data = {}) { Reply(k, 0x06, code, std::move(data)); }
    // The NAK reason travels as the frame's one data byte.
    void Nak(int k, uint8_t code, uint8_t reason) { Reply(k, 0x15, code, {reason}); }
    void AdvanceMs(int64_t ms) { nowMs += ms; }
};
