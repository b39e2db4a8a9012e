#pragma once
#include "link/bench_boxes.h"
#include "link/bench_states.h"

#include <array>
#include <cstdint>
#include <functional>

class Link;

// How the benches are asked, set by whoever owns the controls before the cycle acts.
struct AcquisitionOptions {
    // Data requests ask for the second Freon range ("Freon Mode" shows FREON2).
    bool Freon2 = false;
    // A bench that needs a zero gets one on the poll tick ("Zero" shows Auto).
    bool AutoZero = true;
    // The poll tick stands still (a firmware download runs).
    bool Paused = false;
    // The benches a command handed over from the command dialog goes to.
    std::array<bool, 4> DialogTargets{};
};

// The requests of data collection and the one-second poll tick, without widgets.
class AcquisitionCycle {
public:
    static constexpr int kContinuousRate = 2;
    static constexpr int kSoftResetGraceTicks = 10;
    static constexpr uint8_t kSoftResetCode = 0xF0;

    AcquisitionCycle(Link& link, const IBenchStates& states, const IBenchBoxes& boxes)
        : link_(link), states_(states), boxes_(boxes)
    {
    }

    AcquisitionOptions Options;
    // 0: $01 data/status, 1: $06, 2: $44 engineering data. Changed only by OK.
    int DataCommandSelection = 0;
    uint8_t DialogCommand = 0;
    bool DialogCommandPending = false;

    // The data request of DataCommandSelection to bench k with the given rate.
    void SendDataRequest(int k, int rate);

    struct StartResult {
        int LastActive = 0;
        int ActiveCount = 0;
    };
    // Asks every bench with an open port for its continuous stream.
    StartResult RequestStreams();
    // Rate 0 to every bench with an open port.
    void StopStreams();
    // Zero / O2 span with purge time 0 to every bench with an open port.
    void ZeroAll();

    // PollTimerTick: time-out pass, dialog hand-over or the automatic zero.
    void PollTick();

    // Shutdown: a stop request per switched-on bench, each followed by waitOneSecond.
    void StopSwitchedOnBenches(const std::function<void()>& waitOneSecond);

private:
    void HandOverDialogCommand();
    void AutomaticZero();

    Link& link_;
    const IBenchStates& states_;
    const IBenchBoxes& boxes_;
};

// Busy wait until the calendar clock (whole seconds) has moved on by n; no events are handled.
void WaitSeconds(int n, const std::function<int64_t()>& calendarSeconds);
// The calendar clock in whole seconds.
int64_t CalendarSecondsNow();
