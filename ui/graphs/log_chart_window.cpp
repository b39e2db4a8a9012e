/*
 * Builds a top-level chart window around one LogChartView. A row of buttons and two check boxes
 * sits above a LogChartCanvas, and a fixed-width side column holds the bench and value toggles,
 * the cursor readout and a summary for each file. OpenLogs loads files into the view, builds the
 * toggles, fits the view and starts a timer whose Refresh reads any rows added since. Every action
 * changes the view first and then calls ViewChanged, which repaints the canvas and renews the
 * summary and the readout. The stacked-or-overlay choice is read from the settings file when the
 * window is built and written back on every change.
 */
#include "ui/graphs/log_chart_window.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "ui/graphs/log_chart_canvas.h"
#include "logchart/log_chart_export.h"
#include "logchart/log_chart_painter.h"
#include "link/message_sink.h"
#include "programs/common/information_box.h"
#include "link/paths.h"

namespace {

// The settings file: one line, "stacked" or "overlay". A file that is missing or
// says anything else leaves the overlay, as the window first showed.
bool ReadStackedChoice(const QString& path)
{
    QFile f(path);
    // readLine(64) caps what is read. trimmed() drops the newline that WriteStackedChoice writes,
    // so "stacked\n" compares equal.
    return f.open(QIODevice::ReadOnly) && f.readLine(64).trimmed() == "stacked";
}

void WriteStackedChoice(const QString& path, bool stacked)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a write that
    // is cut short leaves the previous choice in place.
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(stacked ? "stacked\n" : "overlay\n");
        f.commit();
    }
}

} // namespace

// The Qt::Window flag makes this a top-level window even when it has a parent.
LogChartWindow::LogChartWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("LogChartWindow"));
    setWindowTitle(QStringLiteral("Log Chart"));
    resize(1200, 760);

    auto* buttons = new QHBoxLayout;
    // Makes one push button in the top row. slot may be any callable, and it is connected with
    // this window as context, so the connection ends when the window does.
    auto button = [&](const char* name, const QString& caption, const QString& tip, auto slot) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    button("FitButton", QStringLiteral("&Fit All"), QStringLiteral("The whole log (Home, double-click)"),
           [this] { FitAll(); });
    button("ZoomInButton", QStringLiteral("Zoom &In"), QStringLiteral("Half the time (+, wheel)"), [this] { ZoomIn(); });
    button("ZoomOutButton", QStringLiteral("Zoom &Out"), QStringLiteral("Twice the time (-, wheel)"),
           [this] { ZoomOut(); });
    button("ExportButton", QStringLiteral("&Export..."), QStringLiteral("Save the view as PNG, SVG or PDF"),
           [this] { ExportWithDialog(); });
    button("PrintButton", QStringLiteral("&Print..."), QStringLiteral("Print the view"), [this] { Print(); });
    Follow = new QCheckBox(QStringLiteral("Follow new rows"), this);
    Follow->setObjectName(QStringLiteral("FollowCheck"));
    // Following is on by default. Refresh still follows only while the end was in view before the
    // new rows arrived.
    Follow->setChecked(true);
    Follow->setToolTip(QStringLiteral("While the end is in view, a log being written scrolls with its new rows"));
    buttons->addWidget(Follow);
    Stacked = new QCheckBox(QStringLiteral("One &pane per value"), this);
    Stacked->setObjectName(QStringLiteral("StackedCheck"));
    Stacked->setToolTip(QStringLiteral("Each value in a pane of its own, on the same time axis"));
    // The layout is set on the view directly rather than through ShowStacked, so building the
    // window does not rewrite the settings file. The toggled connection is made only after
    // setChecked, so the stored choice fires no slot.
    Stacked->setChecked(ReadStackedChoice(SettingsFile()));
    ChartView.SetLayout(Stacked->isChecked() ? ChartLayout::Stacked : ChartLayout::Overlay);
    connect(Stacked, &QCheckBox::toggled, this, [this](bool on) { ShowStacked(on); });
    buttons->addWidget(Stacked);
    buttons->addStretch();

    // The canvas draws the ChartView that this window owns. Its ViewChanged signal runs the
    // window's ViewChanged, so changes made on the canvas refresh the summary and the readout just
    // as the buttons do.
    CanvasWidget = new LogChartCanvas(ChartView, this);
    CanvasWidget->setObjectName(QStringLiteral("ChartCanvas"));
    connect(CanvasWidget, &LogChartCanvas::ViewChanged, this, &LogChartWindow::ViewChanged);
    connect(CanvasWidget, &LogChartCanvas::CursorMoved, this, &LogChartWindow::ShowReadout);

    auto* side = new QWidget(this);
    side->setFixedWidth(260);
    SideLayout = new QVBoxLayout(side);
    SideLayout->setContentsMargins(0, 0, 0, 0);
    BenchBox = new QGroupBox(QStringLiteral("Benches"), side);
    BenchBox->setLayout(new QVBoxLayout);
    ValueBox = new QGroupBox(QStringLiteral("Values"), side);
    ValueBox->setLayout(new QVBoxLayout);
    Readout = new QLabel(side);
    Readout->setObjectName(QStringLiteral("CursorReadout"));
    Readout->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Readout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    Summary = new QLabel(side);
    Summary->setObjectName(QStringLiteral("Summary"));
    Summary->setWordWrap(true);
    SideLayout->addWidget(BenchBox);
    SideLayout->addWidget(ValueBox);
    // Stretch factor 1 gives the readout all the spare height of the side column, which keeps the
    // summary at the bottom.
    SideLayout->addWidget(Readout, 1);
    SideLayout->addWidget(Summary);

    auto* right = new QVBoxLayout;
    right->addLayout(buttons);
    right->addWidget(CanvasWidget, 1);
    auto* top = new QHBoxLayout(this);
    top->addWidget(side);
    top->addLayout(right, 1);

    // The timer is only created here. OpenLogs starts it once at least one file is in the view, so
    // Refresh never runs on an empty view.
    RefreshTimer = new QTimer(this);
    RefreshTimer->setObjectName(QStringLiteral("RefreshTimer"));
    RefreshTimer->setInterval(kRefreshMs);
    connect(RefreshTimer, &QTimer::timeout, this, [this] { Refresh(); });
}

