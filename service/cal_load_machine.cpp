/*
 * Drives a calibration load or check as a step machine. Start, timer ticks and routed replies all
 * enter Step, which turns a NAK, an earlier error or a cancel into the end step before Action runs
 * the current state. Action reads the next values from the .CAL file through CalFileReader, sends
 * at most one flash request through the ports and picks the next state with Next (paced) or Await
 * (waits for one reply code). Each parameter goes write, store, load with read-back, check; check
 * mode skips straight to the load. Benches are visited from FirstBench: an unticked bench is
 * passed over, and the run stops after the first ticked bench or on an error.
 */
#include "service/cal_load_machine.h"

#include <algorithm>
#include <iterator>
#include <cstdarg>
#include <cstdlib>

#include "link/bench_record.h"
#include "link/command_slot.h"

namespace {

using S = CalLoadState;

// Indexed by the numeric value of CalLoadState, so the order here must follow the enum's; index 0
// is Idle and shows nothing.
constexpr const char* kCalStateText[] = {
    "",
    "eReadyForCalLoad",
    "eReadFileSerialNum",
    "eSerialNumberRead",
    "eSerialNumberReadAck",
    "eReadTemp",
    "eReadSpanInterPolyCoeff",
    "eParamStore",
    "eParamLoad",
    "eParamCheck",
    "eParamTempDetWrite",
    "eParamTempDetStore",
    "eParamTempDetLoad",
    "eParamTempDetCheck",
    "eParamTempGasWrite",
    "eParamTempGasStore",
    "eParamTempGasLoad",
    "eParamTempGasCheck",
    "eParamPressWrite",
    "eParamPressStore",
    "eParamPressLoad",
    "eParamPressCheck",
    "eGetZeroTempCoeff",
    "eParamZeroTempCoeffStore",
    "eParamZeroTempCoeffLoad",
    "eParamZeroTempCoeffCheck",
    "eGetCOPolyCoeff",
    "eNH3PolyCoeffStore",
    "eParamZeroTempCoeffLoad",
    "eNH3PolyCoeffCheck",
    "eCalLoadEnd",
};
// Adding a state without adding its text fails to compile here.
static_assert(std::size(kCalStateText) == size_t(S::CalLoadEnd) + 1, "one text a step");

// The step after this one for the same parameter: write, store, load, check.
CalLoadState AfterStep(CalLoadState s) { return CalLoadState(int(s) + 1); }

// The flash parameter requests the machine waits on.
constexpr uint8_t kWriteFlashCode = 0x48;
constexpr uint8_t kReadFlashCode = 0x49; // also the read-back that follows a load
constexpr uint8_t kStoreFlashCode = 0x54;
// The bench's time-outs: a read of parameter 1, and every other request.
constexpr int kSerialTimeOutMs = 2000;
constexpr int kFlashTimeOutMs = 4000;
// The pacing interval between steps that send nothing; CalRun scales it by its StepPercent through
// StartTimer.
constexpr int kPaceMs = 500;

// The temperature list (0 detector, 1 cell, 2 pressure) of a step among their write, store,
// load and check steps.
int TempListOf(CalLoadState s) { return (int(s) - int(CalLoadState::ParamTempDetWrite)) / 4; }
// TempListOf divides the distance from ParamTempDetWrite by 4, so ParamPressLoad
// (ParamTempDetWrite + 10) gives list 2. This holds only while the three blocks stay four states
// apart.
static_assert(int(CalLoadState::ParamTempGasWrite) == int(CalLoadState::ParamTempDetWrite) + 4 &&
                  int(CalLoadState::ParamPressWrite) == int(CalLoadState::ParamTempDetWrite) + 8,
              "each temperature list has four steps");

// The three temperature lists: parameter, write step, tolerance, trace names.
struct TempList {
    // The flash parameter the list is written to and read back from.
    uint16_t Param;
    CalLoadState Write; // then its store, load and check
    // Allowed difference between a file value and its read-back: exact for both temperature lists,
    // 0.01 for pressure.
    float Tolerance;
    const char* Name;
    // Appended to the list's text in the write step's trace line.
    const char* WriteSuffix;
    const char* StoreName;
};
// Order: detector, cell, pressure.
const TempList kTempLists[3] = {
    {152, S::ParamTempDetWrite, 0.0f, "Temp Det", " Write", "Store Temp Det"},
    {153, S::ParamTempGasWrite, 0.0f, "Temp Cell", "Write", "Store Temp Cell"},
    {154, S::ParamPressWrite, 0.01f, "Pressure", "Write", "Store Press"},
};

} // namespace

