/*
 * Lays out bench data as a grid and fills it one row per data reply. Rebuild gives each shown
 * group a run of columns with the benches side by side, and AddDataRow writes raw values, block
 * means and standard deviations into fixed areas of the grid. Row 0 holds captions and row 1 bench
 * labels, the mean area grows down from row 2, and the raw area sits at the bottom. Each complete
 * block, or each row without averaging, may go to the log and to Feed. Rebuild must run before
 * rows are added, since group columns start at -1 and no bench cells are written until it places
 * them.
 */
#include "rows/data_rows.h"

#include <algorithm>

#include "link/bench_record.h"
#include "link/ticks.h"
#include "rows/cell_format.h"
#include "rows/gas_values.h"
#include "rows/grid_model.h"
#include "rows/log_file.h"
#include "link/message_sink.h"

namespace {
// A group outside the switch is never shown.
bool GroupShown(const RowSettings& s, int group)
{
    switch (group) {
    case kGroupGas: return s.GasConcentration;
    case kGroupDemodIR: return s.DemodulatedIR;
    case kGroupOffset: return s.Offset;
    case kGroupDetTemp: return s.Temperatures;
    case kGroupAmbTemp: return s.AmbTemp;
    case kGroupPressures: return s.Pressures;
    case kGroupAmbPressure: return s.AmbPressure;
    case kGroupMinMaxADC: return s.MinMaxADC;
    case kGroupRawNoO2: return s.RawNoxO2;
    case kGroupPef: return s.Pef;
    }
    return false;
}

// Deviation format for every column except CO2 demodulated IR, which sets its own.
constexpr const char* kStdev = "%10.4f";

// Width of a cell format: the digits after '%' ("%7.2f" 7, "%8lld" 8, "%f" 0).
int FormatWidth(const char* format)
{
    int width = 0;
    // The first character after an optional '%' that is not a digit ends the width, so precision
    // never adds to it.
    for (const char* c = format[0] == '%' ? format + 1 : format; *c >= '0' && *c <= '9'; ++c)
        width = width * 10 + (*c - '0');
    return width;
}
} // namespace

// One value column of a group for the current sample: where its cells go,
// how it is summed and printed.
struct DataRows::ColumnValue {
    // RawPos is where the sample goes in the raw row and AvgPos where its mean and deviation go;
    // they differ only in the offset group.
    int RawPos = 0;
    int AvgPos = 0; // position of the mean and deviation cells
    SumKind Kind = SumKind::Integer;
    bool RawIsInt = true;
    int64_t I = 0;
    float F = 0;
    const char* RawFmt = "";
    const char* MeanFmt = "";
    const char* StdevFmt = kStdev;
};

DataRows::DataRows(std::array<BenchRecord, 4>& benches, GridModel& grid, CalendarClock clock)
    : Benches(benches), Grid(grid), Clock(std::move(clock))
{
    // The relative time column counts whole seconds from here.
    StartTime = Clock.NowSeconds();
    // Every group column starts unplaced, so no bench cells are written before Rebuild.
    for (auto& g : GroupCol)
        g.fill(-1);
}

void DataRows::RecountActive()
{
    // Refreshes which benches count as open from the port ticks without touching the column
    // layout; First stays as Rebuild set it.
    Last = 0;
    Active = 0;
    for (int b = 0; b < 4; ++b) {
        Open[b] = Settings.PortOpen[b];
        if (Settings.PortOpen[b]) {
            Last = b;
            ++Active;
        }
    }
}

int DataRows::RowMaker() const { return RowMakerAt(Ticks::NowMs()); }

bool DataRows::Answering(int b) const { return AnsweringAt(b, Ticks::NowMs()); }

bool DataRows::Heard(int b, int64_t nowMs) const
{
    const BenchRecord& bench = Benches[b];
    // A bench must be in the layout, have its port open and not have timed out before its pacing
    // is looked at.
    if (!Open[b] || !Settings.PortOpen[b] || bench.DataTimedOut)
        return false;
    // Past its pace it is silent unless a reply is on its way (the port is asked only then).
    return !bench.DataPacing.Silent(nowMs, false) || bench.AnswerInProgress();
}

