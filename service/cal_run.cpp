/*
 * Runs one calibration load or check on a single bench as a BenchProcedure, wiring a
 * CalLoadMachine to the link, the read-back store and a single-shot QTimer. With CheckSerial set,
 * Start first reads parameter 1 and compares it with the .CAL file's serial number; only a match
 * starts the machine. Every machine event goes through Drive. Update then turns the status text,
 * retry count and check count into progress and, once the machine stops, into the procedure's
 * result.
 */
#include "service/cal_run.h"

#include <algorithm>
#include <fstream>

#include "link/command_slot.h"
#include "link/link.h"
#include "service/cal_file.h"
#include "service/param_file.h"
#include "service/param_read_back.h"

namespace {

// The status texts of the six check steps; each one shown counts one checked parameter toward
// progress.
bool IsCheckState(const std::string& text)
{
    return text == "eParamCheck" || text == "eParamTempDetCheck" || text == "eParamTempGasCheck" ||
           text == "eParamPressCheck" || text == "eParamZeroTempCoeffCheck" || text == "eNH3PolyCoeffCheck";
}

} // namespace

// The ports route the machine to this bench's link and read-back store. Only this bench counts as
// ticked, so the machine stops after it. Pacing waits are scaled by StepPercent with a 1 ms
// minimum (500 ms at 20 percent gives 100 ms); time-outs run unscaled.
CalRun::CalRun(Link& link, ParamReadBack& readBack, int bench, const CalRunSettings& settings)
    : BenchProcedure(bench),
      link_(link),
      readBack_(readBack),
      settings_(settings),
      machine_(CalLoadPorts{
          [this](int k, uint16_t p) { link_.Benches[size_t(k)].RequestReadFlashParameters(p); },
          [this](int k, uint16_t p, const std::string& text) {
              link_.Benches[size_t(k)].RequestWriteFlashParameters(p, reinterpret_cast<const uint8_t*>(text.data()),
                                                                   int(text.size()));
          },
          [this](int k, uint16_t p) { link_.Benches[size_t(k)].RequestStoreFlashParameters(p); },
          [this](int k, uint16_t p) { readBack_.Load(k, p); },
          [this](int k) { return k == Bench(); },
          [this] { return readBack_.LastText(Bench()); },
          [this] { readBack_.ClearLastText(Bench()); },
          [this](const std::string& text) { Status(text); },
          [this](int ms) { timer_.start(std::max(1, ms * settings_.StepPercent / 100)); },
          [this](int ms) { timer_.start(ms); },
          [this] { timer_.stop(); },
          [this](const std::string& text) { warning_ = text; },
      })
{
    timer_.setSingleShot(true);
    // Ticks go through Drive, so a tick after the result is known is ignored and progress is
    // refreshed after each step.
    QObject::connect(&timer_, &QTimer::timeout, [this] { Drive([this] { machine_.Tick(); }); });
    machine_.LoadMode = settings_.Load;
    machine_.CalFileNames[size_t(bench)] = settings_.File;
    machine_.TracePath = settings_.TracePath;
    // Starting at this bench means the earlier benches are never visited.
    machine_.FirstBench = bench;
}

// Runs one machine event unless the procedure already has its result, then refreshes progress and
// checks whether the run has ended.
template <class F>
void CalRun::Drive(F&& event)
{
    if (Finished())
        return;
    event();
    Update();
}

// Keeps the latest status for the final result and remembers a NAK, so the failure can name the
// refused parameter.
void CalRun::Status(const std::string& text)
{
    status_ = text;
    if (text == "NAK Error")
        nakSeen_ = true;
    if (IsCheckState(text))
        ++checks_;
}

void CalRun::Start()
{
    SetStage(settings_.Load ? "load" : "check");
    if (settings_.CheckSerial) {
        std::ifstream in(settings_.File, std::ios::in | std::ios::binary);
        CalFileReader reader(in);
        // A file without one is refused by the machine, with its own words.
        if (in.is_open() && reader.ReadSerialNumber(&fileSerial_) && !fileSerial_.empty()) {
            SetStage("serial");
            link_.Benches[size_t(Bench())].RequestReadFlashParameters(1);
            return;
        }
    }
    StartMachine();
}