LogChartWindow::~LogChartWindow() = default;

// Each path gets its own LogChartData. A failed open adds "name: reason" to problems and moves on,
// so one bad file does not stop the rest. Files from an earlier call stay in the view because the
// view is only added to. For example, with two paths of which one fails, the result is true and
// error holds one line.
bool LogChartWindow::OpenLogs(const QStringList& paths, QString* error, const std::function<void()>& progress)
{
    QStringList problems;
    for (const QString& path : paths) {
        auto data = std::make_unique<LogChartData>();
        QString why;
        if (!data->Open(path, &why, LogFormats::System(), progress)) {
            problems << QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), why);
            continue;
        }
        ChartView.AddFile(std::move(data));
    }
    // The failures are kept so that SummaryText can show them under the summaries of the files
    // that did open.
    OpenErrors = problems.join(QLatin1Char('\n'));
    if (error)
        *error = OpenErrors;
    // False only when the view holds no file at all. The timer then stays stopped and no toggles
    // are built.
    if (ChartView.Files().empty())
        return false;
    setWindowTitle(QStringLiteral("Log Chart - ") + ChartView.Title());
    // The toggles are built after the files are added so that Benches() and Values() include them.
    // FitAll runs before ViewChanged so the first paint shows the whole log.
    BuildToggles();
    ChartView.FitAll();
    ViewChanged();
    RefreshTimer->start();
    return true;
}

// Deletes every bench and value box and makes new ones from the view's current benches and values,
// each checked from the view's shown state. Deleting a QCheckBox also removes it from its group
// box's layout.
void LogChartWindow::BuildToggles()
{
    for (QCheckBox* box : BenchChecks)
        delete box;
    for (QCheckBox* box : ValueChecks)
        delete box;
    BenchChecks.clear();
    ValueChecks.clear();
    for (int b : ChartView.Benches()) {
        // Bench indices are zero-based but shown from 1: bench 2 gets the caption "Bench 3" and
        // the object name "Bench3Check".
        auto* box = new QCheckBox(QStringLiteral("Bench %1").arg(b + 1), BenchBox);
        box->setObjectName(QStringLiteral("Bench%1Check").arg(b + 1));
        box->setChecked(ChartView.BenchShown(b));
        connect(box, &QCheckBox::toggled, this, [this, b](bool on) { ShowBench(b, on); });
        BenchBox->layout()->addWidget(box);
        BenchChecks[b] = box;
    }
    for (const auto& [group, value] : ChartView.Values()) {
        auto* box = new QCheckBox(QString::fromLatin1(LogColumns::ValueName(group, value)), ValueBox);
        box->setObjectName(QStringLiteral("Value%1_%2Check").arg(group).arg(value));
        box->setChecked(ChartView.ValueShown(group, value));
        // A lambda cannot capture structured bindings before C++20, so group and value are copied
        // into plain ints first.
        const int g = group, v = value;
        connect(box, &QCheckBox::toggled, this, [this, g, v](bool on) { ShowValue(g, v, on); });
        ValueBox->layout()->addWidget(box);
        ValueChecks[{group, value}] = box;
    }
}

