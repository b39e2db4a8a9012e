/*
 * The window runs a calibration load-or-check procedure through a state machine. The machine's
 * port functions connect it to the bench link's flash parameter requests and to the bench tick
 * boxes. They also connect it to the parameter editor's last text, the state line, the single-shot
 * step timer and warning messages. The window registers as a claimant on the link in its
 * constructor and removes itself in the destructor. While it is visible and the machine is not
 * idle, it takes the flash replies and passes them to the machine. Start begins the procedure,
 * each timer timeout advances it, and Cancel stops it and closes the window.
 */
#include "ui/service/calibration_window.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "link/bench_host.h"
#include "ui/service/bench_file_rows.h"
#include "ui/service/parameter_editor.h"
#include "link/link.h"
#include "link/message_sink.h"
#include "link/paths.h"
#include "ui/service/service_dialogs.h"

#include <algorithm>

CalibrationWindow::CalibrationWindow(BenchHost& host, ParameterEditor* parameters, QWidget* parent)
    : BenchWindow(parent),
      host_(host),
      parameters_(parameters),
      machine_(CalLoadPorts{
          [this](int k, uint16_t p) { host_.BenchLink().Benches[size_t(k)].RequestReadFlashParameters(p); },
          [this](int k, uint16_t p, const std::string& text) {
              host_.BenchLink().Benches[size_t(k)].RequestWriteFlashParameters(
                  p, reinterpret_cast<const uint8_t*>(text.data()), int(text.size()));
          },
          [this](int k, uint16_t p) { host_.BenchLink().Benches[size_t(k)].RequestStoreFlashParameters(p); },
          [this](int k, uint16_t p) { host_.BenchLink().Benches[size_t(k)].RequestLoadFlashParameters(p); },
          [this](int k) { return Benches->Ticked(k); },
          [this] { return parameters_ ? parameters_->LastParamText().toStdString() : std::string(); },
          [this] {
              if (parameters_)
                  parameters_->ClearLastParamText();
          },
          [this](const std::string& text) { StateEdit->setText(QString::fromLatin1(text.c_str())); },
          [this](int ms) { StepTimer->start(std::max(1, ms * TimerPercent / 100)); },
          [this](int ms) { StepTimer->start(ms); },
          [this] { StepTimer->stop(); },
          [this](const std::string& text) {
              host_.Messages().Show(QStringLiteral("Warning"), QString::fromLatin1(text.c_str()),
                                    IMessageSink::Icon::Warning);
          },
      })
{
    setWindowFlag(Qt::Window);
    ownDialogs_ = std::make_unique<QtServiceDialogs>(this);
    Dialogs = ownDialogs_.get();
    BuildControls();
    // Load mode is set while nothing is running, so it takes effect and sets the title.
    SetLoadMode(true);
    UpdateBenchSelection();

    // Claiming reads the machine state and visibility, so the claim is added only after the
    // controls are built.
    host_.BenchLink().AddClaim(*this);
}

// A hidden window claims nothing, even in the middle of a procedure.
bool CalibrationWindow::Claiming() const { return isVisible() && machine_.CalState() != CalLoadState::Idle; }

bool CalibrationWindow::Claimed(int, const RxFrame& frame)
{
    // Refusals of all four flash parameter codes, acknowledgements of the three it steps on.
    const uint8_t c = frame.Code;
    // Refusals (NAK) are taken for 0x48, 0x49, 0x54 and 0x55, but acknowledgements only for 0x48,
    // 0x49 and 0x54. An acknowledgement of 0x55 is left for other claimants.
    const bool taken = frame.Start == kNak ? (c == 0x48 || c == 0x49 || c == 0x54 || c == 0x55) : (c == 0x48 || c == 0x49 || c == 0x54);
    if (taken)
        machine_.Reply(frame);
    // Returning false leaves the frame for other claimants.
    return taken;
}

CalibrationWindow::~CalibrationWindow()
{
    host_.BenchLink().RemoveClaim(*this);
}

void CalibrationWindow::BuildControls()
{
    auto* grid = new QGridLayout(this);
    Benches = new BenchFileRows(this);
    connect(Benches, &BenchFileRows::OpenFileClicked, this, &CalibrationWindow::OpenFileClick);
    grid->addWidget(Benches, 0, 0, 1, 3);

    grid->addWidget(new QLabel(QStringLiteral("Process State"), this), 1, 0);
    StateEdit = new QLineEdit(this);
    StateEdit->setObjectName(QStringLiteral("Edit1"));
    StateEdit->setReadOnly(true);
    grid->addWidget(StateEdit, 1, 1, 1, 2);

    OKBtn = new QPushButton(QStringLiteral("Start"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    HelpBtn = new QPushButton(QStringLiteral("Help"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    grid->addWidget(OKBtn, 2, 0);
    grid->addWidget(CancelBtn, 2, 1);
    grid->addWidget(HelpBtn, 2, 2);

    StepTimer = new QTimer(this);
    StepTimer->setObjectName(QStringLiteral("Timer1"));
    // Single-shot: the machine restarts the timer through its ports for each step it wants.
    StepTimer->setSingleShot(true);

    connect(OKBtn, &QPushButton::clicked, this, &CalibrationWindow::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &CalibrationWindow::CancelBtnClick);
    connect(StepTimer, &QTimer::timeout, this, &CalibrationWindow::StepTimerTick);
}

void CalibrationWindow::SetLoadMode(bool load)
{
    // A running procedure keeps its mode: switched to checking, the rest of a load would be
    // compared but never written; switched to loading, a check would start writing.
    if (machine_.Running())
        return;
    machine_.LoadMode = load;
    setWindowTitle(load ? QStringLiteral("Load Calibration Parameters") : QStringLiteral("Check Calibration Parameters"));
}

void CalibrationWindow::showEvent(QShowEvent* event)
{
    // The state line is cleared every time the window is shown.
    StateEdit->clear();
    BenchWindow::showEvent(event);
}

void CalibrationWindow::UpdateBenchSelection()
{
    std::array<bool, 4> on{};
    for (int k = 0; k < 4; ++k)
        on[size_t(k)] = host_.BenchSwitchedOn(k);
    Benches->UpdateBenchSelection(on);
}

void CalibrationWindow::OpenFileClick(int k)
{
    const QString path = Dialogs->OpenFileName(QStringLiteral("Select Cal File"), QStringLiteral("Kite Cal Files (*.CAL)"),
                                               Paths::DriveCPath(QStringLiteral("C:\\")));
    if (path.isEmpty())
        return;
    // The machine gets the full path in the local 8-bit encoding, while the edit shows only the
    // file name.
    machine_.CalFileNames[size_t(k)] = path.toLocal8Bit().toStdString();
    Benches->FileEdit[size_t(k)]->setText(QFileInfo(path).fileName());
}

void CalibrationWindow::OKBtnClick() { machine_.Start(); }

void CalibrationWindow::CancelBtnClick()
{
    machine_.Cancel();
    // Closing hides the window, so it stops claiming frames.
    close();
}

void CalibrationWindow::StepTimerTick() { machine_.Tick(); }
