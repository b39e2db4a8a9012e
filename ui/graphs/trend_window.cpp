/*
 * Provides what both trend graphs share: the constructor builds the chart, the bench buttons and
 * the control buttons, then subscribes to the bench link. Each DataStatus reply marks its bench as
 * having fresh data and calls AddSample, which draws at most one point per mark from the selected
 * bench's stored gas values, labelled with whole seconds since GraphStartTime, through the
 * subclass's AppendSample. Start, Stop and Freeze all act through GraphStopped. Closing writes the
 * settings and then stops plotting.
 */
#include "ui/graphs/trend_window.h"
#include "ui/common/named_button.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "link/bench_host.h"
#include "ui/common/bench_buttons.h"
#include "ui/graphs/chart.h"
#include "link/link.h"

TrendWindow::TrendWindow(BenchHost& host, QWidget* parent) : BenchWindow(parent), Host(host)
{
    // Default clock in whole seconds since the epoch; tests replace it.
    NowSeconds = [] { return QDateTime::currentSecsSinceEpoch(); };

    TrendChart = new Chart(this);
    TrendChart->setObjectName(QStringLiteral("PEGraph"));
    TrendChart->setAccessibleName(tr("Trend chart"));
    TrendChart->Messages = &host.Messages();
    TrendChart->setMinimumSize(480, 320);

    Kestrel = new BenchButtons(QStringLiteral("Kestrel"), this);
    Kestrel->setObjectName(QStringLiteral("Kestrel"));
    Kestrel->setAccessibleName(tr("Bench"));
    // Switching bench fills the chart with null points, so the points of two benches never share
    // the view.
    connect(Kestrel, &BenchButtons::BenchChanged, this, [this](int) { ClearBtnClick(); });

    Start = MakeButton(this, "Start", QStringLiteral("Start"), tr("Start plotting"));
    Stop = MakeButton(this, "Stop", QStringLiteral("Stop"), tr("Stop plotting"));
    FreezeBtn = MakeButton(this, "FreezeBtn", QStringLiteral("Freeze"), tr("Freeze or resume plotting"));
    ClearBtn = MakeButton(this, "ClearBtn", QStringLiteral("Clear"), tr("Clear the chart"));
    ApplyButton = MakeButton(this, "ApplyButton", QStringLiteral("Apply"), tr("Apply channel settings"));
    connect(Start, &QPushButton::clicked, this, &TrendWindow::StartClick);
    connect(Stop, &QPushButton::clicked, this, &TrendWindow::StopClick);
    connect(FreezeBtn, &QPushButton::clicked, this, &TrendWindow::FreezeBtnClick);
    connect(ClearBtn, &QPushButton::clicked, this, &TrendWindow::ClearBtnClick);
    // Called through a lambda so the subclass's override runs.
    connect(ApplyButton, &QPushButton::clicked, this, [this] { ApplyButtonClick(); });

    // The window plots from creation on.
    GraphStopped = false;
    Stop->setEnabled(false);
    Start->setEnabled(true);

    auto* buttons = new QGridLayout;
    buttons->addWidget(Start, 0, 0);
    buttons->addWidget(Stop, 0, 1);
    buttons->addWidget(FreezeBtn, 1, 0);
    buttons->addWidget(ClearBtn, 1, 1);
    buttons->addWidget(ApplyButton, 2, 0, 1, 2);

    Panel = new QVBoxLayout;
    Panel->addWidget(Kestrel);
    Panel->addLayout(buttons);
    Panel->addStretch(1);

    auto* outer = new QHBoxLayout(this);
    outer->addWidget(TrendChart, 1);
    outer->addLayout(Panel);
    // Subscribed last, once every widget exists, since a reply leads into AddSample, which reads
    // Kestrel and TrendChart; the destructor unsubscribes.
    Host.BenchLink().Subscribe(*this);
}

int TrendWindow::SelectedBench() const
{
    return Kestrel->SelectedBench();
}

void TrendWindow::UpdateBenchSelection()
{
    std::array<bool, 4> on{};
    for (int k = 0; k < 4; ++k)
        on[size_t(k)] = Host.BenchSwitchedOn(k);
    Kestrel->UpdateBenchSelection(on);
}

TrendWindow::~TrendWindow() { Host.BenchLink().Unsubscribe(*this); }

void TrendWindow::BenchData(int)
{
    AddSample();
}

void TrendWindow::ReplyDecoded(int k, ReplyKind kind, const RxFrame&)
{
    if (kind != ReplyKind::DataStatus)
        return;
    // A bench number outside 0 to 3 sets no flag but still reaches BenchData.
    if (k >= 0 && k < 4)
        NewData[size_t(k)] = true;
    // A reply of any bench triggers the check, so another bench's reply can draw a sample still
    // pending for the selected bench.
    BenchData(k);
}

void TrendWindow::CloseWindow()
{
    close();
}

void TrendWindow::AddSample()
{
    const int k = SelectedBench();
    // While stopped or hidden the flag stays set, so the pending sample is drawn by a later reply
    // once plotting resumes.
    if (GraphStopped || !isVisible() || k < 0 || k > 3)
        return;
    BenchRecord& bench = Host.BenchLink().Benches[size_t(k)];
    bool& fresh = NewData[size_t(k)];
    if (!fresh)
        return;
    // Cleared before appending, so one reply yields at most one point.
    fresh = false;
    // With NowSeconds() at 1000 and GraphStartTime at 940 the label is "        60".
    AppendSample(TrendValuesOf(bench.GasData, Host.HCDivisor100()), ElapsedLabel(NowSeconds() - GraphStartTime));
}

void TrendWindow::StartClick()
{
    GraphStopped = false;
    Start->setEnabled(false);
    Stop->setEnabled(true);
}

void TrendWindow::StopClick()
{
    GraphStopped = true;
    Stop->setEnabled(false);
    Start->setEnabled(true);
}

void TrendWindow::FreezeBtnClick()
{
    // Toggles the flag Start and Stop set, without changing which of those buttons is enabled.
    GraphStopped = !GraphStopped;
}

void TrendWindow::ClearBtnClick()
{
    const ChartModel& m = TrendChart->Model();
    // One null per point per subset: with 3 subsets, 390 values, enough to push every visible
    // point out of the 130-point view.
    const std::vector<float> nulls(size_t(m.Subsets()) * GraphPoints, m.NullDataValue());
    TrendChart->AppendData(GraphPoints, nulls);
}

void TrendWindow::closeEvent(QCloseEvent* event)
{
    // Settings are saved first; StopClick then leaves GraphStopped true, so the window stays
    // stopped until Start is pressed.
    WriteSettings();
    StopClick();
    BenchWindow::closeEvent(event);
}
