#include "link/com_port.h"

#include "link/paths.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <poll.h>
#include <unistd.h>

#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace {
// Devices are opened by their real path so that two names for one device share one lock file.
QString RealDevicePath(const QString& comName)
{
    const QString path = Paths::ResolveDevice(comName);
    if (path.isEmpty())
        return {};
    return QFileInfo(path).canonicalFilePath();
}

void ApplySettings(QSerialPort& serial, int baud)
{
    serial.setBaudRate(baud);
    serial.setDataBits(QSerialPort::Data8);
    serial.setParity(QSerialPort::NoParity);
    serial.setStopBits(QSerialPort::OneStop);
    serial.setFlowControl(QSerialPort::NoFlowControl);
}

// Sum of the driver's line-error counters; false when the device keeps none (a pty).
bool ReadLineErrorCount(QSerialPort& serial, uint64_t& count)
{
#ifdef Q_OS_LINUX
    serial_icounter_struct counters{};
    if (::ioctl(serial.handle(), TIOCGICOUNT, &counters) != 0)
        return false;
    count = uint64_t(uint32_t(counters.frame)) + uint32_t(counters.parity) + uint32_t(counters.overrun)
        + uint32_t(counters.brk) + uint32_t(counters.buf_overrun);
    return true;
#else
    Q_UNUSED(serial);
    Q_UNUSED(count);
    return false;
#endif
}
// True when the device reports a hang-up or an error condition right now.
bool LineHungUp(QSerialPort& serial)
{
    pollfd entry{};
    entry.fd = serial.handle();
    entry.events = POLLIN;
    if (entry.fd < 0 || ::poll(&entry, 1, 0) < 0)
        return false;
    return (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// QSerialPort reads its descriptor whenever a read notifier it keeps as a child wakes: one system call
// and one turn of the event loop for every reply at line rate. The port reads the descriptor on the read
// batch's beat instead, so that notifier is switched off. Should a Qt keep it elsewhere, QSerialPort goes
// on reading too and the port takes what it holds first, still in order, only less thriftily.
void SilenceSerialReadNotifier(QSerialPort& serial)
{
    for (QSocketNotifier* notifier : serial.findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly))
        if (notifier->type() == QSocketNotifier::Read && notifier->socket() == serial.handle())
            notifier->setEnabled(false);
}

// Ports in the order they were made: bench 1's first.
int NextPortRank()
{
    static int made = 0;
    return made++;
}
} // namespace

ComPort::ComPort(int comNumber, QObject* parent)
    : QObject(parent)
    , comNumber_(comNumber)
    , rank_(NextPortRank())
    , serial_(new QSerialPort(this))
    , batch_(ThreadReadBatch::OfThisThread())
{
    // Only when QSerialPort read bytes itself (see SilenceSerialReadNotifier).
    connect(serial_, &QSerialPort::readyRead, this, [this] { batch_->Batch().InputWaiting(*this); });
    connect(serial_, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { OnError(int(error)); });
}

ComPort::~ComPort() { Close(); }

QString ComPort::ComName() const { return Paths::ComDeviceName(comNumber_); }

bool ComPort::IsOpen() const { return serial_->isOpen(); }

bool ComPort::TestDevice(const QString& comName)
{
    const QString device = RealDevicePath(comName);
    if (device.isEmpty())
        return false;
    QSerialPort probe;
    probe.setPortName(device);
    if (!probe.open(QIODevice::ReadWrite))
        return false;
    probe.close();
    return true;
}

bool ComPort::OpenDevice()
{
    const QString device = RealDevicePath(ComName());
    if (device.isEmpty()) {
        lastError_ = QStringLiteral("%1: no such device").arg(ComName());
        return false;
    }
    serial_->setPortName(device);
    ApplySettings(*serial_, baud_);
    if (!serial_->open(QIODevice::ReadWrite)) {
        lastError_ = PortOpenFailureText(ComName(), device, DiagnoseOpenFailure(*serial_, device));
        serial_->clearError();
        return false;
    }
    // A pty has no modem lines and refuses these; that is no reason to give up the port.
    serial_->setDataTerminalReady(true);
    serial_->setRequestToSend(true);
    serial_->clearError();
    lastError_.clear();
    openedEntry_ = Paths::ResolveDevice(ComName());
    input_.clear();
    handedOn_ = 0;
    failed_ = false;
    readErrors_ = 0;
    ++openCount_;
    lineErrorCount_ = 0;
    lineCounters_ = ReadLineErrorCount(*serial_, lineErrorCount_);
    lineErrorSeen_ = false;
    StartReading();
    return true;
}

