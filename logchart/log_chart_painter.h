#pragma once
#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>

#include <vector>

class QPainter;
class LogChartView;
struct LogTrace;

// Draws a chart of logs: title, time axis, one or two value axes with grid (or,
// stacked, a pane with its own value axis per value), the bands and lines of
// the shown traces, run boundaries and a legend. The
// window, every export and `halyard-log --plot` draw with it, so they give the
// same picture for the same view and size. Each trace is one path (its gaps
// are moves within it); bands are polygons.
class LogChartPainter {
public:
    explicit LogChartPainter(const LogChartView& view);

    void Paint(QPainter& p, QSize size) const;
    // Where the traces are drawn in a picture of that size.
    QRect PlotArea(QSize size) const;
    // Where an axis's traces are drawn within `plot`: the whole of it when
    // overlaid, the axis's pane when stacked.
    QRect AxisArea(int axis, const QRect& plot) const;
    // The axis whose pane holds the pixel row y (overlaid: 0).
    int AxisAtY(double y, const QRect& plot) const;
    // Pixel row of a value on an axis (see LogChartView::AxisOf) within `plot`.
    double YOf(int axis, double value, const QRect& plot) const;
    double ValueAtY(int axis, double y, const QRect& plot) const;

    // The ticks of the time axis for a plot `width` pixels wide, and of a value
    // axis `height` pixels high: never more than kMaxTicks, however far the view is
    // zoomed or wherever it stands.
    struct Ticks {
        double Step = 1;
        std::vector<double> At;
    };
    Ticks TimeTicks(int width) const;
    Ticks ValueTicks(int axis, int height) const;
    static constexpr int kMaxTicks = 200;

    static QColor TraceColor(const LogTrace& t);
    // The one font of every picture: the same everywhere a picture is drawn.
    static QFont Font();

private:
    struct Layout;
    Layout LayoutFor(QSize size) const;
    void PaintTimeAxis(QPainter& p, const QRect& plot) const;
    void PaintValueAxis(QPainter& p, const QRect& area, int axis, int pictureWidth) const;
    void PaintRunMarks(QPainter& p, const QRect& plot) const;
    void PaintTraces(QPainter& p, const QRect& plot) const;
    void PaintLegend(QPainter& p, const QRect& area) const;

    const LogChartView& View;
};
