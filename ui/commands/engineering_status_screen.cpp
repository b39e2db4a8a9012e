/*
 * Shows one bench's engineering status as flag fields and starts or stops that bench's engineering
 * status stream. The constructor lays out one group box per decoded group in three columns,
 * collects their edits by object name and subscribes to the link; the destructor unsubscribes. A
 * decoded $41 reply, or a data reply with code $44, marks that bench as having sent engineering
 * status and redraws the chosen bench. Closing sends a stop request to the chosen bench, resets
 * Start and Stop, then blocks in SecondWait before returning.
 */
#include "ui/commands/engineering_status_screen.h"
#include "programs/common/latin1_text.h"

#include <algorithm>
#include <QCloseEvent>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include "link/bench_host.h"
#include "ui/common/bench_buttons.h"
#include "ui/commands/status_screen.h"
#include "link/link.h"
#include "ui/commands/status_decode.h"

namespace {
} // namespace

void SecondWait::Run() const
{
    // Both helpers fall back to the system clock and a thread sleep when no replacement is set.
    const auto now = [this] { return NowMs ? NowMs() : QDateTime::currentMSecsSinceEpoch(); };
    const auto sleep = [this](int ms) {
        if (SleepMs)
            SleepMs(ms);
        else
            QThread::msleep(ms);
    };
    constexpr int kStepMs = 10;
    // The loop ends at the first reading in a new whole second. A call at 12.990 s waits about 10
    // ms, while a call at 12.000 s waits nearly a full second.
    const int64_t startSecond = now() / 1000;
    // Counting the steps bounds the wait even when the clock stands still.
    for (int waited = 0; waited < 1000 && now() / 1000 == startSecond; waited += kStepMs)
        sleep(kStepMs);
}

EngineeringStatusScreen::EngineeringStatusScreen(BenchHost& host, QWidget* parent) : BenchWindow(parent), Host(host)
{
    setWindowFlag(Qt::Window);
    setWindowTitle(tr("Service Errors"));

    // A group with n rows is 21n + 26 high, for example 89 for three rows. Its column's next group
    // starts 6 below it, and column c sits at x = 8 + 200c.
    constexpr int kRowPitch = 21, kFirstRowY = 20, kGroupWidth = 192, kFieldX = 128, kFieldWidth = 56;
    std::array<int, 3> columnY{8, 8, 8};
    for (const StatusDecode::EngineeringGroup& g : StatusDecode::EngineeringGroups()) {
        auto* box = new QGroupBox(Latin1Text(g.Caption), this);
        box->setObjectName(Latin1Text(g.Caption));
        int rowY = kFirstRowY;
        for (const StatusDecode::EngineeringRow& r : g.Rows) {
            const StatusFields::Row row = StatusFields::AddRow(box, r.Label, r.Field, rowY, kFieldX, kFieldWidth);
            Fields.insert(row.Edit->objectName(), row.Edit);
            rowY += kRowPitch;
        }
        const int height = rowY + 6;
        box->setGeometry(8 + 200 * g.Column, columnY[g.Column], kGroupWidth, height);
        columnY[g.Column] += height + 6;
    }
    // The buttons go under the tallest column.
    const int y = std::max({columnY[0], columnY[1], columnY[2]});

    StartBtn = new QPushButton(tr("Start"), this);
    StartBtn->setObjectName(QStringLiteral("StartBtn"));
    StartBtn->setAccessibleName(tr("Start"));
    StartBtn->setGeometry(8, y + 16, 75, 25);
    connect(StartBtn, &QPushButton::clicked, this, &EngineeringStatusScreen::StartBtnClick);

    StopBtn = new QPushButton(tr("Stop"), this);
    StopBtn->setObjectName(QStringLiteral("StopBtn"));
    StopBtn->setAccessibleName(tr("Stop"));
    StopBtn->setGeometry(91, y + 16, 75, 25);
    connect(StopBtn, &QPushButton::clicked, this, &EngineeringStatusScreen::StopBtnClick);

    BenchGroup = new BenchButtons(tr("Bench"), this);
    BenchGroup->setObjectName(QStringLiteral("GrpBench"));
    // Room for the four captioned buttons side by side.
    const QSize benchSize = BenchGroup->sizeHint().expandedTo(QSize(160, 48));
    BenchGroup->setGeometry(QRect(QPoint(208, y), benchSize));
    connect(BenchGroup, &BenchButtons::BenchClicked, this, [this](int) { BenchButtonClick(); });

    // The width fits three 200-pixel columns after the 8-pixel margin.
    setFixedSize(8 + 3 * 200, y + benchSize.height() + 8);
    Host.BenchLink().Subscribe(*this);
}

