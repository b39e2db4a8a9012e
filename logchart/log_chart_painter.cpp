/*
 * Draws a LogChartView into any QPainter, whether it paints an image, an SVG, a PDF or a widget.
 * LayoutFor splits the picture into a title strip at the top, the plot area and a legend at the
 * bottom. Paint then lays down, in order, the time grid and labels, each value axis, the dashed
 * run boundaries, the standard-deviation bands, the trace lines, the frames and the legend, so
 * that lines lie over grid and bands. In a stacked view each axis has its own pane of equal height
 * from AxisArea; otherwise all axes share the plot. YOf, ValueAtY and AxisAtY map values and pixel
 * rows both ways through the same pane geometry that the drawing uses.
 */
#include "logchart/log_chart_painter.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "logchart/log_chart_view.h"

namespace {

constexpr int kMargin = 8;
constexpr int kTickLength = 4;
constexpr int kLegendSwatch = 18;
constexpr int kPaneGap = 6;
const QColor kGrid(225, 225, 225);
const QColor kFrame(90, 90, 90);
const QColor kRunMark(150, 150, 150);

// Steps of the time axis, in seconds.
constexpr double kTimeSteps[] = {1,    2,    5,     10,    15,    30,    60,    120,    300,    600,
                                 900,  1800, 3600,  7200,  10800, 21600, 43200, 86400, 172800, 604800};

// Picks the smallest of 1, 2, 5 or 10 times a power of ten that is at least span/ticks. For
// example, span 37 with 5 ticks gives a raw step of 7.4, so the result is 10. A span that is zero,
// negative or NaN, or fewer than one tick, gives 1.
double NiceStep(double span, int ticks)
{
    if (!(span > 0) || ticks < 1)
        return 1;
    const double raw = span / ticks;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * mag >= raw)
            return m * mag;
    return 10 * mag;
}

QString ValueLabel(double v, double step)
{
    // The decimals follow the step: step 0.05 has a log10 of -1.3, whose floor is -2, so 2
    // decimals; step 10 gives 0. The 1e-9 keeps a step such as 0.1, whose log10 may come out a
    // hair below -1, from getting an extra decimal.
    const int decimals = std::max(0, int(-std::floor(std::log10(step) + 1e-9)));
    // A tick counted as (first + k) * step can land a rounding error away from zero; setting it to
    // 0 keeps the label from reading "-0.00".
    if (std::fabs(v) < step * 1e-6)
        v = 0;
    return QString::number(v, 'f', decimals);
}

// Pixel rows of an axis's values within its area.
struct YScale {
    // Maps an axis's Max to the top of its area and its Min to the bottom edge (top + height).
    YScale(const LogChartView::Axis& axis, const QRect& area)
        : Area(area), Min(axis.Min), Span(axis.Max - axis.Min)
    {
    }
    double operator()(double value) const
    {
        // Example: an area with top 10 and height 100, axis 0..50, puts the value 25 at 10 + 100 -
        // 50 = 60.
        return Area.top() + Area.height() - (value - Min) / Span * Area.height();
    }
    QRect Area;
    double Min, Span;
};

// Times count the log's local time as if it were UTC, so converting in UTC shows them as written;
// the floor drops the fraction added by spreading rows over a second.
QDateTime AtSecond(double t) { return QDateTime::fromSecsSinceEpoch(qint64(std::floor(t)), Qt::UTC); }

} // namespace

struct LogChartPainter::Layout {
    QRect Plot;
    QRect Legend;
    QRect Title;
};

LogChartPainter::LogChartPainter(const LogChartView& view) : View(view) {}

// The size is set in pixels, so the layout is the same on a screen, in an image and on a 72 dpi
// PDF page; the style hint picks a sans-serif face where DejaVu Sans is not installed.
QFont LogChartPainter::Font()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

// A hue comes from the value, then the bench (taken modulo 4) turns the hue and sets saturation
// and brightness. For example, group 0, value 0, bench 1 gives (240 - 22 + 360) % 360 = 218. The
// +360 keeps the modulo non-negative for hue 0 turned by -22, giving 338.
QColor LogChartPainter::TraceColor(const LogTrace& t)
{
    // A hue per value (the gas values as on the trend graphs); the benches of a value
    // differ by a turn of the hue and by brightness.
    static const int gasHues[] = {240, 0, 60, 180};
    static const int otherHues[] = {300, 30, 120, 270, 210, 90, 330, 150, 20};
    static const int hueTurn[] = {0, -22, 22, -44};
    static const int brightness[] = {235, 150, 235, 150};
    static const int saturation[] = {255, 255, 190, 190};
    const int place = LogColumns::PlaceOfGroup(t.Group);
    const int hue = t.Group == 0 && t.Value < 4 ? gasHues[t.Value] : otherHues[(place * 3 + t.Value) % 9];
    const int b = t.Bench & 3;
    return QColor::fromHsv((hue + hueTurn[b] + 360) % 360, saturation[b], brightness[b]);
}

