// The bench's answers to the host's requests: each command handler, the data replies and the
// soft reset. The line they go out on (pacing, delays, noise, garbage) is SimLine's.
#include "sim/sim_bench.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace {

constexpr uint8_t kNakIllegalValue = 0x01;
constexpr uint8_t kNakInvalidPassword = 0x45;
constexpr uint8_t kNakInvalidParameter = 0x46;
constexpr uint16_t kStoreAccessCode = 0x5EA3;

struct LengthRange {
    int min;
    int max;
};

// Request payload length (code included) each command must come with; a frame
// of a known code with any other length is not understood and gets no answer.
bool ExpectedLength(uint8_t code, LengthRange* range)
{
    switch (code) {
    case 0x01: case 0x06: case 0x44:
        *range = {3, 3}; return true;
    case 0x40: case 0x41: case 0x42:
    case 0x02: case 0x07: case 0x09: case 0x13: case 0x14: case 0x17:
    case 0x45: case 0x46: case 0x52:
        *range = {2, 2}; return true;
    case 0x03:
        *range = {2, 12}; return true;
    case 0x04: case 0x05: case 0x0A: case 0x12: case 0x16: case 0x18:
    case 0x25: case 0x26: case 0x28: case 0x51: case 0x56: case 0x57: case 0x58: case 0xF0:
        *range = {1, 1}; return true;
    case 0x08: case 0x49: case 0x55: case 0xF1:
        *range = {3, 3}; return true;
    case 0x0B: case 0x11: case 0x50:
        *range = {4, 4}; return true;
    case 0x15:
        *range = {22, 22}; return true;
    case 0x27: case 0x48:
        *range = {4, 255}; return true;
    case 0x54: case 0xD4:
        *range = {5, 5}; return true;
    default:
        return false;
    }
}

void Put16(std::vector<uint8_t>& v, int32_t x)
{
    v.push_back(uint8_t((x >> 8) & 0xFF));
    v.push_back(uint8_t(x & 0xFF));
}

void Put32(std::vector<uint8_t>& v, int32_t x)
{
    const uint32_t u = uint32_t(x);
    v.push_back(uint8_t(u >> 24));
    v.push_back(uint8_t(u >> 16));
    v.push_back(uint8_t(u >> 8));
    v.push_back(uint8_t(u));
}

void PutText(std::vector<uint8_t>& v, const char* text, size_t width)
{
    const size_t n = std::min(std::strlen(text), width);
    v.insert(v.end(), text, text + n);
    v.insert(v.end(), width - n, 0); // short fields end in zero bytes
}

bool IsDataCode(uint8_t code) { return code == 0x01 || code == 0x06 || code == 0x44; }

} // namespace

void SimBench::OnRequest(const RequestFrame& frame)
{
    requests_.push_back(SimRequestRecord{nowMs_, frame.start, frame.code, frame.data});
    // The request is logged before the vanished check, so requests sent to a vanished bench still
    // appear in Requests().
    Trim();
    if (vanished_)
        return;
    // The pty hands over a request at once; on the line its last byte comes a frame's time later.
    line_.RequestHeard(nowMs_, frame.data.size());
    LengthRange range{};
    // The code byte is counted along with the data bytes. A 0x01 request with two data bytes gives
    // length 3 and matches {3,3}; with one data byte it gives 2 and is dropped silently.
    const int length = int(frame.data.size()) + 1;
    if (ExpectedLength(frame.code, &range) && (length < range.min || length > range.max))
        return;
    // The length check comes before the NAK knob, so a malformed frame of a code set to NAK still
    // gets no answer.
    auto nak = faults_.nakCode.find(frame.code);
    if (nak != faults_.nakCode.end()) {
        Nak(frame.code, nak->second);
        return;
    }
    Handle(frame);
}

