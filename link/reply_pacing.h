#pragma once
#include <array>
#include <cstdint>

// How long a bench's latest data reply stays current: twice the bench's own recent reply interval
// (the median of its last gaps, so one late reply or one pause does not move it), never less than
// kFloorMs, and kFirstBoundMs while it has not yet given two replies since it was asked for data.
// Past that bound, with nothing of a next reply on its way, the bench counts as silent: its cells
// in a row are left blank and, as the highest bench, it no longer holds up the rows of the others.
// Times are milliseconds of one steady clock, handed in by the caller.
class ReplyPacing {
public:
    static constexpr int kGaps = 15;
    static constexpr int64_t kFirstBoundMs = 1000;
    // A host that is busy for a moment reads a reply late; that is no silence of the bench.
    static constexpr int64_t kFloorMs = 100;

    // The bench was asked for data at `ms`: what it sent before belongs to an earlier request.
    void Asked(int64_t ms);
    // A data reply of the bench was decoded at `ms`.
    void Replied(int64_t ms);

    // How long after its last reply (or the request, before any) the bench may take to answer.
    int64_t BoundMs() const { return bound_; }
    // When it last replied, or was asked before any reply; 0 when neither happened.
    int64_t LastMs() const { return last_; }
    // Nothing came within the bound up to `ms`. answerInProgress: bytes of the bench are waiting
    // to be decoded, so a reply is arriving. A bench never asked nor heard counts as not silent.
    bool Silent(int64_t ms, bool answerInProgress) const
    {
        return known_ && !answerInProgress && ms - last_ > bound_;
    }

private:
    bool known_ = false;
    bool replied_ = false;
    int64_t last_ = 0;
    int64_t bound_ = kFirstBoundMs;
    std::array<int64_t, kGaps> gaps_{};
    int count_ = 0; // gaps held, up to kGaps
    int next_ = 0;  // where the next gap goes
};
