/*
 * Draws one log into a picture file from the options: it opens the log, chooses its columns and
 * layout, sets the time range, fits the value axes and exports. The PlotResult carries either the
 * failure text or a "written" note with the log's summary. Usage marks a column choice that could
 * not be made.
 */
#include "programs/halyard-log/log_plot.h"

#include <QFileInfo>

#include <memory>

#include "logchart/log_chart_data.h"
#include "logchart/log_chart_export.h"
#include "logchart/log_chart_selection.h"
#include "logchart/log_chart_view.h"
#include "programs/halyard-log/logger_options.h"

PlotResult PlotLog(const LoggerOptions& o, const LogFormats& formats)
{
    PlotResult r;
    auto data = std::make_unique<LogChartData>();
    if (!data->Open(LoggerLogFile(o.PlotPath), &r.Message, formats))
        return r;
    // Taken before the data is moved into the view.
    const QString summary = data->Summary();
    LogChartView view;
    view.AddFile(std::move(data));
    if (!view.HasRows()) {
        r.Message = QStringLiteral("%1 holds no rows to draw").arg(o.PlotPath);
        return r;
    }
    if (!o.Columns.isEmpty() && !SelectLogColumns(view, o.Columns, &r.Message)) {
        r.Usage = true;
        return r;
    }
    view.SetLayout(o.Stacked ? ChartLayout::Stacked : ChartLayout::Overlay);
    // With no --from or --to, the whole data range stays in force; --from is read against the
    // data's start, --to against the chosen from.
    view.FitAll();
    double from = view.XMin, to = view.XMax;
    if (!o.From.isEmpty() && !LogChartTime(o.From, view.DataMin(), &from, &r.Message))
        return r;
    if (!o.To.isEmpty() && !LogChartTime(o.To, from, &to, &r.Message))
        return r;
    // The negated comparison also rejects NaN.
    if (!(to > from)) {
        r.Message = QStringLiteral("--to must come after --from");
        return r;
    }
    // SetXRange holds the span between kMinSpan and MaxSpan(), so the values are fitted
    // afterwards, to the range actually in view.
    view.SetXRange(from, to);
    view.FitY();
    if (!ExportLogChart(view, o.OutPath, QSize(o.Width, o.Height), &r.Message))
        return r;
    r.Ok = true;
    r.Message = QStringLiteral("%1 written. %2").arg(o.OutPath, summary);
    return r;
}
