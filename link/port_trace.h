#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <deque>

// A port's traffic for its trace file: a ring of the latest bytes, each with its direction, kept
// while tracing is on.
class PortTrace {
public:
    static constexpr int kDefaultSize = 10000;

    int Size() const { return size_; }
    // Drops the oldest entries past the new size.
    void SetSize(int entries);
    bool On() const { return on_; }
    // Switching on starts an empty trace; switching off discards it.
    void SetOn(bool on);
    int Count() const { return static_cast<int>(entries_.size()); }
    // Bytes sent (tx) or received, when tracing.
    void Record(const uint8_t* bytes, int n, bool tx);
    // One line per run of bytes in one direction, at most 16 bytes a line: "Tx: 02 01 04 F9".
    QByteArray Text() const;
    // Writes Text() to the file (none named: nothing) and switches tracing off.
    void WriteAndStop(const QString& path);

private:
    struct Entry {
        uint8_t Byte;
        bool Tx;
    };
    int size_ = kDefaultSize;
    bool on_ = false;
    std::deque<Entry> entries_;
};
