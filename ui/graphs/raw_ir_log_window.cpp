/*
 * Holds the small window that writes raw IR cycles to a text log. A File menu opens and closes the
 * log file, and a check box must be ticked before any line is written. OpenClick asks for a name,
 * closes any open log, writes a header and, on success, clears the history window and shows the
 * header there; RawCaptionChanged carries the caption that names the file being written. LogLines
 * adds the lines of each batch, copies them to the history window, flushes once per batch and
 * closes the log when a write fails. The file-name prompt and the clock text are replaceable
 * functions.
 */
#include "ui/graphs/raw_ir_log_window.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QLocale>
#include <QMenuBar>
#include <QVBoxLayout>

#include "link/bench_host.h"
#include "link/message_sink.h"
#include "ui/graphs/raw_ir_history_window.h"
#include "programs/common/information_box.h"

namespace {
const QString kRawCaption = QStringLiteral("Raw IR Data");
const QString kProblem = QStringLiteral("Problem with log file!");
} // namespace

RawIrLogWindow::RawIrLogWindow(BenchHost& host, QWidget* parent) : BenchWindow(parent), Host(host)
{
    setObjectName(QStringLiteral("TIRLog"));
    setWindowTitle(QStringLiteral("IR Data Log"));

    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    Open1 = file->addAction(QStringLiteral("&Open"));
    Open1->setObjectName(QStringLiteral("Open1"));
    Close1 = file->addAction(QStringLiteral("&Close"));
    Close1->setObjectName(QStringLiteral("Close1"));
    connect(Open1, &QAction::triggered, this, &RawIrLogWindow::OpenClick);
    connect(Close1, &QAction::triggered, this, &RawIrLogWindow::CloseClick);

    LoggingOnChk = new QCheckBox(QStringLiteral("Data Logging Enabled"), this);
    LoggingOnChk->setObjectName(QStringLiteral("LoggingOnChk"));
    LoggingOnChk->setAccessibleName(QStringLiteral("Data Logging Enabled"));

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    layout->addWidget(LoggingOnChk);
    layout->addStretch(1);
    resize(300, 120);

    // The default prompt is a save dialog in the current directory proposing RAWDATA.LOG.
    // Cancelling it, or accepting it with no file selected, returns an empty string, which
    // OpenClick treats as doing nothing.
    AskLogFileName = [this] {
        QFileDialog dialog(this, QStringLiteral("Raw Data Log File"), QDir::currentPath(), QStringLiteral("Log Files (*.LOG)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile); // the folder must exist; overwriting is asked
        dialog.setDefaultSuffix(QStringLiteral("LOG"));
        dialog.selectFile(QStringLiteral("RAWDATA.LOG"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                       : QString();
    };
    // Local date and time in the system's short format; it is passed into the header of each new
    // log.
    NowText = [] { return QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat); };
}

RawIrLogWindow::~RawIrLogWindow()
{
    // Closes the log when the window goes away.
    Log.Close();
}

bool RawIrLogWindow::Logging() const
{
    // Both are needed: a ticked box with no open file, or an open file with the box unticked,
    // writes nothing.
    return LoggingOnChk->isChecked() && Log.IsOpen();
}

void RawIrLogWindow::OpenClick()
{
    const QString path = AskLogFileName ? AskLogFileName() : QString();
    if (path.isEmpty())
        return;
    // Any previous log is closed first. This also unticks the box, so lines reach the new file
    // only after the box is ticked again.
    CloseClick();
    // The caption names the file before the open is tried and falls back to the plain caption if
    // the open fails.
    emit RawCaptionChanged(kRawCaption + QStringLiteral(" - ") + path);
    const std::string header = RawIrLogFile::Header(path, NowText ? NowText() : QString());
    if (!Log.Open(path, header)) {
        // The caption must not name a file that is not being written.
        emit RawCaptionChanged(kRawCaption);
        ShowInformation(Host.Messages(), kProblem);
        return;
    }
    if (History) {
        History->ClearLines();
        History->AddLine(QString::fromLatin1(header));
    }
}

void RawIrLogWindow::CloseClick()
{
    Log.Close();
    LoggingOnChk->setChecked(false);
    emit RawCaptionChanged(kRawCaption);
}

void RawIrLogWindow::LogLines(const std::vector<std::string>& lines)
{
    if (!Logging())
        return;
    bool failed = false;
    for (const std::string& line : lines) {
        switch (Log.Add(line)) {
        // Being full only brings a message. The loop goes on and the line is still copied to the
        // history window.
        case RawIrLogFile::Outcome::JustFull:
            ShowInformation(Host.Messages(), QStringLiteral("Log File is full"));
            break;
        case RawIrLogFile::Outcome::Failed:
            failed = true;
            break;
        default:
            break;
        }
        // On failure the loop stops, so neither the failing line nor any after it reaches the
        // history window.
        if (failed)
            break;
        if (History)
            History->AddLine(QString::fromLatin1(line));
    }
    // Each cycle reaches the system as a whole, so a crash loses at most the cycle in hand.
    if (failed || !Log.Flush())
        WriteFailed();
}

void RawIrLogWindow::WriteFailed()
{
    // A full disk or a vanished folder: stop logging and say so rather than count lines that never arrive.
    CloseClick();
    ShowInformation(Host.Messages(), kProblem);
}
