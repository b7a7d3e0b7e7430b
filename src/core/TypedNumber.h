#pragma once

#include <QString>

// Numbers typed as text into boxes and tables. Every place that reads a box goes through here,
// so "12mm", "　３５" and "abc" read the same everywhere: the leading decimal number after leading
// spaces (full-width digits, point and sign count), 0 when there is none.
namespace TypedNumber {

// Reads the leading number as typed: "12mm" is 12, "  -3.5x" is -3.5, "abc" is 0.
double read(const QString &text);

// Reads the leading number cut toward zero to a whole number: "12.7" is 12, "-3.9" is -3.
int readInt(const QString &text);

// Reads a length typed in millimetres as tenths of a millimetre: one decimal place is kept and
// the rest cut off, taken from the digits themselves so that "2.3" is 23 and "20.55" is 205.
int readTenths(const QString &millimetres);

// Writes tenths of a millimetre as millimetres: 2100 is "210", 2159 is "215.9", -5 is "-0.5".
QString tenthsText(int tenths);

} // namespace TypedNumber
