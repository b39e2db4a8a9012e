/*
 * Builds the main window, connects its controls to the station, and runs its start-up and
 * shutdown. The constructor picks the message and dialog sinks, builds the controls and menus, and
 * attaches the grid model. It then installs the port callbacks, subscribes to the link, activates
 * the ports, creates the secondary windows, starts the feed and starts a one-second poll timer.
 * Handlers reach the acquisition cycle only through Acquisition(), which copies the current
 * control state into the cycle's options first. The Stop button's enabled state is the "making
 * rows" flag the station reads. Closing runs FormClose once, which writes the log's stop line,
 * closes the log, stops the benches, closes the windows and shuts the ports.
 */
#include "ui/main/main_window.h"

#include "ui/main/about_box.h"
#include "ui/common/bench_window.h"
#include "ui/main/program_texts.h"
#include "ui/common/comm_settings_dialog.h"
#include "ui/main/file_dialogs.h"
#include "ui/main/grid_view_adapter.h"
#include "ui/common/radio_group.h"
#include "ui/common/status_light.h"
#include "ui/main/message_window.h"
#include "ui/common/message_box_sink.h"
#include "link/paths.h"
#include "ui/graphs/raw_ir_window.h"
#include "ui/main/title_dialog.h"
#include "programs/common/information_box.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Tooltip given to both OK and Start.
const QString kStartHint = QStringLiteral("To enable Start Btn, press OK Btn first");

// The object name is stored as a QString so that findChild lookups by name work on these controls.
QCheckBox* NewCheckBox(QWidget* parent, const char* name, const QString& caption, bool ticked, bool visible)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(ticked);
    box->setVisible(visible);
    return box;
}

// The accessible name drops the mnemonic marker, so "Clea&r" becomes "Clear". Auto-default is off
// because keyPressEvent decides which button Enter presses.
QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption, bool enabled, bool visible)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    button->setEnabled(enabled);
    button->setVisible(visible);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// ports_ is built from station_.Ports(), so station_ must stay declared before ports_ in the
