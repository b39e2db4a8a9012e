/*
 * Holds the state of a chart over one or more loaded log files: hidden benches and values, the
 * visible time range, and the value axes. The axes are two overlaid ones, the first unit on the
 * left and every other unit on the right, or one pane per shown value when stacked. Changes of
 * files or visibility go through AssignUnits, which rebuilds the unit order, labels and panes and
 * then refits. Changes of time range go through SetXRange, which clamps the range and refits the
 * axes not zoomed by hand. Line and Band turn a trace into pixel points for a width: one point per
 * row when few rows are in view, otherwise one summary per pixel column, broken at gaps and run
 * starts.
 */
#include "logchart/log_chart_view.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

bool Finite(float v) { return std::isfinite(v); }

// Value names without their unit, for an axis label: "CO2, O2 [%]".
QString BareName(const QString& name)
{
    const int open = int(name.lastIndexOf(QLatin1String(" [")));
    return open > 0 ? name.left(open) : name;
}

} // namespace

// Non-finite readings, the log's gaps, print as "-". Others print with up to 7 significant digits.
QString ReadingText(float value)
{
    if (!std::isfinite(value))
        return QStringLiteral("-");
    return QString::number(double(value), 'g', 7);
}

void LogChartView::AddFile(std::unique_ptr<LogChartData> data)
{
    Data.push_back(std::move(data));
    // A new file may bring new units and values, so the labels and panes are rebuilt.
    AssignUnits();
}

bool LogChartView::HasRows() const
{
    for (const auto& f : Data)
        if (f->Rows() > 0)
            return true;
    return false;
}

std::vector<int> LogChartView::Benches() const
{
    std::set<int> benches;
    for (const auto& f : Data)
        for (const LogTrace& t : f->Traces)
            benches.insert(t.Bench);
    return {benches.begin(), benches.end()};
}

std::vector<std::pair<int, int>> LogChartView::Values() const
{
    // Column order: the group's place in the line, then the value.
    std::set<std::tuple<int, int, int>> ordered;
    for (const auto& f : Data)
        for (const LogTrace& t : f->Traces)
            ordered.insert({LogColumns::PlaceOfGroup(t.Group), t.Value, t.Group});
    std::vector<std::pair<int, int>> values;
    for (const auto& [place, value, group] : ordered)
        values.emplace_back(group, value);
    return values;
}

void LogChartView::SetBenchShown(int bench, bool shown)
{
    if (shown)
        HiddenBenches.erase(bench);
    else
        HiddenBenches.insert(bench);
    // Hiding a bench can remove the last trace of a unit, so the axes and panes are rebuilt.
    AssignUnits();
}

void LogChartView::SetValueShown(int group, int value, bool shown)
{
    if (shown)
        HiddenValues.erase({group, value});
    else
        HiddenValues.insert({group, value});
    AssignUnits();
}

bool LogChartView::Shown(TraceId id) const
{
    const LogTrace& t = Trace(id);
    return BenchShown(t.Bench) && ValueShown(t.Group, t.Value);
}

std::vector<TraceId> LogChartView::AllTraces() const
{
    std::vector<TraceId> ids;
    for (size_t f = 0; f < Data.size(); ++f)
        for (size_t t = 0; t < Data[f]->Traces.size(); ++t)
            ids.push_back({int(f), int(t)});
    return ids;
}

std::vector<TraceId> LogChartView::ShownTraces() const
{
    std::vector<TraceId> ids;
    for (const TraceId& id : AllTraces())
        if (Shown(id))
            ids.push_back(id);
    return ids;
}

double LogChartView::DataMin() const
{
    double m = INFINITY;
    for (const auto& f : Data)
        if (f->Rows() > 0)
            m = std::min(m, f->Times.front());
    // With no rows the data range falls back to 0..1, so spans stay positive.
    return std::isfinite(m) ? m : 0;
}

double LogChartView::DataMax() const
{
    double m = -INFINITY;
    for (const auto& f : Data)
        if (f->Rows() > 0)
            m = std::max(m, f->Times.back());
    return std::isfinite(m) ? m : 1;
}