void CalRun::StartMachine()
{
    fileSerial_.clear();
    SetStage(settings_.Load ? "load" : "check");
    started_ = true;
    Drive([this] { machine_.Start(); });
}

void CalRun::SerialAnswered(const RxFrame& f)
{
    if (f.Start == kNak)
        return Finish(false, "parameter 1 (the serial number) refused" + NakReasonText(f.Length > 0 ? f.Data[0] : 0));
    // Blanks at both ends are trimmed before the bench's serial number is compared exactly with
    // the file's.
    std::string bench = ReplyValueText(f.Data.data(), f.Length);
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!bench.empty() && blank(bench.back()))
        bench.pop_back();
    bench.erase(0, std::min(bench.size(), size_t(std::find_if_not(bench.begin(), bench.end(), blank) - bench.begin())));
    if (bench != fileSerial_)
        return Finish(false, "the .CAL file is for serial number " + fileSerial_ + ", the bench's is " + bench +
                                 " (parameter 1); nothing loaded (--any-serial loads it anyway)");
    StartMachine();
}

void CalRun::TimedOut(uint8_t code)
{
    // Only the serial read's time-out is handled here; the machine's own waits run on its timer.
    if (!Finished() && !started_ && !fileSerial_.empty() && code == 0x49)
        Finish(false, "no answer to Read Flash Parameters of parameter 1 (time-out)");
}

// A failed comparison raises Retries, and the same check state is then shown again, so each new
// retry moves one count from checks_ to retries_. For example, two failures and then a pass on one
// parameter leave it counted once.
void CalRun::Update()
{
    // A comparison that failed sends the parameter round again (load) or ends the run.
    if (machine_.Retries() > lastRetryCount_) {
        retries_ += machine_.Retries() - lastRetryCount_;
        checks_ -= machine_.Retries() - lastRetryCount_;
    }
    lastRetryCount_ = machine_.Retries();
    SetProgress(std::clamp(checks_, 0, kCalParameters), kCalParameters, retries_);
    if (!started_ || machine_.Running())
        return;
    timer_.stop();
    // Success is recognised only by the machine's success texts. Any other final status is a
    // failure, explained by a warning, then a NAK, then the error flag, in that order.
    const bool ok = status_.rfind("Download Successful", 0) == 0 || status_.rfind("Check Successful", 0) == 0;
    if (ok)
        return Finish(true, status_);
    std::string why = status_;
    if (!warning_.empty())
        why += ": " + warning_;
    else if (nakSeen_)
        why += ": parameter " + std::to_string(machine_.Param()) + " refused (NAK)";
    else if (machine_.ErrorFlag())
        why += ": parameter " + std::to_string(machine_.Param()) +
               (settings_.Load ? " not read back as written" : " differs from the file");
    Finish(false, why);
}

void CalRun::Cancel()
{
    if (Finished())
        return;
    machine_.Cancel();
    // The end state closes the files now rather than at the next tick.
    Drive([this] { machine_.Tick(); });
    // If that tick did not finish the procedure, it still ends as cancelled.
    if (!Finished())
        Finish(false, "cancelled");
}

bool CalRun::Claimed(const RxFrame& frame)
{
    // Before the machine starts, the only frame claimed is the reply to the serial read.
    if (!Finished() && !started_ && !fileSerial_.empty() && frame.Code == 0x49) {
        SerialAnswered(frame);
        return true;
    }
    if (Finished() || machine_.CalState() == CalLoadState::Idle)
        return false;
    // Refusals of all four flash parameter codes, acknowledgements of the three it steps on.
    const uint8_t c = frame.Code;
    const bool taken = frame.Start == kNak ? (c == 0x48 || c == 0x49 || c == 0x54 || c == 0x55)
                                           : (c == 0x48 || c == 0x49 || c == 0x54);
    if (taken)
        Drive([&] { machine_.Reply(frame); });
    return taken;
}