// class, because members are built in declaration order.
MainWindow::MainWindow(const MainWindowOptions& options)
    : QMainWindow(nullptr)
    , station_(*this, options.Clock)
    , ports_(*this, station_.Ports())
{
    // An injected sink is used as given; otherwise the window owns a message-box sink for its
    // lifetime.
    if (options.Messages) {
        messages_ = options.Messages;
    } else {
        ownMessages_ = std::make_unique<MessageBoxSink>(this);
        messages_ = ownMessages_.get();
    }
    // Whichever sink was chosen is wrapped in the queue, and messages_ is repointed at the queue.
    // Every later Show, including those from the windows created below, goes through it.
    // queuedMessages_ is declared after ownMessages_, so it is destroyed before the sink it refers
    // to.
    queuedMessages_ = std::make_unique<QueuedMessageSink>(*messages_);
    messages_ = queuedMessages_.get();
    // The same pattern as the messages: injected file dialogs, or owned Qt ones.
    if (options.Dialogs) {
        dialogs_ = options.Dialogs;
    } else {
        ownDialogs_ = std::make_unique<QtFileDialogs>(this);
        dialogs_ = ownDialogs_.get();
    }

    setObjectName(QStringLiteral("TApp"));
    // Controls come first because the menus, the grid adapter and the findChild lookups below all
    // need the widgets to exist.
    BuildControls();
    BuildMenus();
    // The adapter exposes the station's grid model to the table view and is owned by the window.
    gridAdapter_ = new GridViewAdapter(station_.Grid(), this);
    Grid->setModel(gridAdapter_);

    DecimalPointIsDot_ = Cedat::ReadDecimalPointIsDot();
    // Only the existence of the marker file matters; its contents are never read.
    EngMarker = QFile::exists(Paths::DriveCPath(QStringLiteral("C:\\eng.Ok")));
    BaseCaption = Cedat::BaseCaption();
    setWindowTitle(BaseCaption);
    // Without the marker, the four named engineering actions are hidden; a name with no matching
    // action is skipped.
    if (!EngMarker) {
        for (const char* name : {"N41EngineeringStatus1", "N56StoreDefaults1", "N57ResetToDefaults1", "EngineeringStatus1"})
            if (auto* item = findChild<QAction*>(QString::fromLatin1(name)))
                item->setVisible(false);
    }
    // The engineering marker opens the service menus that ship hidden; without it they stay out of sight.
    for (const char* name : {"CustomerServiceCommands", "PellamServiceScreens1"})
        if (auto* menu = findChild<QMenu*>(QString::fromLatin1(name)))
            menu->menuAction()->setVisible(EngMarker);

    closing_ = false;
    // A lost port turns its status field red with kDeviceLost and raises a warning naming the
    // port. A returning port shows kDeviceBack without the error colour. Both callbacks are set
    // before Probe and Activate run.
    ports_.OnPortLost = [this](int k, const QString& comName) {
        ShowDeviceState(k, kDeviceLost, true);
        messages_->Show(QStringLiteral("Warning"), comName + QStringLiteral(": device lost"), IMessageSink::Icon::Warning);
    };
    ports_.OnPortBack = [this](int k) { ShowDeviceState(k, kDeviceBack, false); };
    // The lights and the link subscription are connected before the ports are probed and
    // activated.
    ConnectLink();
    ports_.Probe();
    ports_.Activate();

    // No log file at start: "File Log" shows Off, so the data mode and Accept are off too.
    const bool loggingOn = Logging->ItemIndex() == 0;
    // Logging was set to Off (index 1) in BuildControls, so loggingOn is false here and both the
    // data mode and Accept start disabled.
    DataRadio->setEnabled(loggingOn);
    AcceptBtn->setEnabled(loggingOn && DataRadio->ItemIndex() == 1);
    // Fresh row state: the log, the queued sink, a start time taken from the clock, default
    // offsets, and an accept counter starting at 1.
    station_.Rows().Log = &station_.Log();
    station_.Rows().Messages = messages_;
    station_.Rows().StartTime = station_.Clock().NowSeconds();
    station_.Rows().Offsets = OffsetState{};
    station_.Rows().AcceptCounter = 1;
    AcceptCountChk->setChecked(false);
    AcceptCountChk->setEnabled(true);
    AverageEdit->setEnabled(true);
    // The edit starts as "4", so this gives 4; text that is not a number would give 0.
    SamplesPerBlock = AverageEdit->text().toInt();
    RelativeTime->setEnabled(true);
    TimeStamp->setEnabled(true);
    Collecting = false;
    TitleText.clear();

    // The windows are created only after messages_ points at the queue, and ConnectWindows needs
    // their pointers.
    windows_ = CreateWindowSet(this, *this, ports_.Ports(), *messages_);
    ConnectWindows();
    StartFeed();

    // The timer is parented to the window. Each tick calls PollTimerTick, which refreshes the
    // cycle's options before polling.
    PollTimer = new QTimer(this);
    PollTimer->setObjectName(QStringLiteral("Timer6"));
    PollTimer->setInterval(1000);
    connect(PollTimer, &QTimer::timeout, this, &MainWindow::PollTimerTick);
    PollTimer->start();
}

// The timer stops first so that no tick reaches the cycle while the windows are being deleted.
MainWindow::~MainWindow()
{
    PollTimer->stop();
    windows_.DeleteAll();
    station_.BenchLink().Unsubscribe(*this);
    ports_.Shutdown();
}

