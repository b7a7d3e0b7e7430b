/*
 * Reads numbers as people type them and writes tenths back as text. parse() gathers the sign and
 * digits and stops at the first character that does not fit, so a unit after the number is
 * ignored. read() and readTenths() turn those pieces into a value, and clampToInt() bounds the
 * integer results.
 */
#include "core/TypedNumber.h"

#include <cmath>
#include <limits>

namespace {

// The pieces of a leading decimal number, as digits, so that no rounding happens before the
// caller decides how many places to keep.
struct LeadingNumber {
    bool negative = false;
    QString whole;    // digits before the point, ASCII
    QString fraction; // digits after the point, ASCII
};

// Reads full-width forms (U+FF01..U+FF5E) as their ASCII twins, the ideographic space as a space.
QChar narrow(QChar c)
{
    const char16_t u = c.unicode();
    // Full-width 5 is U+FF15: less 0xFF01 is 0x14, plus 0x21 is 0x35, the ASCII 5.
    if (u >= 0xFF01 && u <= 0xFF5E)
        return QChar(char16_t(u - 0xFF01 + 0x21));
    if (u == 0x3000)
        return QLatin1Char(' ');
    return c;
}

LeadingNumber parse(const QString &text)
{
    LeadingNumber n;
    qsizetype i = 0;
    const qsizetype size = text.size();
    // Past the end this gives a null character, which matches no sign or point, so those tests
    // need no bound.
    auto at = [&](qsizetype k) { return k < size ? narrow(text.at(k)) : QChar(); };

    while (i < size && (at(i) == QLatin1Char(' ') || at(i) == QLatin1Char('\t')))
        ++i;
    if (at(i) == QLatin1Char('-') || at(i) == QLatin1Char('+')) {
        n.negative = at(i) == QLatin1Char('-');
        ++i;
    }
    // isDigit() also accepts the digits of other scripts, hence the ASCII limit.
    while (i < size && at(i).isDigit() && at(i).unicode() < 128)
        n.whole += at(i++);
    if (at(i) == QLatin1Char('.')) {
        ++i;
        while (i < size && at(i).isDigit() && at(i).unicode() < 128)
            n.fraction += at(i++);
    }
    return n;
}

// Converting a double beyond int's range is undefined, so both ends are cut off first.
int clampToInt(double v)
{
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

} // namespace

namespace TypedNumber {

double read(const QString &text)
{
    const LeadingNumber n = parse(text);
    if (n.whole.isEmpty() && n.fraction.isEmpty())
        return 0.0;
    QString digits = n.whole.isEmpty() ? QStringLiteral("0") : n.whole;
    if (!n.fraction.isEmpty())
        digits += QLatin1Char('.') + n.fraction;
    const double value = digits.toDouble();
    return n.negative ? -value : value;
}

int readInt(const QString &text)
{
    return clampToInt(std::trunc(read(text)));
}

int readTenths(const QString &millimetres)
{
    const LeadingNumber n = parse(millimetres);
    const double whole = n.whole.isEmpty() ? 0.0 : n.whole.toDouble();
    // Further places are dropped, not rounded: 20.59 gives 20 × 10 + 5 = 205.
    const int tenth = n.fraction.isEmpty() ? 0 : n.fraction.at(0).digitValue();
    const double tenths = whole * 10.0 + tenth;
    return clampToInt(n.negative ? -tenths : tenths);
}

QString tenthsText(int tenths)
{
    // Widened because negating the smallest int would overflow.
    const qint64 v = tenths;
    const qint64 magnitude = v < 0 ? -v : v;
    QString text = QString::number(magnitude / 10);
    if (magnitude % 10 != 0)
        text += QLatin1Char('.') + QString::number(magnitude % 10);
    // The sign goes on last, since -5 / 10 is 0 and would lose it: -5 gives "-0.5".
    return v < 0 ? QLatin1Char('-') + text : text;
}

} // namespace TypedNumber
