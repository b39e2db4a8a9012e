#pragma once
#include <cstdint>
#include <vector>

#include "link/port.h"

// An in-memory serial port: tests read what was sent (received bytes go straight to Link::Receive).
class MemoryPort : public IComPort {
public:
    std::vector<uint8_t> Out;
    int OutCapacity = 4096;
    bool Open = true;
    // Out.size() at each FlushOutBuffer: what was queued before it would have been dropped.
    std::vector<size_t> FlushedAt;

    std::vector<uint8_t> TakeSent()
    {
        std::vector<uint8_t> s;
        s.swap(Out);
        return s;
    }

    void FlushOutBuffer() override { FlushedAt.push_back(Out.size()); }
    int OutBuffFree() override { return OutCapacity; }
    void PutChar(uint8_t b) override { Out.push_back(b); }
    void PutBlock(const uint8_t* bytes, int n) override { Out.insert(Out.end(), bytes, bytes + n); }
    bool IsOpen() const override { return Open; }
};
