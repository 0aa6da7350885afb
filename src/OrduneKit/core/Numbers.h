#pragma once

#include <QString>

// Numbers written as text for people to read: every value a screen shows with a fixed number of
// decimals or of significant digits goes through here, so that all of them round alike.
//
// Rounding works on the exact value of the double, digit by digit, and an exact half goes to the
// even digit, as C's printf does: 0.0625 is exactly 1/16 in binary, so with three decimals it reads
// 0.062, while 1.005 (stored a little below) reads 1.00 with two. A point is the decimal separator
// whatever the user's locale. Pure functions; safe on any thread.
namespace OrduneKit::Numbers {

// The value with exactly `decimals` decimals (0 to 100; 0 writes no point), as C's "%.<decimals>f"
// writes it, except that a result showing only zeros has no minus ("0.0" for -0.04, never "-0.0").
// Not-a-number reads "nan", the infinities "inf" and "-inf".
QString fixed(double value, int decimals);

// The value with at most `significant` significant digits (1 to 17; 0 counts as 1) and no trailing
// zeros, as C's "%.<significant>g" writes it: plain below 10^significant and from 0.0001 on, else
// with an exponent ("1.23457e+06"). Zero and results showing only zeros read without a minus.
QString general(double value, int significant = 6);

} // namespace OrduneKit::Numbers
