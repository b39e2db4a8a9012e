/*
 * Builds and sends each request a bench takes. A request method fills the command slot indexed by
 * its code: Begin, then argument bytes or words, then Send to the bound port. Setup must run first
 * to bind the port and name the slots from the command table. Rate requests for the data codes
 * also clear DataSinceRequest and record the ask time in DataPacing. SendDialogCommand maps a
 * dialog code to one of these requests, using the bench's CommandArgs.
 */
#include "link/bench_record.h"

#include "link/command_table.h"
#include "link/port.h"
#include "link/ticks.h"

void BenchRecord::Setup(IComPort* port)
{
    Port = port;
    // Every name is cleared first, so codes absent from the table stay unnamed when Setup runs
    // again on a reused record.
    for (auto& c : Commands)
        c.CommandName.clear();
    for (const CommandInfo& c : CommandTable())
        Commands[c.Code].CommandName = c.Name;
    // This is set after the table loop, so it overrides any table entry for 0xFF.
    Commands[0xFF].CommandName = kUnknownCommandName;
}

// With no port bound, only the receive stage counts, so a partly held frame is still reported as
// an answer in progress.
bool BenchRecord::AnswerInProgress() const { return (Port && Port->BytesWaiting() > 0) || Rx.Stage != RxStage::Hunting; }

void BenchRecord::RateRequest(uint8_t code, int rate, bool withFreon, bool freon2)
{
    CommandSlot& c = Commands[code];
    c.Begin(code);
    // Rates 0 and 1 both record RequestedRate 1, and rate 2 records 2. Any other rate, say 5,
    // sends the frame with no rate byte and keeps the previous RequestedRate.
    switch (rate) {
    case 0: c.AddByte(0); c.RequestedRate = 1; break;
    case 1: c.AddByte(1); c.RequestedRate = 1; break;
    case 2: c.AddByte(2); c.RequestedRate = 2; break;
    default: break; // nothing added, RequestedRate kept
    }
    // The freon byte follows the rate byte: 1 when freon2 is set, otherwise 0.
    if (withFreon)
        c.AddByte(freon2 ? 1 : 0);
    c.Send(Port);
    // A nonzero rate includes out-of-range values such as 5, so those also restart the data wait.
    // Rate 0 leaves DataSinceRequest and DataPacing untouched.
    if (rate != 0 && (code == 0x01 || code == 0x06 || code == 0x44)) {
        DataSinceRequest = false;
        DataPacing.Asked(Ticks::NowMs());
    }
}

void BenchRecord::Simple(uint8_t code)
{
    Commands[code].Begin(code);
    Commands[code].Send(Port);
}

void BenchRecord::RequestDataStatus(int rate, bool freon2) { RateRequest(0x01, rate, true, freon2); }
void BenchRecord::RequestDataStatus6(int rate, bool freon2) { RateRequest(0x06, rate, true, freon2); }
void BenchRecord::RequestEngineeringData(int rate, bool freon2) { RateRequest(0x44, rate, true, freon2); }
void BenchRecord::RequestRawIR(int rate) { RateRequest(0x40, rate, false, false); }
void BenchRecord::RequestEngineeringStatus(int rate) { RateRequest(0x41, rate, false, false); }
void BenchRecord::RequestFilteredRawIR(int rate) { RateRequest(0x42, rate, false, false); }

namespace {
// Builds a request of code with argument bytes in order and sends it.
template <class... B>
void SendBytes(BenchRecord& b, uint8_t code, B... bytes)
{
    // The fold adds each argument in order, narrowed to uint8_t. For example, a tag value of
    // 0x1234 passed as tag >> 8 and tag & 0xFF sends 0x12 and then 0x34.
    CommandSlot& c = b.Commands[code];
    c.Begin(code);
    (c.AddByte(uint8_t(bytes)), ...);
    c.Send(b.Port);
}
} // namespace

void BenchRecord::RequestZeroO2Span(uint8_t purgeTime) { SendBytes(*this, 0x02, purgeTime); }

void BenchRecord::RequestSpanCalibration(uint8_t mask, const std::array<int16_t, 5>& spans)
{
    CommandSlot& c = Commands[0x03];
    c.Begin(0x03);
    c.AddByte(mask);
    // Only set bits 0..4 add a span, in bit order. A mask of 0b00101 adds spans[0] and then
    // spans[2]; higher mask bits are still sent in the mask byte.
    for (int bit = 0; bit < 5; ++bit)
        if (mask & (1u << bit))
            c.AddWord(uint16_t(spans[bit]));
    c.Send(Port);
}