LogChartPainter::Layout LogChartPainter::LayoutFor(QSize size) const
{
    // The legend rows here must flow exactly as PaintLegend places them, or the plot and the
    // legend overlap.
    const QFontMetrics fm(Font());
    const int line = fm.height();
    Layout l;
    l.Title = QRect(kMargin, kMargin / 2, size.width() - 2 * kMargin, line + 4);
    // Legend rows: entries flow left to right.
    const int legendWidth = size.width() - 2 * kMargin;
    // x starts at the full width, so the first entry always opens a row; with no shown traces
    // there are no rows and the legend takes no height.
    int rows = 0, x = legendWidth;
    for (const TraceId& id : View.ShownTraces()) {
        const int w = kLegendSwatch + 4 + fm.horizontalAdvance(View.Trace(id).Name()) + 14;
        if (x + w > legendWidth) {
            ++rows;
            x = 0;
        }
        x += w;
    }
    const int legendHeight = rows * (line + 2);
    const int valueLabelWidth = fm.horizontalAdvance(QStringLiteral("-0000.000")) + kTickLength + 4;
    // Room on the left for the turned axis label (one text line plus 4) and for tick labels as
    // wide as "-0000.000".
    const int left = kMargin + line + 4 + valueLabelWidth;
    // Without a right axis, half a time label is kept free, so a label centred on the plot's right
    // edge still fits.
    const int right = kMargin + (View.HasRight() ? line + 4 + valueLabelWidth : fm.horizontalAdvance(QStringLiteral("00:00")) / 2);
    const int top = l.Title.bottom() + 6;
    // Below the plot: the legend, two text lines (time, and the date under it), and the tick
    // marks.
    const int bottom = kMargin + legendHeight + 2 * line + kTickLength + 8;
    // At least 10 by 10, so a very small picture still gives a valid plot area.
    l.Plot = QRect(left, top, std::max(10, size.width() - left - right), std::max(10, size.height() - top - bottom));
    l.Legend = QRect(kMargin, size.height() - kMargin - legendHeight, legendWidth, legendHeight);
    return l;
}

QRect LogChartPainter::PlotArea(QSize size) const { return LayoutFor(size).Plot; }

QRect LogChartPainter::AxisArea(int axis, const QRect& plot) const
{
    if (!View.Stacked())
        return plot;
    // Panes of equal height, a small gap between them.
    const int n = View.AxisCount();
    // The gap shrinks on low plots, to at most a quarter of a pane's share of the height.
    const int gap = n > 1 ? std::min(kPaneGap, plot.height() / (4 * n)) : 0;
    const int k = std::clamp(axis, 0, n - 1);
    // Pane k spans from (height + gap) * k / n down to (height + gap) * (k + 1) / n minus the gap,
    // so the last pane ends exactly at the plot's bottom. Example: height 300, three axes, gap 6:
    // the panes cover 0..96, 102..198 and 204..300.
    const int top = plot.top() + int(std::lround(double(plot.height() + gap) * k / n));
    const int bottom = plot.top() + int(std::lround(double(plot.height() + gap) * (k + 1) / n)) - gap;
    return QRect(plot.left(), top, plot.width(), std::max(1, bottom - top));
}

int LogChartPainter::AxisAtY(double y, const QRect& plot) const
{
    if (!View.Stacked())
        return 0;
    const int n = View.AxisCount();
    // Splits the plot into n equal bands, ignoring the gaps, so a row in a gap goes to the nearer
    // pane; rows above or below the plot are clamped to the first or last axis.
    const double k = std::floor((y - plot.top()) / std::max(1.0, double(plot.height())) * n);
    return int(std::clamp(k, 0.0, double(n - 1)));
}

double LogChartPainter::YOf(int axis, double value, const QRect& plot) const
{
    return YScale(View.AxisAt(axis), AxisArea(axis, plot))(value);
}

double LogChartPainter::ValueAtY(int axis, double y, const QRect& plot) const
{
    const LogChartView::Axis& a = View.AxisAt(axis);
    const QRect area = AxisArea(axis, plot);
    // The inverse of YScale, over the same pane that AxisArea gives for drawing.
    return a.Min + (area.top() + area.height() - y) / area.height() * (a.Max - a.Min);
}

