#pragma once

#include <cmath>
#include <limits>

// Comparisons between fractional quantities (aspect ratios, remainders, thresholds) allow this
// much slack, so that values that are equal on paper compare equal after rounding.
inline constexpr double Tolerance = 1e-7;

// Cuts a fractional number toward zero to a whole number. Values no int can hold, and values that
// are not numbers at all (a division by a zero-sized area), give the nearest int or 0 instead of
// undefined behaviour.
inline int truncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value); // conversion to int cuts toward zero
}