void ComPort::CloseDevice()
{
    if (!serial_->isOpen())
        return;
    StopReading();
    serial_->flush(); // give queued bytes their chance without waiting
    serial_->close();
    serial_->clearError();
    input_.clear();
    handedOn_ = 0;
}

bool ComPort::Open()
{
    if (IsOpen())
        return true;
    return OpenDevice();
}

bool ComPort::Reopen()
{
    if (IsOpen())
        return true;
    const QString entry = Paths::ResolveDevice(ComName());
    if (openedEntry_.isEmpty() || entry != openedEntry_) {
        lastError_ = QStringLiteral("%1: %2 is not there").arg(ComName(), openedEntry_.isEmpty() ? ComName() : openedEntry_);
        return false;
    }
    return OpenDevice();
}

void ComPort::Close()
{
    if (!IsOpen())
        return;
    if (trace_.On())
        trace_.WriteAndStop(traceName_);
    CloseDevice();
}

void ComPort::SetComNumber(int n)
{
    comNumber_ = n;
    if (!IsOpen())
        return;
    CloseDevice();
    if (OpenDevice())
        return;
    // The port is closed now; the trace goes out as on any close.
    if (trace_.On())
        trace_.WriteAndStop(traceName_);
    emit Failed(this, lastError_);
}

void ComPort::SetBaud(int rate)
{
    baud_ = rate;
    if (IsOpen()) {
        serial_->setBaudRate(rate);
        serial_->clearError();
    }
}

void ComPort::StartReading()
{
    SilenceSerialReadNotifier(*serial_);
    inputWatch_ = new QSocketNotifier(serial_->handle(), QSocketNotifier::Read, this);
    inputWatch_->setEnabled(false);
    connect(inputWatch_, &QSocketNotifier::activated, this, [this] { batch_->Batch().InputWaiting(*this); });
    batch_->Batch().Join(*this, rank_);
}

void ComPort::StopReading()
{
    batch_->Batch().Leave(*this);
    if (inputWatch_) {
        inputWatch_->setEnabled(false);
        inputWatch_->deleteLater(); // may be the sender of the notice being handled
        inputWatch_ = nullptr;
    }
}

void ComPort::WatchInput(bool on)
{
    if (inputWatch_)
        inputWatch_->setEnabled(on);
}

int ComPort::ReadWaiting()
{
    if (!IsOpen())
        return 0;
    int got = 0;
    // Bytes QSerialPort read itself are older than any still in the descriptor.
    if (serial_->bytesAvailable() > 0) {
        const QByteArray held = serial_->readAll();
        SilenceSerialReadNotifier(*serial_);
        TakeInput(held.constData(), int(held.size()));
        got += int(held.size());
    }
    // Several seconds of line rate: one call takes everything a beat brings.
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::read(serial_->handle(), chunk, sizeof chunk);
        if (n > 0) {
            TakeInput(chunk, int(n));
            got += int(n);
            if (size_t(n) < sizeof chunk)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // End of file (the other end of a pty closed) or a device that is gone.
        const bool gone = n < 0 && (errno == EIO || errno == ENXIO || errno == ENODEV || errno == EBADF);
        readFailure_ = n == 0 ? QStringLiteral("end of input") : QString::fromLocal8Bit(std::strerror(errno));
        OnError(int(gone ? QSerialPort::ResourceError : QSerialPort::ReadError));
        readFailure_.clear();
        break;
    }
    if (got > 0) {
        readErrors_ = 0;
        // The line-error counters are asked once a read, not once a reply; a pty keeps none.
        uint64_t count = 0;
        if (lineCounters_ && ReadLineErrorCount(*serial_, count)) {
            lineErrorSeen_ = lineErrorSeen_ || count != lineErrorCount_;
            lineErrorCount_ = count;
        }
    }
    return got;
}

