/*
 * The graph windows' chart control, which draws a ChartModel with QCustomPlot. Rebuild turns the
 * model into titles, one axis rect per Y axis, a legend when the chart is not stacked, and one
 * graph per subset. PushStyles and PushRanges then apply the looks and the view. Appended data
 * only sets DataStale. FlushData copies the model into the graphs when the chart is drawn,
 * exported, or its graphs are read. Redraw requests are folded into one single-shot timer, and
 * showEvent draws whatever is still pending. All X axes share one range through SetXRange.
 */
#include "ui/graphs/chart.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <qcustomplot.h>

#include "link/message_sink.h"
#include "programs/common/information_box.h"

namespace {

// A title measured when its text, font or margins change, not twice on every redraw: measuring text
// takes a full text layout, and a chart at line rate is redrawn twenty times a second.
class ChartTitle : public QCPTextElement {
public:
    using QCPTextElement::QCPTextElement;

protected:
    QSize minimumOuterSizeHint() const override
    {
        Measure();
        return minimumHint_;
    }
    QSize maximumOuterSizeHint() const override
    {
        Measure();
        return maximumHint_;
    }

private:
    void Measure() const
    {
        // The cached hints stay valid only while the text, font and margins match the values they
        // were measured with. The first call always measures.
        if (measured_ && mText == text_ && mFont == font_ && margins() == margins_)
            return;
        text_ = mText;
        font_ = mFont;
        margins_ = margins();
        minimumHint_ = QCPTextElement::minimumOuterSizeHint();
        maximumHint_ = QCPTextElement::maximumOuterSizeHint();
        measured_ = true;
    }
    mutable bool measured_ = false;
    mutable QString text_;
    mutable QFont font_;
    mutable QMargins margins_;
    mutable QSize minimumHint_;
    mutable QSize maximumHint_;
};

// X ticks at whole points, labelled with the point's own label.
class PointLabelTicker : public QCPAxisTicker {
public:
    explicit PointLabelTicker(const ChartModel& model) : Model(model) {}

protected:
    double getTickStep(const QCPRange& range) override
    {
        // The base step is rounded to a whole number of points, never below 1, so every tick falls
        // on a point key. A base step of 2.4 becomes 2, and 0.3 becomes 1.
        return std::max(1.0, std::round(QCPAxisTicker::getTickStep(range)));
    }
    int getSubTickCount(double) override { return 0; }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override
    {
        // Keys run from FirstKey, so the tick's point index is its key minus FirstKey. With
        // FirstKey 200, a tick at 203 shows the label of point 3. Ticks before the first point or
        // past the last get no label.
        const double point = std::round(tick) - double(Model.FirstKey());
        if (point < 0 || point >= Model.Points())
            return QString();
        return Model.PointLabel(int(point)).trimmed();
    }

private:
    const ChartModel& Model;
};

// Value ticks at least a label and a half apart: a short stacked axis gets fewer ticks instead of
// labels printed over each other. The axis rect's height is that of the last layout.
class SpacedValueTicker : public QCPAxisTicker {
public:
    explicit SpacedValueTicker(const QCPAxis* axis) : Axis(axis) {}

protected:
    double getTickStep(const QCPRange& range) override
    {
        const double size = range.size();
        // Before the first layout there is no rect height yet, and then the base ticker's step is
        // used.
        const double pixels = Axis->axisRect() ? Axis->axisRect()->height() : 0.0;
        if (size <= 0 || pixels <= 0)
            return QCPAxisTicker::getTickStep(range);
        const double gap = 1.5 * QFontMetrics(Axis->tickLabelFont()).height();
        // How many label gaps fit in the height, from 1 up to the ticker's tickCount. For example,
        // 90 px with a 14 px font gives a gap of 21 px, which fits 4 ticks.
        const int count = std::clamp(int(pixels / gap), 1, tickCount());
        double step = cleanMantissa(size / count);
        // The clean step can come out below the exact one; widen it until the labels are apart.
        for (int i = 0; i < 8 && step * pixels / size < gap && step < size; ++i)
            step *= 2;
        return step;
    }

private:
    const QCPAxis* Axis;
};

Qt::PenStyle PenStyleOf(int lineType)
{
    // Line types 1 to 4 choose a dash pattern; 0 and any other value draw solid.
    switch (lineType) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

double Drawn(const ChartModel& m, float y)
{
    // Null values become NaN, which QCustomPlot leaves as a gap in the line instead of drawing
    // down to a number.
    return m.IsNull(y) ? std::nan("") : double(y);
}

} // namespace

Chart::Chart(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    plot_ = new QCustomPlot(this);
    plot_->setObjectName(QStringLiteral("Plot"));
    plot_->setAccessibleName(tr("Chart"));
    layout->addWidget(plot_);

    // Live data: thin cosmetic pens, no antialiasing, fast polylines.
    plot_->setNotAntialiasedElements(QCP::aeAll);
    plot_->setPlottingHints(QCP::phFastPolylines | QCP::phCacheLabels);
    plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // One paint buffer for everything: each buffer is cleared and blended on every redraw.
    if (QCPLayer* overlay = plot_->layer(QStringLiteral("overlay")))
        overlay->setMode(QCPLayer::lmLogical);
    plot_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(plot_, &QWidget::customContextMenuRequested, this, &Chart::ShowContextMenu);

    RedrawTimer = new QTimer(this);
    RedrawTimer->setObjectName(QStringLiteral("RedrawTimer"));
    RedrawTimer->setSingleShot(true);
    RedrawTimer->setInterval(RedrawInterval);
    connect(RedrawTimer, &QTimer::timeout, this, &Chart::DrawNow);

    // A default of 100 points, so the chart has a layout before any settings are applied.
    model_.SetPoints(100);
    Rebuild();
}

Chart::~Chart() = default;

QCPGraph* Chart::Graph(int subset) const
{
    FlushData();
    // The stale data is copied in first, so a caller reading the graph sees every appended point.
    return subset >= 0 && subset < int(Graphs.size()) ? Graphs[size_t(subset)] : nullptr;
}

QCPAxisRect* Chart::AxisRect(int axis) const
{
    return axis >= 0 && axis < int(Rects.size()) ? Rects[size_t(axis)] : nullptr;
}

void Chart::Apply()
{
    Rebuild();
    Redraw();
}

void Chart::Rebuild()
{
    // Everything is built again from the model: graphs, layout elements, legend and margin group.
    // The old pointers in Graphs, Rects and Legend refer to deleted objects after this, so they
    // are cleared here.
    plot_->clearPlottables();
    Graphs.clear();
    // The margin group must go before the rects that use it.
    delete Margins;
    Margins = nullptr;
    plot_->plotLayout()->clear();
    Rects.clear();
    Legend = nullptr;

    plot_->setBackground(model_.DeskColor);
    QCPLayoutGrid* grid = plot_->plotLayout();
    int row = 0;
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    if (!model_.MainTitle.trimmed().isEmpty()) {
        grid->addElement(row, 0, new ChartTitle(plot_, model_.MainTitle, titleFont));
        // A tiny stretch factor keeps the title rows at their minimum height, and the axis rects
        // share the rest.
        grid->setRowStretchFactor(row++, 0.001);
    }
    if (!model_.SubTitle.trimmed().isEmpty()) {
        grid->addElement(row, 0, new ChartTitle(plot_, model_.SubTitle, font()));
        grid->setRowStretchFactor(row++, 0.001);
    }

    const int axes = model_.AxisCount();
    Margins = new QCPMarginGroup(plot_);
    // One ticker is shared by the X axes of all rects, so they all label the same points.
    auto ticker = QSharedPointer<QCPAxisTicker>(new PointLabelTicker(model_));
    for (int a = 0; a < axes; ++a) {
        auto* rect = new QCPAxisRect(plot_, true);
        rect->setBackground(Qt::white);
        rect->setMarginGroup(QCP::msLeft | QCP::msRight, Margins);
        grid->addElement(row, 0, rect);
        // Each rect's share of the height comes from the model's proportion for that axis.
        grid->setRowStretchFactor(row++, model_.AxisProportion(a));
        QCPAxis* x = rect->axis(QCPAxis::atBottom);
        x->setTicker(ticker);
        const bool lowest = a == axes - 1;
        // Only the lowest rect shows X tick labels and the X label; the rects above share its time
        // axis.
        x->setTickLabels(lowest);
        if (lowest)
            x->setLabel(model_.XAxisLabel);
        // Dragging or zooming the X axis of any rect moves the X axes of all rects through
        // SetXRange.
        connect(x, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this](const QCPRange& r) {
            SetXRange(r.lower, r.upper);
        });
        QCPAxis* right = rect->axis(QCPAxis::atRight);
        // The right axis is used only on an unstacked chart that has subsets compared on it.
        right->setVisible(!model_.Stacked() && model_.RYComparisonSubsets() > 0);
        for (QCPAxis* value : {rect->axis(QCPAxis::atLeft), right})
            value->setTicker(QSharedPointer<QCPAxisTicker>(new SpacedValueTicker(value)));
        // Drag and zoom act on the X axis and on both value axes of the rect under the mouse.
        rect->setRangeDragAxes({x}, {rect->axis(QCPAxis::atLeft), right});
        rect->setRangeZoomAxes({x}, {rect->axis(QCPAxis::atLeft), right});
        Rects.push_back(rect);
    }
    if (!model_.Stacked()) {
        Legend = new QCPLegend;
        Rects.front()->insetLayout()->addElement(Legend, Qt::AlignTop | Qt::AlignRight);
        Legend->setLayer(QStringLiteral("legend"));
        Legend->setBrush(QColor(255, 255, 255, 220));
        QFont small = font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        Legend->setFont(small);
    }

