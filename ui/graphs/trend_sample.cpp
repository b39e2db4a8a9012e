#include "ui/graphs/trend_sample.h"

#include <climits>

#include "rows/gas_values.h"

TrendValues TrendValuesOf(const GasConcentrations& gas, bool hcDivisor100)
{
    // The values the rows print, so a trend never shows a reading the grid does not.
    const GasValues g = GasValuesOf(gas, hcDivisor100);
    TrendValues v{};
    v[kTrendCO2] = g.CO2;
    v[kTrendO2] = g.O2;
    v[kTrendFreon] = g.Freon;
    v[kTrendNO] = g.NO;
    return v;
}

float ClampToRange(float value, float min, float max)
{
    if (value < min)
        value = min;
    if (value > max)
        value = max;
    return value;
}

QString ElapsedLabel(int64_t seconds)
{
    const long long s = seconds < INT_MIN ? INT_MIN : seconds > INT_MAX ? INT_MAX : seconds;
    return QString::asprintf("%10d", int(s));
}
