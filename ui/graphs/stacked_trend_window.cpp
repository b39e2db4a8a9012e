/*
 * Builds the stacked trend graph: a channel group of four tick boxes with min/max range edits is
 * inserted into the base window's panel, and the channel flags and range texts come from the
 * controls and then, if it can be read, from the settings file. ConfigureChart turns each enabled
 * slot into one chart subset with its own manually scaled axis. AppendSample then adds one value
 * per enabled slot, in that same order, picking each reading from the trend sample through
 * SampleIndex, clamping it to the slot's range and keeping it off the null value. WriteSettings
 * saves the flags and texts when the window closes.
 */
#include "ui/graphs/stacked_trend_window.h"

#include <QCheckBox>

#include <cmath>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "link/bench_record.h"
#include "link/bench_host.h"
#include "ui/graphs/chart.h"
#include "link/paths.h"
#include "ui/graphs/trend_settings.h"

namespace {
// Captions indexed by Slot; they also serve as the Y axis label and the legend label of each
// enabled slot.
const std::array<QString, 4> Names{QStringLiteral("CO2"), QStringLiteral("Freon"), QStringLiteral("O2"),
                                   QStringLiteral("NO")};
// Colours indexed by Slot; ConfigureChart takes only those of enabled slots, so a channel keeps
// its colour whichever others are off.
const std::array<QColor, 4> kStackedColours{QColor(0, 0, 255), QColor(255, 0, 0), QColor(128, 128, 0), QColor(0, 255, 255)};
// Where each slot's value sits in a trend sample.
const std::array<int, 4> SampleIndex{kTrendCO2, kTrendFreon, kTrendO2, kTrendNO};
} // namespace

// The constructor's read and WriteSettings both use this one path.
QString StackedTrendWindow::SettingsFile()
{
    return Paths::DriveCPath(QStringLiteral("c:\\GrSOsprey2.txt"));
}