    for (int s = 0; s < model_.Subsets(); ++s) {
        QCPAxisRect* rect = Rects[size_t(model_.AxisOfSubset(s))];
        QCPAxis* value = rect->axis(model_.OnRightAxis(s) ? QCPAxis::atRight : QCPAxis::atLeft);
        QCPGraph* g = plot_->addGraph(rect->axis(QCPAxis::atBottom), value);
        // New graphs start out of every legend. PushStyles alone decides which of them go into
        // Legend.
        g->removeFromLegend();
        Graphs.push_back(g);
        PushData(s);
    }
    // Rebuild has just copied all the data, so no flush is needed until the next append.
    DataStale = false;
    PushStyles();
    PushRanges();
}

void Chart::PushStyles()
{
    for (int s = 0; s < int(Graphs.size()); ++s) {
        QCPGraph* g = Graphs[size_t(s)];
        g->setName(model_.SubsetLabel(s));
        // Pen width 0 is a cosmetic one-pixel pen at any zoom or print scale.
        g->setPen(QPen(model_.SubsetColor(s), 0, PenStyleOf(model_.SubsetLineType(s))));
        g->setScatterStyle(model_.MarkDataPoints ? QCPScatterStyle(QCPScatterStyle::ssDisc, 4)
                                            : QCPScatterStyle(QCPScatterStyle::ssNone));
        g->setVisible(model_.SubsetShown(s));
        if (Legend) {
            // The graph is removed before it may be added again, so repeated calls never list it
            // twice.
            g->removeFromLegend(Legend);
            if (model_.SubsetShown(s) && !model_.SubsetLabel(s).isEmpty())
                g->addToLegend(Legend);
        }
    }
    if (Legend)
        Legend->setVisible(Legend->itemCount() > 0);
    for (QCPAxisRect* rect : Rects)
        for (QCPAxis* axis : rect->axes())
            axis->grid()->setVisible(model_.GridLines);
}

