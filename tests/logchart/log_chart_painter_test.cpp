#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "logchart/log_chart_data.h"
#include "logchart/log_chart_export.h"
#include "logchart/log_chart_painter.h"
#include "logchart/log_chart_view.h"
#include "support/log_formats.h"

namespace {

// Two benches, a row a second from 08:00:00 on 17/01/2013: CO2 and O2 a few
// percent, Freon near a thousand ppm, NO a few ppm.
std::unique_ptr<LogChartData> TwoBenchChart(int rows)
{
    std::string text = "MainLogfile C:\\a.LOG created 17/01/2013\r\n"
                       "    Time       CO2 [%]  Freon[ppm]  O2 [%]  NO [ppm]  CO2 [%]  Freon[ppm]  O2 [%]  NO [ppm]\r\n";
    char line[160];
    for (int i = 0; i < rows; ++i) {
        const int s = 8 * 3600 + i;
        std::snprintf(line, sizeof line, "%02d:%02d:%02d  %7.2f%9d%7.2f%6d%7.2f%9d%7.2f%6d\r\n", s / 3600, s / 60 % 60,
                      s % 60, 1 + 0.01 * (i % 50), 1000 + i % 40, 20.9, 3 + i % 5, 2.0, 900 + i % 30, 20.8, 7);
        text += line;
    }
    QBuffer in;
    in.setData(QByteArray::fromStdString(text));
    in.open(QIODevice::ReadOnly);
    auto data = std::make_unique<LogChartData>();
    EXPECT_TRUE(data->Read(in, nullptr, FixedClockLogFormats()));
    return data;
}

// However far the view is zoomed out or sent, the axes draw a bounded number of
// ticks and the picture is painted (past 2.7e21 s a summed tick never grew).
TEST(LogChartPainter, TicksStayBoundedHoweverFarTheViewGoes)
{
    const QSize size(kDefaultChartWidth, kDefaultChartHeight);
    const struct {
        const char* Name;
        std::function<void(LogChartView&)> Move;
    } cases[] = {
        {"zoomed out 200 times",
         [](LogChartView& v) {
             for (int i = 0; i < 200; ++i)
                 v.ZoomX(2.0, (v.XMin + v.XMax) / 2);
         }},
        {"zoomed out 200 times at the edge",
         [](LogChartView& v) {
             for (int i = 0; i < 200; ++i)
                 v.ZoomX(1.25, v.XMax + 1e6);
         }},
        {"the years 0001 to 9999",
         [](LogChartView& v) { v.SetXRange(ChartSeconds(QDate(1, 1, 1), 0), ChartSeconds(QDate(9999, 12, 31), 0)); }},
        {"a minute far in the future", [](LogChartView& v) {
             const double t = ChartSeconds(QDate(9999, 12, 31), 0);
             v.SetXRange(t, t + 60);
         }},
        {"values zoomed out 200 times", [](LogChartView& v) {
             for (int i = 0; i < 200; ++i)
                 v.ZoomY(0, 4.0, v.AxisAt(0).Max);
         }},
    };
    for (const auto& c : cases) {
        for (const ChartLayout layout : {ChartLayout::Overlay, ChartLayout::Stacked}) {
            SCOPED_TRACE(std::string(c.Name) + (layout == ChartLayout::Stacked ? ", stacked" : ", overlaid"));
            LogChartView view;
            view.AddFile(TwoBenchChart(3600));
            view.SetLayout(layout);
            view.FitAll();
            c.Move(view);
            EXPECT_LE(view.XMax - view.XMin, view.MaxSpan() + 1e-3);
            EXPECT_LE(view.MaxSpan(), 3600 * 1.1 + 1);
            const LogChartPainter painter(view);
            const QRect plot = painter.PlotArea(size);
            const LogChartPainter::Ticks time = painter.TimeTicks(plot.width());
            EXPECT_GE(time.At.size(), 1u);
            EXPECT_LE(time.At.size(), 30u) << "a label every 90 pixels at the most";
            for (int axis = 0; axis < view.AxisCount(); ++axis)
                EXPECT_LE(painter.ValueTicks(axis, painter.AxisArea(axis, plot).height()).At.size(), 20u) << axis;
            EXPECT_EQ(RenderLogChart(view, size).size(), size);
        }
    }
}

// Zoomed out as far as it goes, the view holds the whole data and a margin;
// it comes back in from there as from a fit.
TEST(LogChartView, ZoomOutStopsAtTheDataAndItsMargin)
{
    LogChartView view;
    view.AddFile(TwoBenchChart(600));
    view.FitAll();
    for (int i = 0; i < 50; ++i)
        view.ZoomX(2.0, view.XMin);
    EXPECT_LE(view.XMin, view.DataMin());
    EXPECT_GE(view.XMax, view.DataMax());
    EXPECT_DOUBLE_EQ(view.XMax - view.XMin, view.MaxSpan());
    EXPECT_DOUBLE_EQ(view.MaxSpan(), 599 + 60) << "a minute of margin for a short log";
    view.ZoomX(0.5, view.XMin);
    EXPECT_DOUBLE_EQ(view.XMax - view.XMin, view.MaxSpan() / 2);
}

// One pane per value, each with its own value axis fitting that value's
// benches, one above the other on the one time axis.
TEST(LogChartPainter, StackedPanesShareTheTimeAxis)
{
    LogChartView view;
    view.AddFile(TwoBenchChart(600));
    view.FitAll();
    ASSERT_EQ(view.AxisCount(), 2) << "overlaid: % on the left, ppm on the right";
    view.SetLayout(ChartLayout::Stacked);
    ASSERT_EQ(view.AxisCount(), 4);
    EXPECT_FALSE(view.HasRight());
    const std::vector<TraceId> traces = view.AllTraces();
    // Traces in column order: bench 1 CO2, Freon, O2, NO, then bench 2's.
    for (size_t i = 0; i < traces.size(); ++i)
        EXPECT_EQ(view.AxisOf(traces[i]), int(i % 4)) << view.Trace(traces[i]).Name().toStdString();
    EXPECT_EQ(view.AxisAt(0).Label, QStringLiteral("CO2 [%]"));
    EXPECT_EQ(view.AxisAt(1).Label, QStringLiteral("Freon [ppm]"));
    // Each pane fits its own value: CO2 does not lie flat under Freon.
    EXPECT_LT(view.AxisAt(0).Max, 3.0);
    EXPECT_GT(view.AxisAt(1).Min, 800.0);
    EXPECT_LT(view.AxisAt(3).Max, 10.0);

    const QSize size(900, 700);
    const LogChartPainter painter(view);
    const QRect plot = painter.PlotArea(size);
    int bottom = plot.top() - 1;
    for (int axis = 0; axis < 4; ++axis) {
        const QRect pane = painter.AxisArea(axis, plot);
        EXPECT_GT(pane.top(), bottom) << "panes do not overlap";
        EXPECT_EQ(pane.left(), plot.left());
        EXPECT_EQ(pane.width(), plot.width()) << "every pane spans the same time";
        EXPECT_EQ(painter.AxisAtY(pane.center().y(), plot), axis);
        const double y = painter.YOf(axis, (view.AxisAt(axis).Min + view.AxisAt(axis).Max) / 2, plot);
        EXPECT_NEAR(y, pane.center().y(), 1.0);
        bottom = pane.bottom();
    }
    EXPECT_LE(bottom, plot.bottom());

    // Drawn: bench 1 Freon's colour lies in the Freon pane only.
    const QImage image = RenderLogChart(view, size);
    const QRgb freon = LogChartPainter::TraceColor(view.Trace(traces[1])).rgb() & 0xFFFFFF;
    int inPane = 0, elsewhere = 0;
    const QRect freonPane = painter.AxisArea(1, plot);
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        for (int x = plot.left(); x <= plot.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == freon)
                ++(freonPane.contains(x, y) ? inPane : elsewhere);
    EXPECT_GT(inPane, 100);
    EXPECT_EQ(elsewhere, 0);

    // Hiding a value takes its pane away; the time range is the one of every pane.
    view.SetValueShown(0, 1, false);
    EXPECT_EQ(view.AxisCount(), 3);
    EXPECT_EQ(view.AxisAt(1).Label, QStringLiteral("O2 [%]"));
    view.ZoomY(1, 0.5, 20.85);
    EXPECT_TRUE(view.AxisAt(1).Manual);
    view.SetLayout(ChartLayout::Overlay);
    EXPECT_EQ(view.AxisCount(), 2);
    EXPECT_FALSE(view.Left.Manual);
}

} // namespace
