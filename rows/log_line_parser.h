#pragma once
// Splitting the data and STDEV lines of a log into their cells: which cells a run's layout gives
// a line, and where each cell of a line ends when the fields run together without separators.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "rows/column_table.h"
#include "rows/log_columns.h"

class LogTimeReader;

// A cell of a line to parse, and the column it belongs to.
struct LogCellSpec {
    CellForm Forms[2];
    int Key;       // column key, 0 for the time cell
    bool Tells;
};

// The cells of a line of the layout written by `benches` benches, raw or STDEV.
std::vector<LogCellSpec> LogCellsOf(const LogLayout& l, int benches, bool stdev);
// The cells of a layout's lines by the number of benches that wrote them.
using LogCellSets = std::array<std::vector<LogCellSpec>, LogColumns::kMaxBenches + 1>;
LogCellSets LogCellSetsOf(const LogLayout& l, bool stdev);

// A cell's text between from and to: the blanks around it left out, "-nan" read as "nan".
std::string_view LogCellText(std::string_view s, size_t from, size_t to);

namespace LogLineCells {
// The possible ends of one cell: at most the 21 readings of an unpadded integer
// and the empty reading.
struct EndList {
    std::array<size_t, 24> At; // the first Count are set
    size_t Count = 0;
    void push_back(size_t e)
    {
        if (Count < At.size())
            At[Count++] = e;
    }
    const size_t* begin() const { return At.data(); }
    const size_t* end() const { return At.data() + Count; }
};

// The ends a cell written with `form` can have when it starts at p. printf pads
// a number on the left to its width, so a padded cell ends exactly at p + width;
// a cell without padding may be wider than its format and run into the next.
// `times`: the reader a time cell must satisfy; none takes any text with a digit.
// `empty`: a value cell may also be blanks as wide as its format (a cell left empty
// that keeps its width): a mean cell's blanks are as wide as the mean form.
void Ends(std::string_view s, size_t p, const CellForm& form, const LogTimeReader* times, bool empty, EndList& ends);
} // namespace LogLineCells

// Splits a line into the given cells, the whole line used. Cells without
// padding may have several readings; the first that lets the rest of the line
// parse wins (failed positions are remembered, so garbage costs little).
// A written line parses in about one step a cell; a long line of digits could
// take hundreds of thousands, so past a generous budget the line counts as
// no log line. `work` adds up the steps taken, for the caller's pacing.
// One parser serves every line: its tables only grow, so a line costs no allocation.
class LogLineParser {
public:
    static constexpr size_t kStepsPerCell = 64;

    bool Parse(std::string_view line, const std::vector<LogCellSpec>& cells, const LogTimeReader* times, bool empty,
               uint64_t& work)
    {
        S = line;
        C = &cells;
        Times = times;
        Empty = empty;
        Work = &work;
        Budget = kStepsPerCell * (cells.size() + 1);
        const size_t states = (cells.size() + 1) * (line.size() + 1);
        if (Failed.size() < states)
            Failed.resize(states, 0);
        if (++Generation == 0) {
            std::fill(Failed.begin(), Failed.end(), 0);
            Generation = 1;
        }
        if (Ends.size() < cells.size()) {
            Ends.resize(cells.size());
            FormUsed.resize(cells.size());
        }
        return Straight() || Step(0, 0);
    }
    size_t End(size_t i) const { return Ends[i]; }
    // 0 first form, 1 second form, 2 empty.
    int FormOf(size_t i) const { return FormUsed[i]; }

private:
    // The first reading of every cell, as the search below tries first: a line the
    // row output wrote takes this way, without the search's tables.
    bool Straight()
    {
        const std::vector<LogCellSpec>& c = *C;
        if (Budget <= c.size())
            return false;
        size_t p = 0;
        for (size_t i = 0; i < c.size(); ++i) {
            const bool mayBeEmpty = Empty && LogColumns::IsValue(c[i].Key);
            LogLineCells::EndList ends;
            int f = 0;
            for (; f < 2 && c[i].Forms[f].Kind && ends.Count == 0; ++f)
                LogLineCells::Ends(S, p, c[i].Forms[f], Times, mayBeEmpty, ends);
            if (ends.Count == 0)
                return false;
            Ends[i] = ends.At[0];
            FormUsed[i] = IsBlank(p, ends.At[0]) ? 2 : f - 1;
            p = ends.At[0];
        }
        if (p != S.size())
            return false;
        *Work += c.size() + 1;
        return true;
    }

    bool Step(size_t i, size_t p)
    {
        if (Budget == 0)
            return false;
        --Budget;
        ++*Work;
        const std::vector<LogCellSpec>& c = *C;
        if (i == c.size())
            return p == S.size();
        const size_t state = i * (S.size() + 1) + p;
        if (Failed[state] == Generation)
            return false;
        const bool mayBeEmpty = Empty && LogColumns::IsValue(c[i].Key);
        for (int f = 0; f < 2 && c[i].Forms[f].Kind; ++f) {
            LogLineCells::EndList ends;
            LogLineCells::Ends(S, p, c[i].Forms[f], Times, mayBeEmpty, ends);
            for (size_t e : ends)
                if (Step(i + 1, e)) {
                    Ends[i] = e;
                    FormUsed[i] = IsBlank(p, e) ? 2 : f;
                    return true;
                }
        }
        Failed[state] = Generation;
        return false;
    }

    bool IsBlank(size_t from, size_t to) const
    {
        return Empty && S.substr(from, to - from).find_first_not_of(' ') == std::string_view::npos;
    }

    std::string_view S;
    const std::vector<LogCellSpec>* C = nullptr;
    const LogTimeReader* Times = nullptr;
    bool Empty = false;
    uint64_t* Work = nullptr;
    size_t Budget = 0;
    std::vector<uint32_t> Failed; // == Generation: this cell at this place cannot start a reading
    uint32_t Generation = 0;
    std::vector<size_t> Ends;
    std::vector<int> FormUsed;
};