StackedTrendWindow::StackedTrendWindow(BenchHost& host, QWidget* parent) : TrendWindow(host, parent)
{
    setObjectName(QStringLiteral("TFGraph2"));
    setWindowTitle(QStringLiteral("Main Graph Screen"));

    auto* channels = new QGroupBox(tr("Channels"), this);
    channels->setObjectName(QStringLiteral("ChannelGroup"));
    channels->setAccessibleName(tr("Channels"));
    auto* grid = new QGridLayout(channels);
    // A click reconfigures the chart, and ConfigureChart ends with ClearData, so ticking or
    // unticking a box also empties the graph.
    auto makeBox = [&](const char* name, const QString& caption, bool ticked) {
        auto* box = new QCheckBox(caption, channels);
        box->setObjectName(QLatin1String(name));
        box->setAccessibleName(caption);
        box->setChecked(ticked);
        connect(box, &QCheckBox::clicked, this, [this] { ConfigureChart(); });
        return box;
    };
    // Edits are not connected to anything; a new range takes effect only when ConfigureChart runs,
    // through Apply or a box click.
    auto makeEdit = [&](const char* name, const QString& accessible, const char* text) {
        auto* edit = new QLineEdit(QLatin1String(text), channels);
        edit->setObjectName(QLatin1String(name));
        edit->setAccessibleName(accessible);
        edit->setMaximumWidth(70);
        return edit;
    };
    CO2 = makeBox("CO2", Names[kCO2], true);
    NH3 = makeBox("CO", QStringLiteral("NH3"), false);
    Freon = makeBox("HC", Names[kFreon], false);
    O2 = makeBox("O2", Names[kO2], false);
    NO = makeBox("NO", Names[kNO], false);
    // NH3 stays in the grid at row 4 but hidden; after a settings read its tick follows the stored
    // Freon flag.
    NH3->setVisible(false);
    // ChannelBox, MinEdit and MaxEdit are indexed by Slot, whose order differs from TrendChannel
    // (Freon and O2 swap), which is why SampleIndex exists.
    ChannelBox = {CO2, Freon, O2, NO};

    CO2MinEdit = makeEdit("CO2MinEdit", tr("CO2 minimum"), "0");
    CO2MaxEdit = makeEdit("CO2MaxEdit", tr("CO2 maximum"), "20");
    HCMinEdit = makeEdit("HCMinEdit", tr("Freon minimum"), "0");
    HCMaxEdit = makeEdit("HCMaxEdit", tr("Freon maximum"), "25");
    O2MinEdit = makeEdit("O2MinEdit", tr("O2 minimum"), "0");
    O2MaxEdit = makeEdit("O2MaxEdit", tr("O2 maximum"), "25");
    NOMinEdit = makeEdit("NOMinEdit", tr("NO minimum"), "0");
    NOMaxEdit = makeEdit("NOMaxEdit", tr("NO maximum"), "25");
    MinEdit = {CO2MinEdit, HCMinEdit, O2MinEdit, NOMinEdit};
    MaxEdit = {CO2MaxEdit, HCMaxEdit, O2MaxEdit, NOMaxEdit};

    // Row c holds slot c's box, its labels and its edits; each label is the buddy of its edit, so
    // its mnemonic moves focus there.
    for (int c = 0; c < 4; ++c) {
        auto* min = new QLabel(tr("Min"), channels);
        auto* max = new QLabel(tr("Max"), channels);
        min->setBuddy(MinEdit[size_t(c)]);
        max->setBuddy(MaxEdit[size_t(c)]);
        grid->addWidget(ChannelBox[size_t(c)], c, 0);
        grid->addWidget(min, c, 1);
        grid->addWidget(MinEdit[size_t(c)], c, 2);
        grid->addWidget(max, c, 3);
        grid->addWidget(MaxEdit[size_t(c)], c, 4);
    }
    grid->addWidget(NH3, 4, 0);
    Panel->insertWidget(ChannelRow, channels);

    // Flags and range texts from the controls, then from the settings file if
    // it was written under this decimal convention.
    Graph2Settings s;
    // s starts from the controls' state; only when ReadGraph2Settings returns true is anything
    // copied back into the controls.
    for (size_t c = 0; c < 4; ++c) {
        s.ChannelEnabled[c] = ChannelBox[c]->isChecked();
        s.MinTexts[c] = MinEdit[c]->text();
        s.MaxTexts[c] = MaxEdit[c]->text();
    }
    if (ReadGraph2Settings(SettingsFile(), host.DecimalPointIsDot(), s)) {
        for (size_t c = 0; c < 4; ++c) {
            ChannelBox[c]->setChecked(s.ChannelEnabled[c]);
            MinEdit[c]->setText(s.MinTexts[c]);
            MaxEdit[c]->setText(s.MaxTexts[c]);
        }
        NH3->setChecked(s.ChannelEnabled[kFreon]);
    }
    // Parsed for every slot here so AppendSample has ranges from the start; ConfigureChart parses
    // them again only for enabled slots.
    const bool dot = host.DecimalPointIsDot();
    for (size_t c = 0; c < 4; ++c) {
        ChannelMin[c] = RangeTextToFloat(MinEdit[c]->text(), dot);
        ChannelMax[c] = RangeTextToFloat(MaxEdit[c]->text(), dot);
    }
    // Point labels count from GraphStartTime, so a sample taken 7 s after construction is labelled
    // "         7".
    ConfigureChart();
    GraphStartTime = NowSeconds();
}