int DataRows::RowMakerAt(int64_t nowMs) const
{
    // Scanning down from bench 4, the highest-numbered bench that is heard makes the rows; -1 when
    // none is.
    for (int b = 3; b >= 0; --b)
        if (Heard(b, nowMs))
            return b;
    return -1;
}

// Heard is not enough: without data since the last request the bench gets blanks.
bool DataRows::AnsweringAt(int b, int64_t nowMs) const { return Benches[b].DataSinceRequest && Heard(b, nowMs); }

void DataRows::OffsetButton(bool offsetTicked)
{
    Offsets.OffsetOn = offsetTicked;
    // Ticking asks for a new reference on all four benches from their next demodulated IR values;
    // unticking cancels pending captures but keeps old references, which go unused while OffsetOn
    // is false.
    Offsets.CaptureRequested.fill(offsetTicked);
}

void DataRows::RebuildHeader(int visibleRows) { Rebuild(Settings.PortOpen, visibleRows); }

// Uses the benches of the current layout instead of the port ticks, so a port that closed keeps
// its columns.
void DataRows::RebuildKeepingBenches(int visibleRows) { Rebuild(InLayout, visibleRows); }

void DataRows::Rebuild(std::array<bool, 4> benches, int visibleRows)
{
    const RowSettings& s = Settings;
    Columns = 0;
    Active = 0;
    First = -1;
    Last = 0;
    SilentInBlock.fill(false);
    InLayout = benches;
    for (int b = 0; b < 4; ++b) {
        Open[b] = benches[b];
        // A closed port delivers nothing: whatever its record holds is no value of this run.
        if (!s.PortOpen[b])
            Benches[b].DataSinceRequest = false;
        if (benches[b]) {
            if (First < 0)
                First = b;
            Last = b;
            ++Active;
        }
    }
    // Out-of-range settings are pulled in: the averaging mode to 0..2, a negative block size to 0.
    Mode = std::clamp(s.AveragingMode, 0, 2);
    PerBlock = std::max(s.SamplesPerBlock, 0);

    GridRows = std::max(visibleRows - 1, kMinRows);

    RawRowCount = std::min(PerBlock, kMaxRawRows);
    // RawCursor sits one row above the raw area, so the first sample's increment lands on its top
    // row; GridRows 19 with RawRowCount 5 gives raw rows 14 to 18 and RawCursor 13.
    RawCursor = GridRows - 1 - RawRowCount;
    // With deviations shown or manual accept, the row above the raw area is kept for them (12 in
    // that example); otherwise the deviation row is the raw area's first.
    StdevCursor = (s.ManualAccept || Mode == kAverageMeanStdev) ? GridRows - 2 - RawRowCount : GridRows - RawRowCount;
    MeanCursor = 1;
    Samples = 0;

    // The width of the layout is known before any cell is written.
    int used = (s.AcceptCount ? 1 : 0) + (s.TimeStamp ? 1 : 0) + (s.RelativeTime ? 1 : 0);
    // With no bench in the layout there are no fixed columns either, and the grid is reset to zero
    // width.
    if (First < 0)
        used = 0;
    for (int g = 0; g < kGroupCount; ++g)
        if (GroupShown(s, g))
            used += Active * kGroupWidth[g];
    Grid.Reset(GridRows, used);

    AcceptCol = TimeCol = RelTimeCol = -1;
    int n = 0;
    for (int b = 0; b < 4; ++b) {
        if (!benches[b]) {
            for (auto& g : GroupCol)
                g[b] = -1;
            continue;
        }
        if (b == First) {
            // Accept, time and relative time come once, before the first bench's groups, not once
            // per bench.
            auto fixed = [&](bool shown, int& column, const char* header) {
                if (!shown)
                    return;
                column = Columns++;
                Grid.SetCell(column, 0, header);
            };
            fixed(s.AcceptCount, AcceptCol, "Accept");
            fixed(s.TimeStamp, TimeCol, "    Time     ");
            fixed(s.RelativeTime, RelTimeCol, "  RTime   ");
        }
        for (int g : kGroupLayoutOrder) {
            // Sums of every group are cleared, shown or not; benches outside the layout keep
            // theirs.
            for (ColumnSums& sum : Sums[b][g])
                sum.Clear();
            if (!GroupShown(s, g)) {
                GroupCol[g][b] = -1;
                continue;
            }
            const int width = kGroupWidth[g];
            int c;
            // The first bench reserves the whole run, Active*width columns, and later benches take
            // the n-th slice: with two benches and width 3 at column c they get c..c+2 and
            // c+3..c+5.
            if (b == First) {
                c = Columns;
                Columns += Active * width;
            } else {
                c = GroupCol[g][First] + n * width;
            }
            GroupCol[g][b] = c;
            for (int p = 0; p < width; ++p)
                Grid.SetCell(c + p, 0, ColumnTable()[size_t(g)].Positions[size_t(p)].Caption);
            Grid.SetCell(c, 1, "  Bn " + std::to_string(b + 1));
        }
        ++n;
    }
    Grid.NotifyChanges();
}