void Chart::PushRanges()
{
    // The full view spans each point's key plus and minus half a point. With FirstKey 100 and 100
    // points, that is 99.5 to 199.5.
    SetXRange(double(model_.FirstKey()) - 0.5, double(model_.FirstKey() + model_.Points()) - 0.5);
    for (int a = 0; a < int(Rects.size()); ++a) {
        const ChartModel::Axis& axis = model_.YAxis(a);
        QCPAxis* left = Rects[size_t(a)]->axis(QCPAxis::atLeft);
        left->setLabel(axis.Label);
        // A manual axis gets its fixed limits. Otherwise rescale(true) fits the axis to the
        // visible graphs, so hidden subsets do not widen it.
        if (axis.Manual)
            left->setRange(axis.Min, axis.Max);
        else
            left->rescale(true);
    }
    if (!model_.Stacked()) {
        // The right axis is only set up on the first rect, since that is the only rect when the
        // chart is not stacked.
        QCPAxis* right = Rects.front()->axis(QCPAxis::atRight);
        right->setLabel(model_.RightAxis.Label);
        if (model_.RightAxis.Manual)
            right->setRange(model_.RightAxis.Min, model_.RightAxis.Max);
        else
            right->rescale(true);
    }
}

void Chart::PushData(int subset) const
{
    // An index outside Graphs is ignored, which matters during Rebuild, where PushData runs as
    // each graph is added.
    QCPGraph* g = subset >= 0 && subset < int(Graphs.size()) ? Graphs[size_t(subset)] : nullptr;
    if (!g)
        return;
    const double first = double(model_.FirstKey());
    QCPGraphDataContainer& data = *g->data();
    // Appending usually keeps the point count the same once the model is full, so this path is the
    // one used most.
    if (data.size() == model_.Points()) {
        // Same length: overwrite in place, keys stay ascending, nothing is allocated.
        auto it = data.begin();
        for (int i = 0; i < model_.Points(); ++i, ++it)
            *it = QCPGraphData(first + i, Drawn(model_, model_.YData(subset, i)));
        return;
    }
    QVector<QCPGraphData> points(model_.Points());
    for (int i = 0; i < model_.Points(); ++i)
        points[i] = QCPGraphData(first + i, Drawn(model_, model_.YData(subset, i)));
    // The second argument tells QCustomPlot the keys are already ascending, so it does not sort
    // them.
    data.set(points, true);
}

