#include "rows/log_columns.h"

#include "rows/log_line_parser.h"

static_assert(std::tuple_size_v<decltype(LogLayout::Shown)> == kGroupCount);

namespace {

struct GroupColumns {
    std::vector<const char*> Headers;        // the non-empty captions, in position order
    std::vector<ValueColumn> Values;         // in the order their cells stand in a line
};

// By group index (RowGroup), from the column table. Raw and mean cells of a group hold the same
// values in the same order once the empty cells are left out (they add nothing to a line).
const std::array<GroupColumns, kGroupCount>& Groups()
{
    static const std::array<GroupColumns, kGroupCount> groups = [] {
        std::array<GroupColumns, kGroupCount> g;
        for (size_t k = 0; k < g.size(); ++k) {
            const ColumnGroup& table = ColumnTable()[k];
            for (int p = 0; p < kGroupWidth[k]; ++p)
                if (*table.Positions[size_t(p)].Caption)
                    g[k].Headers.push_back(table.Positions[size_t(p)].Caption);
            g[k].Values = table.Values;
        }
        return g;
    }();
    return groups;
}

// The header blocks of each group, joined once.
const std::array<std::string, kGroupCount>& HeaderBlocks()
{
    static const std::array<std::string, kGroupCount> blocks = [] {
        std::array<std::string, kGroupCount> b;
        for (int g = 0; g < kGroupCount; ++g)
            for (const char* h : Groups()[size_t(g)].Headers)
                b[size_t(g)] += h;
        return b;
    }();
    return blocks;
}

} // namespace

int LogColumns::GroupOf(int key) { return kGroupLayoutOrder[size_t(LayoutIndexOf(key))]; }

int LogColumns::PlaceOfGroup(int group)
{
    const auto at = std::find(kGroupLayoutOrder.begin(), kGroupLayoutOrder.end(), group);
    return int(at - kGroupLayoutOrder.begin());
}

int LogColumns::ValueCount(int group) { return int(Groups()[size_t(group)].Values.size()); }

const char* LogColumns::ValueName(int group, int value) { return Groups()[size_t(group)].Values[size_t(value)].CsvName; }

QString LogColumns::Name(int key)
{
    if (key == kAccept)
        return QStringLiteral("Accept");
    if (key == kRelTime)
        return QStringLiteral("RTime [s]");
    return QStringLiteral("Bench %1 %2")
        .arg(BenchOf(key) + 1)
        .arg(QString::fromLatin1(ValueName(GroupOf(key), ValueOf(key))));
}

std::vector<int> LogLayout::Keys() const
{
    std::vector<int> keys;
    for (const LogCellSpec& c : LogCellsOf(*this, Benches, false))
        if (c.Key != 0)
            keys.push_back(c.Key);
    return keys;
}

const std::vector<ValueColumn>& LogColumns::Values(int group) { return Groups()[size_t(group)].Values; }

const std::string& LogColumns::HeaderBlock(int group) { return HeaderBlocks()[size_t(group)]; }
