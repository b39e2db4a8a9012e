/*
 * The mouse and keyboard surface of a log chart, drawn by LogChartPainter over a LogChartView it
 * shares with its owner. The view holds the ranges. Each gesture changes the view and then calls
 * Changed, which repaints and emits ViewChanged. Press, move and release form one drag whose kind
 * is decided at press time and kept in Dragging. The cursor time is a separate state set from
 * pointer moves and emitted as CursorMoved.
 */
#include "ui/graphs/log_chart_canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

#include "logchart/log_chart_painter.h"
#include "logchart/log_chart_view.h"

namespace {

// The wheel factor is raised to the number of notches: one notch gives 0.8, two give 0.64, and one
// notch the other way gives 1.25.
constexpr double kWheelZoom = 0.8;  // per notch
constexpr double kKeyPan = 0.1;     // of the width
constexpr int kMinMark = 4;         // pixels: shorter marks are clicks

} // namespace

LogChartCanvas::LogChartCanvas(LogChartView& view, QWidget* parent)
    : QWidget(parent), View(view), Cursor(NAN)
{
    // Mouse tracking makes moves without a pressed button arrive too, which is what moves the
    // cursor.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(300, 200);
    // Qt does not erase the background before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect LogChartCanvas::Plot() const { return LogChartPainter(View).PlotArea(size()); }

double LogChartCanvas::TimeAtX(int x) const
{
    const QRect plot = Plot();
    // Linear from the plot's left edge. With left 50, width 500 and a range of 0 to 100, x 300
    // gives time 50. Columns outside the plot give times outside the range.
    return View.XMin + double(x - plot.left()) / plot.width() * (View.XMax - View.XMin);
}

void LogChartCanvas::SetCursorTime(double t)
{
    Cursor = t;
    update();
    emit CursorMoved(t);
}

void LogChartCanvas::Changed()
{
    update();
    emit ViewChanged();
}

void LogChartCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const LogChartPainter painter(View);
    painter.Paint(p, size());
    const QRect plot = painter.PlotArea(size());
    if (Dragging == Drag::Mark) {
        // The marked span is clamped to the plot, so dragging past its edges shades no margin.
        const int a = std::clamp(std::min(DragFrom.x(), DragTo.x()), plot.left(), plot.right());
        const int b = std::clamp(std::max(DragFrom.x(), DragTo.x()), plot.left(), plot.right());
        p.fillRect(QRect(a, plot.top(), b - a, plot.height()), QColor(0, 120, 215, 50));
    }
    // The cursor is drawn only when it is a finite time inside the shown range; NaN hides it.
    if (std::isfinite(Cursor) && Cursor >= View.XMin && Cursor <= View.XMax) {
        const int x = plot.left() + int((Cursor - View.XMin) / (View.XMax - View.XMin) * plot.width());
        p.setPen(QPen(QColor(60, 60, 60), 1, Qt::DotLine));
        p.drawLine(x, plot.top(), x, plot.bottom());
        // A mark on each shown value at the row the readout gives.
        const LogChartView::Readout r = View.ReadAt(Cursor);
        p.setRenderHint(QPainter::Antialiasing, true);
        for (const LogChartView::Reading& v : r.Values) {
            if (!std::isfinite(v.Value))
                continue;
            const double y = painter.YOf(View.AxisOf(v.Id), v.Value, plot);
            // Values off the plot's height are not drawn, so marks do not land on the margins.
            if (y < plot.top() || y > plot.bottom())
                continue;
            p.setPen(LogChartPainter::TraceColor(View.Trace(v.Id)));
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(x + 0.5, y), 3, 3);
        }
    }
}

void LogChartCanvas::mousePressEvent(QMouseEvent* event)
{
    DragFrom = DragTo = event->position().toPoint();
    // The range at the press is kept, so a pan always moves from where it started rather than
    // adding up one step per move.
    DragXMin = View.XMin;
    DragXMax = View.XMax;
    if (event->button() == Qt::RightButton
        || (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier)))
        Dragging = Drag::Mark;
    else if (event->button() == Qt::LeftButton)
        Dragging = Drag::Pan;
}

void LogChartCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (Dragging == Drag::Pan) {
        // The shift in time is the pixel distance times the time per pixel. With a range of 0 to
        // 100 over 500 px, a 50 px drag to the right moves the range by 10, to -10 to 90, so the
        // data follow the pointer.
        const double perPixel = (DragXMax - DragXMin) / Plot().width();
        const double shift = (at.x() - DragFrom.x()) * perPixel;
        View.SetXRange(DragXMin - shift, DragXMax - shift);
        Changed();
    } else if (Dragging == Drag::Mark) {
        DragTo = at;
        update();
    }
    // The cursor follows the pointer during a drag too, but only while the pointer is over the
    // plot.
    if (Plot().contains(at))
        SetCursorTime(TimeAtX(at.x()));
}

void LogChartCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (Dragging == Drag::Mark) {
        DragTo = event->position().toPoint();
        // A mark narrower than kMinMark pixels counts as a click and leaves the range as it was.
        // Changed still runs so the shading is cleared.
        if (std::abs(DragTo.x() - DragFrom.x()) >= kMinMark) {
            const double a = TimeAtX(std::min(DragFrom.x(), DragTo.x()));
            const double b = TimeAtX(std::max(DragFrom.x(), DragTo.x()));
            View.SetXRange(a, b);
        }
        Dragging = Drag::None;
        Changed();
        return;
    }
    Dragging = Drag::None;
}

void LogChartCanvas::mouseDoubleClickEvent(QMouseEvent*)
{
    View.FitAll();
    Changed();
}

void LogChartCanvas::wheelEvent(QWheelEvent* event)
{
    // One notch is 120 units. Smaller deltas from touchpads give fractional notches, and a purely
    // horizontal scroll is ignored.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0)
        return;
    const double factor = std::pow(kWheelZoom, notches);
    const QPointF at = event->position();
    if (event->modifiers() & Qt::ControlModifier) {
        const QRect plot = Plot();
        const LogChartPainter painter(View);
        // When stacked, the pane under the pointer is zoomed. Otherwise, the right half zooms the
        // right axis if there is one, and anywhere else zooms the left axis, index 0.
        const int axis = View.Stacked() ? painter.AxisAtY(at.y(), plot)
                                        : View.HasRight() && at.x() > plot.center().x() ? 1 : 0;
        // The value under the pointer stays fixed while the axis zooms around it.
        View.ZoomY(axis, factor, painter.ValueAtY(axis, at.y(), plot));
    } else {
        View.ZoomX(factor, TimeAtX(int(at.x())));
    }
    Changed();
    event->accept();
}

void LogChartCanvas::keyPressEvent(QKeyEvent* event)
{
    const double middle = (View.XMin + View.XMax) / 2;
    switch (event->key()) {
    case Qt::Key_Left: View.PanX(-kKeyPan); break;
    case Qt::Key_Right: View.PanX(kKeyPan); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: View.ZoomX(0.5, middle); break;
    case Qt::Key_Minus: View.ZoomX(2.0, middle); break;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // The left axis, or every pane when stacked.
        const double factor = event->key() == Qt::Key_Up ? kWheelZoom : 1 / kWheelZoom;
        // One pass when not stacked, so only the left axis, index 0, is zoomed. When stacked,
        // every pane is zoomed around its own middle.
        for (int axis = 0; axis < (View.Stacked() ? View.AxisCount() : 1); ++axis)
            View.ZoomY(axis, factor, (View.AxisAt(axis).Min + View.AxisAt(axis).Max) / 2);
        break;
    }
    case Qt::Key_Home:
    case Qt::Key_F: View.FitAll(); break;
    // Other keys go to QWidget and skip Changed, so they emit no ViewChanged.
    default: QWidget::keyPressEvent(event); return;
    }
    Changed();
}

void LogChartCanvas::leaveEvent(QEvent*)
{
    // During a drag the cursor stays put when the pointer leaves the widget.
    if (Dragging == Drag::None)
        SetCursorTime(NAN);
}
