#pragma once

#include "readers/workbook/NumberFormat.h"

#include <QList>
#include <QString>

// The pieces a number format's code is read into, for the three files of NumberFormat only: the
// reading of a code into its sections (NumberFormatCode.cpp), the writing of dates and times
// through a section (NumberFormatDates.cpp), and of numbers (NumberFormat.cpp).
namespace NumberFormatCode {

struct Token {
    enum Kind {
        Literal,
        General,
        Digit,
        Point,
        Comma,
        Percent,
        Exponent,
        Slash,
        Denominator,
        Text,
        Year,
        Month,
        Day,
        Weekday,
        Hour,
        Minute,
        Second,
        SecondFraction,
        AmPm,
        ElapsedHours,
        ElapsedMinutes,
        ElapsedSeconds,
    } kind = Literal;
    QString text;  // Literal: the text; Digit: "0", "#" or "?"; AmPm: the code's own letters
    int width = 0; // date and time parts: how many letters; Exponent: 1 with "E+"; Denominator: it
};

inline bool isDatePart(Token::Kind kind)
{
    return kind >= Token::Year && kind <= Token::ElapsedSeconds;
}

} // namespace NumberFormatCode

struct NumberFormat::Section {
    QList<NumberFormatCode::Token> tokens;
    bool dateTime = false;
    bool grouping = false; // a comma between digits: thousands separators
    int scaling = 0;       // commas after the last digit: each divides by 1000
    int percent = 0;       // each % multiplies by 100
    bool english = false;  // a locale tag of an English locale: names of months and days in English
    QString condition;     // "[>=100]": the operator, "" for none
    double conditionValue = 0;
    bool twelveHours = false; // an AM/PM in it
    int secondDecimals = 0;
};

namespace NumberFormatCode {

// Reads one section of a code, from `i` to its ";" (past it) or the code's end.
NumberFormat::Section readSection(const QString &code, qsizetype &i);
// Writes a number through a section that shows dates and times; "" for a number no date has.
QString dateShown(const NumberFormat::Section &s, double value, bool from1904);

} // namespace NumberFormatCode