void MainWindow::BuildControls()
{
    // An 8-point bold font for the whole window. Children inherit it unless they set their own, as
    // the grid does.
    QFont font = this->font();
    font.setPointSize(8);
    font.setBold(true);
    setFont(font);
    // The 890x592 window is centred in the primary screen's available area; with no screen it
    // keeps the default position.
    resize(890, 592);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Central"));
    setCentralWidget(central);

    Grid = new QTableView(central);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setAccessibleName(QStringLiteral("Data grid"));
    QFont gridFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    gridFont.setPointSize(8); // ten characters fit a 90-pixel column
    gridFont.setBold(true);
    Grid->setFont(gridFont);
    Grid->horizontalHeader()->setVisible(false);
    Grid->verticalHeader()->setVisible(false);
    // Columns are 90 pixels wide by default and the user can resize them; the headers are hidden.
    Grid->horizontalHeader()->setDefaultSectionSize(90);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Rows of 16 pixels, as the row logic counts them.
    Grid->verticalHeader()->setMinimumSectionSize(12);
    Grid->verticalHeader()->setDefaultSectionSize(kGridRowPixels);
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The grid is display only; the delegate controls how cells are drawn.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setItemDelegate(new GridViewDelegate(Grid));

    // Settings group.
    Settings = new QGroupBox(QStringLiteral("Settings"), central);
    Settings->setObjectName(QStringLiteral("Settings"));
    // Only Time Stamp and Gas Conc start ticked. Most boxes start hidden, but their states are
    // still read as settings.
    TimeStamp = NewCheckBox(Settings, "TimeStamp", QStringLiteral("Time Stamp"), true, true);
    RelativeTime = NewCheckBox(Settings, "RelativeTime", QStringLiteral("Relative Time"), false, true);
    AcceptCountChk = NewCheckBox(Settings, "AcceptCountChk", QStringLiteral("Accept Count"), false, false);
    DemodulatedIR = NewCheckBox(Settings, "DemodulatedIR", QStringLiteral("Demodulated IR"), false, false);
    GasConcentration = NewCheckBox(Settings, "GasConcentration", QStringLiteral("Gas Conc"), true, true);
    Offset = NewCheckBox(Settings, "Offset", QStringLiteral("Offset"), false, false);
    MinMaxADC = NewCheckBox(Settings, "MinMaxADC", QStringLiteral("Min Max ADC"), false, false);
    Temperatures = NewCheckBox(Settings, "Temperatures", QStringLiteral("Temperatures"), false, false);
    AmbTemp = NewCheckBox(Settings, "AmbTemp", QStringLiteral("Amb Temp"), false, false);
    Pressures = NewCheckBox(Settings, "Pressures", QStringLiteral("Pressures"), false, false);
    AmbPressure = NewCheckBox(Settings, "AmbPressure", QStringLiteral("Amb Pressure"), false, false);
    RawNoxO2 = NewCheckBox(Settings, "RawNoxO2", QStringLiteral("Raw NO, O2"), false, false);
    Pef = NewCheckBox(Settings, "Pef", QStringLiteral("PEF"), false, false);
    AveragingRadioGroup = new RadioGroup(QStringLiteral("AveragingRadioGroup"), QStringLiteral("Averaging"),
                                          {QStringLiteral("None"), QStringLiteral("Mean"), QStringLiteral("Mean+STDEV")}, 1, Settings);
    AveragingRadioGroup->SetItemIndex(0);
    AverageLabel = new QLabel(QStringLiteral("Number of samples"), Settings);
    AverageLabel->setObjectName(QStringLiteral("AverageLabel"));
    // The samples edit accepts at most six characters and stays disabled until the constructor
    // enables it.
    AverageEdit = new QLineEdit(QStringLiteral("4"), Settings);
    AverageEdit->setObjectName(QStringLiteral("AverageEdit"));
    AverageEdit->setMaxLength(6);
    AverageEdit->setEnabled(false);
    AverageLabel->setBuddy(AverageEdit);
    AverageEdit->setAccessibleName(QStringLiteral("Number of samples"));
    HCMode = new RadioGroup(QStringLiteral("HCMode"), QStringLiteral("Freon Mode"),
                             {QStringLiteral("FREON1"), QStringLiteral("FREON2")}, 1, Settings);
    HCMode->SetItemIndex(0);
    CompDataRG = new RadioGroup(QStringLiteral("CompDataRG"), QStringLiteral("Data"),
                                 {QStringLiteral("$01"), QStringLiteral("$06"), QStringLiteral("$44")}, 1, Settings);
    CompDataRG->SetItemIndex(0);
    // CompDataRG and the HC divisor group are hidden, but their indexes are still read, by
    // OKBtnClick and HCDivisor100.
    CompDataRG->setVisible(false);
    HCDivisorRadioGroup = new RadioGroup(QStringLiteral("HCDivisorRadioGroup"), QStringLiteral("HC Divisor"),
                                          {QStringLiteral("1"), QStringLiteral("100")}, 1, Settings);
    HCDivisorRadioGroup->SetItemIndex(0);
    HCDivisorRadioGroup->setVisible(false);
    // OK is the default button, which keyPressEvent falls back to on Enter.
    OKBtn = NewButton(Settings, "OKBtn", QStringLiteral("OK"), true, true);
    OKBtn->setToolTip(kStartHint);
    OKBtn->setDefault(true);

    auto* settingsLayout = new QGridLayout(Settings);
    settingsLayout->setContentsMargins(4, 2, 4, 2);
    settingsLayout->setVerticalSpacing(0);
    const QList<QCheckBox*> boxes = {TimeStamp, RelativeTime, AcceptCountChk, DemodulatedIR, GasConcentration, Offset, MinMaxADC,
                                     Temperatures, AmbTemp, Pressures, AmbPressure, RawNoxO2, Pef};
    // Boxes fill columns of seven: index i goes to row i%7, column i/7. For example, AmbTemp
    // (index 8) sits at row 1, column 1. The radio groups take columns 2 to 4.
    for (int i = 0; i < boxes.size(); ++i)
        settingsLayout->addWidget(boxes[i], i % 7, i / 7);
    settingsLayout->addWidget(AveragingRadioGroup, 0, 2, 4, 1);
    settingsLayout->addWidget(AverageLabel, 4, 2);
    settingsLayout->addWidget(AverageEdit, 5, 2);
    settingsLayout->addWidget(HCMode, 0, 3, 3, 1);
    settingsLayout->addWidget(CompDataRG, 3, 3, 3, 1);
    settingsLayout->addWidget(HCDivisorRadioGroup, 0, 4, 3, 1);
    settingsLayout->addWidget(OKBtn, 6, 3);

    // Buttons.
    StartBtn = NewButton(central, "StartBtn", QStringLiteral("&Start"), true, true);
    StartBtn->setToolTip(kStartHint);
    StopBtn = NewButton(central, "StopBtn", QStringLiteral("&Stop"), false, true);
    ClearBtn = NewButton(central, "ClearBtn", QStringLiteral("Clea&r"), true, true);
    ZeroBtn = NewButton(central, "ZeroBtn", QStringLiteral("&Zero"), true, true);
    CommentBtn = NewButton(central, "CommentBtn", QStringLiteral("&Comment"), false, true);
    TitleBtn = NewButton(central, "TitleBtn", QStringLiteral("Title"), true, false);
    AcceptBtn = NewButton(central, "AcceptBtn", QStringLiteral("&Accept"), true, false);
    HistoryBtn = NewButton(central, "HistoryBtn", QStringLiteral("&History"), true, false);
    OffsetBtn = NewButton(central, "OffsetBtn", QStringLiteral("Offset"), true, false);
    ExitBtn = NewButton(central, "ExitBtn", QStringLiteral("E&xit"), true, true);
    ExitBtn->setToolTip(QStringLiteral("Exit"));

    // File Log starts at Off and disabled.
    Logging = new RadioGroup(QStringLiteral("Logging"), QStringLiteral("File &Log"), {QStringLiteral("On"), QStringLiteral("Off")}, 2, central);
    Logging->SetItemIndex(1);
    Logging->setEnabled(false);
    DataRadio = new RadioGroup(QStringLiteral("DataRadio"), QStringLiteral("Data Collect"), {QStringLiteral("Auto"), QStringLiteral("Manual")}, 1, central);
    DataRadio->SetItemIndex(0);
    DataRadio->setVisible(false);
    // Zero starts at Auto (index 0), which Acquisition() turns into AutoZero true.
    ZeroRG = new RadioGroup(QStringLiteral("ZeroRG"), QStringLiteral("Zero"), {QStringLiteral("Auto"), QStringLiteral("Manual")}, 1, central);
    ZeroRG->SetItemIndex(0);

    // Bench rows.
    ActiveBenchGroup = new QGroupBox(QStringLiteral("Active Kestrel"), central);
    ActiveBenchGroup->setObjectName(QStringLiteral("GroupBox1"));
    auto* benchLayout = new QGridLayout(ActiveBenchGroup);
    benchLayout->setContentsMargins(4, 2, 4, 2);
    benchLayout->setVerticalSpacing(1);
    ACKNAKLabel = new QLabel(QStringLiteral("ACK or  NAK"), ActiveBenchGroup);
    ACKNAKLabel->setObjectName(QStringLiteral("ACKNAKLabel"));
    SecondAckNakLabel = new QLabel(QStringLiteral("ACK or  NAK"), ActiveBenchGroup);
    SecondAckNakLabel->setObjectName(QStringLiteral("Label1"));
    benchLayout->addWidget(ACKNAKLabel, 0, 4);
    static const char* const kComLabelNames[4] = {"Label2", "Label3", "Label4", "Label7"};
    // Bench k uses grid row k+1, because row 0 holds the ACK/NAK caption. Its lights sit at
    // indexes 2k (Tx, green) and 2k+1 (Rx, red); for example, bench 3 (k=2) uses ApdStatusLight5
    // and 6.
    for (int k = 0; k < 4; ++k) {
        const QString n = QString::number(k + 1);
        // The temporary byte array behind constData lives until the end of the full expression,
        // long enough for NewCheckBox to copy the name.
        ActiveBench[k] = NewCheckBox(ActiveBenchGroup, QStringLiteral("ActiveBench%1").arg(k + 1).toLatin1().constData(), n, false, true);
        ActiveBench[k]->setAccessibleName(QStringLiteral("Bench ") + n + QStringLiteral(" active"));
        ComLabel[k] = new QLabel(QStringLiteral("Com ") + n, ActiveBenchGroup);
        ComLabel[k]->setObjectName(QString::fromLatin1(kComLabelNames[k]));
        ComLabel[k]->setBuddy(ActiveBench[k]);
        ApdStatusLight[2 * k] = new StatusLight(QStringLiteral("ApdStatusLight%1").arg(2 * k + 1),
                                                 QStringLiteral("Bench ") + n + QStringLiteral(" transmit light"), QColor(0, 255, 0), ActiveBenchGroup);
        ApdStatusLight[2 * k + 1] = new StatusLight(QStringLiteral("ApdStatusLight%1").arg(2 * k + 2),
                                                     QStringLiteral("Bench ") + n + QStringLiteral(" receive light"), QColor(255, 0, 0), ActiveBenchGroup);
        AckNakEdit[k] = new QLineEdit(ActiveBenchGroup);
        AckNakEdit[k]->setObjectName(QStringLiteral("AckNakEdit%1").arg(k + 1));
        AckNakEdit[k]->setAccessibleName(QStringLiteral("Bench ") + n + QStringLiteral(" link status"));
        AckNakEdit[k]->setReadOnly(true);
        // The read-only status edit is wide enough for 24 'x' characters of the current font.
        AckNakEdit[k]->setMinimumWidth(AckNakEdit[k]->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 24);
        benchLayout->addWidget(ActiveBench[k], k + 1, 0);
        benchLayout->addWidget(ComLabel[k], k + 1, 1);
        benchLayout->addWidget(ApdStatusLight[2 * k], k + 1, 2);
        benchLayout->addWidget(ApdStatusLight[2 * k + 1], k + 1, 3);
        benchLayout->addWidget(AckNakEdit[k], k + 1, 4);
        connect(ActiveBench[k], &QCheckBox::toggled, this, &MainWindow::ActiveBenchClick);
    }
    SecondAckNakLabel->setVisible(false); // the second caption over the edits sits under the first

    auto* buttons = new QGridLayout;
    const QList<QPushButton*> buttonOrder = {StartBtn, StopBtn, ClearBtn, ZeroBtn, CommentBtn, TitleBtn, AcceptBtn, HistoryBtn, OffsetBtn, ExitBtn};
    // Buttons fill two columns of five: Start through Comment in column 0, Title through Exit in
    // column 1.
    for (int i = 0; i < buttonOrder.size(); ++i)
        buttons->addWidget(buttonOrder[i], i % 5, i / 5);
    auto* radios = new QVBoxLayout;
    radios->addWidget(Logging);
    radios->addWidget(DataRadio);
    radios->addWidget(ZeroRG);
    radios->addStretch();

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Settings);
    bottom->addLayout(buttons);
    bottom->addLayout(radios);
    bottom->addWidget(ActiveBenchGroup);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    // A stretch factor of 1 gives the grid all spare vertical space; the bottom strip keeps its
    // natural height.
    layout->addWidget(Grid, 1);
    layout->addLayout(bottom);

    // Handlers.
    for (QCheckBox* box : boxes)
        connect(box, &QCheckBox::toggled, this, &MainWindow::SettingsClick);
    // The Averaging and Data groups are not connected; they take effect only when OKBtnClick reads
    // them. Zero is read at each Acquisition() call.
    connect(HCMode, &RadioGroup::Click, this, &MainWindow::SettingsClick);
    connect(HCDivisorRadioGroup, &RadioGroup::Click, this, &MainWindow::SettingsClick);
    connect(OKBtn, &QPushButton::clicked, this, &MainWindow::OKBtnClick);
    connect(StartBtn, &QPushButton::clicked, this, &MainWindow::StartBtnClick);
    connect(StopBtn, &QPushButton::clicked, this, &MainWindow::StopBtnClick);
    connect(ClearBtn, &QPushButton::clicked, this, &MainWindow::ClearBtnClick);
    connect(ZeroBtn, &QPushButton::clicked, this, &MainWindow::ZeroBtnClick);
    connect(CommentBtn, &QPushButton::clicked, this, &MainWindow::CommentBtnClick);
    connect(TitleBtn, &QPushButton::clicked, this, &MainWindow::TitleBtnClick);
    connect(AcceptBtn, &QPushButton::clicked, this, &MainWindow::AcceptBtnClick);
    connect(HistoryBtn, &QPushButton::clicked, this, &MainWindow::HistoryBtnClick);
    connect(OffsetBtn, &QPushButton::clicked, this, &MainWindow::OffsetBtnClick);
    // Exit goes through close(), so it takes the same closeEvent shutdown path as closing the
    // window.
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(DataRadio, &RadioGroup::Click, this, &MainWindow::DataRadioClick);
    connect(Logging, &RadioGroup::Click, this, &MainWindow::LoggingClick);
}

