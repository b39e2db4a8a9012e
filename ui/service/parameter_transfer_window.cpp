/*
 * Backs the parameter transfer window. Its controls feed the tick flags, file paths, last
 * parameter number and direction into transfer_, which runs the procedure and calls back into this
 * window. Through those callbacks it shows progress, enables Start, asks before overwriting and
 * arms the single-shot step timer. Requests go out through requests_, built on the host's link.
 * Flash parameter replies, refusals and time-outs reach transfer_ through the claim, and a claimed
 * reply or refusal stops the step timer first. Parameter names are looked up in the editor's list
 * when an editor was given.
 */
#include "ui/service/parameter_transfer_window.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "link/bench_host.h"
#include "ui/service/bench_file_rows.h"
#include "ui/service/parameter_editor.h"
#include "link/link.h"
#include "link/paths.h"
#include "ui/service/service_dialogs.h"

ParameterTransferWindow::ParameterTransferWindow(BenchHost& host, ParameterEditor* parameters, QWidget* parent)
    : BenchWindow(parent), host_(host), parameters_(parameters), requests_(host.BenchLink()), transfer_(*this, requests_)
{
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("Cal Load1"));
    ownDialogs_ = std::make_unique<QtServiceDialogs>(this);
    Dialogs = ownDialogs_.get();
    BuildControls();

    host_.BenchLink().AddClaim(*this);
}

namespace {
bool IsFlashParamCode(uint8_t c) { return c == 0x48 || c == 0x49 || c == 0x54 || c == 0x55; }
} // namespace

// Replies are claimed only while the window is shown and a transfer step is running (TransferState
// above zero).
bool ParameterTransferWindow::Claiming() const { return isVisible() && transfer_.TransferState > 0; }

bool ParameterTransferWindow::Claimed(int, const RxFrame& f)
{
    // A refusal is taken only for the four flash parameter codes; any other is left for other
    // claimants. Its first data byte is passed on, or 0 when the frame carries none.
    if (f.Start == kNak) {
        if (!IsFlashParamCode(f.Code))
            return false;
        StepTimer->stop();
        transfer_.Refusal(f.Code, f.Length > 0 ? f.Data[0] : uint8_t(0));
        return true;
    }
    // Load Flash Parameters ($55) is acknowledged without a step.
    if (f.Code != 0x48 && f.Code != 0x49 && f.Code != 0x54)
        return false;
    StepTimer->stop();
    transfer_.Reply(f);
    return true;
}

void ParameterTransferWindow::ClaimedTimeout(int, uint8_t code)
{
    // A time-out reaches transfer_ only while a step runs and only for a flash parameter code.
    if (transfer_.TransferState > 0 && IsFlashParamCode(code))
        transfer_.Timeout(code);
}

ParameterTransferWindow::~ParameterTransferWindow()
{
    host_.BenchLink().RemoveClaim(*this);
}