void LogChartPainter::Paint(QPainter& p, QSize size) const
{
    const Layout l = LayoutFor(size);
    // Saved and restored, so the caller's painter leaves Paint as it came in.
    p.save();
    // Without antialiasing, one-pixel grid lines and frames stay sharp; only the text is smoothed.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(Font());
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);

    // Title: the files, and the span in view.
    p.setPen(Qt::black);
    // The title shows dates unless the first file is known to have none; with no files it shows
    // them.
    const QString format = View.Files().empty() || View.Files().front()->DateKnown
        ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
        : QStringLiteral("HH:mm:ss");
    const QString span = AtSecond(View.XMin).toString(format) + QStringLiteral(" - ") + AtSecond(View.XMax).toString(format);
    p.drawText(l.Title, Qt::AlignLeft | Qt::AlignVCenter, View.Title());
    p.drawText(l.Title, Qt::AlignRight | Qt::AlignVCenter, span);

    PaintTimeAxis(p, l.Plot);
    for (int axis = 0; axis < View.AxisCount(); ++axis)
        PaintValueAxis(p, AxisArea(axis, l.Plot), axis, size.width());
    PaintRunMarks(p, l.Plot);
    PaintTraces(p, l.Plot);
    p.setPen(kFrame);
    p.setBrush(Qt::NoBrush);
    // One frame around the whole plot when overlaid, one per pane when stacked; drawn after the
    // traces, so it covers line ends at the edges. The -1 keeps the right and bottom edges inside
    // the area.
    for (int axis = 0; axis < (View.Stacked() ? View.AxisCount() : 1); ++axis)
        p.drawRect(AxisArea(axis, l.Plot).adjusted(0, 0, -1, -1));
    PaintLegend(p, l.Legend);
    p.restore();
}

LogChartPainter::Ticks LogChartPainter::TimeTicks(int width) const
{
    Ticks out;
    const QFontMetrics fm(Font());
    const double span = View.XMax - View.XMin;
    if (!(span > 0) || !std::isfinite(span) || !std::isfinite(View.XMin))
        return out;
    // One tick fits per width of "00:00:00" plus 30 pixels, clamped to 1..kMaxTicks.
    const int maxTicks = std::clamp(width / (fm.horizontalAdvance(QStringLiteral("00:00:00")) + 30), 1, kMaxTicks);
    double step = 0;
    // Takes the first table step that gives at most maxTicks ticks. For example, with a 3600 s
    // span and 9 ticks allowed, 300 gives 12 ticks and 600 gives 6, so the step is 600.
    for (double s : kTimeSteps)
        if (span / s <= maxTicks) {
            step = s;
            break;
        }
    if (step == 0) // beyond the table: whole days, 10, 20, 50, 100 ...
        step = 86400 * std::max(1.0, NiceStep(span / 86400, maxTicks));
    out.Step = step;
    // Counted, not summed: far from the epoch a sum stops growing.
    const double first = std::ceil(View.XMin / step);
    // The loop bound caps the count, even where the view's ends would allow more multiples.
    for (int k = 0; k <= maxTicks + 1; ++k) {
        const double t = (first + k) * step;
        if (t > View.XMax)
            break;
        out.At.push_back(t);
    }
    return out;
}

LogChartPainter::Ticks LogChartPainter::ValueTicks(int axis, int height) const
{
    Ticks out;
    const LogChartView::Axis& a = View.AxisAt(axis);
    if (!std::isfinite(a.Min) || !std::isfinite(a.Max) || !(a.Max > a.Min))
        return out;
    // One tick per 45 pixels of height, at least 2. For example, a 300-pixel pane gives 6 wanted
    // ticks; an axis 0..37 then gets step 10 and ticks 0, 10, 20, 30.
    const int wanted = std::clamp(height / 45, 2, kMaxTicks);
    out.Step = NiceStep(a.Max - a.Min, wanted);
    const double first = std::ceil(a.Min / out.Step);
    for (int k = 0; k <= wanted + 1; ++k) {
        const double v = (first + k) * out.Step;
        // The small tolerance keeps a tick that equals Max despite rounding.
        if (v > a.Max + out.Step * 1e-9)
            break;
        out.At.push_back(v);
    }
    return out;
}

