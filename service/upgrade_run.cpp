/*
 * Runs UpgradeMachine against one bench of the link and turns its display state into stages,
 * progress and a finish text. Replies come in through Claimed, and Update runs after every event
 * to decide when the run ends. Three single-shot timers bound the waits: watchdog_ for any
 * download reply, endTimer_ for the End Flash Download reply after a stop, and resetTimer_ for the
 * Soft Reset reply after success. Cancel and the watchdog both close the machine, and stop_
 * records why.
 */
#include "service/upgrade_run.h"

#include "link/command_slot.h"
#include "link/link.h"
#include "link/port.h"

UpgradeRun::UpgradeRun(Link& link, int bench, std::string firmwarePath, int noReplyMs, int replyMs)
    : BenchProcedure(bench),
      link_(link),
      path_(std::move(firmwarePath)),
      noReplyMs_(noReplyMs),
      replyMs_(replyMs),
      machine_(UpgradeRequests{
          [this](int k) { link_.Benches[size_t(k)].RequestStartBootMode(); },
          [this](int k) { link_.Benches[size_t(k)].RequestInitiateFlashDownload(); },
          [this](int k, const std::array<uint8_t, 4>& address, const std::vector<uint8_t>& data) {
              link_.Benches[size_t(k)].RequestWriteFlashMemory(address, int(data.size()), data.data());
          },
          [this](int k) { link_.Benches[size_t(k)].RequestEndFlashDownload(); },
          [this](int k) { link_.Benches[size_t(k)].RequestSoftReset(); },
          [this](const std::string& text) { warning_ = text; },
          [this](int k) {
              // Without a port, or with it closed, the machine sends no End Flash Download and
              // reports PortLost.
              const IComPort* port = link_.Benches[size_t(k)].Port;
              return port && port->IsOpen();
          },
          [this](bool on) { on ? endTimer_.start(replyMs_) : endTimer_.stop(); },
      })
{
    for (QTimer* t : {&watchdog_, &endTimer_, &resetTimer_})
        t->setSingleShot(true);
    QObject::connect(&watchdog_, &QTimer::timeout, [this] { NoReply(); });
    QObject::connect(&endTimer_, &QTimer::timeout, [this] {
        machine_.EndReplyTimedOut();
        Update();
    });
    // A null frame tells ResetAnswered that no Soft Reset reply came in time.
    QObject::connect(&resetTimer_, &QTimer::timeout, [this] { ResetAnswered(nullptr); });
}

void UpgradeRun::Start()
{
    SetStage("boot");
    if (!machine_.Start(Bench(), path_))
        return Finish(false, warning_.empty() ? "firmware file refused" : warning_);
    watchdog_.start(noReplyMs_);
    Update();
}

bool UpgradeRun::Claimed(const RxFrame& frame)
{
    if (Finished())
        return true; // a late reply, say: the download is over
    // While the reset is awaited every frame is taken, but only code 0xF0 ends the wait.
    if (awaitingReset_) {
        if (frame.Code == 0xF0)
            ResetAnswered(&frame);
        return true;
    }
    machine_.Reply(frame);
    // The watchdog restarts on each reply while a step is still awaited, so noReplyMs_ bounds each
    // reply, not the whole download.
    if (machine_.Busy())
        watchdog_.start(noReplyMs_);
    Update();
    return true;
}

std::string UpgradeRun::Written() const { return std::to_string(machine_.RecordsWritten()) + " records written"; }

void UpgradeRun::Update()
{
    if (Finished() || awaitingReset_)
        return;
    const UpgradeDisplay& d = machine_.Display();
    // Stages follow the display colours, latest step first: a green ProgrammingText means all
    // records were sent and End Flash Download is out.
    if (d.ProgrammingText.Look == UpgradeDisplay::Colour::Green)
        SetStage("end");
    else if (d.EraseText.Look == UpgradeDisplay::Colour::Green)
        SetStage("programming");
    else if (d.BootText.Look == UpgradeDisplay::Colour::Green && d.EraseText.Enabled)
        SetStage("erase");
    SetProgress(machine_.RecordsWritten(), machine_.TotalRecords(), 0);
    // Nothing ends while a step, or the End Flash Download of a stop, is still awaited.
    if (machine_.Busy() || machine_.Ending())
        return;
    watchdog_.stop();
    if (d.Success && stop_ == Stop::None) {
        // End Flash Download was acknowledged and Soft Reset sent.
        awaitingReset_ = true;
        SetStage("reset");
        resetTimer_.start(replyMs_);
        return;
    }
    const std::string end = machine_.EndResultText();
    if (stop_ == Stop::Cancelled) {
        Finish(false, stoppedRunning_ ? "cancelled: download aborted, " + end : std::string("cancelled"));
    } else if (stop_ == Stop::NoReply) {
        // noReplyMs_ is shown in whole seconds: 15000 gives "no reply within 15 s".
        Finish(false, "no reply within " + std::to_string(noReplyMs_ / 1000) + " s: download aborted, " + end);
    } else {
        // A NAK failure reads like "Flash Write Failure, NAK at record 12 of 340", with the End
        // Flash Download outcome in brackets when there is one.
        std::string why = warning_.empty() ? std::string("download failed") : warning_;
        if (machine_.RecordsWritten() > 0)
            why += " at record " + std::to_string(machine_.RecordsWritten()) + " of " + std::to_string(machine_.TotalRecords());
        Finish(false, end.empty() ? why : why + " (" + end + ")");
    }
}

void UpgradeRun::ResetAnswered(const RxFrame* frame)
{
    resetTimer_.stop();
    if (!frame)
        return Finish(false, Written() + ", End Flash Download acknowledged; no reply to Soft Reset, the bench may not be reset");
    // The NAK's first data byte goes to NakReasonText; an empty NAK passes 0.
    if (frame->Start != kAck)
        return Finish(false, Written() + ", End Flash Download acknowledged; Soft Reset refused" +
                                 NakReasonText(frame->Length > 0 ? frame->Data[0] : 0) + ", the bench is not reset");
    Finish(true, Written() + ", bench reset");
}

void UpgradeRun::Cancel()
{
    if (Finished() || stop_ != Stop::None || awaitingReset_ || machine_.Ending())
        return;
    stop_ = Stop::Cancelled;
    // Kept here because Close clears busy_, and the finish text must still say whether a download
    // was aborted.
    stoppedRunning_ = machine_.Busy();
    watchdog_.stop();
    machine_.Close(); // a download in progress gets End Flash Download
    Update();
}

void UpgradeRun::NoReply()
{
    // Once the machine is idle the watchdog is ignored, e.g. while End Flash Download after a stop
    // is awaited on endTimer_.
    if (Finished() || !machine_.Busy())
        return;
    stop_ = Stop::NoReply;
    machine_.Close();
    Update();
}