// Values outside the table give an empty text rather than reading past its end.
const char* CalLoadStateText(CalLoadState state)
{
    const size_t i = size_t(state);
    return i < std::size(kCalStateText) ? kCalStateText[i] : "";
}

// Walks the text once with a cursor. Each pass takes the token up to the next comma or the end,
// trims it, parses it and compares it with expected[i]. For example, n=2, expected {1,2} and text
// " 1.0, 2.0,9" pass, and the 9 is never read. An n of 0 passes any text.
bool CheckCalValues(int n, const std::vector<float>& expected, const std::string& whole, float tolerance)
{
    // A bench may end its text with a zero byte (and whatever follows it is no text).
    const std::string text = whole.substr(0, whole.find('\0'));
    size_t at = 0;
    for (int i = 0; i < n; ++i) {
        // Running out of expected values fails, and so does running out of text: at lies past the
        // end once a value without a trailing comma has been taken. Fewer than n values therefore
        // never pass.
        if (i >= int(expected.size()) || at > text.size())
            return false;
        size_t comma = text.find(',', at);
        if (comma == std::string::npos)
            comma = text.size();
        std::string token = text.substr(at, comma - at);
        // Blanks and line ends around a value are the bench's layout, not part of the number.
        const char* const layout = " \t\r\n";
        const size_t first = token.find_first_not_of(layout);
        // An all-blank token becomes empty, which ParseNumber then refuses.
        token = first == std::string::npos ? std::string() : token.substr(first, token.find_last_not_of(layout) - first + 1);
        float value = 0;
        if (!CalFileReader::ParseNumber(token, &value))
            return false; // an empty or garbled read-back value matches nothing
        const float e = expected[size_t(i)];
        // Written so that a NaN read-back fails, since every comparison with NaN is false. For
        // example, tolerance 0.01 and value 1.005 accept e=1.0, because 0.995 <= 1.0 <= 1.015.
        if (!(value - tolerance <= e && e <= value + tolerance))
            return false;
        at = comma + 1; // past the end of the text once the last value is taken
    }
    return true;
}

CalLoadMachine::CalLoadMachine(CalLoadPorts ports) : io_(std::move(ports)) {}

// Closing commits an open trace, so a machine destroyed mid-run still writes what it traced.
CalLoadMachine::~CalLoadMachine() { CloseFiles(); }

// Drops the reader before closing the stream it was built on. A trace that is not open counts as
// success; only a failed Commit returns false.
bool CalLoadMachine::CloseFiles()
{
    reader_.reset();
    if (calFile_.is_open())
        calFile_.close();
    if (!trace_.IsOpen() || trace_.Commit())
        return true;
    if (io_.Warning)
        io_.Warning("trace " + TracePath + ": " + trace_.Error().toStdString());
    return false;
}

// Does nothing without an open trace. vsnprintf returns the untruncated length, so longer lines
// are written cut to the buffer's 4199 characters.
void CalLoadMachine::Trace(const char* format, ...)
{
    if (!trace_.IsOpen())
        return;
    char line[4200];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n > 0)
        trace_.Write(line, std::min<qint64>(n, qint64(sizeof line) - 1));
}

