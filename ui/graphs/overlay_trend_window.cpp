/*
 * Sets up trend graph 1 on top of TrendWindow. A Channels group with check boxes and four range
 * edits goes into the inherited panel, and a four-subset chart shows CO2 and O2 on the left axis
 * and Freon and NO on the right. The flags first come from the boxes and are replaced, together
 * with the range texts, when ReadGraph1Settings succeeds; WriteSettings saves them back. Each
 * click on a channel box runs ApplyButtonClick, which reads the flags again and reapplies the
 * colours and both manual ranges, converting the range texts with the host's decimal convention.
 * Samples go straight to the chart in subset order.
 */
#include "ui/graphs/overlay_trend_window.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "link/bench_record.h"
#include "link/bench_host.h"
#include "ui/graphs/chart.h"
#include "link/paths.h"
#include "ui/graphs/trend_settings.h"

namespace {
// Colours in subset order: CO2, O2, Freon, NO.
const std::array<QColor, 4> kOverlayColours{QColor(0, 0, 255), QColor(128, 128, 0), QColor(255, 0, 0), QColor(0, 255, 255)};

// Every box starts checked. The constructor then sets each box from ChannelEnabled.
QCheckBox* MakeBox(QWidget* parent, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(caption);
    box->setChecked(true);
    return box;
}
} // namespace

QString OverlayTrendWindow::SettingsFile()
{
    return Paths::DriveCPath(QStringLiteral("c:\\GrSOsprey1.txt"));
}

OverlayTrendWindow::OverlayTrendWindow(BenchHost& host, QWidget* parent) : TrendWindow(host, parent)
{
    setObjectName(QStringLiteral("TFGraph1"));
    setWindowTitle(QStringLiteral("FGraph1"));

    auto* channels = new QGroupBox(tr("Channels"), this);
    channels->setObjectName(QStringLiteral("ChannelGroup"));
    channels->setAccessibleName(tr("Channels"));
    CO2 = MakeBox(channels, "CO2", QStringLiteral("CO2"));
    NH3 = MakeBox(channels, "CO", QStringLiteral("NH3"));
    O2 = MakeBox(channels, "O2", QStringLiteral("O2"));
    Freon = MakeBox(channels, "HC", QStringLiteral("Freon"));
    NO = MakeBox(channels, "NO", QStringLiteral("NO"));
    NH3->setVisible(false);

    auto* form = new QFormLayout;
    // edit is taken by reference so the new line edit is stored straight into the member passed
    // in, and its label is made its buddy for keyboard focus.
    auto addEdit = [&](QLineEdit*& edit, const char* name, const QString& caption, const char* text) {
        edit = new QLineEdit(QLatin1String(text), channels);
        edit->setObjectName(QLatin1String(name));
        edit->setAccessibleName(caption);
        auto* label = new QLabel(caption, channels);
        label->setBuddy(edit);
        form->addRow(label, edit);
    };
    addEdit(CO2COO2MinEdit, "CO2COO2MinEdit", tr("CO2, O2 min"), "0");
    addEdit(CO2COO2MaxEdit, "CO2COO2MaxEdit", tr("CO2, O2 max"), "100");
    addEdit(HCNOMinEdit, "HCNOMinEdit", tr("Freon, NO min"), "0");
    addEdit(HCNOMaxEdit, "HCNOMaxEdit", tr("Freon, NO max"), "100");

    auto* column = new QVBoxLayout(channels);
    for (QCheckBox* box : {CO2, NH3, O2, Freon, NO}) {
        column->addWidget(box);
        connect(box, &QCheckBox::clicked, this, [this] { ApplyButtonClick(); });
    }
    column->addLayout(form);
    // ChannelRow is the row index in the inherited panel where the group is inserted.
    Panel->insertWidget(ChannelRow, channels);

    ChartModel& m = TrendChart->Model();
    m.SetSubsets(4);
    m.SetPoints(GraphPoints);
    m.SetPointLabel(GraphPoints - 1, QStringLiteral(" "));
    m.MainTitle = QStringLiteral("CO2, Freon, O2, NO channels");
    m.SubTitle = QStringLiteral(" ");
    m.DeskColor = QColor(192, 192, 192);

    // Flags from the boxes, then the settings file if it was written under this decimal convention.
    FlagsFromBoxes();
    // s starts from the box flags, and ChannelEnabled and the edits change only when the read
    // returns true. If the read fails, the boxes keep their own states and the edits keep their
    // defaults.
    Graph1Settings s;
    s.ChannelEnabled = ChannelEnabled;
    if (ReadGraph1Settings(SettingsFile(), host.DecimalPointIsDot(), s)) {
        ChannelEnabled = s.ChannelEnabled;
        CO2COO2MinEdit->setText(s.RangeTexts[0]);
        CO2COO2MaxEdit->setText(s.RangeTexts[1]);
        HCNOMinEdit->setText(s.RangeTexts[2]);
        HCNOMaxEdit->setText(s.RangeTexts[3]);
    }
    CO2->setChecked(ChannelEnabled[kTrendCO2]);
    NH3->setChecked(ChannelEnabled[kTrendO2]);
    O2->setChecked(ChannelEnabled[kTrendO2]);
    Freon->setChecked(ChannelEnabled[kTrendFreon]);
    NO->setChecked(ChannelEnabled[kTrendNO]);

    m.SetRYAxisComparisonSubsets(2);
    m.SetYAxisLabel(QStringLiteral("CO2, O2 in %"));
    m.RightAxis.Label = QStringLiteral("Freon, NO in ppm");
    m.XAxisLabel = QStringLiteral("Time");
    m.SetManualScaleControlY(true);
    m.RightAxis.Manual = true;
    m.GridLines = true;
    // NullValue (-11) is the value the chart treats as no data.
    m.SetNullDataValue(NullValue);
    m.ClearData();
    m.SetSubsetLabels({QStringLiteral("CO2"), QStringLiteral("O2"), QStringLiteral("Freon"), QStringLiteral("NO")});
    m.SetSubsetLineTypes({0, 0, 0, 0});
    // Run last, after the subsets, labels and manual scaling are set, so the first Apply on the
    // chart sees the finished model.
    ApplyColoursAndRanges();

    // GraphStartTime is taken only after the settings are read and the chart is configured.
    GraphStartTime = NowSeconds();
}

