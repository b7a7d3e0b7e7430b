#pragma once

#include <QList>
#include <QString>

#include <memory>

// A spreadsheet's number format, read once and then applied to each number of its cells, so that a
// cell reads as the office suite shows it in a Chinese locale: "General" (in any letter case) as
// the number itself, percent, fixed decimals, thousands separators, currency and other quoted or
// escaped text, zero padding, fractions, scientific notation, dates and times spelled out by the
// code (elapsed hours not wrapped at 24, month and day names), and the built-in formats by their
// number as Excel and WPS show them for zh-CN. The locale's own short date (built-in 14, and 22
// with its time) is written yyyy-MM-dd, as the program has always written dates. The .xlsx and
// .xls readers both show numbers through this; .ods stores the shown text itself.
class NumberFormat {
public:
    NumberFormat() = default; // General

    // Reads a format code as a workbook writes it ("0.00%", "yyyy\"年\"m\"月\"d\"日\"", …).
    static NumberFormat ofCode(const QString &code);
    // Gives a built-in format by its number; an unknown number is General.
    static NumberFormat builtIn(int id);
    // Gives the format a cell's number format id stands for, with the code the workbook wrote for
    // it ("" when none): the code wins, except for General (0) and the locale's short date (14,
    // 22), which a workbook may spell out in its own locale but are always shown as here.
    static NumberFormat of(int id, const QString &code);

    // Writes a number as the format shows it, as a copied cell reads (no padding at its ends);
    // from1904 tells the workbook's day count.
    QString shown(double value, bool from1904) const;
    // Tells whether the format shows dates or times (of the section for positive numbers).
    bool isDateTime() const;

    struct Section; // a part of the code, read once into its pieces (NumberFormat.cpp)

private:
    QString rendered(double value, bool from1904) const;

    std::shared_ptr<const QList<Section>> m_sections; // none: General
};

// A cell's number as the user sees it, where no format tells otherwise.
namespace CellText {

// Writes whole numbers without ".0" (up to 15 digits, as spreadsheets keep them), others in at
// most 15 significant digits.
QString number(double value);
// Gives a spreadsheet's day number as the date it counts (days since 1899-12-30 as spreadsheets
// count them, day 60 being the 29 February 1900 that never was, or since 1904-01-01) and the
// seconds of that day, rounded to the second; false for a number no date has.
bool dayOf(double serial, bool from1904, int *year, int *month, int *day, int *weekday, qint64 *seconds);

} // namespace CellText