void MainWindow::ConnectLink()
{
    // Each bench's traffic-light signal is split into its two lights. With this as the context
    // object, the connection ends when the window is destroyed.
    for (int k = 0; k < 4; ++k) {
        StatusLight* tx = ApdStatusLight[2 * k];
        StatusLight* rx = ApdStatusLight[2 * k + 1];
        connect(&ports_.Lights(k), &TrafficLights::Changed, this, [tx, rx](bool txLit, bool rxLit) {
            tx->SetLit(txLit);
            rx->SetLit(rxLit);
        });
    }

    // After the station, before any window: the station has made a data reply's row when the edits
    // and the windows hear of it.
    station_.BenchLink().Subscribe(*this);
}

// Stop is enabled exactly while a run is on, because SetStartStop and StartBtnClick set Stop
// together with Collecting.
bool MainWindow::MakingRows() const { return StopBtn->isEnabled(); }

void MainWindow::StatusShown(int k, const std::string& text, bool error)
{
    // Indexes outside 0..3 are ignored, so the edit array is never indexed out of range.
    if (k < 0 || k > 3)
        return;
    QLineEdit* edit = AckNakEdit[k];
    // The text is converted as Latin-1; errors are drawn in red and other text in black.
    edit->setText(QString::fromLatin1(text.c_str()));
    // Long NAK texts do not fit: show their start, the whole line as a tip.
    edit->setCursorPosition(0);
    edit->setToolTip(edit->text());
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, error ? QColor(255, 0, 0) : QColor(0, 0, 0));
    edit->setPalette(p);
}