// Works the same whether it is called from code or from the box. The box is set under a
// QSignalBlocker so that its toggled signal does not call ShowBench again. When the box itself is
// the caller, setChecked changes nothing.
void LogChartWindow::ShowBench(int bench, bool shown)
{
    if (QCheckBox* box = BenchChecks.value(bench)) {
        const QSignalBlocker quiet(box);
        box->setChecked(shown);
    }
    ChartView.SetBenchShown(bench, shown);
    ViewChanged();
}

void LogChartWindow::ShowValue(int group, int value, bool shown)
{
    if (QCheckBox* box = ValueChecks.value({group, value})) {
        const QSignalBlocker quiet(box);
        box->setChecked(shown);
    }
    ChartView.SetValueShown(group, value, shown);
    ViewChanged();
}

// The time range is set first and FitY runs after it, so the vertical scale is fitted within the
// new range.
void LogChartWindow::ShowRange(double from, double to)
{
    ChartView.SetXRange(from, to);
    ChartView.FitY();
    ViewChanged();
}

void LogChartWindow::FitAll()
{
    ChartView.FitAll();
    ViewChanged();
}

void LogChartWindow::ZoomIn()
{
    // The pivot is the midpoint of the current range, for example 200 for 100..300. 0.5 is the
    // factor passed to ZoomX, and ZoomOut passes 2.0 around the same pivot.
    ChartView.ZoomX(0.5, (ChartView.XMin + ChartView.XMax) / 2);
    ViewChanged();
}

void LogChartWindow::ZoomOut()
{
    ChartView.ZoomX(2.0, (ChartView.XMin + ChartView.XMax) / 2);
    ViewChanged();
}

QString LogChartWindow::SettingsFile() { return Paths::DriveCPath(QStringLiteral("c:\\LogChart.txt")); }

// The box is set only when it differs, and under a blocker so the toggled connection does not
// re-enter. The file is written on every call, even when the layout was already the one asked for.
void LogChartWindow::ShowStacked(bool stacked)
{
    if (Stacked->isChecked() != stacked) {
        const QSignalBlocker quiet(Stacked);
        Stacked->setChecked(stacked);
    }
    ChartView.SetLayout(stacked ? ChartLayout::Stacked : ChartLayout::Overlay);
    WriteStackedChoice(SettingsFile(), stacked);
    ViewChanged();
}

// The readout is renewed only while the canvas holds a finite cursor time. Otherwise it keeps its
// text, because only ShowReadout clears it.
void LogChartWindow::ViewChanged()
{
    CanvasWidget->update();
    Summary->setText(SummaryText());
    if (std::isfinite(CanvasWidget->CursorTime()))
        ShowReadout(CanvasWidget->CursorTime());
}