// Resets the per-run flags and runs ReadyForCalLoad at once through Step, without a pacing wait. A
// FirstBench outside 0..3 starts at bench 0.
void CalLoadMachine::Start()
{
    if (running_)
        return; // one run at a time: a second Start would reopen files mid-run
    errorFlag_ = false;
    abortRequested_ = false;
    benchIndex_ = FirstBench < 0 || FirstBench > 3 ? 0 : FirstBench;
    calState_ = S::ReadyForCalLoad;
    awaited_ = 0;
    running_ = true;
    Step(nullptr);
}

// Only marks the run; nothing is sent or closed until the next Step, which sees abortRequested_
// and lets the end state report the cancel.
void CalLoadMachine::Cancel()
{
    calState_ = S::CalLoadEnd;
    abortRequested_ = true;
}

void CalLoadMachine::Reply(const RxFrame& frame)
{
    // An acknowledgement the step does not wait for (one that came after its time-out, or
    // while the machine paces) would step past a reply still to come: the step goes on
    // waiting. A refusal ends the run whenever it comes.
    if (frame.Start == kAck && (awaited_ == 0 || frame.Code != awaited_))
        return;
    if (frame.Start != kAck)
        errorFlag_ = true;
    // The awaited reply has come, so its time-out must not fire a second Step.
    io_.StopTimer();
    Step(&frame);
}

// Every event lands here. A NAK, an earlier error or a cancel redirects to CalLoadEnd before
// Action runs, so the end state both reports and closes the files.
void CalLoadMachine::Step(const RxFrame* reply)
{
    if (reply && reply->Start != kAck) {
        io_.ShowStatus("NAK Error");
        errorFlag_ = true;
        calState_ = S::CalLoadEnd;
    } else if (errorFlag_) {
        io_.ShowStatus("Error");
        calState_ = S::CalLoadEnd;
    } else if (abortRequested_) {
        io_.ShowStatus("Procedure Aborted");
        calState_ = S::CalLoadEnd;
    }
    // Any wait left by the previous step is dropped here; the Action below arms the next one.
    io_.StopTimer();
    awaited_ = 0;
    // benchIndex_ reaches 4 only after EndState has passed over the last unticked bench; the
    // machine then stops.
    if (benchIndex_ >= 4) {
        calState_ = S::Idle;
        running_ = false;
        return;
    }
    // A tick or reply after the run has ended does nothing.
    if (calState_ == S::Idle)
        return;
    Action();
}

void CalLoadMachine::Next(CalLoadState state, int ms)
{
    calState_ = state;
    awaited_ = 0;
    io_.StartTimer(ms);
}

// Falls back to StartTimer when the owner gave no StartTimeOut, so the time-out may then be
// shortened like a pacing interval.
void CalLoadMachine::Await(CalLoadState state, uint8_t code, int timeOutMs)
{
    calState_ = state;
    awaited_ = code;
    (io_.StartTimeOut ? io_.StartTimeOut : io_.StartTimer)(timeOutMs);
}

// Ends the run at the next paced step, with the reader's own error, or a fixed text when no reader
// exists yet.
bool CalLoadMachine::ReadFailed()
{
    const std::string why = reader_ ? reader_->Error() : std::string("Cal file not open");
    Trace("%s \n", why.c_str());
    errorFlag_ = true;
    if (io_.Warning)
        io_.Warning(why);
    Next(S::CalLoadEnd, kPaceMs);
    return true;
}

bool CalLoadMachine::TooLongForOneWrite(const std::string& values, uint16_t param)
{
    // The write request holds at most this much text; a cut text would be
    // stored in flash before the comparison could catch it. Check mode writes
    // nothing, so it has nothing to refuse.
    if (!LoadMode || values.size() <= size_t(kMaxFlashDataBytes))
        return false;
    const std::string why = "Cal file line " + std::to_string(reader_->LineNumber()) + ": values of parameter " +
                            std::to_string(param) + " are longer than " + std::to_string(kMaxFlashDataBytes) +
                            " characters";
    Trace("%s \n", why.c_str());
    errorFlag_ = true;
    if (io_.Warning)
        io_.Warning(why);
    Next(S::CalLoadEnd, kPaceMs);
    return true;
}