void Chart::AppendData(int n, const std::vector<float>& values, const QStringList& labels)
{
    const double oldFirst = double(model_.FirstKey());
    // Nothing is marked stale or redrawn when the model took no points.
    if (model_.AppendData(n, values, labels) == 0)
        return;
    const double first = double(model_.FirstKey());
    DataStale = true;
    // Keep the same points in view, full or zoomed: the data scroll under it.
    if (!Rects.empty()) {
        const QCPRange r = Rects.front()->axis(QCPAxis::atBottom)->range();
        // When the model drops old points, FirstKey moves and the view moves with it. If oldFirst
        // is 100 and first is 105, a view of 99.5 to 199.5 becomes 104.5 to 204.5.
        const double shift = first - oldFirst;
        SetXRange(r.lower + shift, r.upper + shift);
    }
    Redraw();
}

void Chart::AppendPoint(const std::vector<float>& values, const QString& label)
{
    AppendData(1, values, QStringList{label});
}

void Chart::DataChanged()
{
    DataStale = true;
    // The data is copied at once rather than at draw time, so the graphs match the model even
    // while the chart is hidden.
    FlushData();
    Redraw();
}

void Chart::FlushData() const
{
    if (!DataStale)
        return;
    DataStale = false;
    for (int s = 0; s < int(Graphs.size()); ++s)
        PushData(s);
}

void Chart::ShowSubsets(const std::vector<int>& subsets)
{
    model_.SetSubsetsToShow(subsets);
    PushStyles();
    Redraw();
}

void Chart::SetXRange(double lower, double upper)
{
    // setRange emits rangeChanged, which calls this again through the lambda in Rebuild. The flag
    // ends that recursion after the first pass.
    if (SyncingX)
        return;
    SyncingX = true;
    for (QCPAxisRect* rect : Rects)
        rect->axis(QCPAxis::atBottom)->setRange(lower, upper);
    SyncingX = false;
}