EngineeringStatusScreen::~EngineeringStatusScreen() { Host.BenchLink().Unsubscribe(*this); }

void EngineeringStatusScreen::ReplyDecoded(int k, ReplyKind kind, const RxFrame& frame)
{
    // Other reply kinds, and data replies with any other code, leave the window unchanged.
    if (kind == ReplyKind::EngStatus || (kind == ReplyKind::DataStatus && frame.Code == 0x44))
        BenchData(k);
}

int EngineeringStatusScreen::SelectedBench() const { return BenchGroup->SelectedBench(); }

void EngineeringStatusScreen::UpdateBenchSelection()
{
    std::array<bool, 4> on{};
    for (int k = 0; k < 4; ++k)
        on[k] = Host.BenchSwitchedOn(k);
    BenchGroup->UpdateBenchSelection(on);
}

void EngineeringStatusScreen::BenchData(int k)
{
    // An out-of-range k marks nothing, but the chosen bench is still redrawn.
    if (k >= 0 && k < 4)
        EngStatusSeen[k] = true;
    ShowEngineeringStatus();
}

void EngineeringStatusScreen::BenchButtonClick()
{
    // Switching bench empties the fields first. They refill only if the newly chosen bench has
    // already sent engineering status.
    ClearEngineeringStatus();
    ShowEngineeringStatus();
}

void EngineeringStatusScreen::StartBtnClick()
{
    const int k = SelectedBench();
    // With no bench chosen nothing is sent, but the buttons still toggle.
    if (k >= 0)
        Host.BenchLink().Benches[k].RequestEngineeringStatus(2);
    StartBtn->setEnabled(false);
    StopBtn->setEnabled(true);
}

void EngineeringStatusScreen::StopBtnClick()
{
    const int k = SelectedBench();
    if (k >= 0)
        Host.BenchLink().Benches[k].RequestEngineeringStatus(0);
    StartBtn->setEnabled(true);
    StopBtn->setEnabled(false);
}

void EngineeringStatusScreen::FormClose()
{
    const int k = SelectedBench();
    // With no bench chosen nothing is sent, the buttons are left as they are, and there is no
    // wait.
    if (k < 0)
        return;
    Host.BenchLink().Benches[k].RequestEngineeringStatus(0);
    // The stream is off now: let the buttons say so when the window reopens.
    StartBtn->setEnabled(true);
    StopBtn->setEnabled(false);
    CloseWait.Run();
}

// A close by the user goes through the same stop and wait as CloseWindow; accepting the event lets
// Qt close the window.
void EngineeringStatusScreen::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void EngineeringStatusScreen::CloseWindow()
{
    FormClose();
    hide();
}

void EngineeringStatusScreen::ShowEngineeringStatus()
{
    const int k = SelectedBench();
    // While hidden nothing is drawn, but BenchData has already recorded the bench, so a later show
    // or bench switch can draw it.
    if (!isVisible() || k < 0 || k > 3)
        return;
    // Only engineering status ($41 or $44) carries these bytes: before the bench has sent one, the
    // fields stay empty rather than claim " OK " from the four status bytes of a data reply.
    if (!EngStatusSeen[k])
        return;
    const BenchRecord& bench = Host.BenchLink().Benches[k];
    StatusFields::ApplyAll(Fields, StatusDecode::DecodeEngineeringStatus(bench.Status));
}

void EngineeringStatusScreen::ClearEngineeringStatus() { StatusFields::ClearAll(Fields); }
