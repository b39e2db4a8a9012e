/*
 * Shows the raw IR waveform of one selected bench. The window subscribes to the bench link, feeds
 * each raw IR reply for that bench into RawIrCapture and, once a cycle is complete, draws it into
 * a scrolling chart and passes it to the log window as text lines. Start and Stop send the
 * selected bench a request with rate 2 or 0, filtered or not according to RawFiltered, and One
 * Shot stops after the first complete cycle. PlotPosition marks where the next cycle goes, and the
 * chart gains a cycle of nulls whenever the next cycle would not fit. The log and history windows
 * are optional companions set by SetCompanions.
 */
#include "ui/graphs/raw_ir_window.h"
#include "ui/common/named_button.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "link/bench_host.h"
#include "ui/common/bench_buttons.h"
#include "ui/graphs/chart.h"
#include "link/decoders.h"
#include "link/link.h"
#include "link/message_sink.h"
#include "ui/graphs/raw_ir_history_window.h"
#include "ui/graphs/raw_ir_log_window.h"
#include "programs/common/information_box.h"

namespace {

// Radio buttons start unchecked; the callers check one per group.
QRadioButton* MakeRadio(QWidget* parent, const char* name, const QString& caption)
{
    auto* r = new QRadioButton(caption, parent);
    r->setObjectName(QLatin1String(name));
    r->setAccessibleName(caption);
    return r;
}

// Channel order of the blocks and the chart's subsets.
struct ChannelLook {
    const char* Box;
    const char* Caption;
    const char* Label; // legend text; NH3 has none of its own
    QColor Colour;
    bool Ticked;
};
// Only CO2 starts unticked, so the chart first shows NH3, Freon and Ref.
const std::array<ChannelLook, 4> kChannels{{
    {"CO2Chk", "CO2", "CO2", QColor(0, 0, 255), false},
    {"COChk", "NH3", "", QColor(255, 0, 0), true},
    {"HCChk", "Freon", "Freon", QColor(0, 128, 0), true},
    {"RefChk", "Ref", "Ref", QColor(0, 255, 0), true},
}};

} // namespace