void BenchRecord::RequestSystemId() { Simple(0x04); }
void BenchRecord::RequestMiscData() { Simple(0x05); }
void BenchRecord::RequestPumpControl(uint8_t pump) { SendBytes(*this, 0x07, pump); }
void BenchRecord::RequestDeviceControl(uint8_t mask, uint8_t values) { SendBytes(*this, 0x08, mask, values); }
void BenchRecord::RequestResetSpan(uint8_t mask) { SendBytes(*this, 0x09, mask); }
void BenchRecord::RequestNewNOSensor() { Simple(0x0A); }
void BenchRecord::RequestLeakCheck(uint8_t vacuumTime, uint8_t leakTime, uint8_t tolerance)
{
    SendBytes(*this, 0x0B, vacuumTime, leakTime, tolerance);
}
void BenchRecord::RequestOnePointPressureSpan(uint8_t mode, uint16_t tagValue)
{
    SendBytes(*this, 0x11, mode, tagValue >> 8, tagValue & 0xFF);
}
void BenchRecord::RequestRawO2NO() { Simple(0x12); }
void BenchRecord::RequestGasSwitch(uint8_t mask) { SendBytes(*this, 0x13, mask); }
void BenchRecord::RequestReadUserMemory(uint8_t location) { SendBytes(*this, 0x14, location); }

void BenchRecord::RequestWriteUserMemory(uint8_t location, const std::array<uint8_t, 20>& data)
{
    CommandSlot& c = Commands[0x15];
    c.Begin(0x15);
    c.AddByte(location);
    for (uint8_t b : data)
        c.AddByte(b);
    c.Send(Port);
}

void BenchRecord::RequestPressureData() { Simple(0x16); }
void BenchRecord::RequestStandby(uint8_t standby) { SendBytes(*this, 0x17, standby); }
void BenchRecord::RequestSwChecksum() { Simple(0x18); }
void BenchRecord::RequestStartBootMode() { Simple(0x25); }
void BenchRecord::RequestInitiateFlashDownload() { Simple(0x26); }

void BenchRecord::RequestWriteFlashMemory(const std::array<uint8_t, 4>& address, int count, const uint8_t* data)
{
    CommandSlot& c = Commands[0x27];
    c.Begin(0x27);
    // address[0] is never sent; only the lower three address bytes go out.
    c.AddByte(address[1]);
    c.AddByte(address[2]);
    c.AddByte(address[3]);
    // A count of zero or less adds no data bytes.
    if (count > kMaxFlashDataBytes)
        count = kMaxFlashDataBytes; // the length byte could not say more
    for (int i = 0; i < count; ++i)
        c.AddByte(data[i]);
    c.Send(Port);
}

// Ends a download that may be stopped half-way: the write frame still going out must reach the
// bench whole, or a receiver that counts the frame's length would take this request as its data.
void BenchRecord::RequestEndFlashDownload()
{
    Commands[0x28].Begin(0x28);
    Commands[0x28].Send(Port, true);
}
void BenchRecord::RequestFilter(uint8_t bits) { SendBytes(*this, 0x45, bits); }
void BenchRecord::RequestSelectDemodulation(uint8_t algorithm) { SendBytes(*this, 0x46, algorithm); }

void BenchRecord::RequestWriteFlashParameters(uint16_t parameter, const uint8_t* text, int length)
{
    CommandSlot& c = Commands[0x48];
    c.Begin(0x48);
    c.AddWord(parameter);
    // The closing 0 byte is added even when the text was cut to kMaxFlashDataBytes.
    if (length > kMaxFlashDataBytes)
        length = kMaxFlashDataBytes;
    for (int i = 0; i < length; ++i)
        c.AddByte(text[i]);
    c.AddByte(0);
    c.Send(Port);
}

void BenchRecord::RequestReadFlashParameters(uint16_t parameter)
{
    SendBytes(*this, 0x49, parameter >> 8, parameter & 0xFF);
}

