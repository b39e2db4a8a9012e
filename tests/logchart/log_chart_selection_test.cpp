#include <gtest/gtest.h>

#include <QBuffer>

#include <memory>
#include <string>

#include "logchart/log_chart_selection.h"
#include "logchart/log_chart_view.h"
#include "support/log_formats.h"

namespace {

// One bench with its demodulation values, then a run of two benches with gas values only:
// "Dem CO2" is bench 1's alone.
LogChartView TwoRunsView()
{
    const std::string log = "MainLogfile C:\\a.LOG created 17/01/2013\r\n"
                            "    Time     Dem CO2   Freon     Ref   CO2 [%]  Freon[ppm]  O2 [%]  NO [ppm]\r\n"
                            "10:00:00      1001      20      30   2.00    60.00  20.50  15.00\r\n"
                            "\r\n"
                            "    Time       CO2 [%]  Freon[ppm]  O2 [%]  NO [ppm]  CO2 [%]  Freon[ppm]  O2 [%]  NO [ppm]\r\n"
                            "10:00:05     1.00        1   2.00     3   4.00        5   6.00     7\r\n";
    QBuffer in;
    in.setData(QByteArray::fromStdString(log));
    in.open(QIODevice::ReadOnly);
    auto data = std::make_unique<LogChartData>();
    EXPECT_TRUE(data->Read(in, nullptr, FixedClockLogFormats()));
    LogChartView view;
    view.AddFile(std::move(data));
    return view;
}

// A choice picks traces, or is refused naming what the log holds, the view left as it was.
TEST(LogChartSelection, ColumnsPickTracesOrSayWhatTheLogHolds)
{
    const QString holds =
        QStringLiteral("it has: Bench 1, Bench 2, Dem CO2, Dem Freon, Dem Ref, CO2 [%], Freon [ppm], O2 [%], NO [ppm]");
    const struct {
        QStringList Names;
        size_t Shown;      // traces shown after a good choice
        const char* Error; // the start of the message of a refused one
    } cases[] = {
        {{"Bench 2"}, 4, nullptr},
        {{"dem co2"}, 1, nullptr},
        {{"Bench 1 NO", "Bench 2"}, 2, nullptr},
        {{"Bench 3"}, 0, "the log has no column \"Bench 3\"; "},
        {{"CO2", "Ozone"}, 0, "the log has no column \"Ozone\"; "},
        {{"Bench 2", "Dem CO2"}, 0, "the log has no column matching \"Bench 2,Dem CO2\"; "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Names.join(QLatin1Char(',')).toStdString());
        LogChartView view = TwoRunsView();
        QString error;
        const bool ok = SelectLogColumns(view, c.Names, &error);
        EXPECT_EQ(ok, c.Error == nullptr);
        if (ok) {
            EXPECT_EQ(view.ShownTraces().size(), c.Shown);
        } else {
            EXPECT_EQ(error.toStdString(), (QString::fromLatin1(c.Error) + holds).toStdString());
            EXPECT_EQ(view.ShownTraces().size(), view.AllTraces().size()) << "a refused choice hides nothing";
        }
    }
}

} // namespace