RawIrWindow::RawIrWindow(BenchHost& host, QWidget* parent) : BenchWindow(parent), Host(host)
{
    setObjectName(QStringLiteral("TRawIR"));
    setWindowTitle(QStringLiteral("RawIR"));
    // No is the default button, so pressing Enter in the question keeps the window open.
    AskYesNo = [this](const QString& caption, const QString& text) {
        return QMessageBox::question(this, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    };
    // One cycle of null values for every channel, appended as a block by AppendNullCycle. Lines
    // holds the text of one cycle and is reused.
    Nulls.assign(size_t(RawIrCapture::Channels) * CycleSamples, ChartModel::DefaultNull);
    Lines.reserve(CycleSamples);
    BuildControls();
    ConfigureChart();
    // Subscribing comes last, so no reply reaches HandleRawIRBlock before the chart and the edits
    // it uses exist.
    Host.BenchLink().Subscribe(*this);
}

void RawIrWindow::BuildControls()
{
    WaveformChart = new Chart(this);
    WaveformChart->setObjectName(QStringLiteral("PEGraph"));
    WaveformChart->setAccessibleName(tr("Raw waveform chart"));
    WaveformChart->Messages = &Host.Messages();
    WaveformChart->setMinimumSize(560, 360);

    Kestrel = new BenchButtons(QStringLiteral("Kestrel"), this);
    Kestrel->setObjectName(QStringLiteral("Kestrel"));
    Kestrel->setAccessibleName(tr("Bench"));
    connect(Kestrel, &BenchButtons::BenchClicked, this, &RawIrWindow::BenchClick);

    Start = MakeButton(this, "Start", QStringLiteral("Start"), tr("Start raw IR stream"));
    Stop = MakeButton(this, "Stop", QStringLiteral("Stop"), tr("Stop raw IR stream"));
    Clear = MakeButton(this, "Clear", QStringLiteral("Clear"), tr("Clear the chart"));
    DataLogBtn = MakeButton(this, "DataLogBtn", QStringLiteral("Log..."), tr("Raw IR data log"));
    UnZoomBtn = MakeButton(this, "UnZoomBtn", QStringLiteral("Unzoom"), tr("Back to the full view"));
    HistoryIrBtn = MakeButton(this, "Button2", QStringLiteral("History IR"), tr("Show the collected IR data"));
    HistoryIrBtn->setVisible(false);
    Stop->setEnabled(false);
    connect(Start, &QPushButton::clicked, this, &RawIrWindow::StartClick);
    connect(Stop, &QPushButton::clicked, this, &RawIrWindow::StopClick);
    connect(Clear, &QPushButton::clicked, this, &RawIrWindow::ClearClick);
    connect(UnZoomBtn, &QPushButton::clicked, this, &RawIrWindow::UnZoomBtnClick);
    // Shows the log window only when SetCompanions supplied one; otherwise the button does
    // nothing.
    connect(DataLogBtn, &QPushButton::clicked, this, [this] {
        if (IRLog) {
            IRLog->show();
            IRLog->raise();
        }
    });
    connect(HistoryIrBtn, &QPushButton::clicked, this, [this] {
        if (History) {
            History->show();
            History->raise();
        }
    });

    RawMode = new QGroupBox(QStringLiteral("Raw Mode"), this);
    RawMode->setObjectName(QStringLiteral("RawMode"));
    Continuous = MakeRadio(RawMode, "Continuous", QStringLiteral("Continuous"));
    OneShot = MakeRadio(RawMode, "OneShot", QStringLiteral("One Shot"));
    Continuous->setChecked(true);
    auto* modeLayout = new QVBoxLayout(RawMode);
    modeLayout->addWidget(Continuous);
    modeLayout->addWidget(OneShot);

    MarkDataPoints = new QGroupBox(QStringLiteral("Mark Data Points"), this);
    MarkDataPoints->setObjectName(QStringLiteral("MarkDataPoints"));
    MarkYes = MakeRadio(MarkDataPoints, "MarkYes", QStringLiteral("Yes"));
    MarkNo = MakeRadio(MarkDataPoints, "MarkNo", QStringLiteral("No"));
    MarkNo->setChecked(true);
    auto* markLayout = new QHBoxLayout(MarkDataPoints);
    markLayout->addWidget(MarkYes);
    markLayout->addWidget(MarkNo);
    // Only a real change of choice acts: re-clicking the chosen item does nothing.
    connect(MarkYes, &QRadioButton::toggled, this, [this] { MarkDataPointsClick(); });

    FilteredEdit = new QLineEdit(this);
    FilteredEdit->setObjectName(QStringLiteral("FilteredEdit"));
    FilteredEdit->setAccessibleName(tr("Filtered or not"));
    FilteredEdit->setReadOnly(true);

    auto* shape = new QGroupBox(tr("Cycle"), this);
    shape->setObjectName(QStringLiteral("CycleGroup"));
    // The edits start at 4 and 25, but only OKBtnClick passes their values to Capture.
    NumPhasesEdit = new QLineEdit(QStringLiteral("4"), shape);
    NumPhasesEdit->setObjectName(QStringLiteral("Edit1"));
    NumPhasesEdit->setAccessibleName(QStringLiteral("NumPhases"));
    NumPointsEdit = new QLineEdit(QStringLiteral("25"), shape);
    NumPointsEdit->setObjectName(QStringLiteral("Edit2"));
    NumPointsEdit->setAccessibleName(QStringLiteral("NumPoints"));
    OKBtn = MakeButton(shape, "OKBtn", QStringLiteral("OK"), tr("Apply NumPhases and NumPoints"));
    connect(OKBtn, &QPushButton::clicked, this, &RawIrWindow::OKBtnClick);
    auto* shapeForm = new QFormLayout(shape);
    shapeForm->addRow(QStringLiteral("NumPhases"), NumPhasesEdit);
    shapeForm->addRow(QStringLiteral("NumPoints"), NumPointsEdit);
    shapeForm->addRow(OKBtn);

    auto* channels = new QGroupBox(tr("Channels"), this);
    channels->setObjectName(QStringLiteral("ChannelGroup"));
    auto* channelLayout = new QVBoxLayout(channels);
    for (size_t c = 0; c < kChannels.size(); ++c) {
        auto* box = new QCheckBox(QLatin1String(kChannels[c].Caption), channels);
        box->setObjectName(QLatin1String(kChannels[c].Box));
        box->setAccessibleName(QLatin1String(kChannels[c].Caption));
        box->setChecked(kChannels[c].Ticked);
        connect(box, &QCheckBox::clicked, this, &RawIrWindow::ChannelClick);
        channelLayout->addWidget(box);
        ChannelBoxes[c] = box;
    }
    CO2Chk = ChannelBoxes[0];
    COChk = ChannelBoxes[1];
    HCChk = ChannelBoxes[2];
    RefChk = ChannelBoxes[3];

    // Present on the bench's service screen but without a function here.
    ChannelGain = new QGroupBox(QStringLiteral("Channel Gain"), this);
    ChannelGain->setObjectName(QStringLiteral("ChannelGain"));
    auto* gainLayout = new QVBoxLayout(ChannelGain);
    for (int c = 0; c < 4; ++c) {
        auto* list = new QComboBox(ChannelGain);
        list->setObjectName(QStringLiteral("GainList%1").arg(c + 1));
        gainLayout->addWidget(list);
    }
    ChannelGain->setEnabled(false);

    auto* buttons = new QGridLayout;
    buttons->addWidget(Start, 0, 0);
    buttons->addWidget(Stop, 0, 1);
    buttons->addWidget(Clear, 1, 0);
    buttons->addWidget(DataLogBtn, 1, 1);
    buttons->addWidget(UnZoomBtn, 2, 0);
    buttons->addWidget(HistoryIrBtn, 2, 1);

    auto* panel = new QVBoxLayout;
    panel->addWidget(Kestrel);
    panel->addLayout(buttons);
    panel->addWidget(FilteredEdit);
    panel->addWidget(RawMode);
    panel->addWidget(MarkDataPoints);
    panel->addWidget(channels);
    panel->addWidget(shape);
    panel->addWidget(ChannelGain);
    panel->addStretch(1);

    auto* outer = new QHBoxLayout(this);
    outer->addWidget(WaveformChart, 1);
    outer->addLayout(panel);
    resize(900, 640);
}

void RawIrWindow::ConfigureChart()
{
    ChartModel& m = WaveformChart->Model();
    m.SetSubsets(RawIrCapture::Channels);
    m.SetPoints(ChartPoints);
    m.MainTitle = QStringLiteral("Raw Waveform");
    m.SubTitle = QString();
    m.XAxisLabel = QStringLiteral("Seconds/100");
    m.SetYAxisLabel(QStringLiteral("A/D Counts"));
    m.SetManualScaleControlY(true);
    // A fixed vertical scale of ±32767 A/D counts, so the waveforms do not rescale from cycle to
    // cycle.
    m.SetManualY(-32767, 32767);
    m.GridLines = true;
    m.ClearData();
    QStringList labels;
    std::vector<QColor> colours;
    for (const ChannelLook& c : kChannels) {
        labels << QLatin1String(c.Label);
        colours.push_back(c.Colour);
    }
    m.SetSubsetLabels(labels);
    m.SetSubsetColors(colours);
    m.SetSubsetLineTypes({0, 0, 0, 0});
    m.MarkDataPoints = false;
    // The subsets shown follow the boxes' starting ticks, so the first Apply already hides CO2.
    std::vector<int> shown;
    for (int c = 0; c < RawIrCapture::Channels; ++c)
        if (ChannelBoxes[size_t(c)]->isChecked())
            shown.push_back(c);
    m.SetSubsetsToShow(shown);
    // X labels count samples (hundredths of a second) from the start; appended points carry on the count.
    for (int i = 0; i < ChartPoints; ++i)
        m.SetPointLabel(i, QString::number(i));
    WaveformChart->Apply();
}

void RawIrWindow::AppendNullCycle()
{
    const ChartModel& m = WaveformChart->Model();
    // Labels continue the key count from the chart's last point. With FirstKey 200 and 500 points,
    // the new cycle is labelled from 700 on.
    const int64_t next = m.FirstKey() + m.Points();
    QStringList labels;
    labels.reserve(CycleSamples);
    for (int i = 0; i < CycleSamples; ++i)
        labels << QString::number(next + i);
    WaveformChart->AppendData(CycleSamples, Nulls, labels);
}

void RawIrWindow::SetCompanions(RawIrLogWindow* log, RawIrHistoryWindow* history)
{
    IRLog = log;
    History = history;
    // The log window's caption changes become this window's title.
    if (IRLog)
        connect(IRLog, &RawIrLogWindow::RawCaptionChanged, this, &QWidget::setWindowTitle);
}

void RawIrWindow::UpdateBenchSelection()
{
    std::array<bool, 4> on{};
    for (int k = 0; k < 4; ++k)
        on[size_t(k)] = Host.BenchSwitchedOn(k);
    Kestrel->UpdateBenchSelection(on);
    // SelectedBench is read back from the bench buttons after they are updated.
    SelectedBench = Kestrel->SelectedBench();
}

void RawIrWindow::BenchClick(int selected)
{
    // Re-clicking the chosen bench changes nothing and must not stop its stream.
    if (selected == SelectedBench)
        return;
    // Stop is sent while SelectedBench still names the old bench.
    if (isVisible())
        StopClick(); // to the bench that was streaming
    SelectedBench = selected;
}

// rate 2 starts the stream and 0 stops it. RawFiltered chooses between the filtered and the
// unfiltered request.
void RawIrWindow::SendRequest(int rate)
{
    BenchRecord& bench = Host.BenchLink().Benches[size_t(SelectedBench)];
    if (RawFiltered)
        bench.RequestFilteredRawIR(rate);
    else
        bench.RequestRawIR(rate);
}

void RawIrWindow::StartClick()
{
    if (SelectedBench < 0 || SelectedBench > 3)
        return;
    // A new run draws from its own first phase-0 block, never from a cycle begun before.
    Capture.Restart();
    SendRequest(2);
    Start->setEnabled(false);
    Stop->setEnabled(true);
}

void RawIrWindow::StopClick()
{
    if (SelectedBench < 0 || SelectedBench > 3)
        return;
    SendRequest(0);
    Stop->setEnabled(false);
    Start->setEnabled(true);
}

void RawIrWindow::ClearClick()
{
    // Enough null cycles to push every plotted sample off the chart: 500 points with 100-sample
    // cycles give 500 / 100 + 1 = 6 cycles. PlotPosition 0 then starts drawing at the left edge.
    const int times = WaveformChart->Model().Points() / CycleSamples + 1;
    for (int i = 0; i < times; ++i)
        AppendNullCycle();
    PlotPosition = 0;
}

void RawIrWindow::OKBtnClick()
{
    // A field that does not parse keeps the capture's current value and is reported, and the pair
    // is still checked. For example, phases "abc" with points "20" checks the old phase count with
    // 20.
    bool ok = false;
    int phases = Capture.NumPhases();
    int points = Capture.NumPoints();
    const int newPhases = NumPhasesEdit->text().trimmed().toInt(&ok, 10);
    if (ok)
        phases = newPhases;
    else
        ShowInformation(Host.Messages(), QStringLiteral("Check NumPhases"));
    const int newPoints = NumPointsEdit->text().trimmed().toInt(&ok, 10);
    if (ok)
        points = newPoints;
    else
        ShowInformation(Host.Messages(), QStringLiteral("Check NumPoints"));

    // A cycle buffer of 100 samples per channel: refuse what would not fit and keep the old pair.
    switch (RawIrCapture::CheckShape(phases, points)) {
    case RawIrCapture::Shape::Ok:
        if (phases != Capture.NumPhases() || points != Capture.NumPoints()) {
            Capture.SetShape(phases, points);
            // The short-block warning is rearmed, so a new shape that still does not fit the
            // blocks is reported once again.
            ShortBlockReported = false;
        }
        return;
    case RawIrCapture::Shape::BadPhases:
        ShowInformation(Host.Messages(), QStringLiteral("Check NumPhases: it must be 1 or more"));
        return;
    case RawIrCapture::Shape::BadPoints:
        ShowInformation(Host.Messages(), QStringLiteral("Check NumPoints: it must be 1 or more"));
        return;
    case RawIrCapture::Shape::TooManySamples:
        ShowInformation(Host.Messages(), QStringLiteral("NumPhases x NumPoints must not exceed 100"));
        return;
    }
}

void RawIrWindow::ChannelClick()
{
    std::vector<int> shown;
    for (int c = 0; c < RawIrCapture::Channels; ++c)
        if (ChannelBoxes[size_t(c)]->isChecked())
            shown.push_back(c);
    WaveformChart->ShowSubsets(shown);
    // With every channel unticked, the chart is also cleared.
    if (shown.empty())
        ClearClick();
}

// Runs on MarkYes toggling either way, which is also the only change when MarkNo is chosen.
void RawIrWindow::MarkDataPointsClick()
{
    WaveformChart->Model().MarkDataPoints = MarkYes->isChecked();
    WaveformChart->Apply();
}

void RawIrWindow::UnZoomBtnClick()
{
    WaveformChart->Unzoom();
}

// Unsubscribing ends the link's calls into this window before its widgets go.
RawIrWindow::~RawIrWindow() { Host.BenchLink().Unsubscribe(*this); }

void RawIrWindow::ReplyDecoded(int k, ReplyKind kind, const RxFrame& frame)
{
    if (kind == ReplyKind::RawIR)
        HandleRawIRBlock(k, frame);
}

void RawIrWindow::HandleRawIRBlock(int k, const RxFrame& frame)
{
    // Only a frame that is long enough for its code raises the flag of its bench. A short frame
    // does not raise the flag, and the block is skipped below unless the flag is already set.
    if (k >= 0 && k < 4 && frame.Length >= ReplyLayoutLength(frame.Code))
        NewBlock[size_t(k)] = true;
    // Blocks of other benches are not this window's, whatever the selected bench's flag says.
    if (!isVisible() || SelectedBench < 0 || SelectedBench > 3 || k != SelectedBench)
        return;
    if (!NewBlock[size_t(k)])
        return;
    // The flag is cleared before the block is taken, so each flagged reply is taken once.
    NewBlock[size_t(k)] = false;
    FilteredEdit->setText(RawFiltered ? QStringLiteral("Filtered") : QStringLiteral("Not Filtered"));

    switch (Capture.Take(frame.Data.data(), frame.Length)) {
    case RawIrCapture::Block::TooShort:
        // Reported once for each shape; OKBtnClick rearms the warning when the shape changes.
        if (!ShortBlockReported) {
            ShortBlockReported = true;
            ShowInformation(Host.Messages(), QStringLiteral("Raw IR blocks of this bench hold fewer than NumPoints samples "
                                                "(%1 data bytes, %2 needed): they are ignored. Check NumPoints.")
                                     .arg(int(frame.Length))
                                     .arg(Capture.BlockLength()));
        }
        return;
    case RawIrCapture::Block::BeforePhase0:
    case RawIrCapture::Block::Stored:
        return;
    case RawIrCapture::Block::CycleComplete:
        break;
    }
    // One Shot stops the stream before plotting, but the cycle that completed is still drawn and
    // logged.
    if (OneShot->isChecked())
        StopClick();
    PlotCycle();
    LogCycle();
}

void RawIrWindow::PlotCycle()
{
    ChartModel& m = WaveformChart->Model();
    // With 500 points, PlotPosition 500 and 100-sample cycles, 500 < 600, so a null cycle is
    // appended and PlotPosition becomes 400. Samples 400..499 are written and PlotPosition returns
    // to 500.
    if (m.Points() < PlotPosition + CycleSamples) {
        AppendNullCycle(); // the chart moves left by one cycle
        PlotPosition -= CycleSamples;
    }
    for (int c = 0; c < RawIrCapture::Channels; ++c) {
        const auto& samples = Capture.RawBuffer[size_t(c)];
        for (int s = 0; s < CycleSamples; ++s)
            m.SetYData(c, PlotPosition + s, float(samples[size_t(s)]));
    }
    PlotPosition += CycleSamples;
    WaveformChart->DataChanged();
}

void RawIrWindow::LogCycle()
{
    if (!IRLog || !IRLog->Logging())
        return;
    const auto& b = Capture.RawBuffer;
    Lines.clear();
    // One line per sample, with the four channel values of that sample in channel order.
    for (size_t s = 0; s < size_t(CycleSamples); ++s)
        Lines.push_back(RawIrLogFile::FormatLine(b[0][s], b[1][s], b[2][s], b[3][s]));
    IRLog->LogLines(Lines);
}

void RawIrWindow::CloseWindow()
{
    // ProgramClosing lets closeEvent skip the question about an active log.
    ProgramClosing = true;
    close();
}

void RawIrWindow::closeEvent(QCloseEvent* event)
{
    // The question is asked only when the log window's box is ticked and neither this code nor the
    // host is closing. Without AskYesNo the close is refused while logging, because the condition
    // then reads as a No.
    const bool logging = IRLog && IRLog->LoggingOnChk->isChecked();
    if (logging && !ProgramClosing && !Host.Closing()
        && !(AskYesNo && AskYesNo(QStringLiteral("Confirm"), QStringLiteral("You are logging the data! Do you want to close?")))) {
        event->ignore();
        return;
    }
    // The stream is stopped first, and then the log is closed if it was being written, before the
    // base class handles the close.
    StopClick();
    if (logging)
        IRLog->CloseClick();
    BenchWindow::closeEvent(event);
}
