/*
 * Writes the log chart to a PNG, SVG or PDF file, chosen by the name's lower-case suffix, after
 * checking the picture's sides against kMinChartSide and kMaxChartSide. All three formats are
 * drawn by LogChartPainter into a QSaveFile, which is committed only when drawing succeeded and
 * cancelled otherwise, so a failed export leaves whatever file stood under the name as it was.
 * RenderLogChart gives the in-memory picture that the PNG branch saves.
 */
#include "logchart/log_chart_export.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

#include "logchart/log_chart_painter.h"
#include "logchart/log_chart_view.h"

namespace {

// Lower-cased, so "Chart.PNG" is taken as png.
QString SuffixOf(const QString& path) { return QFileInfo(path).suffix().toLower(); }

} // namespace

bool LogChartFormatKnown(const QString& path)
{
    const QString s = SuffixOf(path);
    return s == QLatin1String("png") || s == QLatin1String("svg") || s == QLatin1String("pdf");
}

QImage RenderLogChart(const LogChartView& view, QSize size)
{
    // RGB32 has no alpha: filling with white first means nothing shows as black where the painter
    // draws nothing.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    LogChartPainter(view).Paint(p, size);
    p.end();
    return image;
}

bool ExportLogChart(const LogChartView& view, const QString& path, QSize size, QString* error)
{
    // Sets the message and returns false, so every check below can end with a single return.
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(path, why);
        return false;
    };
    // Checked before the file is opened, so a refused size never touches the file.
    if (size.width() < kMinChartSide || size.height() < kMinChartSide || size.width() > kMaxChartSide
        || size.height() > kMaxChartSide)
        return fail(QStringLiteral("the picture must be %1 to %2 pixels wide and high").arg(kMinChartSide).arg(kMaxChartSide));
    if (!LogChartFormatKnown(path))
        return fail(QStringLiteral("the name must end in .png, .svg or .pdf"));
    // QSaveFile writes to a temporary file; the name gets the new content only at commit().
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    const QString suffix = SuffixOf(path);
    bool drawn = true;
    if (suffix == QLatin1String("png")) {
        drawn = RenderLogChart(view, size).save(&file, "PNG");
    } else if (suffix == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(view.Title());
        QPainter p;
        drawn = p.begin(&svg);
        if (drawn) {
            LogChartPainter(view).Paint(p, size);
            drawn = p.end();
        }
    } else {
        // One page as large as the picture, a point for a pixel.
        QPdfWriter pdf(&file);
        // At 72 dots per inch a device unit is one point, so the painter's pixel coordinates fall
        // on the page's points.
        pdf.setResolution(72);
        pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(size), QPageSize::Point), QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
        pdf.setTitle(view.Title());
        pdf.setCreator(QStringLiteral("Halyard"));
        QPainter p;
        drawn = p.begin(&pdf);
        if (drawn) {
            LogChartPainter(view).Paint(p, size);
            drawn = p.end();
        }
    }
    if (!drawn) {
        // Drops the temporary file, so a half-drawn picture never replaces the file under the
        // name.
        file.cancelWriting();
        return fail(QStringLiteral("the picture could not be drawn"));
    }
    // Committing can still fail, for example when the temporary file cannot be renamed; its reason
    // is passed on.
    if (!file.commit())
        return fail(file.errorString());
    return true;
}
