#pragma once
// What the service tests share: a datagram socket standing for the service manager's
// $NOTIFY_SOCKET, and a log read back through the project's log reader.
#include "rows/log_reader.h"

#include <QBuffer>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QString>

#include <memory>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Receives what a program sends to $NOTIFY_SOCKET, each datagram with when it came (ms since
// the socket was made). The event loop must run for it to read (QTest::qWaitFor does).
class NotifySocket {
public:
    struct Message {
        QByteArray Text;
        qint64 AtMs = 0;
        bool Has(const QByteArray& assignment) const { return Text.split('\n').contains(assignment); }
        // The value of NAME=..., empty when the message has none.
        QByteArray Value(const QByteArray& name) const
        {
            for (const QByteArray& line : Text.split('\n'))
                if (line.startsWith(name + '='))
                    return line.mid(name.size() + 1);
            return {};
        }
    };

    explicit NotifySocket(const QString& path)
        : path_(path)
    {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (fd_ < 0 || size_t(name.size()) >= sizeof(address.sun_path))
            return;
        std::copy(name.begin(), name.end(), address.sun_path);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            return;
        clock_.start();
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { Drain(); });
    }
    ~NotifySocket()
    {
        notifier_.reset();
        if (fd_ >= 0)
            ::close(fd_);
        QFile::remove(path_);
    }
    bool Listening() const { return notifier_ != nullptr; }
    const QString& Path() const { return path_; }

    // Every datagram so far.
    const std::vector<Message>& All()
    {
        Drain();
        return messages_;
    }
    // The messages holding an assignment ("READY=1", "WATCHDOG=1"), in order.
    std::vector<Message> With(const QByteArray& assignment)
    {
        std::vector<Message> found;
        for (const Message& m : All())
            if (m.Has(assignment))
                found.push_back(m);
        return found;
    }
    // The messages with a STATUS, in order.
    std::vector<Message> Statuses()
    {
        std::vector<Message> found;
        for (const Message& m : All())
            if (!m.Value("STATUS").isEmpty())
                found.push_back(m);
        return found;
    }

private:
    void Drain()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (n < 0)
                return;
            messages_.push_back({QByteArray(buffer, int(n)), clock_.elapsed()});
        }
    }

    QString path_;
    int fd_ = -1;
    QElapsedTimer clock_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<Message> messages_;
};

// A log as the project's reader sees it: each line's kind, text and time.
struct ReadLine {
    LogReader::Kind What;
    QByteArray Text;
    QTime Time;
};

inline std::vector<ReadLine> ReadLog(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const LogFormats formats = LogFormats::System(); // the reader keeps a reference to it
    LogReader reader(buffer, formats);
    std::vector<ReadLine> lines;
    LogReader::Line line;
    while (reader.Next(line))
        lines.push_back({line.What, QByteArray(line.Text.data(), qsizetype(line.Text.size())), line.Time});
    return lines;
}

inline int CountKind(const std::vector<ReadLine>& lines, LogReader::Kind kind)
{
    int n = 0;
    for (const ReadLine& l : lines)
        n += l.What == kind;
    return n;
}
