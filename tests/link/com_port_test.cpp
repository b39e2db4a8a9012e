/*
 * Exercises ComPort against pseudo-terminals that a DevicesFolder fixture sets up under COMn
 * names. It covers opening and exclusive locking, writing, reading through the receiver callback,
 * output buffer accounting, failure when the device vanishes, reopening, baud and device changes,
 * and the traffic trace. Bytes written with Put or PutChar are read back at the pty's other end.
 * Bytes written into the pty arrive through the callback set in the fixture, which appends them to
 * Got and counts deliveries and line errors. Reads are awaited with WaitFor, since they are
 * delivered from the event loop.
 */
#include "link/com_port.h"
#include "support/pty_fixture.h"

#include <QFile>
#include <QSerialPort>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {
// Each int is narrowed with char(v), so values above 127 such as 0xF9 keep their low eight bits.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

void Put(ComPort& port, const QByteArray& bytes)
{
    // Hands the bytes to PutBlock as unsigned bytes with their count, the form the link uses.
    port.PutBlock(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
}

// Takes what the port hands on, as the link does.
class ComPortTest : public ::testing::Test {
protected:
    // The receiver is set in the constructor body, after every member below is built, so the
    // lambda may touch Got and the counters. Deliveries counts calls, not bytes, and LineErrors
    // counts the calls flagged as damaged.
    ComPortTest()
    {
        port.SetReceiver([this](std::span<const uint8_t> bytes, bool lineError) {
            Got.append(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
            ++Deliveries;
            LineErrors += lineError ? 1 : 0;
        });
    }
    // Declared before port, so the COM1 pty is built before the port and destroyed after it.
    DevicesFolder devices;
    Pty& line = devices.AddPty(QStringLiteral("COM1"));
    // Number 1 selects the entry named COM1 in the folder.
    ComPort port{1};
    QByteArray Got;
    int Deliveries = 0;
    int LineErrors = 0;
};
} // namespace

TEST_F(ComPortTest, OpensAPtyDespiteItsMissingModemLines)
{
    ASSERT_TRUE(port.Open()) << qPrintable(port.LastError());
    EXPECT_TRUE(port.IsOpen());
    // A fresh port runs at 19200 baud, and the pty's own output speed shows the setting reached
    // the line.
    EXPECT_EQ(port.Baud(), 19200);
    EXPECT_EQ(line.OutputSpeed(), speed_t(B19200));
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    port.Close(); // closing twice is harmless
    // The same object opens again after being closed.
    EXPECT_TRUE(port.Open());
}

TEST_F(ComPortTest, MissingDeviceFailsToOpen)
{
    // COM2 is registered as absent, so opening it must fail and leave an error text.
    devices.AddMissing(QStringLiteral("COM2"));
    ComPort missing(2);
    EXPECT_FALSE(missing.Open());
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_FALSE(missing.LastError().isEmpty());
    // Number 100 has no entry in the folder at all, and Open still just returns false.
    ComPort invalid(100);
    EXPECT_FALSE(invalid.Open());
}

TEST_F(ComPortTest, OpenIsExclusiveUnderEveryName)
{
    ASSERT_TRUE(port.Open());
    devices.Link(QStringLiteral("COM2"), line.SlaveName()); // a second name for the same line
    ComPort sameName(1);
    ComPort otherName(2);
    // The lock that port holds is found whichever name leads to the line, so a second port is
    // refused on COM1 and on COM2 alike.
    EXPECT_FALSE(sameName.Open());
    EXPECT_FALSE(otherName.Open());
    // The holder is named from the lock file, under whichever name the device was asked for.
    const QString holder = QString::number(::getpid());
    EXPECT_EQ(sameName.LastError(), QStringLiteral("COM1 is in use by another program (process ") + holder + QLatin1Char(')'));
    EXPECT_EQ(otherName.LastError(), QStringLiteral("COM2 is in use by another program (process ") + holder + QLatin1Char(')'));
    // TestDevice reports a locked device as unusable under either name.
    EXPECT_FALSE(ComPort::TestDevice(QStringLiteral("COM1")));
    EXPECT_FALSE(ComPort::TestDevice(QStringLiteral("COM2")));

    // Closing gives the lock up, so COM1 tests free and the second name can now open the line.
    port.Close();
    EXPECT_TRUE(ComPort::TestDevice(QStringLiteral("COM1")));
    EXPECT_TRUE(otherName.Open());
}

// What a refused open says. The holder case runs for real above; a user without the device's
// group cannot be made here (the tests run as root), so its words are checked alone.
TEST(PortOpenFailureText, SaysWhoHoldsThePortOrHowToGetThePermission)
{
    // PermissionError together with AccessDenied and a known group gives the text that names the
    // group to join.
    PortOpenFailure denied;
    denied.PermissionError = true;
    denied.AccessDenied = true;
    denied.DeviceGroup = QStringLiteral("dialout");
    EXPECT_EQ(PortOpenFailureText(QStringLiteral("COM1"), QStringLiteral("/dev/ttyS0"), denied),
              QStringLiteral("COM1 (/dev/ttyS0): no permission to use the device; add the user to the group dialout "
                             "(sudo usermod -a -G dialout $USER), then log in again"));
    // PermissionError alone, with no holder known, gives the short in-use text with no process
    // number.
    PortOpenFailure exclusive;
    exclusive.PermissionError = true;
    EXPECT_EQ(PortOpenFailureText(QStringLiteral("COM3"), QStringLiteral("/dev/ttyUSB0"), exclusive),
              QStringLiteral("COM3 is in use by another program"));
}

TEST_F(ComPortTest, WrittenBytesArriveInOrder)
{
    ASSERT_TRUE(port.Open());
    // Two blocks and a single char in between must reach the line as one stream in call order, 10
    // bytes in all.
    Put(port, Bytes({0x02, 0x01}));
    port.PutChar(0x04);
    Put(port, Bytes({0xF9, 0x02, 0x03, 0x01, 0x01, 0x00, 0xF9}));
    EXPECT_EQ(line.ReadAtLeast(10), Bytes({0x02, 0x01, 0x04, 0xF9, 0x02, 0x03, 0x01, 0x01, 0x00, 0xF9}));
}

TEST_F(ComPortTest, ReceivedBytesAreHandedOnInOrder)
{
    ASSERT_TRUE(port.Open());
    line.Write(Bytes({0x06, 0x04, 0x00, 0xF6}));
    ASSERT_TRUE(WaitFor([&] { return Got.size() == 4; }));
    EXPECT_EQ(Got, Bytes({0x06, 0x04, 0x00, 0xF6}));
    EXPECT_EQ(LineErrors, 0) << "a pty keeps no line errors";
    // The first four bytes were handed on before these two were written, so there must be at least
    // two deliveries.
    line.Write(Bytes({4, 5}));
    ASSERT_TRUE(WaitFor([&] { return Got.size() == 6; }));
    EXPECT_EQ(Got.right(2), Bytes({4, 5}));
    EXPECT_GE(Deliveries, 2);
}

// The port reads its line itself, a batch at a time: QSerialPort, which would read on every wake-up of its
// own notifier (one system call per reply at line rate), never reads and never says readyRead.
TEST_F(ComPortTest, ReceivedBytesAreReadByThePortNotByQSerialPort)
{
    ASSERT_TRUE(port.Open());
    // The QSerialPort is found among the port's child objects.
    auto* serial = port.findChild<QSerialPort*>();
    ASSERT_NE(serial, nullptr);
    QSignalSpy readyRead(serial, &QSerialPort::readyRead);
    // Each reply is awaited before the next is written. At most three deliveries means each reply
    // came in a single batch, with no readyRead and nothing left in QSerialPort's own buffer.
    for (int reply = 0; reply < 3; ++reply) {
        line.Write(Bytes({0x06, 0x04, 0x00, 0xF6}));
        ASSERT_TRUE(WaitFor([&] { return Got.size() == 4 * (reply + 1); }));
    }
    EXPECT_EQ(readyRead.count(), 0);
    EXPECT_EQ(serial->bytesAvailable(), 0);
    EXPECT_LE(Deliveries, 3);
}

TEST_F(ComPortTest, ALongStreamIsHandedOnWhole)
{
    ASSERT_TRUE(port.Open());
    QByteArray sent;
    // Because 7 is odd, i * 7 modulo 256 runs through every byte value once in each 256 steps.
    for (int i = 0; i < 10000; ++i)
        sent.append(char(i * 7));
    line.Write(sent);
    ASSERT_TRUE(WaitFor([&] { return Got.size() == sent.size(); }));
    EXPECT_EQ(Got, sent);
    // Once all 10000 bytes are handed on, the port keeps nothing back.
    EXPECT_EQ(port.BytesWaiting(), 0);
}

TEST_F(ComPortTest, OutputBufferFreeSpaceAndFlush)
{
    ASSERT_TRUE(port.Open());
    // Free space is kOutBufferSize minus what is queued and not yet written.
    EXPECT_EQ(port.OutBuffFree(), ComPort::kOutBufferSize);
    // No event loop runs in between, so the bytes are still queued.
    Put(port, QByteArray(100, 'x'));
    EXPECT_EQ(port.OutBuffFree(), ComPort::kOutBufferSize - 100);
    // FlushOutBuffer throws away the 100 queued bytes, which restores the full count.
    port.FlushOutBuffer();
    EXPECT_EQ(port.OutBuffFree(), ComPort::kOutBufferSize);
    // 5000 bytes leave no room; the count reads 0 rather than going below it.
    Put(port, QByteArray(5000, 'y'));
    EXPECT_EQ(port.OutBuffFree(), 0);
    port.FlushOutBuffer();

    // Only these four bytes may reach the line, because the 'x' and 'y' blocks were flushed before
    // any event loop ran.
    Put(port, Bytes({0x02, 0x01, 0x04, 0xF9}));
    EXPECT_EQ(line.ReadAtLeast(4), Bytes({0x02, 0x01, 0x04, 0xF9})) << "flushed bytes must not go out";
}

TEST_F(ComPortTest, ClosedPortDropsWritesAndReadsNothing)
{
    // The port is never opened. The bytes in the pty are not read, writes are dropped rather than
    // queued, and free space stays full.
    line.Write(Bytes({1, 2, 3}));
    Put(port, Bytes({9, 9}));
    port.PutChar(9);
    port.FlushOutBuffer();
    // The event loop gets 20 ms in which any stray delivery would show.
    SpinFor(20);
    EXPECT_TRUE(Got.isEmpty());
    EXPECT_EQ(port.BytesWaiting(), 0);
    EXPECT_EQ(port.OutBuffFree(), ComPort::kOutBufferSize);
}

TEST_F(ComPortTest, VanishingDeviceFailsOnceAndClosesThePort)
{
    ASSERT_TRUE(port.Open());
    QSignalSpy failed(&port, &ComPort::Failed);
    // CloseAll shuts every handle on the pty, so the port's next access to the line fails.
    line.CloseAll();
    ASSERT_TRUE(WaitFor([&] { return failed.count() > 0; }));
    // A further 200 ms of event loop shows that later failing reads raise no second Failed.
    SpinFor(200);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_FALSE(port.IsOpen());
    // The signal carries a pointer to the failing port, so one handler can tell several ports
    // apart.
    EXPECT_EQ(failed.at(0).at(0).value<ComPort*>(), &port);
    // The bench's requests just go nowhere now.
    Put(port, Bytes({0x02, 0x01, 0x04, 0xF9}));
    EXPECT_TRUE(Got.isEmpty());
}

TEST_F(ComPortTest, VanishingDeviceWhileSendingFailsOnce)
{
    ASSERT_TRUE(port.Open());
    QSignalSpy failed(&port, &ComPort::Failed);
    line.CloseAll();
    // Fifty 100-byte writes go out after the line closed; failing writes and reads together still
    // raise Failed only once.
    for (int i = 0; i < 50; ++i)
        Put(port, QByteArray(100, char(i)));
    ASSERT_TRUE(WaitFor([&] { return failed.count() > 0; }));
    SpinFor(100);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(ComPortTest, ReopensAfterTheDeviceCameBack)
{
    ASSERT_TRUE(port.Open());
    QSignalSpy failed(&port, &ComPort::Failed);
    line.CloseAll();
    ASSERT_TRUE(WaitFor([&] { return failed.count() == 1; }));

    // The old entry is removed before a new pty takes the COM1 name.
    QFile::remove(devices.Path() + QStringLiteral("/COM1"));
    Pty& replugged = devices.AddPty(QStringLiteral("COM1"));
    // Open on the same object after a failure works with the new pty and raises no further Failed.
    ASSERT_TRUE(port.Open());
    port.PutChar(0x42);
    EXPECT_EQ(replugged.ReadAtLeast(1), QByteArray("\x42"));
    EXPECT_EQ(failed.count(), 1);
}

// A headless run opens a lost port again by itself: only when the name leads to the entry it had,
// never to the /dev/ttyS device a missing COMn link falls back to.
TEST_F(ComPortTest, ReopenWaitsForTheSameDeviceEntry)
{
    EXPECT_FALSE(port.Reopen()) << "a port never opened has nothing to go back to";
    ASSERT_TRUE(port.Open());
    QSignalSpy failed(&port, &ComPort::Failed);
    line.CloseAll();
    ASSERT_TRUE(WaitFor([&] { return failed.count() == 1; }));

    // With no COM1 entry, Reopen must fail and leave an error rather than open any other device.
    QFile::remove(devices.Path() + QStringLiteral("/COM1"));
    EXPECT_FALSE(port.Reopen());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.LastError().isEmpty());

    // Once an entry named COM1 exists again, Reopen opens it.
    Pty& replugged = devices.AddPty(QStringLiteral("COM1"));
    ASSERT_TRUE(port.Reopen()) << qPrintable(port.LastError());
    port.PutChar(0x42);
    EXPECT_EQ(replugged.ReadAtLeast(1), QByteArray("\x42"));
    EXPECT_TRUE(port.Reopen()) << "an open port stays as it is";
}

TEST_F(ComPortTest, BaudChangeReachesAnOpenPort)
{
    // A baud set before opening is applied by Open; one set while the port is open reaches the
    // line at once.
    port.SetBaud(57600);
    ASSERT_TRUE(port.Open());
    EXPECT_EQ(line.OutputSpeed(), speed_t(B57600));
    port.SetBaud(115200);
    EXPECT_EQ(port.Baud(), 115200);
    EXPECT_EQ(line.OutputSpeed(), speed_t(B115200));
}

TEST_F(ComPortTest, NewDeviceNumberMovesAnOpenPortAndKeepsItsTrace)
{
    Pty& other = devices.AddPty(QStringLiteral("COM2"));
    ASSERT_TRUE(port.Open());
    // Tracing starts before the move, so the four bytes written are captured.
    port.SetTraceName(QStringLiteral("moved.trc"));
    port.SetTracing(true);
    Put(port, Bytes({0x02, 0x01, 0x04, 0xF9}));
    EXPECT_EQ(line.ReadAtLeast(4).size(), 4);

    // On an open port, SetComNumber gives COM1 up and opens COM2, keeping tracing on and the four
    // captured bytes.
    port.SetComNumber(2);
    EXPECT_EQ(port.ComNumber(), 2);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_TRUE(port.Tracing());
    EXPECT_EQ(port.TraceCount(), 4);
    EXPECT_TRUE(ComPort::TestDevice(QStringLiteral("COM1"))) << "the old device is given up";
    Put(port, Bytes({0x22, 0x01, 0x26, 0xB7}));
    EXPECT_EQ(other.ReadAtLeast(4), Bytes({0x22, 0x01, 0x26, 0xB7}));
    // Tracing is turned off before teardown, since a close with tracing on writes a file and this
    // fixture has no temporary folder.
    port.SetTracing(false);
}

TEST_F(ComPortTest, NewDeviceNumberOnAClosedPortOnlySelects)
{
    // On a closed port, SetComNumber only changes the number; Open then locks COM2 and leaves COM1
    // free.
    devices.AddPty(QStringLiteral("COM2"));
    port.SetComNumber(2);
    EXPECT_FALSE(port.IsOpen());
    ASSERT_TRUE(port.Open());
    EXPECT_FALSE(ComPort::TestDevice(QStringLiteral("COM2")));
    EXPECT_TRUE(ComPort::TestDevice(QStringLiteral("COM1")));
}

// Trace of the traffic

class TraceTest : public ComPortTest {
protected:
    // Trace files named without a folder are looked up in this directory through FilePath.
    TempWorkingDir work;
};

TEST_F(TraceTest, OnThenOffWritesNoFile)
{
    ASSERT_TRUE(port.Open());
    port.SetTraceName(QStringLiteral("TEST.TRC"));
    port.SetTracing(true);
    Put(port, Bytes({0x02, 0x01, 0x04, 0xF9}));
    // Turning tracing off drops what was captured, so the close that follows writes nothing.
    port.SetTracing(false);
    port.Close();
    EXPECT_FALSE(QFile::exists(work.FilePath(QStringLiteral("TEST.TRC"))));
}

TEST_F(TraceTest, CloseWritesBothDirectionsInHexThenTracingIsOff)
{
    ASSERT_TRUE(port.Open());
    port.SetTraceName(QStringLiteral("TEST.TRC"));
    // There is room for 10000 bytes, far more than the nine traced, so none are dropped.
    port.SetTraceSize(10000);
    port.SetTracing(true);
    Put(port, Bytes({0x02, 0x01, 0x04, 0xF9}));
    line.Write(Bytes({0x06, 0x04, 0x00, 0xF6}));
    ASSERT_TRUE(WaitFor([&] { return Got.size() == 4; }));
    port.PutChar(0x01);
    // Close writes the trace: one line per write call or delivery, marked Tx or Rx, with bytes in
    // upper-case hex separated by spaces, in the order they passed.
    port.Close();

    QFile file(work.FilePath(QStringLiteral("TEST.TRC")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Tx: 02 01 04 F9\nRx: 06 04 00 F6\nTx: 01\n"));
    EXPECT_FALSE(port.Tracing());

    // A later close with the trace off leaves the file alone.
    file.close();
    QFile::remove(file.fileName());
    ASSERT_TRUE(port.Open());
    port.Close();
    EXPECT_FALSE(QFile::exists(file.fileName()));
}

TEST_F(TraceTest, FullRingDropsTheOldestAndLongRunsWrap)
{
    ASSERT_TRUE(port.Open());
    port.SetTraceName(QStringLiteral("ring.trc"));
    // A 20-byte ring given 24 bytes keeps only the newest 20, 0x04 to 0x17.
    port.SetTraceSize(20);
    port.SetTracing(true);
    QByteArray bytes;
    for (int i = 0; i < 24; ++i)
        bytes.append(char(i));
    Put(port, bytes);
    EXPECT_EQ(port.TraceCount(), 20);
    port.Close();

    QFile file(work.FilePath(QStringLiteral("ring.trc")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A run is broken after 16 bytes: 0x04 to 0x13 fill the first line and 0x14 to 0x17 the
    // second.
    EXPECT_EQ(file.readAll(), QByteArray("Tx: 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13\n"
                                         "Tx: 14 15 16 17\n"));
}
