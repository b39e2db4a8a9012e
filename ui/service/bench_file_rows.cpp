/*
 * The constructor builds one grid row per bench: a box numbered 1 to 4, a file edit and an "Open
 * File n" button. Each box starts disabled. Box toggles are forwarded as TicksChanged, and each
 * button emits OpenFileClicked with its row index. UpdateBenchSelection enables the boxes of
 * switched-on benches and ticks them, and Ticked counts a box only when it is both enabled and
 * checked.
 */
#include "ui/service/bench_file_rows.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

BenchFileRows::BenchFileRows(QWidget* parent) : QGroupBox(QStringLiteral("Bench"), parent)
{
    auto* rows = new QGridLayout(this);
    for (int k = 0; k < 4; ++k) {
        QCheckBox* box = BenchBox[size_t(k)] = new QCheckBox(QString::number(k + 1), this);
        box->setObjectName(QStringLiteral("BB%1").arg(k + 1));
        box->setEnabled(false);
        QLineEdit* edit = FileEdit[size_t(k)] = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("File%1Edit").arg(k + 1));
        QPushButton* open = OpenButton[size_t(k)] = new QPushButton(QStringLiteral("Open File %1").arg(k + 1), this);
        open->setObjectName(QStringLiteral("Button%1").arg(k + 1));
        rows->addWidget(box, k, 0);
        rows->addWidget(edit, k, 1);
        rows->addWidget(open, k, 2);
        connect(box, &QCheckBox::toggled, this, &BenchFileRows::TicksChanged);
        // k is captured by value, so each button reports its own row.
        connect(open, &QPushButton::clicked, this, [this, k] { emit OpenFileClicked(k); });
    }
}

void BenchFileRows::UpdateBenchSelection(const std::array<bool, 4>& switchedOn)
{
    for (int k = 0; k < 4; ++k) {
        QCheckBox* box = BenchBox[size_t(k)];
        box->setEnabled(switchedOn[size_t(k)]);
        // A disabled box keeps its checked state; a box that is enabled again is re-ticked anyway.
        if (box->isEnabled())
            box->setChecked(true);
    }
    emit TicksChanged(); // a box that lost its bench is no longer ticked, though it stays checked
}

bool BenchFileRows::Ticked(int k) const
{
    // An index outside 0–3 gives false.
    const QCheckBox* box = k >= 0 && k < 4 ? BenchBox[size_t(k)] : nullptr;
    return box && box->isEnabled() && box->isChecked();
}
