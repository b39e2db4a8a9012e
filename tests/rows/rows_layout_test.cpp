/*
 * Checks the column and row layout that DataRows builds from its settings and open ports. Each
 * test opens benches through the fixture, which rebuilds the header, then reads back group start
 * columns, header text, grid labels and row positions. The last test shows what a rebuild clears
 * and what it keeps.
 */
#include <gtest/gtest.h>

#include "rows_fixture.h"

namespace {

using Layout = RowsFixture;

// Each test gets fresh benches, grid, rows and a temporary log folder.
struct LayoutTest : ::testing::Test, RowsFixture {};

TEST_F(LayoutTest, OneBenchTimeAndGasHeader)
{
    Open({0});
    // Time sits at column 0, followed by five gas columns; groups that are switched off report -1.
    EXPECT_EQ(rows.ColumnCount(), 6);
    EXPECT_EQ(rows.TimeColumn(), 0);
    EXPECT_EQ(rows.AcceptColumn(), -1);
    EXPECT_EQ(rows.RelTimeColumn(), -1);
    EXPECT_EQ(rows.GroupColumn(kGroupGas, 0), 1);
    EXPECT_EQ(rows.HeaderLine(), "    Time       CO2 [%]  Freon[ppm]  O2 [%]  NO [ppm]");
    // Grid row 0 holds the column labels, and row 1 holds the bench label over the first column of
    // each bench's group only. With few columns the grid still shows kShownColumns.
    EXPECT_EQ(grid.Cell(1, 1), "  Bn 1");
    EXPECT_EQ(grid.Cell(0, 1), "");
    EXPECT_EQ(grid.ColumnCount(), GridModel::kShownColumns);
}

TEST_F(LayoutTest, BenchesOneAndThreeStandSideBySide)
{
    rows.Settings.DemodulatedIR = true;
    Open({0, 2});
    EXPECT_EQ(rows.FirstActive(), 0);
    EXPECT_EQ(rows.LastActive(), 2);
    EXPECT_EQ(rows.ActiveCount(), 2);
    // Time, then Dem IR of benches 1 and 3 (4 each), then Gas (5 each).
    EXPECT_EQ(rows.GroupColumn(kGroupDemodIR, 0), 1);
    EXPECT_EQ(rows.GroupColumn(kGroupDemodIR, 2), 5);
    EXPECT_EQ(rows.GroupColumn(kGroupGas, 0), 9);
    EXPECT_EQ(rows.GroupColumn(kGroupGas, 2), 14);
    EXPECT_EQ(rows.GroupColumn(kGroupGas, 1), -1);
    // 1 + 2 * 4 + 2 * 5 = 19; bench 2 is closed and gets no columns.
    EXPECT_EQ(rows.ColumnCount(), 19);
    for (auto [col, text] : std::vector<std::pair<int, std::string>>{
             {1, "  Bn 1"}, {5, "  Bn 3"}, {9, "  Bn 1"}, {14, "  Bn 3"}, {2, ""}, {13, ""}})
        EXPECT_EQ(grid.Cell(col, 1), text) << col;
    EXPECT_EQ(grid.Cell(13, 0), ""); // fifth gas column of bench 1 is empty
    EXPECT_EQ(grid.Cell(14, 0), "  CO2 [%]");
}

TEST_F(LayoutTest, EveryGroupForFourBenchesGrowsTheGrid)
{
    RowSettings& s = rows.Settings;
    s.AcceptCount = s.RelativeTime = s.DemodulatedIR = s.Offset = s.MinMaxADC = s.Temperatures = s.AmbTemp =
        s.Pressures = s.AmbPressure = s.RawNoxO2 = s.Pef = true;
    Open({0, 1, 2, 3});
    // The group widths add to 31 per bench: 4 + 4 + 5 + 8 + 3 + 1 + 2 + 1 + 2 + 1.
    EXPECT_EQ(rows.ColumnCount(), 3 + 4 * 31);
    EXPECT_EQ(grid.ColumnCount(), rows.ColumnCount()); // beyond 64: shown, not dropped
    EXPECT_EQ(rows.AcceptColumn(), 0);
    EXPECT_EQ(rows.TimeColumn(), 1);
    EXPECT_EQ(rows.RelTimeColumn(), 2);
    // Layout order: DemIR, Offset, Gas, ADC, DetTemp, AmbTemp, Pressures, AmbP, RawNO/O2, PEF.
    const std::vector<std::pair<int, int>> firstColumns = {
        {kGroupDemodIR, 3}, {kGroupOffset, 19}, {kGroupGas, 35}, {kGroupMinMaxADC, 55}, {kGroupDetTemp, 87},
        {kGroupAmbTemp, 99}, {kGroupPressures, 103}, {kGroupAmbPressure, 111}, {kGroupRawNoO2, 115},
        {kGroupPef, 123}};
    // Each group starts after four benches of the previous group: Offset at 3 + 4 * 4 = 19, and
    // Gas at 19 + 16 = 35.
    for (auto [g, c] : firstColumns) {
        SCOPED_TRACE(g);
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(rows.GroupColumn(g, b), c + b * kGroupWidth[g]);
    }
    EXPECT_EQ(rows.HeaderLine().substr(0, 37), "Accept    Time       RTime   Dem CO2 ");
    // Column 126 is 123 + 3 * 1, the PEF column of bench 4; column 57 is 55 + 2, the third ADC
    // column of bench 1.
    EXPECT_EQ(grid.Cell(126, 0), "  PEF ");
    EXPECT_EQ(grid.Cell(126, 1), "  Bn 4");
    EXPECT_EQ(grid.Cell(57, 0), " Min Freon ");
    EXPECT_EQ(grid.Cell(89, 0), "Det Freon");
}

TEST_F(LayoutTest, NoOpenBenchGivesNoColumns)
{
    Open({});
    EXPECT_EQ(rows.ColumnCount(), 0);
    EXPECT_EQ(rows.FirstActive(), -1);
    // With nothing open the header is empty, yet the log still receives a line holding one space.
    EXPECT_EQ(rows.LastActive(), 0);
    EXPECT_EQ(rows.HeaderLine(), "");
    StartLogging();
    log.WriteHeaderLine(rows.HeaderLine());
    EXPECT_EQ(LogLines().back(), " ");
}

TEST_F(LayoutTest, RowAreaLayout)
{
    struct Case {
        const char* name;
        int visible, mode, perBlock;
        bool accept;
        int r, rawRows, rawRow, stdevRow;
    };
    // The raw area holds min(samples per block, 8) rows, or none for zero or negative, and ends
    // just above the last row. So RawRow = R - 1 - RawRows, for example 14 - 1 - 4 = 9. The stdev
    // row is one above the raw row in mode 2 or with manual accept, and one below it otherwise.
    const std::vector<Case> cases = {
        {"12 rows shown is the 14-row minimum", 12, 0, 4, false, 14, 4, 9, 10},
        {"37 rows shown", 37, 1, 4, false, 36, 4, 31, 32},
        {"mean+stdev", 12, 2, 4, false, 14, 4, 9, 8},
        {"manual collection", 12, 1, 4, true, 14, 4, 9, 8},
        {"raw area at most 8 rows", 12, 1, 20, false, 14, 8, 5, 6},
        {"zero samples per block", 12, 2, 0, false, 14, 0, 13, 12},
        {"negative samples per block", 12, 1, -3, false, 14, 0, 13, 14},
    };
    // The same fixture serves every case; each Open rebuilds, resetting the mean row to 1 and the
    // sample count to 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        visibleRows = c.visible;
        rows.Settings.AveragingMode = c.mode;
        rows.Settings.SamplesPerBlock = c.perBlock;
        rows.Settings.ManualAccept = c.accept;
        Open({1});
        EXPECT_EQ(rows.RowCount(), c.r);
        EXPECT_EQ(grid.RowCount(), c.r);
        EXPECT_EQ(rows.RawRows(), c.rawRows);
        EXPECT_EQ(rows.RawRow(), c.rawRow);
        EXPECT_EQ(rows.StdevRow(), c.stdevRow);
        EXPECT_EQ(rows.MeanRow(), 1);
        EXPECT_EQ(rows.SampleCount(), 0);
    }
}

TEST_F(LayoutTest, RebuildEmptiesTheGridAndKeepsCountersAndOffsets)
{
    Open({0});
    SetGas(0, 100, 1, 2, 3);
    Reply(0);
    rows.AcceptCounter = 7;
    rows.Offsets.ReferenceValid[0] = true;
    int layouts = 0;
    // The hook is set after the first rebuild, so only the rebuild below is counted.
    grid.LayoutChanged = [&] { ++layouts; };
    rows.Settings.TimeStamp = false;
    rows.RebuildHeader(visibleRows);
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(Row(2), "");
    // Turning off the time stamp drops the time column and leaves the five gas columns. The filled
    // row 2 is emptied, while the accept counter and the offset references survive.
    EXPECT_EQ(rows.ColumnCount(), 5);
    EXPECT_EQ(rows.AcceptCounter, 7);
    EXPECT_TRUE(rows.Offsets.ReferenceValid[0]);
}

} // namespace