// The bench index is ignored: an ACK from any bench unticks all four.
void MainWindow::SoftResetAcknowledged(int) { SoftResetDisconnect(); }

void MainWindow::ConnectWindows()
{
    // The windows subscribe to the link themselves; these are the main window's own links to them.
    connect(windows_.CommSettings, &CommSettingsDialog::PortLabelChanged, ComLabel[0], &QLabel::setText);
    // OK in the Title dialog reaches TitleAccepted.
    connect(windows_.Title, &TitleDialog::TitleAccepted, this, &MainWindow::TitleAccepted);
}

// ---- bench switches

bool MainWindow::BenchSwitchedOn(int k) const { return k >= 0 && k < 4 && BoxOn(k); }
// Out-of-range indexes answer false before the array is read.
bool MainWindow::PortOpen(int k) const { return k >= 0 && k < 4 && ports_.PortOpen[k]; }
bool MainWindow::HCDivisor100() const { return HCDivisorRadioGroup->ItemIndex() == 1; }

// These four box accessors do not check bounds; k must be 0..3.
bool MainWindow::BoxEnabled(int k) const { return ActiveBench[k]->isEnabled(); }
bool MainWindow::BoxTicked(int k) const { return ActiveBench[k]->isChecked(); }
void MainWindow::SetBoxEnabled(int k, bool enabled) { ActiveBench[k]->setEnabled(enabled); }
void MainWindow::SetBoxTicked(int k, bool ticked) { ActiveBench[k]->setChecked(ticked); }
AcquisitionCycle& MainWindow::Acquisition()
{
    // Every call rewrites these options from the controls, so the cycle never acts on stale Freon,
    // Zero, pause or target settings.
    AcquisitionOptions& o = station_.Acquisition().Options;
    o.Freon2 = HCMode->ItemIndex() == 1;
    o.AutoZero = ZeroRG->ItemIndex() == 0;
    // The cycle is paused only while the upgrade window exists and is visible.
    o.Paused = windows_.Upgrade && windows_.Upgrade->isVisible();
    for (int k = 0; k < 4; ++k)
        o.DialogTargets[size_t(k)] = windows_.Commands && windows_.Commands->BenchButtonOn(k);
    return station_.Acquisition();
}