void ComPort::TakeInput(const char* bytes, int n)
{
    if (n <= 0)
        return;
    input_.append(bytes, n);
    if (input_.size() > kInBufferLimit) {
        const qsizetype excess = input_.size() - kInBufferLimit;
        input_.remove(0, excess);
        handedOn_ = std::max<qsizetype>(0, handedOn_ - excess);
        if (droppedInput_ == 0)
            qWarning("%s: received bytes are not being read; the oldest are dropped", qPrintable(ComName()));
        droppedInput_ += quint64(excess);
    }
    trace_.Record(reinterpret_cast<const uint8_t*>(bytes), n, false);
    emit Received(n);
}

void ComPort::DeliverInput(int bytes)
{
    handedOn_ = std::min(input_.size(), handedOn_ + std::max(0, bytes));
    if (handedOn_ == 0 || !IsOpen())
        return;
    // Taken out before they are handed on: the receiver may run the event loop, and the next beat
    // must find only bytes that came after these. A slice is handed on many times a beat, so its
    // buffer is kept; one handed on from a nested event loop gets a buffer of its own.
    const auto* begin = reinterpret_cast<const uint8_t*>(input_.constData());
    std::vector<uint8_t> nested;
    std::vector<uint8_t>& slice = delivering_ ? nested : deliveryBuffer_;
    slice.assign(begin, begin + handedOn_);
    input_.remove(0, handedOn_);
    handedOn_ = 0;
    const bool lineError = std::exchange(lineErrorSeen_, false);
    if (!receiver_)
        return;
    const bool outer = !delivering_;
    delivering_ = true;
    receiver_(slice, lineError);
    if (outer)
        delivering_ = false;
}

void ComPort::OnError(int error)
{
    if (failed_ || !IsOpen())
        return;
    if (error == QSerialPort::ReadError) {
        // A hung-up line (the other end of a pty closed) reads as end of file, which QSerialPort
        // reports as a read error again on every turn of the event loop. Keep a stray error from
        // closing a healthy port, but never let a lasting one spin.
        if (!LineHungUp(*serial_) && ++readErrors_ < kReadErrorLimit)
            return;
    } else if (error != QSerialPort::ResourceError) {
        return;
    }
    failed_ = true;
    const QString reason = QStringLiteral("%1: %2").arg(ComName(), readFailure_.isEmpty() ? serial_->errorString() : readFailure_);
    // QSerialPort is still inside its own notification here; close once it has returned.
    const quint64 session = openCount_;
    QMetaObject::invokeMethod(
        this,
        [this, reason, session] {
            if (session != openCount_ || !IsOpen())
                return;
            Close();
            emit Failed(this, reason);
        },
        Qt::QueuedConnection);
}

int ComPort::BytesWaiting()
{
    if (!IsOpen())
        return 0;
    // Besides what was read and not yet taken: what the serial layer holds, and what the descriptor
    // has not given up yet (the port is read on a beat, and a port's beat may not have come round).
    int pending = 0;
#ifdef Q_OS_LINUX
    if (::ioctl(serial_->handle(), FIONREAD, &pending) != 0 || pending < 0)
        pending = 0;
#endif
    return int(input_.size() + serial_->bytesAvailable()) + pending;
}

void ComPort::FlushOutBuffer()
{
    if (IsOpen()) {
        serial_->clear(QSerialPort::Output);
        serial_->clearError();
    }
}

int ComPort::OutBuffFree()
{
    if (!IsOpen())
        return kOutBufferSize;
    return int(std::max<qint64>(0, kOutBufferSize - serial_->bytesToWrite()));
}

void ComPort::PutChar(uint8_t b) { PutBlock(&b, 1); }

void ComPort::PutBlock(const uint8_t* bytes, int n)
{
    if (!IsOpen() || bytes == nullptr || n <= 0)
        return;
    serial_->write(reinterpret_cast<const char*>(bytes), n);
    trace_.Record(bytes, n, true);
    emit Transmitted(n);
}

void ComPort::SetReadBeatMs(int ms)
{
    ThreadReadBatch::SetBeatMsOfThisThread(ms);
}

void ComPort::SetTraceSize(int entries) { trace_.SetSize(entries); }

void ComPort::SetTracing(bool on) { trace_.SetOn(on); }
