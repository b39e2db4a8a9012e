/*
 * Keeps the latest bytes sent and received, with their direction, in a deque trimmed oldest first
 * whenever it grows past the size limit, and only while tracing is on. Text renders them as hex
 * lines, and WriteAndStop writes that text to a file and discards the trace.
 */
#include "link/port_trace.h"

#include <QFile>

#include <algorithm>

void PortTrace::SetSize(int entries)
{
    // A negative size counts as 0, which turns Record into a no-op.
    size_ = std::max(0, entries);
    while (int(entries_.size()) > size_)
        entries_.pop_front();
}

void PortTrace::SetOn(bool on)
{
    entries_.clear();
    on_ = on;
}

void PortTrace::Record(const uint8_t* bytes, int n, bool tx)
{
    if (!on_ || size_ <= 0)
        return;
    for (int i = 0; i < n; ++i)
        entries_.push_back({bytes[i], tx});
    while (int(entries_.size()) > size_)
        entries_.pop_front();
}

QByteArray PortTrace::Text() const
{
    QByteArray text;
    bool lineOpen = false;
    bool lineTx = false;
    int onLine = 0;
    static const char kHex[] = "0123456789ABCDEF";
    for (const Entry& entry : entries_) {
        // A new line starts when the direction changes or 16 bytes are already on the line: 20 Tx
        // bytes then 1 Rx byte give a Tx line of 16, a Tx line of 4 and an Rx line of 1.
        if (!lineOpen || entry.Tx != lineTx || onLine == 16) {
            if (lineOpen)
                text += '\n';
            text += entry.Tx ? "Tx:" : "Rx:";
            lineOpen = true;
            lineTx = entry.Tx;
            onLine = 0;
        }
        text += ' ';
        text += kHex[entry.Byte >> 4];
        text += kHex[entry.Byte & 0x0F];
        ++onLine;
    }
    if (lineOpen)
        text += '\n';
    return text;
}

void PortTrace::WriteAndStop(const QString& path)
{
    if (!path.isEmpty()) {
        const QByteArray text = Text();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
            qWarning("Trace file %s could not be written", qPrintable(path));
    }
    // Tracing goes off and the entries are cleared even when the file could not be written.
    SetOn(false);
}
