#pragma once
// The four benches of a service window that works from one file a bench: a box to tick each
// bench (BB1..BB4, enabled while its bench is switched on), the chosen file's name and its
// "Open File n" button, one row a bench, in a group box "Bench".
#include <QGroupBox>

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;

class BenchFileRows : public QGroupBox {
    Q_OBJECT
public:
    explicit BenchFileRows(QWidget* parent = nullptr);

    // Each box is enabled exactly when its bench is switched on, and an enabled box is ticked.
    void UpdateBenchSelection(const std::array<bool, 4>& switchedOn);
    // Bench k's box is enabled and ticked.
    bool Ticked(int k) const;

    std::array<QCheckBox*, 4> BenchBox{};
    std::array<QLineEdit*, 4> FileEdit{};
    std::array<QPushButton*, 4> OpenButton{};

signals:
    // Bench k's "Open File" button was clicked.
    void OpenFileClicked(int k);
    // A box was ticked or cleared, by the user or by UpdateBenchSelection.
    void TicksChanged();
};