void LogChartPainter::PaintTimeAxis(QPainter& p, const QRect& plot) const
{
    const QFontMetrics fm(Font());
    const Ticks ticks = TimeTicks(plot.width());
    const double step = ticks.Step;
    // Seconds are shown only when ticks are less than a minute apart; from a day's step on, the
    // label is the date alone (978).
    const QString format = step < 60 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
    const bool dates = View.Files().empty() || View.Files().front()->DateKnown;
    const double perPixel = plot.width() / (View.XMax - View.XMin);
    const int panes = View.Stacked() ? View.AxisCount() : 1;
    QString lastDate;
    for (const double t : ticks.At) {
        const int x = plot.left() + int(std::floor((t - View.XMin) * perPixel));
        p.setPen(kGrid);
        // The grid is drawn pane by pane, so the gaps between stacked panes stay empty.
        for (int axis = 0; axis < panes; ++axis) {
            const QRect area = AxisArea(axis, plot);
            p.drawLine(x, area.top(), x, area.bottom());
        }
        p.setPen(kFrame);
        p.drawLine(x, plot.bottom() + 1, x, plot.bottom() + kTickLength);
        const QDateTime at = AtSecond(t);
        const QString text = step >= 86400 ? at.toString(QStringLiteral("yyyy-MM-dd")) : at.toString(format);
        const int w = fm.horizontalAdvance(text);
        p.setPen(Qt::black);
        p.drawText(x - w / 2, plot.bottom() + kTickLength + fm.ascent() + 2, text);
        // The date under the first time of each day.
        const QString date = at.toString(QStringLiteral("yyyy-MM-dd"));
        // The date goes under the first tick of each day, the very first tick included, unless the
        // file has no date or the ticks are whole days already.
        if (dates && step < 86400 && date != lastDate) {
            const int dw = fm.horizontalAdvance(date);
            p.drawText(x - dw / 2, plot.bottom() + kTickLength + fm.ascent() + fm.height() + 2, date);
        }
        lastDate = date;
    }
}

void LogChartPainter::PaintValueAxis(QPainter& p, const QRect& area, int axis, int pictureWidth) const
{
    const QFontMetrics fm(Font());
    const LogChartView::Axis& a = View.AxisAt(axis);
    // Overlaid, axis 1 stands on the right; every other axis on the left, with the grid.
    const bool left = View.Stacked() || axis == 0;
    const Ticks ticks = ValueTicks(axis, area.height());
    const YScale scale(a, area);
    for (const double v : ticks.At) {
        const int y = int(std::round(scale(v)));
        // Rounding can move a tick just outside its pane; such a tick is skipped.
        if (y < area.top() || y > area.bottom())
            continue;
        if (left) {
            p.setPen(kGrid);
            p.drawLine(area.left(), y, area.right(), y);
        }
        p.setPen(kFrame);
        const QString text = ValueLabel(v, ticks.Step);
        if (left) {
            p.drawLine(area.left() - kTickLength, y, area.left() - 1, y);
            p.setPen(Qt::black);
            p.drawText(area.left() - kTickLength - 3 - fm.horizontalAdvance(text), y + fm.ascent() / 2 - 1, text);
        } else {
            p.drawLine(area.right() + 1, y, area.right() + kTickLength, y);
            p.setPen(Qt::black);
            p.drawText(area.right() + kTickLength + 3, y + fm.ascent() / 2 - 1, text);
        }
    }
    // The axis label, turned along the axis.
    p.save();
    p.setPen(Qt::black);
    // A left label sits at the picture's left margin, turned to read upward; a right label sits at
    // the picture's right edge, turned to read downward.
    const int x = left ? kMargin + fm.ascent() : pictureWidth - kMargin - fm.descent();
    p.translate(x, area.center().y());
    p.rotate(left ? -90 : 90);
    // Shortened with an ellipsis to the pane's height.
    const QString label = fm.elidedText(a.Label, Qt::ElideRight, area.height());
    p.drawText(-fm.horizontalAdvance(label) / 2, 0, label);
    p.restore();
}

void LogChartPainter::PaintRunMarks(QPainter& p, const QRect& plot) const
{
    // Run boundaries: where the line of one run ends and the next begins.
    p.save();
    // Clipped to the plot, so a mark never runs into labels or the legend.
    p.setClipRect(plot);
    p.setPen(QPen(kRunMark, 1, Qt::DashLine));
    const int panes = View.Stacked() ? View.AxisCount() : 1;
    for (const auto& f : View.Files())
        for (size_t row : f->RunStarts) {
            const double t = f->Times[row];
            // Run starts outside the shown span are skipped rather than drawn at the plot edge.
            if (t < View.XMin || t > View.XMax)
                continue;
            const int x = plot.left() + int(std::floor((t - View.XMin) / (View.XMax - View.XMin) * plot.width()));
            for (int axis = 0; axis < panes; ++axis) {
                const QRect area = AxisArea(axis, plot);
                p.drawLine(x, area.top(), x, area.bottom());
            }
        }
    p.restore();
}

