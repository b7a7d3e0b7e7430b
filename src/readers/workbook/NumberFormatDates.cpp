/*
 * Writes a spreadsheet's day number as the date and time text a format section asks for. dateShown
 * rounds the number once, to the finest unit the section shows, splits it into day and time, has
 * CellText::dayOf turn the day into a calendar date, and then writes token by token, with helpers
 * for the names of months and weekdays. dayOf can also be called by itself and holds the rules of
 * the two day counts. Weekdays run from 0 for Sunday throughout.
 */
#include "readers/workbook/NumberFormatCode.h"

#include <QDate>

#include <cmath>

namespace {

using NumberFormatCode::Token;

const QString monthsEnglish[12] = {QStringLiteral("January"),   QStringLiteral("February"),
                                   QStringLiteral("March"),     QStringLiteral("April"),
                                   QStringLiteral("May"),       QStringLiteral("June"),
                                   QStringLiteral("July"),      QStringLiteral("August"),
                                   QStringLiteral("September"), QStringLiteral("October"),
                                   QStringLiteral("November"),  QStringLiteral("December")};
const QString daysEnglish[7] = {QStringLiteral("Sunday"),   QStringLiteral("Monday"),
                                QStringLiteral("Tuesday"),  QStringLiteral("Wednesday"),
                                QStringLiteral("Thursday"), QStringLiteral("Friday"),
                                QStringLiteral("Saturday")};
// Indexed by the number itself, so the entry for 0 keeps the places right; monthsEnglish starts at
// January and needs month - 1.
const QString chineseNumerals[13] = {QStringLiteral("〇"),  QStringLiteral("一"), QStringLiteral("二"),
                                     QStringLiteral("三"),  QStringLiteral("四"), QStringLiteral("五"),
                                     QStringLiteral("六"),  QStringLiteral("七"), QStringLiteral("八"),
                                     QStringLiteral("九"),  QStringLiteral("十"), QStringLiteral("十一"),
                                     QStringLiteral("十二")};

QString monthName(int month, int width, bool english)
{
    if (english) {
        const QString &name = monthsEnglish[month - 1];
        return width == 3 ? name.left(3) : width == 4 ? name : name.left(1);
    }
    // A Chinese locale's short month name is "3月", its long one "三月".
    if (width == 3)
        return QString::number(month) + QStringLiteral("月");
    // Cut to its first character, October, November and December all read "十".
    const QString name = chineseNumerals[month] + QStringLiteral("月");
    return width == 4 ? name : name.left(1);
}

QString dayName(int weekday, int width, bool english)
{
    if (english)
        return width == 3 ? daysEnglish[weekday].left(3) : daysEnglish[weekday];
    const QString numeral = weekday == 0 ? QStringLiteral("日") : chineseNumerals[weekday];
    return (width == 3 ? QStringLiteral("周") : QStringLiteral("星期")) + numeral;
}

QString twoDigits(qint64 n, int width)
{
    // A longer number is not cut, so 125 elapsed hours stay "125" at width 2.
    return QString::number(n).rightJustified(width, QLatin1Char('0'));
}

} // namespace