void StackedTrendWindow::ConfigureChart()
{
    ChannelEnabled[kCO2] = CO2->isChecked();
    ChannelEnabled[kFreon] = NH3->isChecked();
    ChannelEnabled[kFreon] = Freon->isChecked();
    ChannelEnabled[kO2] = O2->isChecked();
    ChannelEnabled[kNO] = NO->isChecked();
    int enabled = 0;
    for (bool on : ChannelEnabled)
        enabled += on ? 1 : 0;
    // With nothing ticked the model is left as it was, but the flags are already all false and
    // WriteSettings will save them that way.
    if (enabled == 0)
        return;

    ChartModel& m = TrendChart->Model();
    m.SetNullDataValue(NullValue);
    // One subset per enabled slot: with CO2 and O2 ticked, 2 subsets of 130 points.
    m.SetSubsets(enabled);
    m.SetPoints(GraphPoints);
    m.SetPointLabel(GraphPoints - 1, QStringLiteral(" "));
    m.XAxisLabel = QStringLiteral("Time");
    m.MainTitle = QStringLiteral("CO2, Freon, O2, NO Channels");
    m.SubTitle = QStringLiteral(" ");
    m.GridLines = true;
    m.DeskColor = QColor(192, 192, 192);
    m.SetRYAxisComparisonSubsets(0);
    m.SetMultiAxesSubsets(std::vector<int>(size_t(enabled), 1));
    // Each subset gets its own axis; the proportion is 1.0 for a single channel and 0.5 for each
    // when there are several.
    m.SetMultiAxesProportions(std::vector<double>(size_t(enabled), enabled == 1 ? 1.0 : 0.5));

    const bool dot = Host.DecimalPointIsDot();
    // subset counts only enabled slots, so with only CO2 and O2 ticked O2 is subset 1, the same
    // position AppendSample gives its value.
    int subset = 0;
    for (size_t c = 0; c < 4; ++c) {
        if (!ChannelEnabled[c])
            continue;
        // Reparsed here so that Apply picks up range texts edited since the last configuration.
        ChannelMin[c] = RangeTextToFloat(MinEdit[c]->text(), dot);
        ChannelMax[c] = RangeTextToFloat(MaxEdit[c]->text(), dot);
        m.SetWorkingAxis(subset);
        m.SetYAxisLabel(Names[c]);
        m.SetManualScaleControlY(true);
        m.SetManualY(ChannelMin[c], ChannelMax[c]);
        ++subset;
    }
    QStringList labels;
    std::vector<QColor> colours;
    for (size_t c = 0; c < 4; ++c)
        if (ChannelEnabled[c]) {
            labels << Names[c];
            colours.push_back(kStackedColours[c]);
        }
    m.SetSubsetLabels(labels);
    m.SetSubsetColors(colours);
    m.SetSubsetLineTypes(std::vector<int>(size_t(enabled), 0));
    m.ShowAllSubsets();
    m.ClearData();
    TrendChart->Apply();
}

void StackedTrendWindow::WriteSettings()
{
    // Saves ChannelEnabled as last applied by ConfigureChart, but the edit texts as they stand,
    // even if not yet applied.
    Graph2Settings s;
    for (size_t c = 0; c < 4; ++c) {
        s.ChannelEnabled[c] = ChannelEnabled[c];
        s.MinTexts[c] = MinEdit[c]->text();
        s.MaxTexts[c] = MaxEdit[c]->text();
    }
    WriteGraph2Settings(SettingsFile(), Host.DecimalPointIsDot(), s);
}

// A reading is never a missing point: one that lands on the null value (a range minimum of -10
// clamps to it) is drawn a hair above it instead, which is -10 to the eye.
float StackedTrendWindow::PlottedReading(float value)
{
    return value == NullValue ? std::nextafter(NullValue, 0.0f) : value;
}

void StackedTrendWindow::AppendSample(const TrendValues& values, const QString& label)
{
    // One value per enabled slot in slot order, so the vector's length matches the subset count
    // ConfigureChart set.
    std::vector<float> points;
    for (size_t c = 0; c < 4; ++c)
        if (ChannelEnabled[c])
            points.push_back(PlottedReading(ClampToRange(values[size_t(SampleIndex[c])], ChannelMin[c], ChannelMax[c])));
    TrendChart->AppendPoint(points, label);
}