void Chart::Unzoom()
{
    PushRanges();
    Redraw();
}

bool Chart::Zoomed() const
{
    if (Rects.empty())
        return false;
    const QCPRange x = Rects.front()->axis(QCPAxis::atBottom)->range();
    const double lower = double(model_.FirstKey()) - 0.5;
    // A small tolerance absorbs floating-point error in ranges QCustomPlot has stored.
    if (std::abs(x.lower - lower) > 1e-6 || std::abs(x.upper - (lower + model_.Points())) > 1e-6)
        return true;
    for (int a = 0; a < int(Rects.size()); ++a) {
        const ChartModel::Axis& axis = model_.YAxis(a);
        const QCPRange y = Rects[size_t(a)]->axis(QCPAxis::atLeft)->range();
        // Only manual Y axes are compared, since an auto-scaled axis has no fixed full range to
        // compare against.
        if (axis.Manual && (std::abs(y.lower - axis.Min) > 1e-9 || std::abs(y.upper - axis.Max) > 1e-9))
            return true;
    }
    return false;
}

void Chart::Redraw()
{
    // Pending is set even while hidden, so showEvent knows to draw. The timer is started only when
    // it is not already running, so many requests within 50 ms produce a single draw.
    Pending = true;
    if (isVisible() && !RedrawTimer->isActive())
        RedrawTimer->start();
}

void Chart::DrawNow()
{
    // Hidden: keep it pending for the next show.
    if (!Pending || !isVisible())
        return;
    Pending = false;
    FlushData();
    // A queued refresh repaints the widget at the next event-loop pass instead of painting
    // synchronously.
    plot_->replot(QCustomPlot::rpQueuedRefresh);
}

void Chart::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Draws at once on show if a request came in while the chart was hidden.
    if (Pending)
        DrawNow();
}

QPixmap Chart::Render(int width, int height)
{
    FlushData();
    return plot_->toPixmap(width, height);
}

bool Chart::ExportPng(const QString& path)
{
    FlushData();
    return plot_->savePng(path);
}

bool Chart::ExportPdf(const QString& path)
{
    FlushData();
    return plot_->savePdf(path);
}

void Chart::Print()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QCPPainter painter(&printer);
    if (!painter.isActive())
        return;
    FlushData();
    // Vectorized output and no caching send the printer lines and text rather than cached bitmaps.
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    // Keep the on-screen proportions and fonts; scale the whole image to the page.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int w = std::max(1, plot_->width());
    const int h = std::max(1, plot_->height());
    // A single factor for both directions keeps the aspect ratio. For example, a page of 4800 by
    // 6600 device pixels and an 800 by 600 plot give min(6, 11), so the scale is 6.
    const double scale = std::min(page.width() / w, page.height() / h);
    painter.scale(scale, scale);
    plot_->toPainter(&painter, w, h);
}

void Chart::ExportWithDialog(bool pdf)
{
    const QString path = pdf
        ? QFileDialog::getSaveFileName(this, tr("Export PDF"), QStringLiteral("chart.pdf"), tr("PDF files (*.pdf)"))
        : QFileDialog::getSaveFileName(this, tr("Export PNG"), QStringLiteral("chart.png"), tr("PNG files (*.png)"));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    const bool ok = pdf ? ExportPdf(path) : ExportPng(path);
    // A failed write is reported only when Messages is set; otherwise it is dropped.
    if (!ok && Messages)
        ShowInformation(*Messages, tr("Could not write %1").arg(path));
}

void Chart::ShowContextMenu(const QPoint& at)
{
    QMenu menu(this);
    menu.addAction(tr("Print..."), this, &Chart::Print);
    menu.addAction(tr("Export PNG..."), this, [this] { ExportWithDialog(false); });
    menu.addAction(tr("Export PDF..."), this, [this] { ExportWithDialog(true); });
    menu.addSeparator();
    menu.addAction(tr("Unzoom"), this, &Chart::Unzoom);
    menu.exec(plot_->mapToGlobal(at));
}