// ---- handlers

void MainWindow::ActiveBenchClick()
{
    // Which ports were open before Activate, so that the loop below can find ports that opened on
    // this click.
    std::array<bool, 4> wasOpen{};
    for (int k = 0; k < 4; ++k)
        wasOpen[k] = ports_.PortOpen[k];
    ports_.Activate();
    if (Collecting) {
        // A run keeps the layout its header line gave until Stop: a bench that went (its adapter
        // pulled, its box unticked) keeps its place with blank cells, and a bench of the layout
        // ticked again is asked for its stream at once, its cells filling as it replies. A bench
        // outside the layout waits for the next Start.
        for (int k = 0; k < 4; ++k)
            if (!wasOpen[k] && ports_.PortOpen[k] && station_.Rows().InTheLayout(k))
                Acquisition().SendDataRequest(k, AcquisitionCycle::kContinuousRate);
    } else {
        // With no run under way, the header is rebuilt for the new set of benches.
        RebuildHeader();
    }
    // The windows update their bench selection in SelectionOrder; null entries are skipped.
    for (BenchWindow* w : windows_.SelectionOrder())
        if (w)
            w->UpdateBenchSelection();
}

void MainWindow::SetStartStop(bool collecting)
{
    // Start and Stop are always opposite, and Collecting follows Stop.
    StartBtn->setEnabled(!collecting);
    StopBtn->setEnabled(collecting);
    Collecting = collecting;
}