std::string DataRows::HeaderLine() const
{
    return Grid.JoinRow(0, Columns);
}

void DataRows::ScrollMeanArea()
{
    // Starts at row 2, so captions and bench labels stay in place.
    Grid.ScrollUp(2, MeanCursor, Columns);
}

void DataRows::ScrollRawArea()
{
    Grid.ScrollUp(GridRows - RawRowCount, RawCursor, Columns);
}

// Fills out with one ColumnValue per value column of the group, from the bench's current record,
// and returns their count: at most 6, 0 for an unknown group.
int DataRows::GroupValues(int group, int bench, ColumnValue* out)
{
    const BenchRecord& bd = Benches[bench];
    auto integer = [](ColumnValue& v, int pos, int64_t value, const char* raw, const char* mean) {
        v = ColumnValue{};
        v.RawPos = v.AvgPos = pos;
        v.I = value;
        v.RawFmt = raw;
        v.MeanFmt = mean;
    };
    switch (group) {
    case kGroupDemodIR: {
        const auto d = bd.GetDemodIR();
        integer(out[0], 0, d[kCO2], "%8lld", "%8lld");
        out[0].StdevFmt = "%f";
        integer(out[1], 1, d[kFreon], "%8lld", "%8lld");
        integer(out[2], 2, d[kRef], "%8lld", "%8lld");
        return 3;
    }
    case kGroupOffset: {
        const auto d = bd.GetDemodIR();
        const std::array<int32_t, 3> raw = {d[kCO2], d[kFreon], d[kRef]};
        // Raw offsets sit at positions 0, 2 and 3 of the group while their means and deviations go
        // to 0, 1 and 2.
        static constexpr int kRawPos[3] = {0, 2, 3};
        for (int k = 0; k < 3; ++k) {
            int64_t value = 0;
            // Without OffsetOn and a captured reference the value is 0, not the raw reading.
            if (Offsets.OffsetOn && Offsets.ReferenceValid[bench])
                value = OffsetValue(raw[k], Offsets.Reference[bench][k]);
            integer(out[k], k, value, "%7lld", "%7lld");
            out[k].RawPos = kRawPos[k];
        }
        return 3;
    }
    case kGroupGas: {
        const GasConcentrations g = bd.GetGasData();
        auto single = [](ColumnValue& v, int pos, float f, const char* raw, const char* mean) {
            v = ColumnValue{};
            v.RawPos = v.AvgPos = pos;
            v.Kind = SumKind::Single;
            v.RawIsInt = false;
            v.F = f;
            v.RawFmt = raw;
            v.MeanFmt = mean;
        };
        const GasValues gas = GasValuesOf(g, Settings.HCDivisor100);
        single(out[0], 0, gas.CO2, "%7.2f", "%7.2f");
        // A whole-number Freon prints its raw integer with no decimals, while the float is still
        // what is summed.
        if (!gas.FreonWhole) {
            single(out[1], 1, gas.Freon, "%9.2f", "%9.2f");
        } else {
            single(out[1], 1, gas.Freon, "%9lld", "%9.0f");
            out[1].RawIsInt = true;
            out[1].I = g.Freon;
        }
        single(out[2], 2, gas.O2, "%7.2f", "%7.2f");
        // NO likewise prints its raw integer but its mean is the float value with two decimals.
        single(out[3], 3, gas.NO, "%6lld", "%7.2f");
        out[3].RawIsInt = true;
        out[3].I = g.NO;
        return 4;
    }
    case kGroupMinMaxADC: {
        const auto mn = bd.GetMinAdc();
        const auto mx = bd.GetMaxAdc();
        integer(out[0], 0, mn[kCO2], "%8lld", "%8lld");
        integer(out[1], 1, mx[kCO2], "%8lld", "%8lld");
        integer(out[2], 2, mn[kFreon], "%8lld", "%8lld");
        integer(out[3], 3, mx[kFreon], "%8lld", "%8lld");
        integer(out[4], 4, mn[kRef], "%8lld", "%8lld");
        integer(out[5], 5, mx[kRef], "%8lld", "%8lld");
        return 6;
    }
    case kGroupDetTemp: {
        const PressureReadings p = bd.GetPressureData();
        integer(out[0], 0, TruncToInt16(p.DetCel), "%6lld", "%6lld");
        integer(out[1], 1, TruncToInt16(p.DetSrc), "%6lld", "%6lld");
        integer(out[2], 2, bd.GetDetTemp()[2], "%6lld", "%6lld");
        return 3;
    }
    case kGroupAmbTemp:
    case kGroupPef: {
        const ServiceReadings sd = bd.GetServiceData();
        ColumnValue& v = out[0];
        v = ColumnValue{};
        v.Kind = SumKind::Double;
        v.RawIsInt = false;
        v.F = group == kGroupPef ? sd.Pef : sd.AmbientTemp;
        v.RawFmt = v.MeanFmt = group == kGroupPef ? "%6.3f" : "%6.1f";
        return 1;
    }
    case kGroupPressures: {
        const PressureReadings p = bd.GetPressureData();
        integer(out[0], 0, TruncToInt16(p.AbsPressure), "%6lld", "%6lld");
        integer(out[1], 1, TruncToInt16(p.DifPressure), "%6lld", "%6lld");
        return 2;
    }
    case kGroupAmbPressure:
        integer(out[0], 0, TruncToInt16(bd.GetPressureData().AmbPressure), "%6lld", "%6lld");
        return 1;
    case kGroupRawNoO2: {
        const ServiceReadings sd = bd.GetServiceData();
        integer(out[0], 0, sd.RawNO, "%6lld", "%6lld");
        integer(out[1], 1, sd.RawO2, "%6lld", "%6lld");
        return 2;
    }
    }
    return 0;
}

