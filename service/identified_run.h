#pragma once
// A procedure that first asks the bench for its System Identification and starts only when
// the bench acknowledges it: a bench that refuses (its boot program is active, say) or does
// not answer fails with that reason before anything that changes it is sent.
#include <memory>

#include "service/bench_procedure.h"

class Link;

class IdentifiedRun : public BenchProcedure {
public:
    IdentifiedRun(Link& link, std::unique_ptr<BenchProcedure> procedure);

    void Start() override;
    void Cancel() override;
    bool Claimed(const RxFrame& frame) override;
    void TimedOut(uint8_t code) override;
    bool TakesAllReplies() const override { return identified_ && inner_->TakesAllReplies(); }

    const BenchProcedure& Inner() const { return *inner_; }

private:
    // The procedure's stage, progress, output and result become this one's.
    void Follow();

    Link& link_;
    std::unique_ptr<BenchProcedure> inner_;
    bool identified_ = false;
};
