#pragma once
#include "rows/log_reader.h"

// The date and time formats the tests' fixed clocks write logs with: "17/01/2013", "10:00:00".
inline LogFormats FixedClockLogFormats()
{
    LogFormats f;
    f.DateFormats << QStringLiteral("dd/MM/yyyy");
    f.TimeFormats << QStringLiteral("HH:mm:ss");
    return f;
}