void LogChartView::FitAll()
{
    const double a = DataMin(), b = DataMax();
    // A little room after the last row, so its point is not on the frame.
    const double pad = std::max(1.0, (b - a) * 0.01);
    SetXRange(a, b + pad);
    FitY();
}

double LogChartView::MaxSpan() const
{
    const double span = DataMax() - DataMin();
    // The data span plus 10%, at least 60 s: 1000 s of data gives 1100 s.
    return span + std::max(60.0, span * 0.1);
}

void LogChartView::SetXRange(double from, double to)
{
    // Non-finite bounds are ignored and the range stays as it was.
    if (!std::isfinite(from) || !std::isfinite(to))
        return;
    // Zoomed out past the data and its margin, the picture would show nothing
    // more, only ever more ticks: the widest view is the whole data.
    const double widest = MaxSpan();
    // For example, data from 0 to 1000 has a widest span of 1100 and a margin of 50, so a wider
    // request becomes -50..1050.
    if (!(to - from <= widest)) {
        const double margin = (widest - (DataMax() - DataMin())) / 2;
        from = DataMin() - margin;
        to = DataMax() + margin;
    }
    // A narrower range is widened about its midpoint to kMinSpan.
    if (!(to - from >= kMinSpan)) {
        const double mid = (from + to) / 2;
        from = mid - kMinSpan / 2;
        to = mid + kMinSpan / 2;
    }
    XMin = from;
    XMax = to;
    UpdateAxes();
}

void LogChartView::ZoomX(double factor, double at)
{
    // Each side's distance from `at` is scaled, so `at` keeps its pixel. For example, 0..100
    // zoomed by 0.5 at 50 gives 25..75.
    SetXRange(at - (at - XMin) * factor, at + (XMax - at) * factor);
}

void LogChartView::PanX(double fraction)
{
    const double d = (XMax - XMin) * fraction;
    SetXRange(XMin + d, XMax + d);
}

bool LogChartView::AtEnd() const { return XMax >= DataMax(); }

void LogChartView::FollowEnd()
{
    const double width = XMax - XMin;
    // Keeps the width and puts the last row 1% of the width (at least 1 s) inside the right edge.
    // It only moves forward.
    const double end = DataMax() + std::max(1.0, width * 0.01);
    if (end > XMax)
        SetXRange(end - width, end);
}

void LogChartView::AssignUnits()
{
    // Units in the order they first appear among shown traces. Index 0 is the left axis and the
    // rest are on the right.
    UnitOrder.clear();
    for (const TraceId& id : ShownTraces()) {
        const QString unit = Trace(id).Unit();
        if (!UnitOrder.contains(unit))
            UnitOrder << unit;
    }
    RightUnits = std::max(0, int(UnitOrder.size()) - 1);
    // Labels: the values of each side, grouped by unit.
    for (int side = 0; side < 2; ++side) {
        QStringList parts;
        // Side 0 takes unit 0 (if any), and side 1 takes units 1 to the end, joined with "; ".
        for (int u = side == 0 ? 0 : 1; u < (side == 0 ? std::min<int>(1, int(UnitOrder.size())) : int(UnitOrder.size()));
             ++u) {
            QStringList names;
            for (const TraceId& id : ShownTraces()) {
                const LogTrace& t = Trace(id);
                const QString bare = BareName(t.ValueName());
                if (t.Unit() == UnitOrder[u] && !names.contains(bare))
                    names << bare;
            }
            QString part = names.join(QStringLiteral(", "));
            // A trace without a unit gets no brackets.
            if (!UnitOrder[u].isEmpty())
                part += QStringLiteral(" [%1]").arg(UnitOrder[u]);
            parts << part;
        }
        (side == 0 ? Left : Right).Label = parts.join(QStringLiteral("; "));
    }
    // A pane for each shown value, in column order.
    PaneValues.clear();
    // Values() is in column order, so panes follow it. Only values with at least one shown trace
    // get a pane.
    for (const auto& v : Values()) {
        for (const TraceId& id : ShownTraces()) {
            const LogTrace& t = Trace(id);
            if (t.Group == v.first && t.Value == v.second) {
                PaneValues.push_back(v);
                break;
            }
        }
    }
    // There is always at least one pane, so the clamp in AxisAt has one to land on even when
    // nothing is shown.
    Panes.assign(std::max<size_t>(1, PaneValues.size()), Axis());
    for (size_t k = 0; k < PaneValues.size(); ++k)
        Panes[k].Label = QString::fromLatin1(LogColumns::ValueName(PaneValues[k].first, PaneValues[k].second));
    UpdateAxes();
}

