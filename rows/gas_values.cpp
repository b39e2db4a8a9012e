/*
 * Turns a reply's gas concentrations into floats: CO2 and O2 through Hundredths, Freon too when
 * hcDivisor100 is set (else its whole count), NO as is.
 */
#include "rows/gas_values.h"

#include "link/bench_record.h"
#include "rows/cell_format.h"

GasValues GasValuesOf(const GasConcentrations& gas, bool hcDivisor100)
{
    GasValues v;
    v.CO2 = Hundredths(gas.CO2);
    v.O2 = Hundredths(gas.O2);
    v.FreonWhole = !hcDivisor100;
    v.Freon = hcDivisor100 ? Hundredths(gas.Freon) : static_cast<float>(gas.Freon);
    v.NO = static_cast<float>(gas.NO);
    return v;
}
