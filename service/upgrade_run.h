#pragma once
// A firmware download into one bench without the window: the window's UpgradeMachine with
// its requests going to this bench. The window waits for ever on a request nobody answers;
// a run nobody watches gives up after a time without any reply, and then ends the download
// with End Flash Download as a cancel does. A download stopped half-way waits for the reply to
// its End Flash Download (sent twice at most) and says what became of it; a finished one waits
// for the Soft Reset's acknowledgement before it calls the bench reset.
#include <QTimer>

#include <string>

#include "service/bench_procedure.h"
#include "service/upgrade_machine.h"

class Link;

class UpgradeRun : public BenchProcedure {
public:
    // noReplyMs: longest wait for any one reply of the download. replyMs: the wait for the
    // reply to End Flash Download after a stop, and to Soft Reset.
    UpgradeRun(Link& link, int bench, std::string firmwarePath, int noReplyMs,
               int replyMs = UpgradeMachine::kEndReplyMs);

    // A second cancel, or one while a stopped download is being ended or the reset is
    // awaited, changes nothing: the end under way is seen through.
    void Start() override;
    void Cancel() override;
    bool Claimed(const RxFrame& frame) override;
    bool TakesAllReplies() const override { return true; }

    const UpgradeMachine& Machine() const { return machine_; }

private:
    enum class Stop { None, Cancelled, NoReply };

    void Update();
    void NoReply();
    void ResetAnswered(const RxFrame* frame);
    std::string Written() const;

    Link& link_;
    std::string path_;
    int noReplyMs_;
    int replyMs_;
    std::string warning_;
    UpgradeMachine machine_;
    QTimer watchdog_;
    QTimer endTimer_;
    QTimer resetTimer_;
    Stop stop_ = Stop::None;
    bool stoppedRunning_ = false; // the cancel found a download in progress
    bool awaitingReset_ = false;
};
