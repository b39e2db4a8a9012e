#include "ui/service/bench_file_rows.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <vector>

namespace {

// The rows the calibration and parameter transfer windows share: a bench counts as ticked only
// while it is switched on, though its box keeps the tick for when it comes back; each row's
// button names its own bench; the names tests and accessibility tools see stay the form's.
TEST(BenchFileRows, TicksFollowTheBenchesSwitchedOnAndButtonsNameTheirBench)
{
    BenchFileRows rows;
    for (int k = 0; k < 4; ++k) {
        EXPECT_FALSE(rows.Ticked(k)) << k;
        EXPECT_EQ(rows.BenchBox[size_t(k)]->objectName(), QStringLiteral("BB%1").arg(k + 1));
        EXPECT_EQ(rows.FileEdit[size_t(k)]->objectName(), QStringLiteral("File%1Edit").arg(k + 1));
        EXPECT_EQ(rows.OpenButton[size_t(k)]->objectName(), QStringLiteral("Button%1").arg(k + 1));
        EXPECT_EQ(rows.OpenButton[size_t(k)]->text(), QStringLiteral("Open File %1").arg(k + 1));
    }
    int changes = 0;
    QObject::connect(&rows, &BenchFileRows::TicksChanged, [&] { ++changes; });
    std::vector<int> opened;
    QObject::connect(&rows, &BenchFileRows::OpenFileClicked, [&](int k) { opened.push_back(k); });

    rows.UpdateBenchSelection({true, false, true, false});
    EXPECT_GT(changes, 0);
    EXPECT_EQ((std::array<bool, 4>{rows.Ticked(0), rows.Ticked(1), rows.Ticked(2), rows.Ticked(3)}),
              (std::array<bool, 4>{true, false, true, false}));
    rows.BenchBox[2]->click(); // the user clears bench 3
    EXPECT_FALSE(rows.Ticked(2));
    rows.UpdateBenchSelection({false, false, true, false}); // bench 1 switched off, bench 3 ticked again
    EXPECT_FALSE(rows.Ticked(0));
    EXPECT_TRUE(rows.BenchBox[0]->isChecked());
    EXPECT_TRUE(rows.Ticked(2));
    EXPECT_FALSE(rows.Ticked(-1));
    EXPECT_FALSE(rows.Ticked(4));

    rows.OpenButton[3]->click();
    rows.OpenButton[0]->click();
    EXPECT_EQ(opened, (std::vector<int>{3, 0}));
}

} // namespace