void LogChartView::SetLayout(ChartLayout layout)
{
    Arrangement = layout;
    // Changing the layout changes what each axis means, so hand zooms are dropped and every axis
    // is refit.
    FitY();
}

int LogChartView::AxisCount() const
{
    if (Stacked())
        return int(Panes.size());
    return HasRight() ? 2 : 1;
}

const LogChartView::Axis& LogChartView::AxisAt(int axis) const
{
    if (Stacked())
        return Panes[size_t(std::clamp(axis, 0, int(Panes.size()) - 1))];
    return axis == 1 ? Right : Left;
}

LogChartView::Axis& LogChartView::AxisAt(int axis)
{
    return const_cast<Axis&>(std::as_const(*this).AxisAt(axis));
}

int LogChartView::PaneOf(const LogTrace& t) const
{
    for (size_t k = 0; k < PaneValues.size(); ++k)
        if (PaneValues[k].first == t.Group && PaneValues[k].second == t.Value)
            return int(k);
    // A trace whose value has no pane falls to pane 0.
    return 0;
}

int LogChartView::AxisOf(TraceId id) const
{
    if (Stacked())
        return PaneOf(Trace(id));
    const int u = int(UnitOrder.indexOf(Trace(id).Unit()));
    // A unit not in UnitOrder (index -1) also lands on the left axis.
    return u > 0 ? 1 : 0;
}

std::pair<size_t, size_t> LogChartView::RowsInView(const LogChartData& f) const
{
    // A half-open row range: from the first row at or after XMin up to the first row after XMax.
    return {f.FirstRowAtOrAfter(XMin), f.FirstRowAfter(XMax)};
}

void LogChartView::UpdateAxes()
{
    // Overlaid there are always two ranges, even with no right axis.
    const int axes = Stacked() ? int(Panes.size()) : 2;
    std::vector<ValueRange> ranges(static_cast<size_t>(axes));
    for (const TraceId& id : ShownTraces()) {
        const LogChartData& f = *Data[size_t(id.File)];
        const auto [from, to] = RowsInView(f);
        // Both range forms of the trace are added, the one with true being the one Band draws, so
        // the axis fits what is drawn over the rows in view.
        ranges[size_t(AxisOf(id))].Add(Trace(id).Range(from, to, true));
        ranges[size_t(AxisOf(id))].Add(Trace(id).Range(from, to, false));
    }
    for (int side = 0; side < axes; ++side) {
        Axis& axis = Stacked() ? Panes[size_t(side)] : side == 0 ? Left : Right;
        // Axes zoomed by hand keep their limits until FitY.
        if (axis.Manual)
            continue;
        const ValueRange& r = ranges[size_t(side)];
        if (r.Empty()) {
            axis.Min = 0;
            axis.Max = 1;
            continue;
        }
        double lo = r.Min, hi = r.Max;
        // Each side is padded by 5% of the span. A flat trace is padded by 5% of its value, at
        // least 0.001: all 20 gives 19..21, and all 0 gives -0.001..0.001.
        const double pad = hi > lo ? (hi - lo) * 0.05 : std::max(1e-3, std::fabs(lo) * 0.05);
        axis.Min = lo - pad;
        axis.Max = hi + pad;
    }
}

void LogChartView::FitY()
{
    Left.Manual = Right.Manual = false;
    for (Axis& pane : Panes)
        pane.Manual = false;
    UpdateAxes();
}

void LogChartView::ZoomY(int axis, double factor, double at)
{
    Axis& a = AxisAt(axis);
    // Uses the same anchored scaling as ZoomX. A span below 1e-9 of max(1, |at|) is refused, and
    // the axis stays as it was.
    const double lo = at - (at - a.Min) * factor, hi = at + (a.Max - at) * factor;
    if (!(hi - lo > 1e-9 * std::max(1.0, std::fabs(at))))
        return;
    a.Min = lo;
    a.Max = hi;
    // Marked manual so that UpdateAxes leaves it alone.
    a.Manual = true;
}