void SimBench::Handle(const RequestFrame& f)
{
    const auto& d = f.data;
    const uint8_t code = f.code;
    switch (code) {
    case 0x01: case 0x06: case 0x44: case 0x40: case 0x41: case 0x42:
        HandleRate(f);
        return;
    case 0x02: // zero; zero-required clears when it has run
        StartProcess();
        zeroPending_ = true;
        Ack(code);
        return;
    case 0x03: {
        // Only the low five bits select items, and each selected item brings two data bytes. Mask
        // 0x05 has two bits set, so the frame needs 1 + 2·2 = 5 data bytes. The full mask needs 11
        // data bytes, which is the length limit of 12.
        const uint8_t mask = d[0] & 0x1F;
        int bits = 0;
        for (int b = 0; b < 5; ++b)
            bits += (mask >> b) & 1;
        if (mask == 0 || d.size() != size_t(1 + 2 * bits)) {
            Nak(code, kNakIllegalValue);
            return;
        }
        StartProcess();
        Ack(code);
        return;
    }
    case 0x04:
    case 0x51: {
        std::vector<uint8_t> v;
        // The 0x04 reply is 34 bytes of fixed-width fields; 0x51 appends four more fields, giving
        // 58.
        PutText(v, SerialNumber().c_str(), 6);
        PutText(v, "2100", 4);
        PutText(v, "HW-4410-01", 10);
        PutText(v, "C", 2);
        PutText(v, "SW-7720-05", 10);
        PutText(v, "12", 2);
        if (code == 0x51) {
            PutText(v, "CAL-118-00", 10);
            PutText(v, "03", 2);
            PutText(v, "CCL-92", 10);
            PutText(v, "01", 2);
        }
        Ack(code, v);
        return;
    }
    case 0x05: {
        const SimMeasurements m = model_.Sample();
        std::vector<uint8_t> v;
        Put16(v, m.ambientTemp);
        Put16(v, m.pef);
        Put16(v, m.adcA);
        Put16(v, m.adcB);
        Put16(v, m.pulsesPerMinute);
        Ack(code, v);
        return;
    }
    case 0x07:
    case 0x52:
        // 0 and 1 set the pump state, and 2 only reads it back.
        if (d[0] > 2) {
            Nak(code, kNakIllegalValue);
            return;
        }
        if (d[0] < 2)
            pumpState_ = d[0];
        Ack(code, {pumpState_});
        return;
    case 0x08:
        // d[0] is a mask and d[1] holds the new values. Only the masked bits change: state 1010,
        // mask 0011 and value 0001 give 1001.
        deviceState_ = uint8_t((deviceState_ & ~d[0]) | (d[1] & d[0]));
        Ack(code, {deviceState_});
        return;
    case 0x09: case 0x0A: case 0x56: case 0x57:
        if (code == 0x56)
            params_.StoreDefaults();
        if (code == 0x57)
            params_.ResetToDefaults();
        Ack(code);
        return;
    case 0x0B: case 0x58:
        StartProcess();
        Ack(code);
        return;
    case 0x11:
    case 0x50: {
        const bool ok = code == 0x11 ? (d[0] == 1 || d[0] == 2) : (d[0] == 0x08 || d[0] == 0x88);
        if (!ok) {
            Nak(code, kNakIllegalValue);
            return;
        }
        StartProcess();
        Ack(code);
        return;
    }
    case 0x12: {
        const SimMeasurements m = model_.Sample();
        std::vector<uint8_t> v;
        Put16(v, m.rawO2);
        Put32(v, m.rawNO);
        Ack(code, v);
        return;
    }
    case 0x13:
        // The top bit asks for a write of the low five bits. Without it the request is a plain
        // query.
        if (d[0] & 0x80)
            switchState_ = d[0] & 0x1F;
        Ack(code, {switchState_});
        return;
    case 0x14:
    case 0x15: {
        const int loc = d[0];
        // Locations count from 1, and userMemory_ is indexed by location directly.
        if (loc < 1 || loc > config_.userMemoryLocations) {
            Nak(code, kNakIllegalValue);
            return;
        }
        auto& cell = userMemory_[size_t(loc)];
        if (code == 0x15) {
            // A 0x15 frame is code, location and 20 bytes, so d[1..20] fill the whole cell.
            std::copy(d.begin() + 1, d.begin() + 21, cell.begin());
            Ack(code);
        } else {
            Ack(code, std::vector<uint8_t>(cell.begin(), cell.end()));
        }
        return;
    }
    case 0x16: {
        const SimMeasurements m = model_.Sample();
        std::vector<uint8_t> v;
        Put16(v, m.difPressure);
        Put16(v, m.absPressure);
        Put16(v, m.ambPressure);
        Ack(code, v);
        return;
    }
    case 0x17: {
        // Only the top two bits matter. 0x00 queries, 0x40 or 0x80 is stored as the new state, and
        // 0xC0 is refused.
        const uint8_t action = d[0] & 0xC0;
        if (action == 0xC0) {
            Nak(code, kNakIllegalValue);
            return;
        }
        if (action != 0)
            standbyState_ = action;
        Ack(code, {standbyState_});
        return;
    }
    case 0x18: {
        uint32_t sum = 0x3C5A129Eu;
        // With something written by 0x27, the reply is the 32-bit wrapping sum of every image
        // byte, sent big-endian. Otherwise it is a fixed value.
        if (!flash_.Image().empty()) {
            sum = 0;
            for (const auto& [addr, b] : flash_.Image())
                sum += b;
        }
        Ack(code, {uint8_t(sum >> 24), uint8_t(sum >> 16), uint8_t(sum >> 8), uint8_t(sum)});
        return;
    }
    case 0x25: case 0x26: case 0x27: case 0x28:
        HandleFlash(f);
        return;
    case 0x45:
        filterState_ = d[0];
        Ack(code, {filterState_});
        return;
    case 0x46:
        if (d[0] > 1) {
            Nak(code, kNakIllegalValue);
            return;
        }
        demodAlgorithm_ = d[0];
        Ack(code, {demodAlgorithm_});
        return;
    case 0x48: case 0x49: case 0x54: case 0x55:
        HandleParameter(f);
        return;
    case 0xD4:
        // Two zero bytes are a query. The third byte is always 'A', whatever was sent.
        if (d[0] != 0 || d[1] != 0)
            commandSet_ = {d[0], d[1], 'A'};
        Ack(code, std::vector<uint8_t>(commandSet_.begin(), commandSet_.end()));
        return;
    case 0xF0:
        // The Ack is made before the reset, while streams and flash state are still as they were.
        Ack(code);
        SoftReset();
        return;
    case 0xF1:
        // d[0] of 0 only reads back the mode. 1 or 2 sets it to d[1], which must be 0..7.
        if (d[0] > 2 || (d[0] != 0 && d[1] > 7)) {
            Nak(code, kNakIllegalValue);
            return;
        }
        if (d[0] != 0)
            mode_ = d[1];
        Ack(code, {mode_});
        return;
    default:
        Nak(code, kNakNotAllowed);
        return;
    }
}