void CalLoadMachine::SendLoad()
{
    // Emptied first: the step after this Load compares whatever read-back has come by then.
    if (io_.ClearLastParamText)
        io_.ClearLastParamText();
    io_.LoadFlashParameters(benchIndex_, param_);
}

// Compares against whatever LastParamText holds now, i.e. the read-back of the Load sent by the
// previous step. The trace shows only the first expected value.
bool CalLoadMachine::Compare(int n, const std::vector<float>& expected, float tolerance)
{
    const std::string text = io_.LastParamText();
    Trace("CheckValues: numVals=%d, fltVals[0]=%6.2f, strngVals=%s \n", n,
          expected.empty() ? 0.0 : double(expected[0]), text.c_str());
    return CheckCalValues(n, expected, text, tolerance);
}

void CalLoadMachine::Action()
{
    const int k = benchIndex_;
    const CalLoadState state = calState_;
    // CalLoadEnd's text is shown by EndState itself, after the files close.
    if (state != S::CalLoadEnd)
        io_.ShowStatus(CalLoadStateText(state));
    switch (state) {
    // Each bench starts here. An unticked bench goes straight to the end step, which moves on to
    // the next bench; a ticked one opens its .CAL file and a fresh trace.
    case S::ReadyForCalLoad: {
        if (!io_.BenchTicked(k))
            return Next(S::CalLoadEnd, kPaceMs);
        retryCount_ = 0;
        // Drops anything left open from a previous bench before reopening.
        CloseFiles();
        calFile_.open(CalFileNames[size_t(k)], std::ios::in | std::ios::binary);
        const bool traced = trace_.Open(QString::fromStdString(TracePath));
        // A missing file, an empty name or a trace that cannot be opened ends the bench with an
        // error; only the trace failure raises a warning here.
        if (!calFile_.is_open() || CalFileNames[size_t(k)].empty() || !traced) {
            if (!traced && io_.Warning)
                io_.Warning("trace " + TracePath + ": " + trace_.Error().toStdString());
            errorFlag_ = true;
            return Next(S::CalLoadEnd, kPaceMs);
        }
        reader_ = std::make_unique<CalFileReader>(calFile_);
        Trace("Started Download \n");
        return Next(S::ReadFileSerialNum, kPaceMs);
    }
    // Only checks that the file has a serial number; the value read is not compared here.
    case S::ReadFileSerialNum: {
        Trace("eReadFileSerialNum \n");
        std::string serial;
        if (!reader_->ReadSerialNumber(&serial))
            return (void)ReadFailed();
        return Next(S::SerialNumberRead, kPaceMs);
    }
    // Reads parameter 1 from the bench. Its value is not examined: the acknowledgement alone moves
    // the machine on.
    case S::SerialNumberRead:
        Trace("eSerialNumberRead \n");
        io_.ReadFlashParameters(k, 1);
        return Await(S::SerialNumberReadAck, kReadFlashCode, kSerialTimeOutMs);
    // Resets the temperature-line loop and empties the three lists before the file's temperature
    // lines are read.
    case S::SerialNumberReadAck:
        Trace("eSerialNumberReadAck \n");
        tempIndex_ = 0;
        tableIndex_ = 0;
        for (int i = 0; i < 3; ++i) {
            tempLists_[size_t(i)].clear();
            tempValues_[size_t(i)].clear();
        }
        return Next(S::ReadTemp, kPaceMs);
    // Reads four temperature lines in all, each followed by its nine span coefficient parameters.
    // After the fourth line the three lists are written.
    case S::ReadTemp: {
        if (tempIndex_ >= 4) {
            Trace("eReadTemp CurrentTempIndex >= 4 \n");
            spanIndex_ = 0;
            return Next(S::ParamTempDetWrite, kPaceMs);
        }
        CalValues line;
        if (!reader_->ReadTemperatureLine(&line))
            return (void)ReadFailed();
        // The file writes cell, detector, pressure; the lists are kept detector, cell, pressure.
        const int column[3] = {1, 0, 2};
        for (int i = 0; i < 3; ++i) {
            std::string& list = tempLists_[size_t(i)];
            // Each list is kept both as comma-joined text for the write and as parsed numbers for
            // the check.
            list += (tempIndex_ ? "," : "") + line.Texts[size_t(column[i])];
            tempValues_[size_t(i)].push_back(line.Numbers[size_t(column[i])]);
        }
        Trace("eReadTemp CurrentTempIndex < 4 \n");
        for (int i = 0; i < 3; ++i)
            Trace("%s \n", tempLists_[size_t(i)].c_str());
        // A list that has outgrown one write request is refused now, before more is written.
        for (int i = 0; i < 3; ++i)
            if (TooLongForOneWrite(tempLists_[size_t(i)], kTempLists[i].Param))
                return;
        ++tempIndex_;
        spanIndex_ = 0;
        return Next(S::ReadSpanInterPolyCoeff, kPaceMs);
    }
    case S::ReadSpanInterPolyCoeff: {
        // Nine coefficient sets follow each temperature line; the tenth pass returns to ReadTemp
        // for the next line.
        if (spanIndex_ >= 9) {
            Trace("eReadSpanInterPolyCoeff CurrentSpanInterPolyIndex >= 9 \n");
            return Next(S::ReadTemp, kPaceMs);
        }
        Trace("eReadSpanInterPolyCoeff CurrentSpanInterPolyIndex < 9 \n");
        // A retry (retryCount_ > 0) writes the same values again without reading further into the
        // file.
        if (retryCount_ == 0) {
            CalValues v;
            if (!reader_->ReadCoefficients(4, 5, &v))
                return (void)ReadFailed();
            valuesText_ = v.Joined();
            fileValues_ = v.Numbers;
            // tableIndex_ runs 0..35 over all four lines; for example, 10 gives row 1, column 1,
            // which is parameter 128.
            param_ = uint16_t(kSpanParamTable[tableIndex_ / 9][tableIndex_ % 9]);
            if (TooLongForOneWrite(valuesText_, param_))
                return;
        }
        // Check mode skips write and store and goes straight to the load and its read-back.
        if (!LoadMode) {
            Trace("%s \n", (valuesText_ + " File").c_str());
            return Next(S::ParamLoad, kPaceMs);
        }
        Trace("%s \n", (valuesText_ + " Write").c_str());
        io_.WriteFlashParameters(k, param_, valuesText_);
        return Await(S::ParamStore, kWriteFlashCode, kFlashTimeOutMs);
    }
    // All three stores that follow a write store param_ and wait for the acknowledgement before
    // the load.
    case S::ParamStore:
    case S::ParamZeroTempCoeffStore:
    case S::NH3PolyCoeffStore:
        if (state == S::ParamZeroTempCoeffStore)
            Trace("Store ZeroTempCoeff \n");
        else if (state == S::NH3PolyCoeffStore)
            Trace("Store NH3PolyCoeff \n");
        if (state == S::ParamStore)
            Trace("%s %d \n", (valuesText_ + " Store").c_str(), param_);
        else
            Trace("%s \n", (valuesText_ + "Store").c_str());
        io_.StoreFlashParameters(k, param_);
        return Await(AfterStep(state), kStoreFlashCode, kFlashTimeOutMs);
    // The load waits for the read-back's code rather than the load's own, so the check step sees
    // the read-back text.
    case S::ParamLoad:
    case S::ParamTempDetLoad:
    case S::ParamTempGasLoad:
    case S::ParamPressLoad:
    case S::ParamZeroTempCoeffLoad:
    case S::NH3PolyCoeffLoad:
        if (state == S::ParamLoad)
            Trace("Param %d Load\n", param_);
        else if (state == S::ParamTempDetLoad)
            Trace("CalDetTempParam %d Load\n", 152);
        SendLoad();
        return Await(AfterStep(state), kReadFlashCode, kFlashTimeOutMs);
    // A pass advances to the next span parameter. A failure keeps the indices, so
    // ReadSpanInterPolyCoeff writes the same values again. After the third failure, or any failure
    // in check mode, errorFlag_ is set and the next Step ends the run.
    case S::ParamCheck: {
        const int n = int(fileValues_.size());
        if (Compare(n, fileValues_, 0.0f)) {
            Trace("%s Check %d \n", io_.LastParamText().c_str(), retryCount_);
            retryCount_ = 0;
            ++spanIndex_;
            ++tableIndex_;
        } else {
            ++retryCount_;
            if (retryCount_ >= 3 || !LoadMode) {
                errorFlag_ = true;
                Trace("%s \n", (io_.LastParamText() + " Check *** ERROR ***").c_str());
            }
        }
        return Next(S::ReadSpanInterPolyCoeff, kPaceMs);
    }
    case S::ParamTempDetWrite:
    case S::ParamTempGasWrite:
    case S::ParamPressWrite:
        return TempWrite(TempListOf(state));
    case S::ParamTempDetStore:
    case S::ParamTempGasStore:
    case S::ParamPressStore: {
        const int which = TempListOf(state);
        Trace("%s \n", kTempLists[which].StoreName);
        Trace("%s \n", (tempLists_[size_t(which)] + "Store").c_str());
        io_.StoreFlashParameters(k, param_);
        return Await(AfterStep(state), kStoreFlashCode, kFlashTimeOutMs);
    }
    case S::ParamTempDetCheck:
    case S::ParamTempGasCheck:
    case S::ParamPressCheck:
        return TempCheck(TempListOf(state));
    // The zero temperature coefficients go once to parameter 145. The NH3 coefficients are read
    // twice, into 273 and then 274, with nh3Pass_ telling which.
    case S::GetZeroTempCoeff:
    case S::GetNH3PolyCoeff: {
        const bool zero = state == S::GetZeroTempCoeff;
        if (!zero)
            param_ = nh3Pass_ == 0 ? 273 : 274;
        else
            param_ = 145;
        if (retryCount_ == 0) {
            Trace("%s \n", zero ? "Zero Temp Coeff" : "NH3 Poly Coeff");
            CalValues v;
            if (!(zero ? reader_->ReadCoefficients(4, 3, &v) : reader_->ReadCoefficients(2, 10, &v)))
                return (void)ReadFailed();
            valuesText_ = v.Joined();
            fileValues_ = v.Numbers;
            if (TooLongForOneWrite(valuesText_, param_))
                return;
        }
        if (!LoadMode) {
            Trace("%s \n", (valuesText_ + "File").c_str());
            return Next(AfterStep(AfterStep(state)), kPaceMs); // its load: nothing is written or stored
        }
        Trace("%s \n", (valuesText_ + "Write").c_str());
        io_.WriteFlashParameters(k, param_, valuesText_);
        return Await(AfterStep(state), kWriteFlashCode, kFlashTimeOutMs);
    }
    // On a pass, the zero coefficients lead to NH3 pass 0, pass 0 leads to pass 1, and pass 1
    // leads to the end. A failure retries from the Get step, up to three attempts in load mode.
    case S::ParamZeroTempCoeffCheck:
    case S::NH3PolyCoeffCheck: {
        const int n = int(fileValues_.size());
        const CalLoadState retryState = state == S::ParamZeroTempCoeffCheck ? S::GetZeroTempCoeff : S::GetNH3PolyCoeff;
        if (Compare(n, fileValues_, 0.0f)) {
            Trace("%s Check %d \n", io_.LastParamText().c_str(), retryCount_);
            retryCount_ = 0;
            if (state == S::ParamZeroTempCoeffCheck) {
                nh3Pass_ = 0;
                return Next(S::GetNH3PolyCoeff, kPaceMs);
            }
            if (nh3Pass_ == 1)
                return Next(S::CalLoadEnd, kPaceMs);
            nh3Pass_ = 1;
            return Next(S::GetNH3PolyCoeff, kPaceMs);
        }
        ++retryCount_;
        if (retryCount_ < 3 && LoadMode)
            return Next(retryState, kPaceMs);
        errorFlag_ = true;
        Trace("%s \n", (io_.LastParamText() + " Check *** ERROR ***").c_str());
        // Staying in the check state is enough: errorFlag_ is set, so the next Step ends the run
        // before this check runs again.
        return Next(state, kPaceMs);
    }
    case S::CalLoadEnd:
        return EndState();
    case S::Idle:
        break;
    }
    // Reached for Idle: the machine stops.
    calState_ = S::Idle;
    running_ = false;
}