void DataRows::WriteFixedCells(int row, bool complete)
{
    if (AcceptCol >= 0)
        FormatInteger(Grid.CellRef(AcceptCol, row), "%6lld", AcceptCounter);
    if (TimeCol >= 0 || RelTimeCol >= 0) {
        const int64_t now = Clock.NowSeconds();
        if (TimeCol >= 0) {
            // The long time text is rebuilt only when the second changes; rows within one second
            // reuse it.
            if (now != CachedTimeSecond) {
                CachedTimeSecond = now;
                CachedTimeText = Clock.LongTime(now) + "  ";
            }
            Grid.CellRef(TimeCol, row) = CachedTimeText;
        }
        if (RelTimeCol >= 0)
            FormatInteger(Grid.CellRef(RelTimeCol, row), "%10lld", static_cast<long long>(now - StartTime));
    }
    if (!complete)
        return;
    // On a complete block the fixed cells are copied to the mean row, and in mean-and-deviation
    // mode to the deviation row, so those rows carry their own count and time.
    for (int col : {AcceptCol, TimeCol, RelTimeCol}) {
        if (col < 0)
            continue;
        Grid.CellRef(col, MeanCursor) = Grid.Cell(col, row);
        if (Mode == kAverageMeanStdev)
            Grid.CellRef(col, StdevCursor) = Grid.Cell(col, row);
    }
}

