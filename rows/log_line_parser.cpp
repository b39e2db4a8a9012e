/*
 * Turns a run's layout into the ordered cells its data or STDEV lines hold, and lists where each
 * cell may end when the fields run together, for LogLineParser to choose among. A line's cells go
 * Accept, time, relative time, then each shown group in layout order with every bench's values in
 * turn. LogCellSetsOf builds one such list per bench count, so a line can be tried against each,
 * and LogCellText trims a chosen span into the cell's text.
 */
#include "rows/log_line_parser.h"

#include <algorithm>

#include "rows/log_time_reader.h"

namespace {

bool IsCellDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::vector<LogCellSpec> LogCellsOf(const LogLayout& l, int benches, bool stdev)
{
    std::vector<LogCellSpec> cells;
    if (l.Accept)
        cells.push_back({{IntegerForm(6), {}}, LogColumns::kAccept, false});
    if (l.Time)
        cells.push_back({{{'t', 0, 0}, {}}, 0, false});
    if (l.RelTime)
        cells.push_back({{IntegerForm(10), {}}, LogColumns::kRelTime, false});
    for (int li = 0; li < kGroupCount; ++li) {
        // Groups are walked in layout order, and the column key is built from the layout index li,
        // not from the group number g.
        const int g = kGroupLayoutOrder[size_t(li)];
        if (!l.Shown[size_t(g)])
            continue;
        const std::vector<ValueColumn>& values = LogColumns::Values(g);
        for (int b = 0; b < benches; ++b)
            for (size_t v = 0; v < values.size(); ++v) {
                const ValueColumn& vs = values[v];
                // A STDEV value has its single STDEV form; a data value may be written in its
                // first or its second form.
                if (stdev)
                    cells.push_back({{vs.Stdev, {}}, LogColumns::GroupKey(li, b, int(v)), false});
                else
                    cells.push_back({{vs.First, vs.Second}, LogColumns::GroupKey(li, b, int(v)), vs.Tells});
            }
    }
    return cells;
}


void LogLineCells::Ends(std::string_view s, size_t p, const CellForm& form, const LogTimeReader* times, bool empty,
                        EndList& ends)
{
    const size_t n = s.size();
    // A time cell runs up to and including the first double blank; it must not start with a blank,
    // must hold a digit and, given a reader, must read as a time, else it has no end.
    if (form.Kind == 't') {
        if (p >= n || s[p] == ' ')
            return;
        const size_t gap = s.find("  ", p);
        if (gap == std::string_view::npos)
            return;
        bool digit = false;
        for (size_t i = p; i < gap && !digit; ++i)
            digit = IsCellDigit(s[i]);
        if (digit && (!times || times->Read(s.substr(p, gap - p)).isValid()))
            ends.push_back(gap + 2);
        return;
    }
    const size_t width = size_t(form.Width);
    // A blank reading counts only where empty cells are allowed and the whole format width is
    // blanks.
    auto emptyReading = [&] {
        if (empty && p + width <= n && s.substr(p, width).find_first_not_of(' ') == std::string_view::npos)
            ends.push_back(p + width);
    };
    if (p >= n) {
        emptyReading();
        return;
    }
    size_t q = p;
    while (q < n && s[q] == ' ')
        ++q;
    // Leading blanks mean printf padded the value to its width, which fixes where the cell ends.
    const bool padded = q > p;
    size_t r = q;
    if (r < n && s[r] == '-')
        ++r;
    const size_t digitsFrom = r;
    while (r < n && IsCellDigit(s[r]))
        ++r;
    // A float needs digits, a dot and exactly Decimals digits, or nan or inf without digits; with
    // width 7 and 2 decimals, "  12.34" ends at 7, and a padded float must end exactly at p +
    // width, an unpadded one no sooner.
    if (form.Kind == 'f') {
        size_t e = std::string_view::npos;
        if (r > digitsFrom && r < n && s[r] == '.') {
            size_t d = r + 1;
            while (d < n && d - r - 1 < size_t(form.Decimals) && IsCellDigit(s[d]))
                ++d;
            if (d - r - 1 == size_t(form.Decimals))
                e = d;
        } else if (r == digitsFrom && (s.substr(r, 3) == "nan" || s.substr(r, 3) == "inf")) {
            e = r + 3;
        }
        if (e != std::string_view::npos && (padded ? e == p + width : e >= p + width))
            ends.push_back(e);
        emptyReading();
        return;
    }
    // With width 6, unpadded "12345678" offers ends 6, 7 and 8, tried in that order.
    if (r != digitsFrom) {
        // With width 6, "   12345" has digits from 3 to 8, so its only end is 6 and "45" is left
        // to the next cell.
        if (padded) {
            // The digits may go on into the next cell when that one has no padding.
            if (digitsFrom < p + width && r >= p + width)
                ends.push_back(p + width);
        } else {
            // Unpadded: as wide as the format first, then each longer reading up to
            // the widest integer printf makes (20 characters).
            for (size_t e = std::max(p + width, digitsFrom + 1); e <= r && e <= p + std::max<size_t>(width, 20);
                 ++e)
                ends.push_back(e);
        }
    }
    emptyReading();
}

std::string_view LogCellText(std::string_view s, size_t from, size_t to)
{
    while (from < to && s[from] == ' ')
        ++from;
    while (to > from && s[to - 1] == ' ')
        --to;
    std::string_view t = s.substr(from, to - from);
    // Both spellings of a NaN then read alike.
    if (t == "-nan")
        t = "nan";
    return t;
}

LogCellSets LogCellSetsOf(const LogLayout& l, bool stdev)
{
    LogCellSets sets;
    // Index 0 holds the cells of a line without bench values, and each count up to l.Benches gets
    // its own list.
    for (int benches = 0; benches <= l.Benches; ++benches)
        sets[size_t(benches)] = LogCellsOf(l, benches, stdev);
    return sets;
}