bool LogChartView::RunStartBetween(const LogChartData& f, size_t after, size_t upTo) const
{
    // A run starting at a row in (after, upTo].
    const auto it = std::upper_bound(f.RunStarts.begin(), f.RunStarts.end(), after);
    // upper_bound needs RunStarts sorted. For example, with RunStarts {0, 50}, (49, 50] holds a
    // start but (50, 51] does not.
    return it != f.RunStarts.end() && *it <= upTo;
}

LogChartView::Polyline LogChartView::Line(TraceId id, int width) const
{
    Polyline out;
    const LogChartData& f = *Data[size_t(id.File)];
    const LogTrace& t = Trace(id);
    if (width <= 0 || f.Rows() == 0)
        return out;
    const double span = XMax - XMin;
    // Pixels per second: px maps XMin to 0 and XMax to width.
    const double perPixel = double(width) / span;
    auto px = [&](double time) { return (time - XMin) * perPixel; };
    const auto [from, to] = RowsInView(f);

    // For example, at 800 pixels up to 1600 rows are drawn one per point, and more than that are
    // summarised per column.
    if (to - from <= size_t(2 * width)) {
        // Every row a point, and the lines to the rows just outside cut at the frame.
        const size_t a = from > 0 ? from - 1 : 0;
        const size_t b = std::min(f.Rows(), to + 1);
        size_t prev = SIZE_MAX; // the row before, when it has a value
        for (size_t i = a; i < b; ++i) {
            const float v = t.At(i);
            if (!Finite(v)) {
                prev = SIZE_MAX;
                continue;
            }
            // A point joins the one before only if that row had a value and no run starts between
            // them. Otherwise a new subpath begins.
            const bool joins = prev != SIZE_MAX && !RunStartBetween(f, prev, i);
            double x = px(f.Times[i]);
            double y = v;
            // A row before the view is kept only if it joins the next row, and it is moved to
            // where that segment crosses x = 0. For example, x = -10 with value 0 and next x = 10
            // with value 20 gives y = 10.
            if (i < from) {
                const size_t next = i + 1;
                if (next >= b || !Finite(t.At(next)) || RunStartBetween(f, i, next))
                    continue;
                const double xn = px(f.Times[next]);
                if (xn != x)
                    y = v + (double(t.At(next)) - v) * (0.0 - x) / (xn - x);
                x = 0.0;
            } else if (i >= to) {
                if (!joins)
                    break;
                const double xp = px(f.Times[prev]);
                if (xp != x)
                    y = double(t.At(prev)) + (v - double(t.At(prev))) * (double(width) - xp) / (x - xp);
                x = double(width);
            }
            // Starts holds the index in X and Y where each subpath begins.
            if (!joins)
                out.Starts.push_back(out.X.size());
            out.X.push_back(x);
            out.Y.push_back(y);
            prev = i;
        }
        return out;
    }

    // Pixel columns: first, least, greatest and last value of the rows in each.
    out.Decimated = true;
    size_t rowA = from;
    size_t lastRow = SIZE_MAX; // last row drawn, for joining the next column
    for (int c = 0; c < width; ++c) {
        // rowB is the first row of the next column. The last column takes every row up to `to`, so
        // rounding drops none.
        const size_t rowB = c + 1 == width ? to : f.FirstRowAtOrAfter(XMin + double(c + 1) / perPixel);
        // A column without rows keeps lastRow, so the next column still joins across it.
        if (rowB <= rowA) {
            continue;
        }
        const ValueRange r = t.Range(rowA, rowB);
        // A column with no finite value breaks the line.
        if (r.Empty()) {
            lastRow = SIZE_MAX;
            rowA = rowB;
            continue;
        }
        const float first = t.At(rowA), last = t.At(rowB - 1);
        const bool joins = lastRow != SIZE_MAX && Finite(t.At(lastRow)) && Finite(first)
            && !RunStartBetween(f, lastRow, rowA);
        const double x = c + 0.5;
        if (!joins)
            out.Starts.push_back(out.X.size());
        // Points come in the order first, least, greatest, last, so the column's stroke covers its
        // spread and neighbours join at real values.
        if (Finite(first)) {
            out.X.push_back(x);
            out.Y.push_back(first);
        }
        out.X.push_back(x);
        out.Y.push_back(r.Min);
        out.X.push_back(x);
        out.Y.push_back(r.Max);
        if (Finite(last)) {
            out.X.push_back(x);
            out.Y.push_back(last);
        }
        lastRow = Finite(last) ? rowB - 1 : SIZE_MAX;
        rowA = rowB;
    }
    return out;
}

