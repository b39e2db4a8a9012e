#pragma once

struct GasConcentrations;

// A data reply's gas concentrations as the rows print them and the trend windows plot them, each a
// 32-bit float: CO2 and O2 in percent (the bench sends hundredths), Freon in ppm, or in hundredths
// too when the HC divisor is 100, NO in ppm.
struct GasValues {
    float CO2 = 0;
    float Freon = 0;
    float O2 = 0;
    float NO = 0;
    // Freon is a whole number of ppm (HC divisor 1): the rows print it without decimals.
    bool FreonWhole = true;
};
GasValues GasValuesOf(const GasConcentrations& gas, bool hcDivisor100);
