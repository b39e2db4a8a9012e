/*
 * Sends the benches their requests through the link: a data request to each open port to start or
 * stop its stream, a zero to each, and a poll tick that passes on a command from the dialog or
 * zeroes benches whose status asks for one. Open ports come from IBenchStates and switched-on or
 * enabled boxes from IBenchBoxes. The request sent depends on DataCommandSelection and Options,
 * which the owner sets before calling. A busy wait on the calendar clock is bounded by the steady
 * clock.
 */
#include "station/acquisition_cycle.h"

#include <chrono>

#include "link/link.h"

#include <ctime>

void AcquisitionCycle::SendDataRequest(int k, int rate)
{
    BenchRecord& bench = link_.Benches[k];
    const bool freon2 = Options.Freon2;
    // Any selection other than 1 or 2, 0 included, sends the data/status request.
    switch (DataCommandSelection) {
    case 1: bench.RequestDataStatus6(rate, freon2); break;
    case 2: bench.RequestEngineeringData(rate, freon2); break;
    default: bench.RequestDataStatus(rate, freon2); break;
    }
}

AcquisitionCycle::StartResult AcquisitionCycle::RequestStreams()
{
    StartResult r;
    for (int k = 0; k < 4; ++k) {
        if (!states_.PortOpen(k))
            continue;
        SendDataRequest(k, kContinuousRate);
        // With no open port both stay 0, so LastActive alone does not show that port 0 is open.
        r.LastActive = k;
        ++r.ActiveCount;
    }
    return r;
}

void AcquisitionCycle::StopStreams()
{
    for (int k = 0; k < 4; ++k)
        if (states_.PortOpen(k))
            SendDataRequest(k, 0);
}

void AcquisitionCycle::ZeroAll()
{
    for (int k = 0; k < 4; ++k)
        if (states_.PortOpen(k))
            link_.Benches[k].RequestZeroO2Span(0);
}

void AcquisitionCycle::PollTick()
{
    // While closing or paused even the time-out pass is skipped.
    if (states_.Closing() || Options.Paused)
        return;
    if (!link_.CheckReplyTimeouts())
        return;
    // A pending dialog command takes the whole tick; the automatic zero waits for the next one.
    if (DialogCommandPending)
        HandOverDialogCommand();
    else
        AutomaticZero();
}

void AcquisitionCycle::HandOverDialogCommand()
{
    const uint8_t code = DialogCommand;
    for (int k = 0; k < 4; ++k) {
        if (!boxes_.BoxEnabled(k) || !Options.DialogTargets[size_t(k)])
            continue;
        link_.Benches[k].SendDialogCommand(code);
        if (code == kSoftResetCode)
            link_.SoftResetGrace = kSoftResetGraceTicks;
    }
    // Cleared even when no bench was targeted, so such a command is dropped.
    DialogCommandPending = false;
}

void AcquisitionCycle::AutomaticZero()
{
    if (!Options.AutoZero)
        return;
    for (int k = 0; k < 4; ++k) {
        if (!boxes_.BoxOn(k))
            continue;
        BenchRecord& bench = link_.Benches[k];
        const uint8_t s = bench.Status[0];
        const bool normalMode = (s & 0xC0) == 0;
        const bool zeroRequired = (s & 0x20) != 0;
        const bool inProgress = (s & 0x10) != 0;
        // Top two status bits clear means normal mode, 0x20 asks for a zero and 0x10 shows one
        // running. s=0x20 sends a zero, while 0x30 and 0x60 do not. An unanswered 0x02 request
        // also holds it back, so at most one is outstanding.
        if (normalMode && zeroRequired && !inProgress && !bench.Commands[0x02].AwaitingReply)
            bench.RequestZeroO2Span(0);
    }
}

void AcquisitionCycle::StopSwitchedOnBenches(const std::function<void()>& waitOneSecond)
{
    for (int k = 0; k < 4; ++k) {
        if (!boxes_.BoxOn(k))
            continue;
        SendDataRequest(k, 0);
        // An empty callback sends the stops with no pause between them.
        if (waitOneSecond)
            waitOneSecond();
    }
}

void WaitSeconds(int n, const std::function<int64_t()>& calendarSeconds)
{
    const auto now = calendarSeconds ? calendarSeconds : std::function<int64_t()>(CalendarSecondsNow);
    const int64_t start = now();
    // The calendar clock can stand still (a test clock) or be set back while we
    // wait; the steady clock bounds the wait to n seconds whatever it does.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(n);
    // The loop ends once the calendar has moved on by n or the steady deadline passes; n of 0 or
    // less returns at once.
    while (now() - start < n && std::chrono::steady_clock::now() < deadline) {
    }
}

int64_t CalendarSecondsNow() { return static_cast<int64_t>(std::time(nullptr)); }
