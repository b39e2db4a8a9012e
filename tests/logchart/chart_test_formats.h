#pragma once
#include "rows/log_reader.h"

// The date and time formats the chart tests' hand-written logs are written in,
// whatever the locale the tests run under.
inline LogFormats ChartTestFormats()
{
    LogFormats f;
    f.DateFormats << QStringLiteral("dd/MM/yyyy");
    f.TimeFormats << QStringLiteral("HH:mm:ss");
    return f;
}