// Writes one temperature list of four comma-joined values. param_ is set here so the following
// store and load use this list's parameter.
void CalLoadMachine::TempWrite(int which)
{
    const TempList& t = kTempLists[which];
    param_ = t.Param;
    Trace("%s \n", t.Name);
    const std::string& list = tempLists_[size_t(which)];
    const CalLoadState store = AfterStep(t.Write);
    if (!LoadMode) {
        Trace("%s \n", (list + "File").c_str());
        return Next(AfterStep(store), kPaceMs); // its load: nothing is written or stored
    }
    Trace("%s \n", (list + t.WriteSuffix).c_str());
    io_.WriteFlashParameters(benchIndex_, param_, list);
    Await(store, kWriteFlashCode, kFlashTimeOutMs);
}

// Compares four values within the list's tolerance. A pass moves to the state after this list's
// check; a failure rewrites the list from its write step, up to three attempts in load mode.
void CalLoadMachine::TempCheck(int which)
{
    const TempList& t = kTempLists[which];
    const CalLoadState check = AfterStep(AfterStep(AfterStep(t.Write)));
    if (Compare(4, tempValues_[size_t(which)], t.Tolerance)) {
        Trace("%s Check %d \n", io_.LastParamText().c_str(), retryCount_);
        retryCount_ = 0;
        return Next(AfterStep(check), kPaceMs); // the next list's write, or the zero temperature coefficients
    }
    ++retryCount_;
    if (retryCount_ < 3 && LoadMode)
        return Next(t.Write, kPaceMs);
    errorFlag_ = true;
    Trace("%s \n", (io_.LastParamText() + " Check *** ERROR ***").c_str());
    // As in the other checks, errorFlag_ makes the next Step end the run.
    Next(check, kPaceMs);
}