LogChartView::BandPoints LogChartView::Band(TraceId id, int width) const
{
    BandPoints out;
    const LogChartData& f = *Data[size_t(id.File)];
    const LogTrace& t = Trace(id);
    if (width <= 0 || !t.HasBand() || f.Rows() == 0)
        return out;
    const double perPixel = double(width) / (XMax - XMin);
    const auto [from, to] = RowsInView(f);
    size_t last = SIZE_MAX;
    // A new polygon opens when there is no earlier point or when a run starts between the previous
    // point's last row and this point's first row.
    auto add = [&](double x, double low, double high, size_t firstRow, size_t lastRowOfPoint) {
        if (last == SIZE_MAX || RunStartBetween(f, last, firstRow))
            out.Starts.push_back(out.X.size());
        out.X.push_back(x);
        out.Low.push_back(low);
        out.High.push_back(high);
        last = lastRowOfPoint;
    };
    if (to - from <= size_t(2 * width)) {
        for (size_t i = from; i < to; ++i) {
            const float v = t.At(i), sd = t.StdevAt(i);
            if (!Finite(v) || !Finite(sd)) {
                last = SIZE_MAX;
                continue;
            }
            // The band is the value plus and minus its standard deviation, and a row lacking
            // either breaks the band.
            add((f.Times[i] - XMin) * perPixel, v - sd, v + sd, i, i);
        }
        return out;
    }
    size_t rowA = from;
    for (int c = 0; c < width; ++c) {
        const size_t rowB = c + 1 == width ? to : f.FirstRowAtOrAfter(XMin + double(c + 1) / perPixel);
        if (rowB <= rowA)
            continue;
        // Each column spans the band range of its rows.
        const ValueRange r = t.Range(rowA, rowB, true);
        if (r.Empty())
            last = SIZE_MAX;
        else
            add(c + 0.5, r.Min, r.Max, rowA, rowB - 1);
        rowA = rowB;
    }
    return out;
}

LogChartView::Readout LogChartView::ReadAt(double t) const
{
    Readout out;
    out.At = t;
    for (size_t fi = 0; fi < Data.size(); ++fi) {
        const LogChartData& f = *Data[fi];
        if (f.Rows() == 0)
            continue;
        size_t row = f.FirstRowAtOrAfter(t);
        // Takes the row nearest t. Ties go to the later row, and a t past the end takes the last
        // row. For example, with times 10 and 20, t = 14 gives 10 and t = 15 gives 20.
        if (row == f.Rows() || (row > 0 && t - f.Times[row - 1] < f.Times[row] - t))
            row = row > 0 ? row - 1 : 0;
        // The time text comes from the first file that has rows.
        if (out.Time.isEmpty())
            out.Time = f.TimeText(row);
        for (size_t ti = 0; ti < f.Traces.size(); ++ti) {
            const TraceId id{int(fi), int(ti)};
            if (!Shown(id))
                continue;
            const LogTrace& tr = f.Traces[ti];
            Reading r;
            r.Id = id;
            // With several files, each name is prefixed by its file name.
            r.Name = Data.size() > 1 ? QFileInfo(f.Path).fileName() + QStringLiteral(": ") + tr.Name() : tr.Name();
            r.Value = tr.At(row);
            r.Stdev = tr.StdevAt(row);
            out.Values.push_back(r);
        }
    }
    return out;
}

QString LogChartView::Title() const
{
    QStringList names;
    for (const auto& f : Data)
        names << QFileInfo(f->Path).fileName();
    return names.join(QStringLiteral(", "));
}