size_t LogChartWindow::Refresh()
{
    // Taken before any file is updated, so following depends on whether the end was in view before
    // the new rows arrived.
    const bool atEnd = ChartView.AtEnd();
    size_t added = 0;
    bool restarted = false;
    for (const auto& f : ChartView.Files()) {
        // A file counts as restarted when its Restarts counter moves during Update. Comparing the
        // counter before and after the call catches this even when no rows were added.
        const int restarts = f->Restarts;
        added += f->Update();
        restarted = restarted || f->Restarts != restarts;
    }
    if (restarted) {
        // A new log under the name: its traces, toggles and times are all new.
        ChartView.FilesChanged();
        BuildToggles();
        ChartView.FitAll();
        ViewChanged();
        // After a restart the count of rows read is still returned, and it may be zero.
        return added;
    }
    // No new rows and no restart: nothing is rebuilt or repainted.
    if (added == 0)
        return 0;
    // Only the counts are compared. A third bench appearing while two boxes exist makes the sizes
    // 3 and 2, and the toggles are rebuilt.
    if (ChartView.Benches().size() != size_t(BenchChecks.size())
        || ChartView.Values().size() != size_t(ValueChecks.size())) {
        ChartView.FilesChanged();
        BuildToggles();
    }
    if (Follow->isChecked() && atEnd)
        ChartView.FollowEnd();
    ChartView.UpdateAxes();
    ViewChanged();
    return added;
}

// One line per file, "file name: summary", followed by the open failures kept by OpenLogs.
QString LogChartWindow::SummaryText() const
{
    QStringList lines;
    for (const auto& f : ChartView.Files())
        lines << QFileInfo(f->Path).fileName() + QStringLiteral(": ") + f->Summary();
    if (!OpenErrors.isEmpty())
        lines << OpenErrors;
    return lines.join(QLatin1Char('\n'));
}

// The first line holds the time, then there is one line per reading, "name: value", with " ±
// stdev" added only when the spread is finite.
void LogChartWindow::ShowReadout(double time)
{
    if (!std::isfinite(time)) {
        Readout->clear();
        return;
    }
    const LogChartView::Readout r = ChartView.ReadAt(time);
    QStringList lines{r.Time};
    for (const LogChartView::Reading& v : r.Values) {
        QString text = v.Name + QStringLiteral(": ") + ReadingText(v.Value);
        if (std::isfinite(v.Stdev))
            text += QStringLiteral(" \u00b1 ") + ReadingText(v.Stdev);
        lines << text;
    }
    Readout->setText(lines.join(QLatin1Char('\n')));
}

QString LogChartWindow::ReadoutText() const { return Readout->text(); }

// Shows no dialog and no message: a failure is reported only through the return value and error.
bool LogChartWindow::ExportTo(const QString& path, QSize size, QString* error)
{
    return ExportLogChart(ChartView, path, size, error);
}

// Goes to the message sink when one is set, otherwise to a warning box parented to this window.
void LogChartWindow::Tell(const QString& text)
{
    if (Messages)
        ShowInformation(*Messages, text, IMessageSink::Icon::Warning);
    else
        QMessageBox::warning(this, QStringLiteral("Information"), text);
}

void LogChartWindow::ExportWithDialog()
{
    // The suggestion uses the first file's folder and base name with ".png". For example,
    // /logs/run.part.log becomes /logs/run.part.png, because completeBaseName drops only the last
    // suffix.
    const QString first = ChartView.Files().empty() ? QString() : ChartView.Files().front()->Path;
    const QFileInfo info(first);
    const QString suggested = info.dir().filePath(info.completeBaseName() + QStringLiteral(".png"));
    QString path;
    if (AskExportPath)
        path = AskExportPath(suggested);
    else
        path = QFileDialog::getSaveFileName(this, QStringLiteral("Export Chart"), suggested,
                                            QStringLiteral("PNG image (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)"));
    if (path.isEmpty())
        return;
    // A name typed without a suffix gets ".png", so "chart" is saved as "chart.png".
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".png");
    QString error;
    // The picture as it is on the screen, at the canvas's size.
    if (!ExportTo(path, CanvasWidget->size(), &error))
        Tell(error);
}

// Prints in landscape at high resolution after the print dialog is accepted. Cancelling the dialog
// prints nothing and shows no message.
void LogChartWindow::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter p;
    if (!p.begin(&printer)) {
        Tell(QStringLiteral("The chart could not be printed."));
        return;
    }
    // Drawn at the canvas's size and scaled to the page, so the page shows the screen's picture.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSize logical = CanvasWidget->size();
    // The smaller of the two ratios keeps the aspect ratio. A 9000x6000 page with a 1000x700
    // canvas gives min(9, 8.57) = 8.57, so the height fills the page and the width falls short.
    const double scale = std::min(double(page.width()) / logical.width(), double(page.height()) / logical.height());
    p.scale(scale, scale);
    LogChartPainter(ChartView).Paint(p, logical);
    p.end();
}