// Ends one bench and closes the files, a failed trace commit counting as an error. It then stops
// on an error, a cancel or a ticked bench's success; for an unticked bench it advances benchIndex_
// and restarts at ReadyForCalLoad after a pacing interval.
void CalLoadMachine::EndState()
{
    const int k = benchIndex_;
    // Both files close here whether or not the trace could be created; a trace that could not
    // be written whole fails the bench.
    if (!CloseFiles())
        errorFlag_ = true;
    io_.ShowStatus(CalLoadStateText(S::CalLoadEnd));
    char text[64];
    // The error is checked first, so a cancelled run that also failed shows the error.
    if (errorFlag_) {
        std::snprintf(text, sizeof text, "Error, Bench %d", k + 1);
        io_.ShowStatus(text);
        calState_ = S::Idle;
        running_ = false;
    } else if (abortRequested_) {
        // Checked before success: a cancelled run must not report the bench as done.
        io_.ShowStatus("Procedure Aborted");
        calState_ = S::Idle;
        running_ = false;
    } else if (io_.BenchTicked(k)) {
        std::snprintf(text, sizeof text, LoadMode ? "Download Successful, Kestrel %d" : "Check Successful, Kestrel %d",
                      k + 1);
        io_.ShowStatus(text);
        calState_ = S::Idle;
        running_ = false;
    } else {
        // Only an unticked bench gets here; the next bench starts at ReadyForCalLoad on the coming
        // tick.
        ++benchIndex_;
        calState_ = S::ReadyForCalLoad;
    }
    if (running_)
        io_.StartTimer(kPaceMs);
}
