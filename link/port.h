#pragma once
#include <cstdint>

// The operations the bench link needs from a serial port for sending. The real port is a
// ComPort (QSerialPort); tests hand the link an in-memory port instead. Received bytes go the
// other way: the port hands them to the link (Link::Receive) as they come.
class IComPort {
public:
    virtual ~IComPort() = default;

    // Received bytes the port has not handed on yet (a reply on its way), 0 when none.
    virtual int BytesWaiting() { return 0; }
    // Drops everything queued for sending and not yet sent.
    virtual void FlushOutBuffer() = 0;
    // Free space of the output buffer in bytes.
    virtual int OutBuffFree() = 0;
    // Queue bytes for sending, in call order, without waiting.
    virtual void PutChar(uint8_t b) = 0;
    virtual void PutBlock(const uint8_t* bytes, int n) = 0;
    // False once the port is closed or its device went away: nothing sent reaches a bench.
    virtual bool IsOpen() const = 0;
};