void MainWindow::SettingsClick()
{
    // Any settings change rebuilds the header and returns the buttons to the idle state (Start on,
    // Stop off).
    RebuildHeader();
    SetStartStop(false);
}

void MainWindow::OKBtnClick()
{
    // Stops a running stream with the request it was started with.
    Acquisition().StopStreams();
    // A negative index from either group is clamped to 0.
    Acquisition().DataCommandSelection = std::max(0, CompDataRG->ItemIndex());
    AveragingMode = std::max(0, AveragingRadioGroup->ItemIndex());
    // Text starting with a space is replaced by "0". For example, " 5" becomes "0" and then 0
    // samples, not 5.
    if (AverageEdit->text().startsWith(QLatin1Char(' ')))
        AverageEdit->setText(QStringLiteral("0"));
    bool ok = false;
    // "12" gives 12. "-3" or "abc" is rejected: a message names the current value and the edit is
    // restored to it, for example 4.
    const int samples = AverageEdit->text().toInt(&ok);
    if (ok && samples >= 0) {
        SamplesPerBlock = samples;
    } else {
        ShowInfo(QStringLiteral("Number of samples must be a whole number of 0 or more; it stays ") + QString::number(SamplesPerBlock) + QStringLiteral("."));
        AverageEdit->setText(QString::number(SamplesPerBlock));
    }
    RebuildHeader();
    SetStartStop(false);
}

void MainWindow::StartBtnClick()
{
    // A second Start during a run does nothing.
    if (Collecting)
        return;
    const bool loggingOn = Logging->ItemIndex() == 0;
    // With File Log On, a run cannot start until a log file is open.
    if (loggingOn && !LogFileOpen()) {
        ShowInfo(QStringLiteral("You must open a LogFile!"));
        return;
    }
    // The benches changed since the layout was built (a run's layout outlives its boxes): the
    // new run gets a layout of the benches open now, and its header line tells it.
    std::array<bool, 4> open{};
    // For example, if bench 2's port closed after the last header was built, the open set differs
    // from the layout and the header is rebuilt.
    for (int k = 0; k < 4; ++k)
        open[k] = ports_.PortOpen[k];
    if (open != station_.Rows().LayoutBenches())
        RebuildHeader();
    Collecting = true;
    StartBtn->setEnabled(false);
    // Any Accept pressed before this Start is cleared.
    station_.Rows().AcceptRequested = false;
    StopBtn->setEnabled(true);
    StartLogging();
    // The cycle reports its last active bench and the number of active benches, which
    // StartedStreams uses.
    const AcquisitionCycle::StartResult r = Acquisition().RequestStreams();
    StartedStreams(r.LastActive, r.ActiveCount);
}

void MainWindow::StopBtnClick()
{
    // The buttons go idle first, then the streams are stopped, and finally the stop line is
    // written.
    SetStartStop(false);
    Acquisition().StopStreams();
    WriteStopLine();
}

void MainWindow::ZeroBtnClick() { Acquisition().ZeroAll(); }

void MainWindow::ClearBtnClick() { RebuildHeader(); }

// Only a flag is set on the rows; nothing is sent to the benches here.
void MainWindow::AcceptBtnClick() { station_.Rows().AcceptRequested = true; }

// The rows receive the Offset box's current tick state.
void MainWindow::OffsetBtnClick() { station_.Rows().OffsetButton(Offset->isChecked()); }

void MainWindow::DataRadioClick()
{
    // Accept is usable only in Manual data collection (index 1).
    AcceptBtn->setEnabled(DataRadio->ItemIndex() == 1);
    RebuildHeader();
}

