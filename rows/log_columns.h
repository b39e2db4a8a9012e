#pragma once
// The columns of a data log, each known by a key, and a run's layout of them as its header line
// tells it: what the log reader, the CSV export and the log chart name a cell by.
#include <QString>

#include <array>
#include <string>
#include <vector>

#include "rows/column_table.h"

// The columns a log can hold, each known by a key: the accept count, the
// relative time, and one value of one group for the k-th bench of the run's
// layout. Keys sort in the order the columns stand in a line.
namespace LogColumns {
inline constexpr int kAccept = 1;
inline constexpr int kRelTime = 2;
inline constexpr int kMaxBenches = 4;
// `layoutIndex` is the group's place in kGroupLayoutOrder; `value` its value index.
constexpr int GroupKey(int layoutIndex, int bench, int value) { return 1000 + layoutIndex * 100 + bench * 10 + value; }
constexpr bool IsValue(int key) { return key >= 1000; }
constexpr int BenchOf(int key) { return (key - 1000) / 10 % 10; }
constexpr int ValueOf(int key) { return (key - 1000) % 10; }
constexpr int LayoutIndexOf(int key) { return (key - 1000) / 100; }
// The group (RowGroup) of a value key, and a group's place in the line layout.
int GroupOf(int key);
int PlaceOfGroup(int group);
// Values per group (RowGroup), and their names with units, e.g. "CO2 [%]".
int ValueCount(int group);
const char* ValueName(int group, int value);
// "Accept", "RTime [s]", or "Bench 1 CO2 [%]".
QString Name(int key);
// A group's values in the order their cells stand in a line, and its header block (the
// group's non-empty captions joined, as a header line holds it once a bench).
const std::vector<ValueColumn>& Values(int group);
const std::string& HeaderBlock(int group);
} // namespace LogColumns

// A run's column layout, as its header line tells it.
struct LogLayout {
    bool Accept = false, Time = false, RelTime = false;
    int Benches = 0;
    std::array<bool, 10> Shown{}; // by group (RowGroup)
    // Keys of the columns a line of the full layout holds, in line order.
    std::vector<int> Keys() const;
};