void ParameterTransferWindow::BuildControls()
{
    auto* grid = new QGridLayout(this);

    Benches = new BenchFileRows(this);
    connect(Benches, &BenchFileRows::TicksChanged, this, &ParameterTransferWindow::BenchBoxClick);
    connect(Benches, &BenchFileRows::OpenFileClicked, this, &ParameterTransferWindow::OpenFileClick);
    grid->addWidget(Benches, 0, 0, 4, 3);

    auto* mode = new QGroupBox(QStringLiteral("Download to Bench/ Upload from Bench"), this);
    mode->setObjectName(QStringLiteral("DownloadUploadRG"));
    auto* modeRows = new QVBoxLayout(mode);
    DownloadRadio = new QRadioButton(QStringLiteral("Download"), mode);
    UploadRadio = new QRadioButton(QStringLiteral("Upload"), mode);
    // Upload is the direction selected when the window opens.
    UploadRadio->setChecked(true);
    modeRows->addWidget(DownloadRadio);
    modeRows->addWidget(UploadRadio);
    grid->addWidget(mode, 4, 0, 2, 1);

    auto addEdit = [&](int row, const QString& caption, QLineEdit*& edit, const char* name, const QString& text) {
        grid->addWidget(new QLabel(caption, this), row, 1);
        edit = new QLineEdit(text, this);
        edit->setObjectName(QString::fromLatin1(name));
        grid->addWidget(edit, row + 1, 1);
    };
    addEdit(4, QStringLiteral("Last Parameter"), NumParamEdit, "NumParamEdit", QStringLiteral("500"));
    addEdit(6, QStringLiteral("Parameter"), ParameterEdit, "Edit2", QString());
    addEdit(8, QStringLiteral("Process State"), StateEdit, "Edit1", QString());
    StateEdit->setMinimumWidth(320);

    OKBtn = new QPushButton(QStringLiteral("Start"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    HelpBtn = new QPushButton(QStringLiteral("Help"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    grid->addWidget(OKBtn, 4, 2);
    grid->addWidget(CancelBtn, 5, 2);
    grid->addWidget(HelpBtn, 6, 2);
    connect(OKBtn, &QPushButton::clicked, this, &ParameterTransferWindow::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &ParameterTransferWindow::CancelBtnClick);

    StepTimer = new QTimer(this);
    StepTimer->setObjectName(QStringLiteral("Timer1"));
    // Single-shot: each step re-arms it through StartTimer, and StopTimer or a claimed reply ends
    // the wait.
    StepTimer->setSingleShot(true);
    connect(StepTimer, &QTimer::timeout, this, &ParameterTransferWindow::StepTimerTick);
}

void ParameterTransferWindow::UpdateBenchSelection()
{
    std::array<bool, 4> on{};
    for (int k = 0; k < 4; ++k)
        on[size_t(k)] = host_.BenchSwitchedOn(k);
    Benches->UpdateBenchSelection(on); // and BenchBoxClick through TicksChanged
}

void ParameterTransferWindow::BenchBoxClick()
{
    // The flags are recopied from all four ticks on every change, including changes made by
    // UpdateBenchSelection.
    for (int k = 0; k < 4; ++k)
        transfer_.BenchFlags[size_t(k)] = Benches->Ticked(k);
}

void ParameterTransferWindow::OpenFileClick(int k)
{
    const QString path = Dialogs->OpenFileName(QStringLiteral("Select Cal File"), QStringLiteral("Kite Cal Files (*.CAL)"),
                                               Paths::DriveCPath(QStringLiteral("C:\\")));
    if (path.isEmpty())
        return;
    // transfer_ keeps the full path, while the row's edit shows only the file name.
    transfer_.ParamFileNames[size_t(k)] = path;
    Benches->FileEdit[size_t(k)]->setText(QFileInfo(path).fileName());
}

void ParameterTransferWindow::OKBtnClick()
{
    // For upload, each path is replaced by its edit's text, which holds just a file name or
    // whatever was typed. The last-parameter number falls back to 400 when unparsable, e.g. "abc"
    // becomes 400 and the edit is reset. For download, both are left as they were.
    if (UploadRadio->isChecked()) {
        for (int k = 0; k < 4; ++k)
            transfer_.ParamFileNames[size_t(k)] = Benches->FileEdit[size_t(k)]->text();
        bool ok = false;
        const int last = NumParamEdit->text().trimmed().toInt(&ok);
        if (ok) {
            transfer_.MaxParam = last;
        } else {
            transfer_.MaxParam = 400;
            NumParamEdit->setText(QStringLiteral("400"));
        }
    }
    transfer_.Start(DownloadRadio->isChecked());
}

void ParameterTransferWindow::CancelBtnClick() { transfer_.Cancel(); }
void ParameterTransferWindow::StepTimerTick() { transfer_.TimerTick(); }

void ParameterTransferWindow::ShowProcessState(const QString& text) { StateEdit->setText(text); }
void ParameterTransferWindow::ShowParameter(const QString& text) { ParameterEdit->setText(text); }
void ParameterTransferWindow::SetStartEnabled(bool enabled) { OKBtn->setEnabled(enabled); }
void ParameterTransferWindow::StopTimer() { StepTimer->stop(); }
void ParameterTransferWindow::StartTimer(int ms) { StepTimer->start(ms); }
bool ParameterTransferWindow::AskOverwrite() { return Dialogs->AskYesNo(QStringLiteral("Confirm"), QStringLiteral("File Exists! Overwrite?")); }

std::string ParameterTransferWindow::ParamName(int number)
{
    // Numbers past the list have no entry: their name is left empty.
    if (!parameters_ || number < 0 || number >= kParamCount)
        return {};
    return parameters_->ParamList()[size_t(number)].Name;
}

// Wall-clock seconds since the Unix epoch.
int64_t ParameterTransferWindow::NowSeconds() { return QDateTime::currentSecsSinceEpoch(); }
