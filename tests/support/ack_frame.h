#pragma once
// An acknowledged reply as the link hands it on, for the tests that play a bench to a procedure
// or a window: its code and its data (at most the 255 bytes a frame holds).
#include <algorithm>
#include <cstdint>
#include <string>

#include "link/command_slot.h"

inline RxFrame AckFrame(uint8_t code, const std::string& text = {})
{
    RxFrame f;
    f.Start = kAck;
    f.Code = code;
    f.Length = uint8_t(std::min<size_t>(text.size(), 255));
    std::copy_n(text.begin(), f.Length, f.Data.begin());
    return f;
}
