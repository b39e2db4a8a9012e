#pragma once
#include <array>

// How rows are made and logged: the columns, the averaging, the benches whose ports are open and
// the logging choices. Whoever owns the controls (the window, halyard-log's options) fills it; the
// column choice, averaging mode, samples per block and open ports take effect at RebuildHeader(),
// the rest (HC divisor, logging choices) at every row.
enum AveragingModes { kAverageNone = 0, kAverageMean = 1, kAverageMeanStdev = 2 };

struct RowSettings {
    bool TimeStamp = true;
    bool RelativeTime = false;
    bool AcceptCount = false;
    bool DemodulatedIR = false;
    bool GasConcentration = true;
    bool Offset = false;
    bool MinMaxADC = false;
    bool Temperatures = false;
    bool AmbTemp = false;
    bool Pressures = false;
    bool AmbPressure = false;
    bool RawNoxO2 = false;
    bool Pef = false;

    int AveragingMode = kAverageNone;
    int SamplesPerBlock = 4;
    bool HCDivisor100 = false;      // "HC Divisor" shows "100"
    std::array<bool, 4> PortOpen{};

    bool LoggingOn = false;         // "File Log" shows "On"
    bool ManualCollect = false;     // "Data Collect" shows "Manual"
    // Rows can be accepted one at a time (manual collection): the grid keeps room for the accepted
    // row under the means, and a logged row is shown there too.
    bool ManualAccept = false;
};