void LogChartPainter::PaintTraces(QPainter& p, const QRect& plot) const
{
    p.save();
    const int width = plot.width();
    const std::vector<TraceId> shown = View.ShownTraces();
    // Bands under the lines.
    p.setPen(Qt::NoPen);
    for (const TraceId& id : shown) {
        const LogChartView::BandPoints band = View.Band(id, width);
        if (band.X.empty())
            continue;
        QColor fill = TraceColor(View.Trace(id));
        // At alpha 60, overlapping bands stay visible through each other.
        fill.setAlpha(60);
        p.setBrush(fill);
        const int axis = View.AxisOf(id);
        const YScale y(View.AxisAt(axis), AxisArea(axis, plot));
        // Clipped to the trace's pane, so values beyond the axis range are cut at the pane's edge.
        p.setClipRect(y.Area);
        for (size_t s = 0; s < band.Starts.size(); ++s) {
            const size_t a = band.Starts[s];
            // Starts splits the points into runs that are drawn separately; a run ends where the
            // next one starts, the last at the end.
            const size_t b = s + 1 < band.Starts.size() ? band.Starts[s + 1] : band.X.size();
            QPolygonF polygon;
            // The outline goes along the highs left to right, then back along the lows right to
            // left, closing the band.
            for (size_t i = a; i < b; ++i)
                polygon << QPointF(plot.left() + band.X[i], y(band.High[i]));
            for (size_t i = b; i-- > a;)
                polygon << QPointF(plot.left() + band.X[i], y(band.Low[i]));
            // A run of a single point has only a high and a low; it is widened by a pixel on each
            // side into a thin quad.
            if (b - a == 1) // one point: a stroke as wide as a pixel
                polygon = QPolygonF({polygon[0] + QPointF(-1, 0), polygon[0] + QPointF(1, 0),
                                     polygon[1] + QPointF(1, 0), polygon[1] + QPointF(-1, 0)});
            p.drawPolygon(polygon);
        }
    }
    p.setBrush(Qt::NoBrush);
    for (const TraceId& id : shown) {
        const LogChartView::Polyline line = View.Line(id, width);
        if (line.X.empty())
            continue;
        const int axis = View.AxisOf(id);
        const YScale y(View.AxisAt(axis), AxisArea(axis, plot));
        p.setClipRect(y.Area);
        // All of a trace's runs go into one path, drawn with a single call.
        QPainterPath path;
        for (size_t s = 0; s < line.Starts.size(); ++s) {
            const size_t a = line.Starts[s];
            const size_t b = s + 1 < line.Starts.size() ? line.Starts[s + 1] : line.X.size();
            const QPointF first(plot.left() + line.X[a], y(line.Y[a]));
            if (b - a == 1) {
                // A lone point: a short stroke, so that it shows.
                path.moveTo(first - QPointF(1, 0));
                path.lineTo(first + QPointF(1, 0));
                continue;
            }
            path.moveTo(first);
            for (size_t i = a + 1; i < b; ++i)
                path.lineTo(plot.left() + line.X[i], y(line.Y[i]));
        }
        // A cosmetic pen of width 0 is one device pixel wide, whatever transform the painter
        // holds.
        QPen pen(TraceColor(View.Trace(id)), 0);
        pen.setCosmetic(true);
        p.setPen(pen);
        p.drawPath(path);
    }
    p.restore();
}

void LogChartPainter::PaintLegend(QPainter& p, const QRect& area) const
{
    const QFontMetrics fm(Font());
    // As in LayoutFor, x starts past the width so the first entry opens a row; y starts one row
    // above the area, so the first row lands on its top.
    int x = area.width(), y = area.top() - fm.height() - 2;
    for (const TraceId& id : View.ShownTraces()) {
        const LogTrace& t = View.Trace(id);
        const QString name = t.Name();
        const int w = kLegendSwatch + 4 + fm.horizontalAdvance(name) + 14;
        // The same wrap test as LayoutFor, so the rows counted there are the rows drawn here.
        if (x + w > area.width()) {
            x = 0;
            y += fm.height() + 2;
        }
        const int mid = y + fm.height() / 2;
        p.setPen(QPen(TraceColor(t), 2));
        p.drawLine(area.left() + x, mid, area.left() + x + kLegendSwatch, mid);
        p.setPen(Qt::black);
        p.drawText(area.left() + x + kLegendSwatch + 4, y + fm.ascent(), name);
        x += w;
    }
}