void SimBench::HandleRate(const RequestFrame& f)
{
    const uint8_t code = f.code;
    const uint8_t rate = f.data[0];
    const bool data = IsDataCode(code);
    // Rate is 0, 1 or 2. Data codes carry a second byte that must be 0 or 1 and picks freon2.
    if (rate > 2 || (data && f.data[1] > 1)) {
        Nak(code, kNakIllegalValue);
        return;
    }
    Stream& s = streams_[code];
    if (data) {
        s.freon2 = f.data[1] == 1;
        // freon2_ keeps the choice of the last data-code request, whichever code it was.
        freon2_ = s.freon2;
    }
    // Only rate 2 streams; rates 0 and 1 stop any stream of this code and answer once.
    s.on = rate == 2;
    if (s.on) {
        // The first repeat is due one period after this request, and the immediate reply below is
        // the first frame.
        s.nextDueMs = nowMs_ + config_.replyPeriodMs;
        if (config_.lineRate && line_.FreeAtMs() > double(nowMs_))
            return; // the line is busy with the stream: the first reply follows when it is free
    }
    SendData(code);
}

void SimBench::HandleParameter(const RequestFrame& f)
{
    const auto& d = f.data;
    const uint8_t code = f.code;
    // The count goes up before the silence check, so silenced requests are still counted. With
    // silentFromParamRequest = 3, the first two are answered and none after that.
    ++paramRequests_;
    if (faults_.silentFromParamRequest > 0 && paramRequests_ >= faults_.silentFromParamRequest)
        return;
    size_t at = 0;
    // A 0x54 frame carries a two-byte access code ahead of the two-byte parameter number, which is
    // why its length is 5 and the others' is 3 or more.
    if (code == 0x54) {
        const uint16_t access = uint16_t((d[0] << 8) | d[1]);
        if (access != kStoreAccessCode) {
            Nak(code, kNakInvalidPassword);
            return;
        }
        at = 2;
    }
    const int number = (d[at] << 8) | d[at + 1];
    if (!SimParameterStore::Valid(number)) {
        Nak(code, kNakInvalidParameter);
        return;
    }
    // Checks run in this order: access code, parameter validity, then the per-parameter NAK knob.
    auto refused = faults_.nakParameter.find(number);
    if (refused != faults_.nakParameter.end()) {
        Nak(code, refused->second);
        return;
    }
    switch (code) {
    case 0x49: {
        const std::string& text = params_.Ram(number);
        // The text reply is cut to 255 bytes.
        Ack(code, std::vector<uint8_t>(text.begin(), text.begin() + long(std::min<size_t>(text.size(), 255))));
        return;
    }
    case 0x48: {
        auto begin = d.begin() + 2;
        // The text runs from after the number up to the first zero byte, or to the frame end if
        // there is none.
        auto end = std::find(begin, d.end(), uint8_t(0)); // the text ends at its zero byte
        const uint8_t refusal = params_.CheckWrite(number, std::string(begin, end));
        if (refusal != 0) {
            Nak(code, refusal);
            return;
        }
        params_.Write(number, std::string(begin, end));
        Ack(code);
        return;
    }
    case 0x54:
        params_.Store(number);
        Ack(code);
        return;
    default: // 0x55
        params_.Load(number);
        Ack(code);
        return;
    }
}

