/*
 * Wraps another bench procedure behind a System Identification request: Start only sends the
 * request, and the inner procedure is started when the bench acknowledges code 0x04. Until then
 * frames, time-outs and cancels are handled here. Afterwards each one is passed to the inner
 * procedure, whose Changed callback copies its state onto this one.
 */
#include "service/identified_run.h"

#include "link/command_slot.h"
#include "link/link.h"

namespace {
constexpr uint8_t kSystemIdCode = 0x04;
}

IdentifiedRun::IdentifiedRun(Link& link, std::unique_ptr<BenchProcedure> procedure)
    : BenchProcedure(procedure->Bench()), link_(link), inner_(std::move(procedure))
{
    inner_->Changed = [this] { Follow(); };
}

void IdentifiedRun::Start()
{
    SetStage("identify");
    link_.Benches[size_t(Bench())].RequestSystemId();
}

void IdentifiedRun::Follow()
{
    const BenchProgress& g = inner_->Progress();
    SetStage(g.Stage);
    SetProgress(g.Done, g.Total, g.Retries);
    SetOutput(inner_->Output());
    if (inner_->Finished())
        Finish(inner_->Succeeded(), inner_->Message());
}

void IdentifiedRun::Cancel()
{
    if (Finished())
        return;
    // Once identified, the inner procedure finishes the cancel, and Follow carries its result
    // here.
    if (identified_)
        return inner_->Cancel();
    Finish(false, "cancelled");
}

bool IdentifiedRun::Claimed(const RxFrame& frame)
{
    if (Finished())
        return false;
    if (identified_)
        return inner_->Claimed(frame);
    // Before identification, only the System Identification answer is claimed.
    if (frame.Code != kSystemIdCode)
        return false;
    if (frame.Start == kNak) {
        // A NAK's first data byte is its reason; an empty NAK passes 0.
        Finish(false, "System Identification refused" + NakReasonText(frame.Length > 0 ? frame.Data[0] : 0));
        return true;
    }
    identified_ = true;
    inner_->Start();
    return true;
}

void IdentifiedRun::TimedOut(uint8_t code)
{
    if (Finished())
        return;
    if (identified_)
        return inner_->TimedOut(code);
    if (code == kSystemIdCode)
        Finish(false, "no answer to System Identification (time-out)");
}