void DataRows::WriteBench(int b, int row, bool complete, int n)
{
    const bool averaging = Mode != kAverageNone;
    ColumnValue values[6];
    for (int g : kGroupLayoutOrder) {
        const int c = GroupCol[g][b];
        if (c < 0)
            continue;
        const int count = GroupValues(g, b, values);
        auto& sums = Sums[b][g];
        // Only integer columns fill means, and only on a complete averaged block; the offset
        // capture below reads the first three.
        int64_t means[6] = {};
        for (int i = 0; i < count; ++i) {
            const ColumnValue& v = values[i];
            std::string& cell = Grid.CellRef(c + v.RawPos, row);
            if (v.RawIsInt)
                FormatInteger(cell, v.RawFmt, static_cast<long long>(v.I));
            else
                FormatCell(cell, v.RawFmt, static_cast<double>(v.F));
            switch (v.Kind) {
            case SumKind::Integer: sums[i].AddInteger(v.I); break;
            case SumKind::Single: sums[i].AddSingle(v.F); break;
            case SumKind::Double: sums[i].AddDouble(v.F); break;
            }
            // Every sample is summed; only the row that completes an averaged block writes means
            // and deviations.
            if (!(complete && averaging))
                continue;
            std::string& mean = Grid.CellRef(c + v.AvgPos, MeanCursor);
            if (v.Kind == SumKind::Integer) {
                means[i] = sums[i].IntegerMean(n);
                FormatInteger(mean, v.MeanFmt, static_cast<long long>(means[i]));
            } else {
                FormatCell(mean, v.MeanFmt, sums[i].FloatMean(v.Kind, n));
            }
            if (Mode == kAverageMeanStdev)
                FormatCell(Grid.CellRef(c + v.AvgPos, StdevCursor), v.StdevFmt, sums[i].StandardDeviation(v.Kind, n));
        }
        // A requested reference is taken from the block's means when averaging, or from the sample
        // itself without averaging; while a block is still filling, the request waits.
        if (g == kGroupDemodIR && Offsets.CaptureRequested[b] && (complete || !averaging)) {
            for (int k = 0; k < 3; ++k)
                Offsets.Reference[b][k] = static_cast<int32_t>(averaging ? means[k] : values[k].I);
            Offsets.CaptureRequested[b] = false;
            Offsets.ReferenceValid[b] = true;
        }
        // Sums restart after a written block, so the next mean covers only its own samples.
        if (complete && averaging)
            for (ColumnSums& s : sums)
                s.Clear();
    }
}

void DataRows::BlankBench(int b, int row, CellKind kind)
{
    // Blanks as wide as the values would be: the benches after it keep their place in the line.
    ColumnValue values[6];
    for (int g : kGroupLayoutOrder) {
        const int c = GroupCol[g][b];
        if (c < 0)
            continue;
        // The whole group span is cleared first, including positions no value of this kind uses.
        for (int p = 0; p < kGroupWidth[g]; ++p)
            Grid.CellRef(c + p, row).clear();
        // Values are fetched only for their formats: "%8lld" gives 8 blanks, and the CO2
        // deviation's "%f" gives an empty cell.
        const int count = GroupValues(g, b, values);
        for (int i = 0; i < count; ++i) {
            const ColumnValue& v = values[i];
            const char* format = kind == CellKind::Raw ? v.RawFmt : kind == CellKind::Mean ? v.MeanFmt : v.StdevFmt;
            Grid.CellRef(c + (kind == CellKind::Raw ? v.RawPos : v.AvgPos), row).assign(size_t(FormatWidth(format)), ' ');
        }
    }
}

void DataRows::DropBlock(int b)
{
    // A bench silent during a block gets blank mean and deviation cells and a fresh start instead
    // of a mean over fewer samples.
    BlankBench(b, MeanCursor, CellKind::Mean);
    if (Mode == kAverageMeanStdev)
        BlankBench(b, StdevCursor, CellKind::Stdev);
    for (int g : kGroupLayoutOrder)
        for (ColumnSums& sum : Sums[b][g])
            sum.Clear();
}