void BenchRecord::RequestStoreFlashParameters(uint16_t parameter)
{
    CommandSlot& c = Commands[0x54];
    c.Begin(0x54);
    // The access code word always precedes the parameter word.
    c.AddWord(kStoreFlashAccessCode);
    c.AddWord(parameter);
    c.Send(Port);
}

void BenchRecord::RequestLoadFlashParameters(uint16_t parameter)
{
    // The hook runs only when it is set, and always before the request is sent.
    if (OnLoadFlashParameter)
        OnLoadFlashParameter(parameter);
    SendBytes(*this, 0x55, parameter >> 8, parameter & 0xFF);
}

void BenchRecord::RequestTwoPointSpan(uint8_t mode, uint16_t tagValue)
{
    SendBytes(*this, 0x50, mode, tagValue >> 8, tagValue & 0xFF);
}
void BenchRecord::RequestEngineeringSystemId() { Simple(0x51); }
void BenchRecord::RequestEngineeringPump(uint8_t pump) { SendBytes(*this, 0x52, pump); }
void BenchRecord::RequestStoreDefaults() { Simple(0x56); }
void BenchRecord::RequestResetToDefaults() { Simple(0x57); }
void BenchRecord::RequestStoreWarmup() { Simple(0x58); }
void BenchRecord::RequestChangeCommandSet(const std::array<uint8_t, 4>& b)
{
    SendBytes(*this, 0xD4, b[0], b[1], b[2], b[3]);
}
void BenchRecord::RequestSoftReset() { Simple(0xF0); }
void BenchRecord::RequestModeSelect(uint8_t action, uint8_t newMode) { SendBytes(*this, 0xF1, action, newMode); }

bool BenchRecord::SendDialogCommand(uint8_t code)
{
    // Codes with no case, such as 0x06, 0x40..0x42, 0x25..0x28, 0x48, 0x49, 0x54 and 0x55, return
    // false without sending anything.
    const DialogCommandArgs& a = CommandArgs;
    switch (code) {
    case 0x01: RequestDataStatus(a.DataRate, a.FreonMode != 0); return true;
    case 0x02: RequestZeroO2Span(a.PurgeTime); return true;
    case 0x03: RequestSpanCalibration(a.TagMask, a.SpanValues); return true;
    case 0x04: RequestSystemId(); return true;
    case 0x05: RequestMiscData(); return true;
    case 0x07: RequestPumpControl(a.Pump); return true;
    case 0x08: RequestDeviceControl(a.DeviceMask, a.DeviceValues); return true;
    case 0x09: RequestResetSpan(a.TagMask); return true;
    case 0x0A: RequestNewNOSensor(); return true;
    case 0x0B: RequestLeakCheck(a.VacuumTime, a.LeakTime, a.Tolerance); return true;
    // TagMask serves as the mode byte here, as it does for 0x50. TagValue is converted to
    // uint16_t, keeping only its low 16 bits.
    case 0x11: RequestOnePointPressureSpan(a.TagMask, uint16_t(a.TagValue)); return true;
    case 0x12: RequestRawO2NO(); return true;
    case 0x13: RequestGasSwitch(a.SwitchMask); return true;
    case 0x14: RequestReadUserMemory(a.Location); return true;
    case 0x15: RequestWriteUserMemory(a.Location, a.WriteData); return true;
    case 0x16: RequestPressureData(); return true;
    case 0x17: RequestStandby(a.Standby); return true;
    case 0x18: RequestSwChecksum(); return true;
    case 0x44: RequestEngineeringData(a.DataRate, a.FreonMode != 0); return true;
    case 0x45: RequestFilter(a.FilterBits); return true;
    case 0x46: RequestSelectDemodulation(a.Algorithm); return true;
    case 0x50: RequestTwoPointSpan(a.TagMask, uint16_t(a.TagValue)); return true;
    case 0x51: RequestEngineeringSystemId(); return true;
    case 0x52: RequestEngineeringPump(a.Pump); return true;
    case 0x56: RequestStoreDefaults(); return true;
    case 0x57: RequestResetToDefaults(); return true;
    case 0x58: RequestStoreWarmup(); return true;
    case 0xD4: RequestChangeCommandSet(a.CommandSet); return true;
    case 0xF0: RequestSoftReset(); return true;
    case 0xF1: RequestModeSelect(a.ModeAction, a.NewMode); return true;
    default: return false;
    }
}
