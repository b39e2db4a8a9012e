/*
 * A modal dialog for the serial link settings: a five-item baud group, a trace toggle and a
 * port-number edit for the first bench port. Each control acts on the ComPort objects in ports_ as
 * soon as it is used, so OK only closes the dialog. A baud change goes to every open port in the
 * array. The trace toggle and the port number touch only ports_[0]. A port number that passes the
 * device test is reported through PortLabelChanged so the owner can relabel itself.
 */
#include "ui/common/comm_settings_dialog.h"

#include "link/com_port.h"
#include "link/paths.h"
#include "programs/common/information_box.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CommSettingsDialog::CommSettingsDialog(std::array<ComPort*, 4> ports, IMessageSink& messages, QWidget* parent)
    : QDialog(parent)
    , ports_(ports)
    , messages_(messages)
{
    setObjectName(QStringLiteral("TCommDlg"));
    setWindowTitle(QStringLiteral("Communications Settings"));
    setModal(true);

    Baud = new QGroupBox(QStringLiteral("&Baud Rate"), this);
    Baud->setObjectName(QStringLiteral("Baud"));
    Baud->setAccessibleName(QStringLiteral("Baud Rate"));
    baudGroup_ = new QButtonGroup(this);
    auto* baudLayout = new QVBoxLayout(Baud);
    // Item i stands for kBaudRates[i]; the texts and the rates must stay in the same order, since
    // the group id is the index into both.
    static const char* const kItemTexts[5] = {"&9600", "&19200", "&38400", "&57600", "&115200"};
    for (int i = 0; i < 5; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(kItemTexts[i]), Baud);
        item->setObjectName(QStringLiteral("BaudItem%1").arg(i));
        item->setAccessibleName(QString::number(kBaudRates[i]));
        baudGroup_->addButton(item, i);
        baudLayout->addWidget(item);
        BaudItems[i] = item;
    }
    // Set before the toggled handlers are connected, so this default choice does not send a baud
    // rate to the ports during construction.
    BaudItems[1]->setChecked(true);
    // Like the radio group's click: only a change of the chosen item counts.
    for (QRadioButton* item : BaudItems)
        connect(item, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                BaudClick();
        });

    TraceBtn = new QPushButton(QStringLiteral("Trace Dump"), this);
    TraceBtn->setObjectName(QStringLiteral("TraceBtn"));
    TraceBtn->setAccessibleName(QStringLiteral("Trace Dump"));
    TraceBtn->setAutoDefault(false);
    connect(TraceBtn, &QPushButton::clicked, this, &CommSettingsDialog::TraceBtnClick);

    PortNumberLabel = new QLabel(QStringLiteral("Bench1 at COM"), this);
    PortNumberLabel->setObjectName(QStringLiteral("Label1"));
    PortNumberEdit = new QLineEdit(QStringLiteral("1"), this);
    PortNumberEdit->setObjectName(QStringLiteral("Edit1"));
    PortNumberEdit->setAccessibleName(QStringLiteral("Bench1 at COM"));
    PortNumberLabel->setBuddy(PortNumberEdit);

    ApplyPortBtn = new QPushButton(QStringLiteral("OK1Btn"), this);
    ApplyPortBtn->setObjectName(QStringLiteral("OK1Btn"));
    ApplyPortBtn->setAccessibleName(QStringLiteral("Apply bench1 port"));
    ApplyPortBtn->setAutoDefault(false);
    connect(ApplyPortBtn, &QPushButton::clicked, this, &CommSettingsDialog::ApplyPortBtnClick);

    OKBtn = new QPushButton(QStringLiteral("OKBtn"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setAccessibleName(QStringLiteral("OK"));
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    auto* portRow = new QHBoxLayout;
    portRow->addWidget(PortNumberLabel);
    portRow->addWidget(PortNumberEdit);
    portRow->addWidget(ApplyPortBtn);

    auto* right = new QVBoxLayout;
    right->addWidget(TraceBtn);
    right->addLayout(portRow);
    right->addStretch();
    right->addWidget(OKBtn, 0, Qt::AlignRight);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Baud);
    layout->addLayout(right);
}

// checkedId returns -1 when nothing is checked, which callers treat as out of range.
int CommSettingsDialog::BaudItemIndex() const { return baudGroup_->checkedId(); }

void CommSettingsDialog::SelectBaudItem(int i)
{
    // Indexes outside 0..4 are ignored, so a stored setting that does not match any item leaves
    // the current choice as it is.
    if (i < 0 || i >= 5)
        return;
    BaudItems[i]->setChecked(true);
}

void CommSettingsDialog::BaudClick()
{
    const int item = BaudItemIndex();
    if (item < 0 || item >= 5)
        return;
    // Null entries and closed ports are skipped. The output buffer is flushed before the rate
    // changes, so pending bytes are not sent at the new rate.
    for (ComPort* port : ports_) {
        if (port && port->IsOpen()) {
            port->FlushOutBuffer();
            port->SetBaud(kBaudRates[item]);
        }
    }
}

void CommSettingsDialog::TraceBtnClick()
{
    // Only the first port is traced; if it is missing or closed, the click does nothing and the
    // button text stays the same.
    ComPort* port = ports_[0];
    if (!port || !port->IsOpen())
        return;
    // The button text shows the state the click has just set. Starting a trace first sets the file
    // name and the number of entries, then turns tracing on.
    if (port->Tracing()) {
        port->SetTracing(false);
        TraceBtn->setText(QStringLiteral("Trace Dump OFF"));
    } else {
        port->SetTraceName(QStringLiteral("TEST.TRC"));
        port->SetTraceSize(kTraceEntries);
        port->SetTracing(true);
        TraceBtn->setText(QStringLiteral("Trace Dump ON"));
    }
}

void CommSettingsDialog::ApplyPortBtnClick()
{
    bool isNumber = false;
    // Base 10 only: "3" gives 3, while "COM3" or an empty edit fails the number check.
    const int n = PortNumberEdit->text().toInt(&isNumber, 10);
    bool usable = false;
    // When the text is not a number, usable stays false, so this notice is followed by the
    // "Illegal Com Port" one below.
    if (!isNumber) {
        ShowInformation(messages_, QStringLiteral("Check Com Port number"),
                       IMessageSink::Icon::None);
    } else {
        PortLabelText = QStringLiteral("Com ") + QString::number(n);
        // The device is only tested here. The port changes below only if the test passes, so a
        // failed test leaves both the port and the label as they were.
        usable = ComPort::TestDevice(Paths::ComDeviceName(n));
    }
    if (!usable) {
        ShowInformation(messages_, QStringLiteral("Illegal Com Port"),
                       IMessageSink::Icon::Error);
        return;
    }
    if (ports_[0])
        ports_[0]->SetComNumber(n);
    emit PortLabelChanged(PortLabelText);
}
