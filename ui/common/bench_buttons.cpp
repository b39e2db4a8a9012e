/*
 * Keeps four bench radio buttons in step with which benches are switched on and with user clicks.
 * BenchSelection::Update holds the rule as plain data. UpdateBenchSelection copies the buttons'
 * checked states and the stored selection into it, runs it, and writes the enabled and checked
 * states back. A click recomputes the stored selection from the checked button before emitting, so
 * listeners read the new SelectedBench.
 */
#include "ui/common/bench_buttons.h"

#include <QButtonGroup>
#include <QHBoxLayout>

void BenchSelection::Update(const std::array<bool, 4>& switchedOn)
{
    Enabled = switchedOn;
    // Example: Selected 2 with benches {on, on, off, off} unchecks bench 2 and leaves no
    // selection.
    if (Selected != -1 && !Enabled[Selected]) {
        On[Selected] = false;
        Selected = -1;
    }
    // If another button is still on, the highest such button becomes the selection.
    for (int k = 3; k >= 0 && Selected == -1; --k)
        if (On[k])
            Selected = k;
    // With none on, the highest enabled bench is chosen and checked (bench 1 in the example), and
    // buttons of switched-off benches are unchecked; if no bench is on, nothing is selected.
    if (Selected == -1) {
        int candidate = -1;
        for (int k = 0; k < 4; ++k) {
            if (Enabled[k])
                candidate = k;
            else
                On[k] = false;
        }
        if (candidate != -1) {
            Selected = candidate;
            On[candidate] = true;
        }
    }
}

BenchButtons::BenchButtons(const QString& caption, QWidget* parent) : QGroupBox(caption, parent)
{
    auto* layout = new QHBoxLayout(this);
    Group = new QButtonGroup(this);
    auto* group = Group;
    for (int k = 0; k < 4; ++k) {
        Button[k] = new QRadioButton(QString::number(k + 1), this);
        Button[k]->setObjectName(QStringLiteral("BB%1").arg(k + 1));
        Button[k]->setAccessibleName(tr("Bench %1").arg(k + 1));
        Button[k]->setEnabled(false);
        group->addButton(Button[k], k);
        layout->addWidget(Button[k]);
    }
    connect(group, &QButtonGroup::idClicked, this, [this](int) {
        const int before = Selected;
        // Selected is updated before either signal, and BenchChanged fires only when it differs
        // from the value before the click.
        Selected = ButtonOn();
        emit BenchClicked(Selected);
        if (Selected != before)
            emit BenchChanged(Selected);
    });
}

int BenchButtons::ButtonOn() const
{
    for (int k = 3; k >= 0; --k)
        if (Button[k]->isChecked())
            return k;
    return -1;
}

void BenchButtons::UpdateBenchSelection(const std::array<bool, 4>& switchedOn)
{
    BenchSelection s;
    s.Selected = Selected;
    for (int k = 0; k < 4; ++k)
        s.On[k] = Button[k]->isChecked();
    s.Update(switchedOn);
    for (int k = 0; k < 4; ++k) {
        Button[k]->setEnabled(s.Enabled[k]);
        if (Button[k]->isChecked() != s.On[k]) {
            // An exclusive group will not let its checked button go off directly.
            Group->setExclusive(false);
            Button[k]->setChecked(s.On[k]);
            Group->setExclusive(true);
        }
    }
    // Stored only after the buttons match it, so SelectedBench reflects the rule's result.
    Selected = s.Selected;
}