namespace NumberFormatCode {

QString dateShown(const NumberFormat::Section &s, double value, bool from1904)
{
    // Rounded to the smallest unit the section shows: seconds, or their tenths to thousandths.
    const qint64 units = qint64(std::pow(10, s.secondDecimals));
    // Tested before the rounding, as llround has no defined result for what does not fit; below
    // this bound even thousandths of a second stay within 64 bits.
    if (!std::isfinite(value) || value < 0 || value >= 2958466)
        return QString();
    // Rounding the whole before splitting it lets a carry reach the date: 1.999999 is 172799.91
    // seconds, rounds to 172800 and gives day 2 at 00:00:00, not day 1 at 23:59:60.
    const qint64 total = std::llround(value * 86400.0 * double(units));
    const qint64 day = total / (86400 * units);
    const qint64 inDay = total % (86400 * units);
    const qint64 secondsInDay = inDay / units;
    int year = 0, month = 0, dayOfMonth = 0, weekday = 0;
    qint64 ignored = 0;
    // A number just under the limit can round up to day 2958466, which dayOf refuses.
    if (!CellText::dayOf(double(day), from1904, &year, &month, &dayOfMonth, &weekday, &ignored))
        return QString();
    const qint64 hour = secondsInDay / 3600;
    const qint64 minute = secondsInDay / 60 % 60;
    const qint64 second = secondsInDay % 60;
    QString text;
    for (const Token &t : s.tokens) {
        switch (t.kind) {
        case Token::Literal:
            text += t.text;
            break;
        case Token::Year:
            text += t.width <= 2 ? twoDigits(year % 100, 2) : twoDigits(year, 4);
            break;
        case Token::Month:
            text += t.width <= 2 ? twoDigits(month, t.width) : monthName(month, t.width, s.english);
            break;
        case Token::Day:
            text += t.width <= 2 ? twoDigits(dayOfMonth, t.width) : dayName(weekday, t.width, s.english);
            break;
        case Token::Weekday:
            // "aaa" writes the numeral alone, "aaaa" puts "星期" before it, both in Chinese whatever
            // the locale tag says.
            text += t.width == 3 ? (weekday == 0 ? QStringLiteral("日") : chineseNumerals[weekday])
                                 : dayName(weekday, 4, false);
            break;
        case Token::Hour: {
            // Hours 0 and 12 both show as 12, and 13 as 1.
            const qint64 h = s.twelveHours ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
            text += twoDigits(h, std::min(t.width, 2));
            break;
        }
        case Token::Minute:
            text += twoDigits(minute, std::min(t.width, 2));
            break;
        case Token::Second:
            text += twoDigits(second, std::min(t.width, 2));
            break;
        case Token::SecondFraction:
            // Padded in front, so 5 hundredths show as ".05", not ".5".
            text += QLatin1Char('.') + twoDigits(inDay % units, t.width);
            break;
        case Token::ElapsedHours:
            // Counted from day 0, not from midnight: 1.5 shows as 36 hours, or below as 2160
            // minutes or 129600 seconds.
            text += twoDigits(day * 24 + hour, t.width);
            break;
        case Token::ElapsedMinutes:
            text += twoDigits((day * 24 + hour) * 60 + minute, t.width);
            break;
        case Token::ElapsedSeconds:
            text += twoDigits(total / units, t.width);
            break;
        case Token::AmPm: {
            const bool pm = hour >= 12;
            const QStringList forms = t.text.split(QLatin1Char('/'));
            text += forms.value(pm ? 1 : 0);
            break;
        }
        case Token::General:
            text += CellText::number(value);
            break;
        default:
            break;
        }
    }
    return text;
}

} // namespace NumberFormatCode

namespace CellText {

bool dayOf(double serial, bool from1904, int *year, int *month, int *day, int *weekday, qint64 *seconds)
{
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) // 9999-12-31 is the last day
        return false;
    qint64 whole = qint64(std::floor(serial));
    *seconds = std::llround((serial - double(whole)) * 86400.0);
    // Rounding can fill the day, as with 0.999999; the full 86400 seconds become midnight of the
    // next day.
    if (*seconds >= 86400) {
        ++whole;
        *seconds -= 86400;
    }
    // Spreadsheets count 1900-01-01 as a Sunday, and the day after 28 February 1900 as its 29th.
    *weekday = int((whole + (from1904 ? 5 : 6)) % 7);
    // QDate has no such day, so it is answered before any date is reckoned.
    if (!from1904 && whole == 60) {
        *year = 1900;
        *month = 2;
        *day = 29;
        return true;
    }
    // The epoch shifts by one day around the invented 29 February: 59 days from 1899-12-31 is
    // 1900-02-28, and 61 from 1899-12-30 is 1900-03-01.
    const QDate epoch = from1904 ? QDate(1904, 1, 1) : whole < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    const QDate date = epoch.addDays(whole);
    date.getDate(year, month, day);
    return date.isValid();
}

} // namespace CellText