void DataRows::AddDataRow()
{
    // A port lost under the layout: its record keeps the values of before the loss, which
    // must not come back as fresh when the device does.
    for (int b = 0; b < 4; ++b)
        if (Open[b] && !Settings.PortOpen[b])
            Benches[b].DataSinceRequest = false;
    // A row is made as a data reply is decoded, and the link stamped the reply's time: the latest
    // stamp is now, and no clock is read for every row.
    int64_t nowMs = 0;
    // With no stamp on any bench nowMs stays 0.
    for (const BenchRecord& bench : Benches)
        nowMs = std::max(nowMs, bench.DataPacing.LastMs());
    const int maker = RowMakerAt(nowMs);
    // Only a new reply from the row maker makes a row; newer values of other benches are shown in
    // it, and all new-data marks are dropped together.
    if (maker < 0 || maker > 3 || !NewData[size_t(maker)])
        return;
    NewData.fill(false);

    int row;
    bool complete;
    if (Mode == kAverageNone) {
        // Without averaging each row goes to the next mean-area row, scrolling once the grid's
        // last row is reached, and the deviation cursor follows it.
        if (MeanCursor >= GridRows - 1)
            ScrollMeanArea();
        else
            ++MeanCursor;
        row = MeanCursor;
        StdevCursor = MeanCursor;
        complete = false;
    } else {
        if (RawCursor >= GridRows - 1)
            ScrollRawArea();
        else
            ++RawCursor;
        row = RawCursor;
        ++Samples;
        // With PerBlock 0 every sample completes a block; with 5 the fifth does.
        complete = Samples >= PerBlock;
        if (complete) {
            // The mean cursor moves before bench cells are written, so this block's means land on
            // the new row; it stops two rows above the deviation row and scrolls from there.
            if (MeanCursor < StdevCursor - 2)
                ++MeanCursor;
            else
                ScrollMeanArea();
        }
    }

    const int n = Samples;
    for (int b = 0; b < 4; ++b) {
        // Called before the Open check, so the fixed columns are filled even when the first bench
        // has dropped out.
        if (b == First)
            WriteFixedCells(row, complete);
        if (!Open[b])
            continue;
        if (AnsweringAt(b, nowMs)) {
            // A bench that missed any row of the block is summed but not averaged, and DropBlock
            // below blanks its means.
            WriteBench(b, row, complete && !SilentInBlock[b], n);
        } else {
            // Its last values are stale or none at all, so none are shown or summed.
            SilentInBlock[b] = true;
            BlankBench(b, row, CellKind::Raw);
        }
        if (complete && SilentInBlock[b])
            DropBlock(b);
    }
    // Silence marks last one block, or one row without averaging.
    if (complete || Mode == kAverageNone)
        SilentInBlock.fill(false);

    QString message;
    if (complete || Mode == kAverageNone) {
        Samples = 0;
        if (Feed)
            PublishRows(Clock.NowSeconds());
        message = LoggingStep();
    }
    Grid.NotifyChanges();
    // Shown last: the box is modal and further rows may arrive while it is open.
    if (!message.isEmpty() && Messages)
        Messages->Show(QStringLiteral("Information"), message, IMessageSink::Icon::Information);
}

QString DataRows::LoggingStep()
{
    const RowSettings& s = Settings;
    // Nothing is logged without an open log and logging on; with manual collect a row waits for an
    // accept.
    if (!Log || !Log->IsOpen() || !s.LoggingOn || (s.ManualCollect && !AcceptRequested))
        return {};
    Grid.JoinRowInto(LineBuffer, MeanCursor, Columns);
    const bool withStdev = Mode == kAverageMeanStdev;
    if (withStdev) {
        Grid.JoinRowInto(StdevBuffer, StdevCursor, Columns);
        StdevBuffer += "    STDEV";
    }
    if (s.ManualAccept)
        Grid.CopyCells(MeanCursor, StdevCursor, Columns);

    const LogFile::RowResult result = Log->WriteRow(LineBuffer, withStdev ? &StdevBuffer : nullptr);
    // The accept count rises and the pending accept clears on every write attempt, whatever its
    // result.
    ++AcceptCounter;
    AcceptRequested = false;
    // Only a first-full or failed result gives a message, which AddDataRow shows after the grid is
    // notified.
    if (result == LogFile::RowResult::FirstFull)
        return QString::fromLatin1(kLogFileFull);
    if (result == LogFile::RowResult::Failed)
        return Log->ProblemText();
    return {};
}