void SimBench::HandleFlash(const RequestFrame& f)
{
    const auto& d = f.data;
    switch (f.code) {
    case 0x25: AnswerFlash(f.code, flash_.StartBoot()); return;
    case 0x26: AnswerFlash(f.code, flash_.Erase()); return;
    case 0x27: {
        // The address is 24-bit big-endian. The rest of the frame is the data, which may be empty,
        // since a length of 4 leaves exactly the three address bytes.
        const uint32_t addr = (uint32_t(d[0]) << 16) | (uint32_t(d[1]) << 8) | d[2];
        AnswerFlash(f.code, flash_.Write(addr, d.data() + 3, d.size() - 3));
        return;
    }
    // The only code left here is 0x28.
    default: AnswerFlash(f.code, flash_.EndDownload()); return;
    }
}

void SimBench::AnswerFlash(uint8_t code, const SimFlash::Answer& a)
{
    switch (a.What) {
    case SimFlash::Answer::Nak: Nak(code, a.Reason); return;
    // Drop sends nothing at all, neither ACK nor NAK.
    case SimFlash::Answer::Drop: return;
    case SimFlash::Answer::Corrupt:
        // The corruptNext knob goes up by one before the Ack is made, so this Ack falls under it.
        ++faults_.corruptNext;
        Ack(code);
        return;
    case SimFlash::Answer::Ack: Ack(code); return;
    }
}

