/*
 * Wires the firmware download window to an UpgradeMachine. The constructor hands the machine
 * callbacks that turn its steps into requests on the chosen bench's link record, raise warnings,
 * test whether the bench's port is open, and start or stop the single-shot end-reply timer. Clicks
 * start, cancel or close the machine. Replies the link routes here through the claim are fed to
 * the machine. After each event, Render copies the machine's display state onto the labels, gauge
 * and Start button, and TellEnd reports an end that failed. The claim is added at construction and
 * removed at destruction.
 */
#include "ui/service/firmware_upgrade_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "link/bench_host.h"
#include "ui/common/bench_buttons.h"
#include "link/link.h"
#include "link/message_sink.h"
#include "link/paths.h"
#include "link/port.h"
#include "ui/service/service_dialogs.h"

namespace {

QLabel* NewLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Green and Red have their own colours; Black falls out of the switch to the shared black return
// below.
QColor ColourOf(UpgradeDisplay::Colour c)
{
    switch (c) {
    case UpgradeDisplay::Colour::Green: return QColor(0, 128, 0);
    case UpgradeDisplay::Colour::Red: return QColor(255, 0, 0);
    case UpgradeDisplay::Colour::Black: break;
    }
    return QColor(0, 0, 0);
}

// A disabled label keeps its item's colour, lightened to 160%, so greyed text still shows whether
// it is green, red or black.
void Apply(QLabel* label, const UpgradeDisplay::Item& item)
{
    label->setEnabled(item.Enabled);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ColourOf(item.Look));
    p.setColor(QPalette::Disabled, QPalette::WindowText, ColourOf(item.Look).lighter(160));
    label->setPalette(p);
}

} // namespace

FirmwareUpgradeWindow::FirmwareUpgradeWindow(BenchHost& host, QWidget* parent)
    : BenchWindow(parent),
      host_(host),
      machine_(UpgradeRequests{
          [this](int k) { host_.BenchLink().Benches[size_t(k)].RequestStartBootMode(); },
          [this](int k) { host_.BenchLink().Benches[size_t(k)].RequestInitiateFlashDownload(); },
          [this](int k, const std::array<uint8_t, 4>& address, const std::vector<uint8_t>& data) {
              // The flash data goes to the bench record as a byte count narrowed to int plus a
              // pointer into the vector.
              host_.BenchLink().Benches[size_t(k)].RequestWriteFlashMemory(address, int(data.size()), data.data());
          },
          [this](int k) { host_.BenchLink().Benches[size_t(k)].RequestEndFlashDownload(); },
          [this](int k) { host_.BenchLink().Benches[size_t(k)].RequestSoftReset(); },
          [this](const std::string& text) { Warn(QString::fromLatin1(text.c_str())); },
          [this](int k) {
              // A bench with no port counts as not open, so the machine treats a missing port like
              // a closed one.
              const IComPort* port = host_.BenchLink().Benches[size_t(k)].Port;
              return port && port->IsOpen();
          },
          [this](bool on) { on ? endTimer_.start(UpgradeMachine::kEndReplyMs) : endTimer_.stop(); },
      })
{
    // Single-shot, so each start gives one end-reply time-out. On expiry the machine learns of the
    // time-out first, and only then can TellEnd report the result it leaves.
    endTimer_.setSingleShot(true);
    connect(&endTimer_, &QTimer::timeout, this, [this] {
        machine_.EndReplyTimedOut();
        TellEnd();
    });
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("Flash Firmware Download"));
    ownDialogs_ = std::make_unique<QtServiceDialogs>(this);
    Dialogs = ownDialogs_.get();
    BuildControls();
    Render();
    UpdateBenchSelection();

    // The claim is added only after the controls exist, because Claimed calls Render, which writes
    // to every label.
    host_.BenchLink().AddClaim(*this);
}

// Claiming continues while the machine is Ending, so the End Flash Download reply still reaches it
// after Busy has dropped.
bool FirmwareUpgradeWindow::Claiming() const { return machine_.Busy() || machine_.Ending(); }

// Every frame offered is consumed by returning true; together with Exclusive, no other listener
// sees replies during a download.
bool FirmwareUpgradeWindow::Claimed(int, const RxFrame& frame)
{
    machine_.Reply(frame);
    Render();
    TellEnd();
    return true;
}

void FirmwareUpgradeWindow::TellEnd()
{
    const UpgradeEnd end = machine_.EndResult();
    // Only NotAcknowledged and PortLost are reported, and only when they differ from the last end
    // seen. For example, if a reply and then the timer both leave NotAcknowledged, only the first
    // warns. endTold_ always follows the current end, so passing through None lets the same
    // failure warn again.
    const bool tell = (end == UpgradeEnd::NotAcknowledged || end == UpgradeEnd::PortLost) && end != endTold_;
    endTold_ = end;
    if (tell)
        Warn(QString::fromStdString(machine_.EndResultText()));
}

FirmwareUpgradeWindow::~FirmwareUpgradeWindow()
{
    host_.BenchLink().RemoveClaim(*this);
}

