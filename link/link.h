#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "link/bench_record.h"
#include "link/bench_states.h"
#include "link/link_listener.h"

// The bench link: the four bench records, reply dispatch with ACK/NAK
// handling and the time-out pass of the poll tick. It announces what happened
// to its listeners and hands claimed replies to the service procedure that
// holds them; it knows no window.
class Link {
public:
    std::array<BenchRecord, 4> Benches;
    // Extra poll ticks granted to a dialog Soft Reset's reply.
    int SoftResetGrace = 0;

    Link();

    // Listeners are told in the order they subscribed; a listener unsubscribes before it goes.
    void Subscribe(LinkListener& listener);
    void Unsubscribe(LinkListener& listener);
    // Claims are asked in the order they were added.
    void AddClaim(ReplyClaim& claim);
    void RemoveClaim(ReplyClaim& claim);
    // Where closing, open ports and switched-on benches are read; none: all false.
    void SetBenchStates(const IBenchStates* states) { states_ = states; }
    // Bench k's port went away: the listeners are told.
    void ReportPortLost(int k);

    // Bytes bench k's port received, in order, handed on by the port: assembled into frames and
    // dispatched (nothing is taken while the program is closing). lineError: the line reported
    // an error (frame, parity, overrun) since the port last handed bytes on, so the first 256 of
    // them may be damaged and are dropped.
    void Receive(int k, std::span<const uint8_t> bytes, bool lineError);

    void DispatchReply(int k, const RxFrame& frame);
    void HandleAck(int k, const RxFrame& frame);
    void HandleNak(int k, const RxFrame& frame);
    // First thing on every poll tick; false ends the tick.
    bool CheckReplyTimeouts();
    void ShowLinkStatus();
    // Bench k's status line is shown whether its port is open or not (a lost device says so).
    void ShowBenchStatus(int k);

    // Decoders with their announcements. Every data reply (0x01, 0x06, 0x44) goes to DecodeData.
    void DecodeData(int k, const RxFrame& f);
    void DecodeRawIR(int k, const RxFrame& f);
    void DecodeEngineeringStatus(int k, const RxFrame& f);
    void DecodeValueReply(int k, const RxFrame& f);

    // A nested loop that never ends must not let a streaming bench's bytes pile up: past this
    // the oldest waiting bytes go (a frame cut by that fails its checksum and is dropped).
    static constexpr size_t kPendingLimit = 65536;
    // Bytes of bench k dropped because more than kPendingLimit waited behind a reply being handled.
    uint64_t DroppedWhileHandling(int k) const { return k >= 0 && k < 4 ? droppedPending_[size_t(k)] : 0; }

private:
    // A bench whose bytes are being assembled; bytes handed on meanwhile (a nested event loop)
    // wait in pending_ and are taken, in order, once the outer call is done with its own.
    std::array<bool, 4> receiving_{};
    struct PendingInput {
        std::vector<uint8_t> Bytes;
        bool LineError = false;
    };
    std::array<uint64_t, 4> droppedPending_{};
    std::array<PendingInput, 4> pending_{};
    void Assemble(int k, std::span<const uint8_t> bytes, bool lineError);
    const IBenchStates* states_ = nullptr;
    std::vector<LinkListener*> listeners_;
    std::vector<ReplyClaim*> claims_;
    // Announcements in progress: a listener leaving meanwhile is blanked, and dropped once they end.
    int announcing_ = 0;

    bool Closing() const { return states_ && states_->Closing(); }
    template <class F>
    void Announce(F&& tell);
    void Decoded(int k, ReplyKind kind, const RxFrame& frame);
    void RequestEnded(int k, uint8_t code);
};

// Status line texts.
std::string NakReasonText(uint8_t reason);
std::string HexByte(uint8_t b); // two upper-case hexadecimal digits