void SimBench::SoftReset()
{
    // Streams are switched off but their entries stay in streams_. Pump, switch, standby, filter,
    // mode and user memory keep their values.
    for (auto& [c, s] : streams_)
        s.on = false;
    processUntilMs_ = -1;
    zeroPending_ = false;
    flash_.Reset();
    rawIrPhase_ = 0;
    params_.LoadAll();
}

std::vector<uint8_t> SimBench::DataStatusBytes(const SimMeasurements& m, const std::array<uint8_t, 16>& st) const
{
    // This block is 16 bytes: four status bytes, then CO2, NH3, a 32-bit freon value, O2 and NO.
    std::vector<uint8_t> v(st.begin(), st.begin() + 4);
    Put16(v, m.co2);
    Put16(v, m.nh3);
    Put32(v, m.freon);
    Put16(v, m.o2);
    Put16(v, m.no);
    return v;
}

void SimBench::SendData(uint8_t code)
{
    // The NAK storm hits only codes that are streaming, so a one-shot request still gets its data.
    if (faults_.nakStreamReason >= 0 && Streaming(code)) {
        Nak(code, uint8_t(faults_.nakStreamReason));
        return;
    }
    if (code == 0x40 || code == 0x42) {
        // Raw IR comes in four phases, sent in turn. Each frame is the phase byte plus 25 samples
        // × 4 channels × 2 bytes = 201 bytes. Phase p carries sample indices p·25 to p·25+24, so
        // four frames cover indices 0..99.
        const int phase = rawIrPhase_ % 4;
        rawIrPhase_ = (rawIrPhase_ + 1) % 4;
        std::vector<uint8_t> v;
        v.reserve(201);
        v.push_back(uint8_t(phase));
        for (int s = 0; s < 25; ++s)
            for (int c = 0; c < 4; ++c)
                Put16(v, model_.RawIrSample(phase * 25 + s, c, code == 0x42));
        // Raw IR frames go out without a reading, so they never enter Readings() or OnReading.
        Emit(kAck, code, v, nullptr);
        return;
    }
    SimReading reading;
    reading.timeMs = nowMs_;
    reading.code = code;
    reading.status = StatusBytes();
    reading.values = model_.Sample();
    const SimMeasurements& m = reading.values;
    std::vector<uint8_t> v;
    switch (code) {
    case 0x01:
        v = DataStatusBytes(m, reading.status);
        break;
    case 0x06:
        v = DataStatusBytes(m, reading.status);
        Put16(v, m.difPressure);
        Put16(v, m.absPressure);
        // The 0x06 reply is the 16-byte block plus 14 more bytes, 30 in all.
        Put16(v, m.rawO2);
        Put32(v, m.rawNO);
        Put16(v, m.ambientTemp);
        Put16(v, m.pef);
        break;
    case 0x41:
        v.assign(reading.status.begin(), reading.status.end());
        break;
    default: // 0x44
        Put16(v, m.difPressure);
        Put16(v, m.absPressure);
        Put16(v, m.detSrc);
        Put16(v, m.detCel);
        for (int16_t x : m.maxAdc)
            Put16(v, x);
        Put16(v, m.ambPressure);
        // This is a zero word between the ambient pressure and the demodulated IR values.
        Put16(v, 0);
        for (int32_t x : m.demodIR)
            Put32(v, x);
        for (int16_t x : m.minAdc)
            Put16(v, x);
        Put16(v, m.rawO2);
        Put32(v, m.rawNO);
        for (int16_t x : m.detTemp)
            Put16(v, x);
        Put16(v, m.co2);
        Put16(v, m.nh3);
        Put32(v, m.freon);
        Put16(v, m.o2);
        Put16(v, m.no);
        v.insert(v.end(), reading.status.begin(), reading.status.end());
        break;
    }
    // The reading goes along with the frame so it can be logged as a data reading.
    Emit(kAck, code, v, &reading);
}

} // namespace sim