void FirmwareUpgradeWindow::BuildControls()
{
    auto* grid = new QGridLayout(this);
    QFont big = font();
    // The three step headings are 1.4 times the window font, e.g. 9 pt becomes 12.6 pt, and bold.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    BootText = NewLabel("BootText", QStringLiteral("Entering Boot Mode"), this);
    EraseText = NewLabel("EraseText", QStringLiteral("Erasing Program Sectors"), this);
    ProgrammingText = NewLabel("ProgrammingText", QStringLiteral("Programming Flash"), this);
    for (QLabel* l : {BootText, EraseText, ProgrammingText})
        l->setFont(big);
    grid->addWidget(BootText, 0, 0, 1, 3);
    grid->addWidget(EraseText, 1, 0, 1, 3);
    grid->addWidget(ProgrammingText, 2, 0, 1, 3);

    ProgAddress = NewLabel("ProgAddress", QStringLiteral("Address:"), this);
    HexAddressText = NewLabel("HexAddressText", QStringLiteral("000000"), this);
    RangeLabel = NewLabel("RangeLabel", QStringLiteral("Range:"), this);
    RangeText = NewLabel("RangeText", QStringLiteral("000000"), this);
    grid->addWidget(ProgAddress, 3, 0);
    grid->addWidget(HexAddressText, 3, 1);
    grid->addWidget(RangeLabel, 4, 0);
    grid->addWidget(RangeText, 4, 1);

    RecordLineEdit = new QLineEdit(this);
    RecordLineEdit->setObjectName(QStringLiteral("Edit1"));
    RecordLineEdit->setReadOnly(true);
    grid->addWidget(RecordLineEdit, 5, 0, 1, 2);

    ProgressGauge = new QProgressBar(this);
    ProgressGauge->setObjectName(QStringLiteral("CGauge1"));
    ProgressGauge->setOrientation(Qt::Vertical);
    ProgressGauge->setRange(0, 100);
    // The vertical gauge spans rows 0 to 5 in column 3, beside the step headings and address
    // lines.
    grid->addWidget(ProgressGauge, 0, 3, 6, 1);

    Success = NewLabel("Success", QStringLiteral("Success!!!"), this);
    Success->setFont(big);
    grid->addWidget(Success, 6, 0, 1, 2);

    BenchGroup = new BenchButtons(QStringLiteral("Bench"), this);
    BenchGroup->setObjectName(QStringLiteral("BenchGroup"));
    grid->addWidget(BenchGroup, 7, 0, 1, 2);

    StartBtn = new QPushButton(QStringLiteral("&Start Download"), this);
    StartBtn->setObjectName(QStringLiteral("StartBtn"));
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    grid->addWidget(StartBtn, 8, 0);
    grid->addWidget(CancelBtn, 8, 1);

    connect(StartBtn, &QPushButton::clicked, this, &FirmwareUpgradeWindow::StartBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &FirmwareUpgradeWindow::CancelBtnClick);
}

void FirmwareUpgradeWindow::Render()
{
    const UpgradeDisplay& d = machine_.Display();
    Apply(BootText, d.BootText);
    Apply(EraseText, d.EraseText);
    Apply(ProgrammingText, d.ProgrammingText);
    Apply(ProgAddress, d.ProgAddress);
    Apply(HexAddressText, d.HexAddressText);
    Apply(RangeLabel, d.RangeLabel);
    Apply(RangeText, d.RangeText);
    // The address, range and record texts are rewritten on every render from the machine's Latin-1
    // strings.
    HexAddressText->setText(QString::fromLatin1(d.HexAddress.c_str()));
    RangeText->setText(QString::fromLatin1(d.Range.c_str()));
    RecordLineEdit->setText(QString::fromLatin1(d.RecordLine.c_str()));
    // QProgressBar ignores a value outside its 0..100 range and keeps the previous one.
    ProgressGauge->setValue(d.Gauge);
    Success->setVisible(d.Success);
    StartBtn->setEnabled(d.StartEnabled);
}

void FirmwareUpgradeWindow::Warn(const QString& text) { host_.Messages().Show(QStringLiteral("Warning"), text, IMessageSink::Icon::Warning); }

int FirmwareUpgradeWindow::SelectedBench() const { return BenchGroup->SelectedBench(); }

void FirmwareUpgradeWindow::UpdateBenchSelection()
{
    // Only benches the host reports as switched on are offered for selection.
    std::array<bool, 4> on{};
    for (int k = 0; k < 4; ++k)
        on[size_t(k)] = host_.BenchSwitchedOn(k);
    BenchGroup->UpdateBenchSelection(on);
}

void FirmwareUpgradeWindow::StartBtnClick()
{
    // SelectedBench gives -1 when no bench is chosen; nothing is started then.
    const int k = SelectedBench();
    if (k == -1)
        return Warn(QStringLiteral("No Active Benvhes"));
    const QString path = Dialogs->OpenFileName(QStringLiteral("Select New Firmware File"),
                                               QStringLiteral("Kite Firmware Files (*.s19)"),
                                               Paths::DriveCPath(QStringLiteral("C:\\")));
    // A cancelled file dialog yields an empty path, which is reported rather than passed to the
    // machine.
    if (path.isEmpty())
        return Warn(QStringLiteral("No File Selected"));
    machine_.Start(k, path.toLocal8Bit().toStdString());
    Render();
}

void FirmwareUpgradeWindow::CancelBtnClick()
{
    // close() raises closeEvent, which runs FormClose. The machine therefore gets Cancel, then
    // Close, then a render and an end check.
    machine_.Cancel();
    close();
}

void FirmwareUpgradeWindow::FormClose()
{
    machine_.Close();
    Render();
    TellEnd();
}

void FirmwareUpgradeWindow::CloseWindow()
{
    // hide() rather than close(), so closeEvent does not run FormClose a second time.
    FormClose();
    hide();
}

void FirmwareUpgradeWindow::closeEvent(QCloseEvent* event)
{
    FormClose();
    // The close is always accepted, even in the middle of a download; FormClose has already told
    // the machine.
    event->accept();
}