void OverlayTrendWindow::FlagsFromBoxes()
{
    ChannelEnabled[kTrendCO2] = CO2->isChecked();
    ChannelEnabled[kTrendO2] = NH3->isChecked();
    ChannelEnabled[kTrendO2] = O2->isChecked();
    ChannelEnabled[kTrendFreon] = Freon->isChecked();
    ChannelEnabled[kTrendNO] = NO->isChecked();
}

void OverlayTrendWindow::ApplyColoursAndRanges()
{
    ChartModel& m = TrendChart->Model();
    m.SetSubsetColors({kOverlayColours.begin(), kOverlayColours.end()});
    const bool dot = Host.DecimalPointIsDot();
    // The host's decimal convention is passed, so a text such as "1.5" or "1,5" is converted
    // accordingly.
    m.SetManualY(RangeTextToFloat(CO2COO2MinEdit->text(), dot), RangeTextToFloat(CO2COO2MaxEdit->text(), dot));
    m.RightAxis.Min = RangeTextToFloat(HCNOMinEdit->text(), dot);
    m.RightAxis.Max = RangeTextToFloat(HCNOMaxEdit->text(), dot);
    TrendChart->Apply();
}

void OverlayTrendWindow::ApplyButtonClick()
{
    FlagsFromBoxes();
    ApplyColoursAndRanges();
}

// Saves the flags as they were last applied and the range texts as they stand in the edits, even
// when those texts have not been applied yet.
void OverlayTrendWindow::WriteSettings()
{
    Graph1Settings s;
    s.ChannelEnabled = ChannelEnabled;
    s.RangeTexts = {CO2COO2MinEdit->text(), CO2COO2MaxEdit->text(), HCNOMinEdit->text(), HCNOMaxEdit->text()};
    WriteGraph1Settings(SettingsFile(), Host.DecimalPointIsDot(), s);
}

void OverlayTrendWindow::AppendSample(const TrendValues& values, const QString& label)
{
    // The fixed-size sample is copied into the container AppendPoint takes, in subset order.
    TrendChart->AppendPoint({values.begin(), values.end()}, label);
}
