/*
 * These handlers manage the log file: creating, appending to and closing it, writing header,
 * comment and stop lines, and reporting write failures once per file. The comment and logging
 * controls follow whether a log is open. The file also sets the caption from the title dialog,
 * copies the log into the history file and shows it, and prints a snapshot of the window.
 * CurrentRowSettings gathers the ticked columns and modes into the row settings that the header
 * rebuild and the stream start both hand to the rows.
 */
#include "ui/main/main_window.h"

#include "ui/main/program_texts.h"
#include "ui/main/comment_dialog.h"
#include "ui/main/history_window.h"
#include "ui/main/file_dialogs.h"
#include "rows/history_copy.h"
#include "ui/main/grid_view_adapter.h"
#include "ui/common/radio_group.h"
#include "link/paths.h"
#include "ui/main/title_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>

// LoggingOn means radio item 0 is selected, ManualCollect means item 1 is selected, and
// ManualAccept follows whether the accept button is enabled.
RowSettings MainWindow::CurrentRowSettings() const
{
    RowSettings s;
    s.TimeStamp = TimeStamp->isChecked();
    s.RelativeTime = RelativeTime->isChecked();
    s.AcceptCount = AcceptCountChk->isChecked();
    s.DemodulatedIR = DemodulatedIR->isChecked();
    s.GasConcentration = GasConcentration->isChecked();
    s.Offset = Offset->isChecked();
    s.MinMaxADC = MinMaxADC->isChecked();
    s.Temperatures = Temperatures->isChecked();
    s.AmbTemp = AmbTemp->isChecked();
    s.Pressures = Pressures->isChecked();
    s.AmbPressure = AmbPressure->isChecked();
    s.RawNoxO2 = RawNoxO2->isChecked();
    s.Pef = Pef->isChecked();
    s.AveragingMode = AveragingMode;
    s.SamplesPerBlock = SamplesPerBlock;
    s.HCDivisor100 = HCDivisor100();
    for (int k = 0; k < 4; ++k)
        s.PortOpen[k] = ports_.PortOpen[k];
    s.LoggingOn = Logging->ItemIndex() == 0;
    s.ManualCollect = DataRadio->ItemIndex() == 1;
    s.ManualAccept = AcceptBtn->isEnabled();
    return s;
}

void MainWindow::RebuildHeader()
{
    station_.Rows().Settings = CurrentRowSettings();
    // While collecting, the lines written keep the benches of the run's header line.
    const int visibleRows = Grid->height() / kGridRowPixels;
    if (Collecting)
        station_.Rows().RebuildKeepingBenches(visibleRows);
    else
        station_.Rows().RebuildHeader(visibleRows);
}

void MainWindow::StartLogging()
{
    // The header line is written only when a log is open and logging is switched on (item 0).
    if (LogFileOpen() && Logging->ItemIndex() == 0) {
        if (!station_.Log().WriteHeaderLine(station_.Rows().HeaderLine()))
            LogWriteProblem();
    }
}

// Both arguments are ignored; the settings are refreshed before recounting so the count reflects
// the current ticks.
void MainWindow::StartedStreams(int, int)
{
    station_.Rows().Settings = CurrentRowSettings();
    station_.Rows().RecountActive();
}

void MainWindow::WriteStopLine()
{
    if (LogFileOpen() && !station_.Log().WriteEmptyLine())
        LogWriteProblem();
}

// "Problem with log file!" with the file and why, where the system said.
void MainWindow::LogFileProblem() { ShowInfo(station_.Log().ProblemText()); }

void MainWindow::LogWriteProblem()
{
    // Once per file, with the reason: a full disk fails every write until space returns.
    if (station_.Log().ReportFailure())
        ShowInfo(station_.Log().ProblemText());
}

void MainWindow::EnableCommentAndLogging()
{
    CommentBtn->setEnabled(LogFileOpen());
    Logging->setEnabled(LogFileOpen());
}

void MainWindow::NewFileClick()
{
    const QString path = dialogs_->SaveLogFileName(Paths::DriveC());
    if (!path.isEmpty()) {
        // When the file does not exist, the question is skipped and the file counts as
        // replaceable.
        const bool replace = !QFileInfo::exists(path)
            || dialogs_->AskYesNo(QStringLiteral("Confirm"), path + QStringLiteral(" already exists.\nDo you want to replace it?"));
        if (replace) {
            // The previous log is closed before LogFileName changes; when no log is open,
            // CloseFileClick does nothing.
            CloseFileClick();
            LogFileName = path;
            if (!station_.Log().Create(path))
                LogFileProblem();
        }
    }
    // This runs on cancel and on failure too, so the buttons always match whether a log is
    // actually open.
    EnableCommentAndLogging();
}

