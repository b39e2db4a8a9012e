/*
 * Turns a bench's raw status bytes into display texts and colours for two windows, and holds the
 * layout tables those windows build their fields from. The status-screen tables give each group's
 * caption and its rows' labels and field names. DecodeStatusScreen reads Status[0] to Status[3] at
 * fixed bit positions and emits one FieldText per field name. The engineering tables carry each
 * row's byte and bit, so DecodeEngineeringStatus only walks them in order. Entries reach widgets
 * by field name, so a table's field name and the decoder's must agree.
 */
#include "ui/commands/status_decode.h"

namespace StatusDecode {
namespace {

constexpr StatusRow kSystemRows[] = {
    {"Operating Mode", "OperationModeEdit"},
    {"Zero Required", "ZeroRequiredEdit"},
    {"Proc In Prog", "ProcInProgressEdit"},
    {"Pump On / Off", "PumpOnOffEdit"},
    {"Freon", "HcPropaneEdit"},
};
// The NH3 row's third value marks it hidden, but the decoder still emits COEdit, so its field is
// built and filled without being shown.
constexpr StatusRow kDataRows[] = {
    {"CO2", "CO2Edit"},
    {"NH3", "COEdit", true},
    {"Freon", "HCEdit"},
    {"O2", "O2Edit"},
    {"NO", "NOXEdit"},
    {"Sample Temp Err", "SampleTempErrEdit"},
};
// Order matters: DecodeStatusScreen gives the first row bit 7 of Status[3] and each next row one
// bit lower, so Leak Check reads bit 0.
constexpr StatusRow kProblemRows[] = {
    {"Pump In Flow", "PumpInFlowEdit"},     {"New NO Sensor", "NewNOSensorEdit"},
    {"New O2 Sensor", "NewO2SensorEdit"},   {"IR Signal Lost", "IRSignalLostEdit"},
    {"Pump Out Flow", "PumpOutFlowEdit"},   {"Amb Temp Range", "AmbTempRangeEdit"},
    {"Pump Low Flow", "PumpLowFlowEdit"},   {"Leak Check", "LeakCheckEdit"},
};
constexpr StatusGroup kStatusGroups[] = {
    {"SystemStatus", "System Status", kSystemRows},
    {"GroupBox3", "Data Status 1, 2", kDataRows},
    {"GroupBox11", "Problem Status", kProblemRows},
};

// Bit 0 is the least significant, so Bit(0x20, 5) is true.
bool Bit(uint8_t byte, int bit) { return (byte >> bit) & 1; }

FieldText Flag(std::string_view field, bool set) { return {field, std::string(FlagText(set)), set ? Tone::Red : Tone::Green}; }

// The code is a 2-bit channel state; only 0 (Valid) is green, and every fault code is red.
FieldText Channel(std::string_view field, unsigned code)
{
    return {field, std::string(ChannelValidityText(code)), code == 0 ? Tone::Green : Tone::Red};
}

// Status[7] rows 4 and 5 continue the byte's descending bits, so "Low Pump
// Flow Fail" (bit 4) is not a mere copy of "Gas Leak" (bit 3).
constexpr EngineeringRow kStartUpRows[] = {
    {"StUpGain", "StUpGainEdit", 4, 7}, {"StUpRAM", "StUpRAMEdit", 4, 6},   {"StUpROM", "StUpROMEdit", 4, 5},
    {"StUpFLASH", "StUpFLASHEdit", 4, 4}, {"SelfTest", "SelfTestEdit", 4, 3},
};
constexpr EngineeringRow kListTimingRows[] = {
    {"NoMoreLists", "NoMoreListsEdit", 5, 7}, {"NoEndOfList", "NoEndOfListEdit", 5, 6},
    {"EOCNotReady", "EOCNotReadyEdit", 5, 5}, {"ADTiming", "ADTimingEdit", 5, 4},
    {"EOCTimeout", "EOCTimeoutEdit", 5, 3},   {"EOCFail", "EOCFailEdit", 5, 2},
    {"QSMADTime", "QSMADTimeoutEdit", 5, 1},  {"Dispatched", "AlreadyDispatchedEdit", 5, 0},
};
constexpr EngineeringRow kProcessingGainRows[] = {
    {"ProcTooLong", "ProcessingTooLongEdit", 6, 7},  {"IRSignalLost", "IRSignalLostEdit", 6, 6},
    {"GainSetFailCO2", "GainSetFailCO2Edit", 6, 5},  {"GainSetFailNH3", "GainSetFailCOEdit", 6, 4},
    {"GainSetFailFreon", "GainSetFailHCEdit", 6, 3}, {"GainSetFailREF", "GainSetFailREFEdit", 6, 2},
};
constexpr EngineeringRow kLampPumpLeakRows[] = {
    {"Lamp Problem", "LampProblemEdit", 7, 7},
    {"Pump In Flow Fail", "PumpInFlowFailEdit", 7, 6},
    {"Pump Out Flow Fail", "PumpOutFlowFailEdit", 7, 5},
    {"Low Pump Flow Fail", "LowPumpFlowFailEdit", 7, 4},
    {"Gas Leak", "GasLeakEdit", 7, 3},
};
constexpr EngineeringRow kTemperatureRows[] = {
    {"Ambient Temp", "AmbientTempEdit", 8, 7}, {"Sample Temp", "SampleTempEdit", 8, 6},
    {"Source Temp", "SourceTempEdit", 8, 5},   {"DetectorTemp", "DetectorTempEdit", 8, 4},
    {"Temp NO", "TempNOEdit", 8, 0},
};
constexpr EngineeringRow kAdChannelRows[] = {
    {"ADCO2", "ADCO2Edit", 9, 7}, {"ADNH3", "ADCOEdit", 9, 6}, {"ADFreon", "ADHCEdit", 9, 5}, {"ADREF", "ADREFEdit", 9, 4},
};
constexpr EngineeringRow kBubbleRows[] = {
    {"Bubble CO2 Err", "BubbleCO2Edit", 10, 7},
    {"Bubble NH3 Err", "BubbleCOEdit", 10, 6},
    {"Bubble Freon Err", "BubbleHCEdit", 10, 5},
    {"Bubble REF Err", "BubbleREFEdit", 10, 4},
};
constexpr EngineeringRow kInvalidRows[] = {
    {"Invalid CO2", "InvalidCO2Edit", 11, 7}, {"Invalid NH3", "InvalidCOEdit", 11, 6},
    {"Invalid Freon", "InvalidHCEdit", 11, 5}, {"Invalid O2", "InvalidO2Edit", 11, 4},
    {"Invalid NO", "InvalidNOEdit", 11, 3},
};
constexpr EngineeringRow kZeroFailRows[] = {
    {"ZeroFail CO2", "ZeroFailCO2Edit", 12, 7}, {"ZeroFail NH3", "ZeroFailCOEdit", 12, 6},
    {"ZeroFail Freon", "ZeroFailHCEdit", 12, 5}, {"ZeroFail O2", "ZeroFailO2Edit", 12, 4},
    {"ZeroFail NO", "ZeroFailNOEdit", 12, 3},
};
constexpr EngineeringRow kSpanFailRows[] = {
    {"SpanFail CO2", "SpanFailCO2Edit", 13, 7}, {"SpanFail NH3", "SpanFailCOEdit", 13, 6},
    {"SpanFail Freon", "SpanFailHCEdit", 13, 5}, {"SpanFail O2", "SpanFailO2Edit", 13, 4},
    {"SpanFail NO", "SpanFailNOEdit", 13, 3},
};
constexpr EngineeringRow kTransmitPumpLampRows[] = {
    {"ContTrans", "ContTransEdit", 14, 7},
    {"PumpState", "PumpStateEdit", 14, 5, RowKind::PumpState},
    {"Lamp", "LampEdit", 14, 4},
};
constexpr EngineeringRow kFlashRows[] = {
    {"Flash Erase Fail", "FlashEraseFailedEdit", 15, 7},
    {"Flash Write Fail", "FlashWriteFailEdit", 15, 6},
    {"Flash Param Err", "FlashParamErrEdit", 15, 0},
};
// The groups keep their form names (EStat1..EStat12) as object names; the tables are named for
// the status byte they read, Status[4] to Status[15].
constexpr EngineeringGroup kEngineeringGroups[] = {
    {"EStat1", 0, kStartUpRows},          {"EStat2", 0, kListTimingRows},  {"EStat3", 0, kProcessingGainRows},
    {"EStat4", 1, kLampPumpLeakRows},     {"EStat5", 1, kTemperatureRows}, {"EStat6", 1, kAdChannelRows},
    {"EStat7", 1, kBubbleRows},           {"EStat8", 2, kInvalidRows},     {"EStat9", 2, kZeroFailRows},
    {"EStat10", 2, kSpanFailRows},        {"EStat11", 2, kTransmitPumpLampRows}, {"EStat12", 2, kFlashRows},
};

} // namespace

// The spans view namespace-scope constexpr arrays, which have static storage, so the spans stay
// valid for the whole program.
std::span<const StatusGroup> StatusScreenGroups() { return kStatusGroups; }
std::span<const EngineeringGroup> EngineeringGroups() { return kEngineeringGroups; }

std::string_view ChannelValidityText(unsigned code)
{
    static constexpr std::string_view kTexts[] = {"Valid", "Invalid", "Span Fail", "Zero Fail"};
    // Masking keeps any code inside the four texts, so callers may pass unmasked values; 5, for
    // example, gives "Invalid".
    return kTexts[code & 3];
}

std::string_view FlagText(bool set) { return set ? " Check " : " OK "; }

// Entries come out in table order: system fields, then data fields, then problem flags.
std::vector<FieldText> DecodeStatusScreen(const StatusBytes& s)
{
    static constexpr std::string_view kModes[] = {" Normal ", " Startup ", "Standby", "System Fault"};
    // The top two bits pick the mode. For example, 0xA0 gives mode 2, Standby, which is shown red
    // like System Fault; the same byte also sets bit 5, Zero Required.
    const unsigned mode = s[0] >> 6;
    const bool zero = Bit(s[0], 5), proc = Bit(s[0], 4), pump = Bit(s[0], 1);
    const bool sampleTemp = Bit(s[2], 5);

    // The pump field turns green when bit 1 is set (ON), the reverse of the fault fields. Freon is
    // always green and only switches between FREON1 and FREON2. Status[1] packs four 2-bit codes,
    // from CO2 in bits 7-6 down to O2 in bits 1-0, and NO's code sits in the top two bits of
    // Status[2].
    std::vector<FieldText> out = {
        {"OperationModeEdit", std::string(kModes[mode]), mode >= 2 ? Tone::Red : Tone::Green},
        {"ZeroRequiredEdit", zero ? "Required" : "Not Required", zero ? Tone::Red : Tone::Green},
        {"ProcInProgressEdit", proc ? "In Progress" : "Not In Progress", proc ? Tone::Red : Tone::Green},
        {"PumpOnOffEdit", pump ? "ON" : "OFF", pump ? Tone::Green : Tone::Red},
        {"HcPropaneEdit", Bit(s[0], 0) ? "FREON2" : "FREON1", Tone::Green},
        Channel("CO2Edit", s[1] >> 6),
        Channel("COEdit", (s[1] >> 4) & 3),
        Channel("HCEdit", (s[1] >> 2) & 3),
        Channel("O2Edit", s[1] & 3),
        Channel("NOXEdit", s[2] >> 6),
        {"SampleTempErrEdit", sampleTemp ? "Check" : "OK", sampleTemp ? Tone::Red : Tone::Green},
    };
    for (const StatusRow& row : kProblemRows) {
        // The row's index in kProblemRows gives its bit, index 0 reading bit 7 and index 7 reading
        // bit 0, so s[3] = 0x81 flags Pump In Flow and Leak Check.
        const int bit = 7 - int(&row - kProblemRows);
        out.push_back(Flag(row.Field, Bit(s[3], bit)));
    }
    return out;
}

std::vector<FieldText> DecodeEngineeringStatus(const StatusBytes& s)
{
    // Indexed by the 2-bit pump state; there is no text for 3.
    static constexpr std::string_view kPump[] = {" Off ", " On ", " Purge "};
    std::vector<FieldText> out;
    // Entries come out group by group in table order, one for each flag row.
    for (const EngineeringGroup& g : kEngineeringGroups) {
        for (const EngineeringRow& r : g.Rows) {
            // Flag rows read one bit. The pump-state row reads two bits starting at r.Bit, so byte
            // 14 bit 5 takes its state from bits 6 and 5.
            if (r.Kind == RowKind::Flag) {
                out.push_back(Flag(r.Field, Bit(s[r.Byte], r.Bit)));
            } else {
                // For s[14] = 0x40 this gives 2, " Purge ".
                const unsigned v = (s[r.Byte] >> r.Bit) & 3;
                // For a value of 3 no entry is emitted, so that field receives no new text from
                // this decode.
                if (v < 3)
                    out.push_back({r.Field, std::string(kPump[v]), Tone::Green});
            }
        }
    }
    return out;
}

} // namespace StatusDecode