void MainWindow::LoggingClick()
{
    // Choosing On without an open log only shows the message; the other controls and the title are
    // left as they were.
    const bool on = Logging->ItemIndex() == 0;
    if (on && !LogFileOpen()) {
        ShowInfo(QStringLiteral("You must open a LogFile!"));
        return;
    }
    // Off: the data mode and Accept are disabled, the file name is dropped from the title, and the
    // run is stopped as if Stop were pressed.
    if (!on) {
        DataRadio->setEnabled(false);
        AcceptBtn->setEnabled(false);
        setWindowTitle(BaseCaption + TitleText);
        StopBtnClick();
        RebuildHeader();
        return;
    }
    DataRadio->setEnabled(true);
    AcceptBtn->setEnabled(DataRadio->ItemIndex() == 1);
    StopBtnClick();
    // On: the title becomes the base caption, " - ", the log file name, then any title text.
    setWindowTitle(BaseCaption + QStringLiteral(" - ") + LogFileName + TitleText);
    RebuildHeader();
}

// Runs once a second; the poll uses the options as they are at that tick.
void MainWindow::PollTimerTick() { Acquisition().PollTick(); }

void MainWindow::CommSettingsClick() { windows_.CommSettings->exec(); }

void MainWindow::AboutClick() { windows_.About->exec(); }

void MainWindow::GeneralHelpClick()
{
    // Help opens only when a help callback was supplied, at topic 1.
    if (windows_.ShowHelp)
        windows_.ShowHelp(1);
}

void MainWindow::CommandItemClick(uint8_t code)
{
    // The code is stored before the dialog opens, so the dialog sees the new command.
    Acquisition().DialogCommand = code;
    if (windows_.Commands)
        windows_.Commands->OpenForCommand();
}

void MainWindow::SoftResetDisconnect()
{
    // Each box whose state changes emits toggled, which runs ActiveBenchClick for it.
    for (int k = 0; k < 4; ++k)
        SetBoxTicked(k, false);
    // Pending events run so that the unticked boxes and their effects show before the warning box.
    QCoreApplication::processEvents();
    messages_->Show(QStringLiteral("Warning"),
                    QStringLiteral("Multi Gas Monitor Kestrel has been disconnected\nPlease reselect a COM port for the Kestrel"),
                    IMessageSink::Icon::Warning);
}

void MainWindow::ShowDeviceState(int k, const char* text, bool error)
{
    // The link shows only open ports' status lines; a lost one would keep its last "ACK".
    BenchRecord& bench = station_.BenchLink().Benches[k];
    // The error flag is stored as 1 or 0.
    bench.StatusText = text;
    bench.StatusError = error ? 1 : 0;
    station_.BenchLink().ShowBenchStatus(k);
}

// Information goes through the queued sink like every other box.
void MainWindow::ShowInfo(const QString& text) { ShowInformation(*messages_, text); }

// Showing the window again clears the closing flag that Closing() reports.
void MainWindow::FormShow() { closing_ = false; }

void MainWindow::showEvent(QShowEvent* event)
{
    FormShow();
    QMainWindow::showEvent(event);
}

void MainWindow::FormClose()
{
    MessageWindow* notice = windows_.Message;
    if (notice) {
        // repaint draws the closing notice at once, because the shutdown steps below block the
        // event loop.
        notice->SetClosingText();
        notice->show();
        notice->repaint();
    }
    // From here on, Closing() reports true to the benches and windows.
    closing_ = true;
    // A collection under way ends as Stop ends it, with its empty line: the log then shows a
    // clean end, not the end a crash leaves.
    if (Collecting)
        WriteStopLine();
    // The log is closed only after the stop line has been written to it.
    CloseFileClick();
    // Switched-on benches are stopped, with a one-second wait on the station clock passed in as
    // the pause step.
    Acquisition().StopSwitchedOnBenches([this] { WaitSeconds(1, station_.Clock().NowSeconds); });
    // Windows close in ShutdownOrder, and only the visible ones; the notice closes after them and
    // the ports are shut last.
    for (BenchWindow* w : windows_.ShutdownOrder())
        if (w && w->isVisible())
            w->CloseWindow();
    if (notice)
        notice->close();
    ports_.Shutdown();
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // OK is the window's default button: Enter that no control took presses it, or the focused
    // button, as in a dialog.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad flag is removed, so Enter on the keypad counts as a plain Enter.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && mods == Qt::NoModifier) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        // A focused, enabled and visible push button takes the Enter; otherwise OK does. If the
        // chosen button is disabled, the key goes to the base class.
        QPushButton* button = focused && focused->isEnabled() && focused->isVisible() ? focused : OKBtn;
        if (button->isEnabled()) {
            button->click();
            event->accept();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // shutDown_ makes FormClose run at most once, even if close is requested again.
    if (!shutDown_) {
        shutDown_ = true;
        FormClose();
    }
    // The close is always accepted; nothing here can cancel it.
    event->accept();
}