void MainWindow::AppendToFileClick()
{
    const QString path = dialogs_->OpenLogFileName(Paths::DriveC());
    if (!path.isEmpty()) {
        CloseFileClick();
        LogFileName = path;
        if (station_.Log().Append(path))
            setWindowTitle(Cedat::ShortCaption() + QStringLiteral(" - ") + LogFileName);
        else
            LogFileProblem();
    }
    EnableCommentAndLogging();
}

void MainWindow::CloseFileClick()
{
    if (!LogFileOpen())
        return;
    station_.Log().Close();
    setWindowTitle(Cedat::ShortCaption());
    CommentBtn->setEnabled(false);
    Logging->setEnabled(false);
}

void MainWindow::CommentBtnClick()
{
    CommentDialog* dialog = windows_.Comment;
    // A missing dialog, or Cancel, writes nothing.
    if (!dialog || dialog->exec() != QDialog::Accepted)
        return;
    std::vector<std::string> lines;
    for (const QString& line : dialog->Lines())
        lines.push_back(line.toLatin1().toStdString());
    // The lines are collected even when no log is open; they are then dropped.
    if (LogFileOpen() && !station_.Log().WriteComment(lines))
        LogWriteProblem();
}

void MainWindow::TitleBtnClick()
{
    if (windows_.Title) {
        windows_.Title->show();
        windows_.Title->raise();
    }
}

void MainWindow::TitleAccepted(const QString& title)
{
    TitleText = title;
    // The log file name appears in the caption only while logging is on.
    if (Logging->ItemIndex() == 0)
        setWindowTitle(BaseCaption + QStringLiteral(" - ") + LogFileName + QStringLiteral(", ") + TitleText);
    else
        setWindowTitle(BaseCaption + QStringLiteral(", ") + TitleText);
    // The title is not made the application's display name: the windowing system appends that
    // name to every window caption, so the captions set later would no longer be the ones asked for.
}

void MainWindow::HistoryBtnClick()
{
    const QString historyPath = HistoryFilePath();
    const HistoryCopyResult copy = CopyLogToHistory(station_.Log(), historyPath);
    for (const QString& message : copy.Messages)
        ShowInfo(message);
    // The copy may have closed the log, so the comment and logging controls are brought back in
    // line with it.
    if (copy.LogClosed)
        EnableCommentAndLogging();
    std::vector<std::string> lines;
    // When the history cannot be read, a message is shown and the history window stays as it was.
    if (!ReadHistoryFile(historyPath, lines)) {
        ShowInfo(QString::fromLatin1(kFileHistoryOpenFailed));
        return;
    }
    QStringList items;
    items.reserve(qsizetype(lines.size()));
    for (const std::string& line : lines)
        items.append(QString::fromLatin1(line.data(), qsizetype(line.size())));
    windows_.History->SetLines(items);
    windows_.History->show();
    windows_.History->raise();
}

QPrinter& MainWindow::Printer()
{
    // Created on first use and then kept, so choices made in Printer Setup hold for later prints.
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

// Prints at once on the printer chosen with Printer Setup (the system's default until then).
void MainWindow::PrintFormClick() { PrintWindowImage(Printer()); }

void MainWindow::PrintWindowImage(QPrinter& printer)
{
    const QPixmap image = grab();
    QPainter painter;
    if (!painter.begin(&printer)) {
        ShowInfo(QStringLiteral("The printer could not be started."));
        return;
    }
    // Same size on paper as on the screen; shrunk to the page when larger.
    const QRect page = painter.viewport();
    // A screen DPI of zero or less falls back to 96.
    const double screenDpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    double scale = printer.resolution() / screenDpi;
    // Example: a 1200 dpi printer and a 96 dpi screen give scale 12.5; an 800×600 image on a
    // 9600×12000 page gives fit = min(12, 20) = 12, so the scale is capped at 12 and the image
    // prints at 9600×7200.
    const double fit = std::min(page.width() / double(image.width()), page.height() / double(image.height()));
    if (scale > fit)
        scale = fit;
    // The image is drawn from the top-left corner of the page viewport.
    painter.drawPixmap(QRectF(0, 0, image.width() * scale, image.height() * scale), image, QRectF(image.rect()));
    painter.end();
}

void MainWindow::PrinterSetupClick() { dialogs_->PrinterSetup(Printer()); }
