/*
 * Builds the Status window from the status-screen group tables and fills it from the selected
 * bench's status bytes. Each row becomes a caption and a read-only field, stored in Fields under
 * the field's object name. That is also the name the decoder puts on each value, so ApplyAll can
 * route values by name. The window subscribes to the bench link when it is built and unsubscribes
 * when destroyed. Data-status replies mark their bench as having delivered status and trigger a
 * redraw of the selected bench.
 */
#include "ui/commands/status_screen.h"
#include "programs/common/latin1_text.h"

#include <algorithm>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include "link/bench_host.h"
#include "ui/common/bench_buttons.h"
#include "link/link.h"

namespace {
constexpr int kRowPitch = 21;
constexpr int kFirstRowY = 20;
constexpr int kRowHeight = 19;

} // namespace

namespace StatusFields {

Row AddRow(QGroupBox* group, std::string_view label, std::string_view field, int y, int fieldX, int fieldWidth)
{
    auto* edit = new QLineEdit(group);
    edit->setObjectName(Latin1Text(field));
    edit->setReadOnly(true);
    edit->setAccessibleName(Latin1Text(label));
    edit->setGeometry(fieldX, y, fieldWidth, kRowHeight);

    auto* caption = new QLabel(Latin1Text(label), group);
    // The caption's name follows the field's: PumpOnOffEdit gives PumpOnOffLabel.
    caption->setObjectName(Latin1Text(field).replace(QLatin1String("Edit"), QLatin1String("Label")));
    caption->setBuddy(edit);
    // Up to 2 pixels before the field: "Low Pump Flow Fail" needs all of it.
    caption->setGeometry(8, y, fieldX - 10, kRowHeight);
    return {caption, edit};
}

void Apply(QLineEdit* edit, const StatusDecode::FieldText& value)
{
    const StatusDecode::Rgb c = StatusDecode::ToneRgb(value.Colour);
    QPalette p = edit->palette();
    // Only the text colour changes; the palette is copied first, so its other roles keep their
    // values.
    p.setColor(QPalette::Text, QColor(c.R, c.G, c.B));
    edit->setPalette(p);
    edit->setText(Latin1Text(value.Text));
}

void ApplyAll(const QHash<QString, QLineEdit*>& fields, const std::vector<StatusDecode::FieldText>& values)
{
    // A value whose name has no widget is skipped, because value() yields nullptr for a missing
    // key.
    for (const StatusDecode::FieldText& f : values)
        if (QLineEdit* edit = fields.value(Latin1Text(f.Field)))
            Apply(edit, f);
}

void ClearAll(const QHash<QString, QLineEdit*>& fields)
{
    for (QLineEdit* edit : fields)
        edit->clear();
}

} // namespace StatusFields

StatusScreen::StatusScreen(BenchHost& host, QWidget* parent) : BenchWindow(parent), Host(host)
{
    setWindowFlag(Qt::Window);
    setWindowTitle(tr("Status"));

    constexpr int kGroupWidth = 236, kFieldX = 120, kFieldWidth = 108;
    int y = 8;
    for (const StatusDecode::StatusGroup& g : StatusDecode::StatusScreenGroups()) {
        auto* box = new QGroupBox(Latin1Text(g.Caption), this);
        box->setObjectName(Latin1Text(g.Name));
        // Each visible row advances 21 px from 20, so the five-row System group ends at 125 and
        // its box is 131 high; the next box starts 6 px below that.
        int rowY = kFirstRowY;
        for (const StatusDecode::StatusRow& r : g.Rows) {
            const StatusFields::Row row = StatusFields::AddRow(box, r.Label, r.Field, rowY, kFieldX, kFieldWidth);
            // A hidden row is still registered, so its decoded value finds a widget; its row
            // position is reused by the next row.
            Fields.insert(row.Edit->objectName(), row.Edit);
            if (r.Hidden) {
                row.Edit->hide();
                row.Label->hide();
                continue; // a hidden row takes no room
            }
            rowY += kRowPitch;
        }
        box->setGeometry(8, y, kGroupWidth, rowY + 6);
        y += rowY + 6 + 6;
    }

    BenchGroup = new BenchButtons(tr("Kestrel"), this);
    BenchGroup->setObjectName(QStringLiteral("GrpBench"));
    // Room for the four captioned buttons side by side.
    const QSize benchSize = BenchGroup->sizeHint().expandedTo(QSize(160, 48));
    BenchGroup->setGeometry(QRect(QPoint(8, y), benchSize));
    connect(BenchGroup, &BenchButtons::BenchClicked, this, [this](int) { BenchButtonClick(); });

    UpdateBtn = new QPushButton(tr("Update"), this);
    UpdateBtn->setObjectName(QStringLiteral("UpdateBtn"));
    UpdateBtn->setAccessibleName(tr("Update"));
    const int updateX = 8 + benchSize.width() + 8;
    // Bottom-aligned with the bench box: the button's lower edge sits 8 px above the box's bottom.
    UpdateBtn->setGeometry(updateX, y + benchSize.height() - 25 - 8, 68, 25);
    connect(UpdateBtn, &QPushButton::clicked, this, &StatusScreen::UpdateBtnClick);

    // The width fits whichever is wider: the group column, or the bench box plus the Update
    // button.
    setFixedSize(std::max(8 + kGroupWidth + 8, updateX + 68 + 8), y + benchSize.height() + 8);
    Host.BenchLink().Subscribe(*this);
}

StatusScreen::~StatusScreen() { Host.BenchLink().Unsubscribe(*this); }

void StatusScreen::ReplyDecoded(int k, ReplyKind kind, const RxFrame&)
{
    if (kind != ReplyKind::DataStatus)
        return;
    // Only benches 0 to 3 are recorded. Any data-status reply still redraws, and the redraw always
    // shows the selected bench, not necessarily k.
    if (k >= 0 && k < 4)
        StatusSeen[size_t(k)] = true;
    BenchData(k);
}

int StatusScreen::SelectedBench() const { return BenchGroup->SelectedBench(); }

void StatusScreen::UpdateBenchSelection()
{
    // Asks the host for each bench's switched-on state and lets BenchButtons enable, drop or pick
    // buttons from it.
    std::array<bool, 4> on{};
    for (int k = 0; k < 4; ++k)
        on[k] = Host.BenchSwitchedOn(k);
    BenchGroup->UpdateBenchSelection(on);
}

void StatusScreen::BenchData(int) { ShowStatus(); }

void StatusScreen::BenchButtonClick()
{
    // Clearing first means a bench that has not yet delivered status shows empty fields, not the
    // previous bench's values.
    ClearStatus();
    ShowStatus();
}

void StatusScreen::UpdateBtnClick()
{
    ClearStatus();
    ShowStatus();
}

void StatusScreen::ShowStatus()
{
    const int k = SelectedBench();
    if (!isVisible() || k < 0 || k > 3)
        return;
    const BenchRecord& bench = Host.BenchLink().Benches[k];
    if (!StatusSeen[size_t(k)])
        return;
    StatusFields::ApplyAll(Fields, StatusDecode::DecodeStatusScreen(bench.Status));
}

void StatusScreen::ClearStatus() { StatusFields::ClearAll(Fields); }
