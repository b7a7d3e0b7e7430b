/*
 * Turns a cell's number and its format code into the text the cell shows. NumberFormat::of picks a
 * code by number or by text, and ofCode cuts it into sections, which readSection reads into tokens
 * and then settles in a second look, since the sense of an "m", a comma or a slash depends on its
 * neighbours. Rendering only reads those sections: it chooses one by the value's sign or by
 * conditions, then hands it to dateShown or numberShown, which walk its tokens in order. A format
 * without sections, and a number no date has, fall back to CellText::number.
 */
#include "readers/workbook/NumberFormat.h"

#include <QDate>

#include <cmath>

namespace {

// A format code longer than this is no spreadsheet's: Excel's own limit. It is shown as General
// rather than read, so that no cell costs more than a short code to render.
constexpr qsizetype LongestCode = 255;
// Decimal places beyond these are no spreadsheet's either.
constexpr int MostDecimals = 30;

// One piece of a section. The kind given while reading is provisional for Month, Comma and Slash:
// readSection may later turn them into Minute or Literal, so code that runs before that step must
// not rely on them.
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

// Tests a range of the enum, so the order of Token::Kind matters: a new date or time kind must
// stand between Year and ElapsedSeconds, and a kind of another sort must stay outside.
// SecondFraction and AmPm count as date parts too.
bool isDatePart(Token::Kind kind)
{
    return kind >= Token::Year && kind <= Token::ElapsedSeconds;
}

} // namespace

// One ";"-separated part of a code, complete once readSection returns. The counts and flags are
// gathered from the tokens there, so that the writers need not look ahead while they put out text.
struct NumberFormat::Section {
    QList<Token> tokens;
    // One date or time token anywhere sets this for the whole section. It sends the section to
    // dateShown, and it makes the commas and slashes in it plain text.
    bool dateTime = false;
    bool grouping = false; // a comma between digits: thousands separators
    int scaling = 0;       // commas after the last digit: each divides by 1000
    int percent = 0;       // each % multiplies by 100
    bool english = false;  // a locale tag of an English locale: names of months and days in English
    QString condition;     // "[>=100]": the operator, "" for none
    double conditionValue = 0;
    bool twelveHours = false; // an AM/PM in it
    // From 0 to 3, the width of the section's SecondFraction. dateShown rounds to this unit, so 2
    // means hundredths of a second.
    int secondDecimals = 0;
};

namespace {

using Section = NumberFormat::Section;

// Reads one section of a code, from `i` to its ";" (past it) or the code's end.
Section readSection(const QString &code, qsizetype &i)
{
    // Each branch below moves `i` on by at least one, which is what ends this loop and the one in
    // ofCode. The order of the branches matters: quotes, escapes and brackets come before the
    // letters, and "general" and "am/pm" before the single date letters they contain.
    Section s;
    // Joins text to a literal just before it, so a run of plain characters becomes one token and
    // the neighbour checks below see it as one.
    const auto literal = [&s](const QString &text) {
        if (!s.tokens.isEmpty() && s.tokens.last().kind == Token::Literal)
            s.tokens.last().text += text;
        else
            s.tokens.append({Token::Literal, text, 0});
    };
    // Counts how often a letter repeats from `at`, in either case. `letter` must be lower case, as
    // only the code's side is lowered. It gives 0 at or past the end.
    const auto run = [&code](qsizetype at, QChar letter) {
        qsizetype n = 0;
        while (at + n < code.size() && code.at(at + n).toLower() == letter)
            ++n;
        return n;
    };
    // Near the end of the code mid() gives a shorter piece, which compares unequal, so no length
    // check is needed.
    const auto startsWith = [&code](qsizetype at, QLatin1StringView word) {
        return QStringView(code).mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
    };
    while (i < code.size()) {
        const QChar c = code.at(i);
        const QChar lower = c.toLower();
        if (c == QLatin1Char(';')) {
            ++i;
            break;
        }
        if (c == QLatin1Char('"')) {
            // A quote that is never closed takes the rest of the code as text, and its ";"
            // characters with it.
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            literal(code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1));
            i = end < 0 ? code.size() : end + 1;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('!')) {
            // An escape as the last character has nothing to show. `i` then steps one past the
            // end, which the "<" in the loop conditions allows for.
            if (i + 1 < code.size())
                literal(code.at(i + 1));
            i += 2;
        } else if (c == QLatin1Char('_')) {
            literal(QStringLiteral(" ")); // the width of the next character
            i += 2;
        } else if (c == QLatin1Char('*')) {
            i += 2; // a fill to the column's width: a copied cell has none
        } else if (c == QLatin1Char('[')) {
            // A bracket that is never closed runs to the end of the code, like an open quote. What
            // is inside is told apart by its first character; anything unknown is dropped without
            // a token.
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            const QString inside = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1);
            i = end < 0 ? code.size() : end + 1;
            const QString low = inside.toLower();
            // One letter repeated and nothing else: "[h]" and "[hh]" are elapsed hours of width 1
            // and 2, while "[Red]" fails the count and "[>=100]" is left to the condition branch.
            if (!low.isEmpty() && low.count(low.at(0)) == low.size()
                && QStringLiteral("hms").contains(low.at(0))) {
                const auto kind = low.at(0) == QLatin1Char('h') ? Token::ElapsedHours
                    : low.at(0) == QLatin1Char('m')             ? Token::ElapsedMinutes
                                                                : Token::ElapsedSeconds;
                s.tokens.append({kind, {}, int(low.size())});
            } else if (low.startsWith(QLatin1Char('$'))) {
                // [$¥-804]: a currency sign, then the locale as a Windows locale number.
                const qsizetype dash = inside.indexOf(QLatin1Char('-'));
                // In "$¥-804" the dash is at 2, so mid(1, 1) gives "¥". In "$-804" it is at 1, the
                // sign is empty and no literal is made. Without a dash all after the "$" is the
                // sign.
                if (const QString sign = inside.mid(1, dash < 0 ? -1 : dash - 1); !sign.isEmpty())
                    literal(sign);
                if (dash >= 0) {
                    bool ok = false;
                    // The locale is hexadecimal and its low ten bits are the language, whatever
                    // the region: 0x409 gives 0x09, English, and 0x804 gives 0x04. A tail that is
                    // no hexadecimal number leaves the names Chinese.
                    const uint locale = inside.mid(dash + 1).toUInt(&ok, 16);
                    s.english = ok && (locale & 0x3FF) == 0x09;
                }
            } else if (!low.isEmpty() && QStringLiteral("<>=").contains(low.at(0))) {
                // Takes the whole run of operator characters first, so ">=100" gives ">=" and 100
                // rather than ">" and "=100". A value that cannot be read becomes 0.
                qsizetype n = 1;
                while (n < low.size() && QStringLiteral("<>=").contains(low.at(n)))
                    ++n;
                s.condition = low.left(n);
                s.conditionValue = low.mid(n).toDouble();
            }
            // Colours, [DBNum1] and the like change how the text looks, not what it says.
        } else if (c == QLatin1Char('@')) {
            s.tokens.append({Token::Text, {}, 0});
            ++i;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('?')) {
            s.tokens.append({Token::Digit, QString(c), 0});
            ++i;
        } else if (c == QLatin1Char('.')) {
            // Only a point right after seconds and before a "0" is a fraction of a second. All the
            // zeros are consumed but the width stops at 3, so "ss.0000" shows thousandths.
            if (!s.tokens.isEmpty() && s.tokens.last().kind == Token::Second
                && run(i + 1, QLatin1Char('0')) > 0) {
                const qsizetype n = run(i + 1, QLatin1Char('0'));
                s.tokens.append({Token::SecondFraction, {}, int(std::min<qsizetype>(n, 3))});
                i += 1 + n;
            } else {
                s.tokens.append({Token::Point, {}, 0});
                ++i;
            }
        } else if (c == QLatin1Char(',')) {
            s.tokens.append({Token::Comma, {}, 0});
            ++i;
        } else if (c == QLatin1Char('%')) {
            s.tokens.append({Token::Percent, {}, 0});
            // An "e" counts as an exponent only with a sign after it. This test must stay before
            // the date letters, where a bare "e" is a year.
            ++i;
        } else if (lower == QLatin1Char('e') && i + 1 < code.size()
                   && (code.at(i + 1) == QLatin1Char('+') || code.at(i + 1) == QLatin1Char('-'))) {
            s.tokens.append({Token::Exponent, {}, code.at(i + 1) == QLatin1Char('+') ? 1 : 0});
            i += 2;
        } else if (c == QLatin1Char('/')) {
            s.tokens.append({Token::Slash, {}, 0});
            ++i;
            // Digits from 1 to 9 after the slash start a fixed denominator, as in "# ?/8" or "#
            // ?/100". At most nine digits are taken, so the value fits an int.
            if (i < code.size() && code.at(i) >= QLatin1Char('1') && code.at(i) <= QLatin1Char('9')) {
                qsizetype n = 0;
                while (i + n < code.size() && code.at(i + n).isDigit() && n < 9)
                    ++n;
                s.tokens.append({Token::Denominator, {}, code.mid(i, n).toInt()});
                i += n;
            }
        } else if (startsWith(i, QLatin1String("general"))) {
            s.tokens.append({Token::General, {}, 0});
            i += 7;
        } else if (startsWith(i, QLatin1String("am/pm")) || startsWith(i, QLatin1String("a/p"))) {
            const qsizetype n = startsWith(i, QLatin1String("am/pm")) ? 5 : 3;
            s.tokens.append({Token::AmPm, code.mid(i, n), 0});
            i += n;
        } else if (code.mid(i, 5) == QStringLiteral("上午/下午")) {
            s.tokens.append({Token::AmPm, code.mid(i, 5), 0});
            i += 5;
        } else if (lower == QLatin1Char('a') && run(i, QLatin1Char('a')) >= 3) {
            // Three "a" give the bare numeral of the weekday and four or more the full name. One
            // or two match no branch here and end up as plain text.
            const qsizetype n = run(i, QLatin1Char('a'));
            s.tokens.append({Token::Weekday, QStringLiteral("zh"), int(std::min<qsizetype>(n, 4))});
            i += n;
        } else if (QStringLiteral("ymdhse").contains(lower)) {
            // A run of one letter is one token. Widths stop at 5, the one-letter month name, and
            // an "e" is a four-digit year however often it is repeated.
            const qsizetype n = run(i, lower);
            const auto kind = lower == QLatin1Char('y') || lower == QLatin1Char('e') ? Token::Year
                : lower == QLatin1Char('m')                                          ? Token::Month
                : lower == QLatin1Char('d')                                          ? Token::Day
                : lower == QLatin1Char('h')                                          ? Token::Hour
                                                                                     : Token::Second;
            s.tokens.append({kind, {}, lower == QLatin1Char('e') ? 4 : int(std::min<qsizetype>(n, 5))});
            i += n;
        } else {
            literal(c);
            ++i;
        }
    }

    // What the pieces mean together: an "m" beside hours or seconds is minutes, a comma between
    // digits groups thousands and one after the last digit scales, a slash between digits is a
    // fraction's.
    for (qsizetype k = 0; k < s.tokens.size(); ++k) {
        // This pass has to finish before the next one starts: a comma or slash may stand before
        // the first date letter, and whether it is plain text depends on `dateTime` for the whole
        // section.
        Token &t = s.tokens[k];
        if (isDatePart(t.kind))
            s.dateTime = true;
        if (t.kind == Token::AmPm)
            s.twelveHours = true;
        if (t.kind == Token::SecondFraction)
            s.secondDecimals = t.width;
        if (t.kind == Token::Percent)
            ++s.percent;
    }
    for (qsizetype k = 0; k < s.tokens.size(); ++k) {
        Token &t = s.tokens[k];
        // Looks past everything that is not a date part to the nearest one on either side. In
        // "yyyy-mm-dd hh:mm" the first "mm" has a year before and a day after and stays a month;
        // the second has hours before it and becomes minutes. In "mm:ss" the seconds after it
        // decide. Three or more letters are a month name in any place.
        if (t.kind == Token::Month && t.width <= 2) {
            Token::Kind before = Token::Literal, after = Token::Literal;
            for (qsizetype j = k - 1; j >= 0 && before == Token::Literal; --j)
                before = isDatePart(s.tokens.at(j).kind) ? s.tokens.at(j).kind : Token::Literal;
            for (qsizetype j = k + 1; j < s.tokens.size() && after == Token::Literal; ++j)
                after = isDatePart(s.tokens.at(j).kind) ? s.tokens.at(j).kind : Token::Literal;
            if (before == Token::Hour || before == Token::ElapsedHours || after == Token::Second
                || after == Token::ElapsedSeconds)
                t.kind = Token::Minute;
        } else if (t.kind == Token::Comma) {
            // The token before must itself be a digit place. In "#,##0" a digit follows too, so
            // the comma only sets `grouping`. In "0,," none follows, so both commas scale and
            // 1234567 is shown as "1". In "0,.0" the point comes next, so 12345 is shown as
            // "12.3".
            const bool digitBefore = k > 0 && s.tokens.at(k - 1).kind == Token::Digit;
            qsizetype next = k + 1;
            while (next < s.tokens.size() && s.tokens.at(next).kind == Token::Comma)
                ++next;
            const bool digitAfter = next < s.tokens.size() && s.tokens.at(next).kind == Token::Digit;
            if (s.dateTime || !digitBefore) {
                t = {Token::Literal, QStringLiteral(","), 0};
            } else if (digitAfter) {
                s.grouping = true;
                // The comma is blanked, not removed, so that the positions this loop counts by
                // stay valid. wholeDigits puts the separators in by itself.
                t = {Token::Literal, QString(), 0};
            } else {
                s.scaling += int(next - k);
                for (qsizetype j = k; j < next; ++j)
                    s.tokens[j] = {Token::Literal, QString(), 0};
                // The whole run of commas has been counted, so the loop goes on after it; counting
                // them again would scale twice.
                k = next - 1;
            }
        } else if (t.kind == Token::Slash) {
            const bool digitBefore = k > 0 && s.tokens.at(k - 1).kind == Token::Digit;
            const bool digitAfter = k + 1 < s.tokens.size()
                && (s.tokens.at(k + 1).kind == Token::Digit || s.tokens.at(k + 1).kind == Token::Denominator);
            // Only a slash that stays a Slash makes numberShown write a fraction; in dates and
            // between other characters it is text.
            if (s.dateTime || !digitBefore || !digitAfter)
                t = {Token::Literal, QStringLiteral("/"), 0};
        }
    }
    return s;
}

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
const QString chineseNumerals[13] = {QStringLiteral("〇"),  QStringLiteral("一"), QStringLiteral("二"),
                                     QStringLiteral("三"),  QStringLiteral("四"), QStringLiteral("五"),
                                     QStringLiteral("六"),  QStringLiteral("七"), QStringLiteral("八"),
                                     QStringLiteral("九"),  QStringLiteral("十"), QStringLiteral("十一"),
                                     QStringLiteral("十二")};

// `month` must be 1 to 12, as it indexes the tables unchecked. The callers pass widths 3 to 5
// only: March is "Mar", "March" and "M" in English, "3月", "三月" and "三" in Chinese.
QString monthName(int month, int width, bool english)
{
    if (english) {
        const QString &name = monthsEnglish[month - 1];
        return width == 3 ? name.left(3) : width == 4 ? name : name.left(1);
    }
    // A Chinese locale's short month name is "3月", its long one "三月".
    if (width == 3)
        return QString::number(month) + QStringLiteral("月");
    const QString name = chineseNumerals[month] + QStringLiteral("月");
    return width == 4 ? name : name.left(1);
}

// `weekday` is 0 for Sunday to 6 for Saturday, as CellText::dayOf gives it. Sunday needs its own
// case in Chinese, where it is "日" and not a numeral. Width 3 gives "周一", a greater one "星期一".
QString dayName(int weekday, int width, bool english)
{
    if (english)
        return width == 3 ? daysEnglish[weekday].left(3) : daysEnglish[weekday];
    const QString numeral = weekday == 0 ? QStringLiteral("日") : chineseNumerals[weekday];
    return (width == 3 ? QStringLiteral("周") : QStringLiteral("星期")) + numeral;
}

// Pads with zeros to at least `width`, which need not be two. A longer number is kept whole, so 36
// elapsed hours at width 1 are "36".
QString twoDigits(qint64 n, int width)
{
    return QString::number(n).rightJustified(width, QLatin1Char('0'));
}

// Writes a number through a section that shows dates and times; "" for a number no date has.
QString dateShown(const Section &s, double value, bool from1904)
{
    // Rounded to the smallest unit the section shows: seconds, or their tenths to thousandths.
    const qint64 units = qint64(std::pow(10, s.secondDecimals));
    // The range is checked before the multiplication, which keeps the product, below 2.6e14 even
    // in thousandths, well inside a qint64.
    if (!std::isfinite(value) || value < 0 || value >= 2958466)
        return QString();
    // The value is rounded once, as a whole, and all parts are taken from the result, so a carry
    // runs through every unit. With whole seconds 1.999999 is 172799.9 seconds, rounds to 172800,
    // and gives day 2 at 0:00:00, not 23:59:60 on day 1.
    const qint64 total = std::llround(value * 86400.0 * double(units));
    const qint64 day = total / (86400 * units);
    const qint64 inDay = total % (86400 * units);
    const qint64 secondsInDay = inDay / units;
    int year = 0, month = 0, dayOfMonth = 0, weekday = 0;
    qint64 ignored = 0;
    // Only the whole day goes in, so the seconds that come back are 0 and are not needed. It also
    // refuses a value that rounding has just carried past the last day; the caller then shows the
    // plain number.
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
            // One or two letters give the last two digits of the year, three or more all four.
            text += t.width <= 2 ? twoDigits(year % 100, 2) : twoDigits(year, 4);
            break;
        case Token::Month:
            text += t.width <= 2 ? twoDigits(month, t.width) : monthName(month, t.width, s.english);
            break;
        case Token::Day:
            text += t.width <= 2 ? twoDigits(dayOfMonth, t.width) : dayName(weekday, t.width, s.english);
            break;
        case Token::Weekday:
            text += t.width == 3 ? (weekday == 0 ? QStringLiteral("日") : chineseNumerals[weekday])
                                 : dayName(weekday, 4, false);
            break;
        case Token::Hour: {
            // On a twelve-hour clock 0 and 12 are both shown as 12, and 13 as 1. An AM/PM anywhere
            // in the section changes the hours, even those written before it.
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
            // What is left below a second, padded on the left: with units of 100, 1.05 seconds
            // leave 5 and show ".05".
            text += QLatin1Char('.') + twoDigits(inDay % units, t.width);
            break;
        case Token::ElapsedHours:
            // Elapsed parts count from zero and not from midnight, so the days go in: 1.5 as
            // "[h]:mm" is "36:00".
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
            // The token holds both forms as the code spells them, split at the slash: "AM/PM",
            // "a/p" or "上午/下午". The second is for noon and later.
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

// Fills digit placeholders with the digits of a whole number ("" for none), right to left: each
// "0" shows a digit or a zero, "#" a digit or nothing, "?" a digit or a space; the leftmost takes
// the digits left over. With grouping, a comma goes between every three digits.
QList<QString> wholeDigits(const QList<const Token *> &places, const QString &digits, bool grouping)
{
    // With the places "000", "12345" fills them as "123", "4", "5", and "7" as "0", "0", "7".
    // Without places the result is empty and the digits are not shown.
    QList<QString> out(places.size());
    qsizetype next = digits.size(); // the digits not yet placed end here
    for (qsizetype p = places.size() - 1; p >= 0; --p) {
        QString &slot = out[p];
        if (next > 0) {
            slot = p == 0 ? digits.left(next) : QString(digits.at(next - 1));
            next = p == 0 ? 0 : next - 1;
        } else {
            const QString &kind = places.at(p)->text;
            slot = kind == QLatin1String("0") ? QStringLiteral("0")
                : kind == QLatin1String("?")  ? QStringLiteral(" ")
                                              : QString();
        }
    }
    // Grouping works on the padded digits, so the zeros of the places count: 12 as "0,000" becomes
    // "0012" and then "0,012". Spaces from "?" are carried along uncounted.
    if (grouping && !out.isEmpty()) {
        // The digits shown, grouped as one run: a grouped format has no text between them.
        const QString run = out.join(QString());
        QString grouped;
        int count = 0;
        for (qsizetype k = run.size() - 1; k >= 0; --k) {
            if (run.at(k).isDigit()) {
                // The comma is put in only when a further digit is about to go before it, so none
                // leads the number.
                if (count > 0 && count % 3 == 0)
                    grouped.prepend(QLatin1Char(','));
                ++count;
            }
            grouped.prepend(run.at(k));
        }
        for (QString &slot : out)
            slot.clear();
        // The whole grouped run sits in the first place and the others are emptied, which keeps
        // one entry for each place, as place() needs.
        out.first() = grouped;
    }
    return out;
}

// Files the filled text under each token's address. Both lists must have the same length, and the
// section's tokens must not be moved or changed while `shown` is in use.
void place(QHash<const Token *, QString> &shown, const QList<const Token *> &places,
           const QList<QString> &filled)
{
    for (qsizetype k = 0; k < places.size(); ++k)
        shown.insert(places.at(k), filled.at(k));
}

// Gives the fraction nearest to `value` (0 ≤ value < 1) whose denominator is at most `largest`,
// by the continued fraction's convergents and their intermediate fractions.
void nearestFraction(double value, qint64 largest, qint64 *numerator, qint64 *denominator)
{
    // p1/q1 is the latest convergent and p0/q0 the one before it, starting from 1/0 and 0/1.
    // `largest` must be at least 1: the first step then always makes q1 equal to 1, and the
    // division by q1 below cannot meet a zero.
    qint64 p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double x = value;
    for (int step = 0; step < 64; ++step) {
        const double whole = std::floor(x);
        if (whole > double(largest))
            break;
        const qint64 a = qint64(whole);
        const qint64 q2 = q0 + a * q1;
        // The full next convergent would pass the bound, so the largest multiple `k` that fits is
        // tried instead and kept only if it is nearer. For 0.695 and 9, 2/3 is followed by a
        // denominator of 10; k is 2, giving 5/7, which is off by 0.019 against 0.028 and wins.
        if (q2 > largest) {
            const qint64 k = (largest - q0) / q1;
            const qint64 pk = p0 + k * p1, qk = q0 + k * q1;
            if (std::abs(value - double(pk) / double(qk)) < std::abs(value - double(p1) / double(q1))) {
                p1 = pk;
                q1 = qk;
            }
            break;
        }
        const qint64 p2 = p0 + a * p1;
        p0 = p1;
        q0 = q1;
        p1 = p2;
        q1 = q2;
        // The remainder is as good as zero: the fraction is exact, and going on would divide by
        // next to nothing.
        if (x - whole < 1e-12)
            break;
        x = 1.0 / (x - whole);
    }
    *numerator = p1;
    *denominator = q1 == 0 ? 1 : q1;
}

// Writes a number (already made positive where its section shows the sign itself) through a
// section of digits.
QString numberShown(const Section &s, double value)
{
    // 0.25 as "0%" becomes 25 here. All the digits below come from `v`, which is not negative,
    // because rendered() passes the absolute value.
    double v = value * std::pow(100.0, s.percent) / std::pow(1000.0, s.scaling);
    const QList<Token> &tokens = s.tokens;
    // Only the first point, exponent and slash give the digits their roles, and a point after the
    // exponent has none.
    qsizetype point = -1, exponent = -1, slash = -1;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        if (tokens.at(k).kind == Token::Point && point < 0 && exponent < 0)
            point = k;
        else if (tokens.at(k).kind == Token::Exponent && exponent < 0)
            exponent = k;
        else if (tokens.at(k).kind == Token::Slash && slash < 0)
            slash = k;
    }
    QList<const Token *> whole, decimals, power, numerator, denominator;
    qsizetype numeratorStart = slash;
    if (slash >= 0) {
        while (numeratorStart > 0 && tokens.at(numeratorStart - 1).kind == Token::Digit)
            --numeratorStart;
    }
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        if (tokens.at(k).kind != Token::Digit)
            continue;
        if (slash >= 0)
            (k > slash ? denominator : k >= numeratorStart ? numerator : whole).append(&tokens.at(k));
        else if (exponent >= 0 && k > exponent)
            power.append(&tokens.at(k));
        else if (point >= 0 && k > point)
            decimals.append(&tokens.at(k));
        else
            whole.append(&tokens.at(k));
    }
    // Places beyond the limit get no digit of the number: a "0" there shows a zero and a "#"
    // nothing.
    const qsizetype places = std::min<qsizetype>(decimals.size(), MostDecimals);

    // What each digit placeholder shows, by its place in the section.
    QHash<const Token *, QString> shown;
    qint64 exponentValue = 0;
    qint64 fractionTop = 0, fractionBottom = 1;
    bool fractionShown = false;
    if (slash >= 0) {
        // The greatest denominator the places can hold: 9 for one place, 99 for two, and no more
        // than 99999999.
        qint64 largest = 1;
        for (qsizetype k = 0; k < denominator.size() && largest < 100000000; ++k)
            largest *= 10;
        largest -= 1;
        qint64 fixed = 0;
        for (const Token &t : tokens)
            if (t.kind == Token::Denominator)
                fixed = t.width;
        // With a whole part only the rest becomes a fraction. Without one `rest` is all of `v`, so
        // a fixed denominator gives an improper fraction directly: 2.5 as "?/4" is "10/4".
        double integral = whole.isEmpty() ? 0.0 : std::floor(v);
        const double rest = v - integral;
        if (fixed > 0) {
            // A fixed denominator is kept and not reduced: 2.3 as "# ?/8" has 0.3 × 8 = 2.4,
            // rounded to 2, and is "2 2/8".
            fractionTop = std::llround(rest * double(fixed));
            fractionBottom = fixed;
        } else {
            nearestFraction(rest, std::max<qint64>(1, largest), &fractionTop, &fractionBottom);
        }
        // The fraction rounded up to a whole: 1.99 as "# ?/?" finds 1/1 for 0.99, so the whole
        // part becomes 2 and the fraction goes.
        if (!whole.isEmpty() && fractionTop == fractionBottom) {
            integral += 1;
            fractionTop = 0;
        }
        // nearestFraction takes values below 1 only, so for a larger one it is asked again for the
        // rest alone and the whole part is added after: 2.5 as "?/?" is 1/2, then 1 + 2 × 2 = 5,
        // "5/2".
        if (whole.isEmpty() && fixed == 0 && std::floor(v) > 0) {
            // An improper fraction: the whole part goes into the numerator.
            nearestFraction(v - std::floor(v), std::max<qint64>(1, largest), &fractionTop, &fractionBottom);
            fractionTop += qint64(std::floor(v)) * fractionBottom;
        }
        // A zero fraction is left out when there is a whole part to show. Its places, and the
        // slash, then turn to spaces, so the width stays that of a number with a fraction.
        fractionShown = fractionTop != 0 || whole.isEmpty();
        // 0.5 as "# ?/?" is "1/2", and 0 is "0".
        const QString wholeText = integral != 0 ? QString::number(qint64(integral))
            : fractionShown                     ? QString()
                                                : QStringLiteral("0");
        place(shown, whole, wholeDigits(whole, wholeText, s.grouping));
        const QList<QString> top = wholeDigits(numerator, QString::number(fractionTop), false);
        for (qsizetype k = 0; k < numerator.size(); ++k)
            shown.insert(numerator.at(k),
                         fractionShown ? top.at(k) : QString(top.at(k).size(), QLatin1Char(' ')));
        // The denominator's digits stand left, its spare places are spaces after it.
        const QString bottom = fractionShown ? QString::number(fractionBottom) : QString();
        for (qsizetype k = 0; k < denominator.size(); ++k) {
            const bool last = k == denominator.size() - 1;
            shown.insert(denominator.at(k),
                         k < bottom.size() ? (last ? bottom.mid(k) : QString(bottom.at(k)))
                                           : QStringLiteral(" "));
        }
    } else {
        // Decides how many digits stand before the point in scientific notation. An optional "#"
        // among several whole places means an exponent in steps of their number: "##0.0E+0" shows
        // 12345 as "12.3E+3", while "0.00E+00" shows it as "1.23E+04".
        const qsizetype wholeCount = std::max<qsizetype>(1, whole.size());
        bool engineering = false;
        for (const Token *t : whole)
            engineering = engineering || t->text == QLatin1String("#");
        engineering = engineering && wholeCount > 1;
        // Zero has no logarithm and keeps the exponent 0. The floor, rather than a plain integer
        // division, makes small numbers come out right: 0.0123 has magnitude -2, which in steps of
        // three gives -3 and a mantissa of 12.3.
        if (exponent >= 0 && v != 0) {
            const qint64 magnitude = qint64(std::floor(std::log10(v)));
            exponentValue = engineering
                ? qint64(std::floor(double(magnitude) / double(wholeCount))) * wholeCount
                : magnitude - (wholeCount - 1);
            v = v / std::pow(10.0, double(exponentValue));
        }
        QString fixed = QString::number(v, 'f', int(places));
        // 9.999 as "0.00E+00" would come out as "10.00E+00"; it is divided once more and becomes
        // "1.00E+01". In steps of three 999.96 becomes "1.0E+3" the same way.
        if (exponent >= 0 && v != 0 && fixed.toDouble() >= std::pow(10.0, double(wholeCount))) {
            // Rounding carried the mantissa to the next power of ten.
            const qint64 step = engineering ? wholeCount : 1;
            v /= std::pow(10.0, double(step));
            exponentValue += step;
            fixed = QString::number(v, 'f', int(places));
        }
        const qsizetype dot = fixed.indexOf(QLatin1Char('.'));
        QString integerDigits = dot < 0 ? fixed : fixed.left(dot);
        const QString fractionDigits = dot < 0 ? QString() : fixed.mid(dot + 1);
        if (integerDigits == QLatin1String("0"))
            integerDigits.clear(); // "#.00" shows 0.5 as ".50", "0.00" as "0.50"
        place(shown, whole, wholeDigits(whole, integerDigits, s.grouping));
        for (qsizetype k = 0; k < decimals.size(); ++k) {
            // A "#" or "?" shows no zero that only zeros follow.
            const QString &kind = decimals.at(k)->text;
            // Looks from this place to the end of the decimals: 1.5 as "0.0#" drops the last zero,
            // but 1.05 as "0.##" keeps its inner one, because a 5 follows.
            bool zerosOnly = true;
            for (qsizetype j = k; j < fractionDigits.size(); ++j)
                zerosOnly = zerosOnly && fractionDigits.at(j) == QLatin1Char('0');
            const QString digit = k < fractionDigits.size() ? QString(fractionDigits.at(k))
                                                            : QStringLiteral("0");
            shown.insert(decimals.at(k),
                         kind == QLatin1String("0") || !zerosOnly ? digit
                             : kind == QLatin1String("?")         ? QStringLiteral(" ")
                                                                  : QString());
        }
        // Only the size of the exponent is filled in; its sign is written with the "E" below.
        place(shown, power, wholeDigits(power, QString::number(std::abs(exponentValue)), false));
    }

    QString text;
    for (const Token &t : tokens) {
        switch (t.kind) {
        case Token::Literal:
            text += t.text;
            break;
        case Token::Digit:
            text += shown.value(&t);
            break;
        // The point is written even when no decimal follows: 2 as "0.##" is "2.".
        case Token::Point:
            text += QLatin1Char('.');
            break;
        case Token::Percent:
            text += QLatin1Char('%');
            break;
        case Token::Exponent:
            text += QLatin1Char('E');
            // A minus is always shown, a plus only for a code with "E+".
            if (exponentValue < 0)
                text += QLatin1Char('-');
            else if (t.width == 1)
                text += QLatin1Char('+');
            break;
        case Token::Slash:
            text += fractionShown ? QStringLiteral("/") : QStringLiteral(" ");
            break;
        case Token::Denominator:
            text += fractionShown ? QString::number(t.width) : QString();
            break;
        case Token::General:
            text += CellText::number(v);
            break;
        case Token::Text:
            break;
        default:
            break;
        }
    }
    return text;
}

// General counts as digits, so a section with text around it, such as "General\"元\"", still goes
// to numberShown.
bool hasDigits(const Section &s)
{
    for (const Token &t : s.tokens)
        if (t.kind == Token::Digit || t.kind == Token::General)
            return true;
    return false;
}

bool holdsText(const Section &s)
{
    for (const Token &t : s.tokens)
        if (t.kind == Token::Text)
            return true;
    return false;
}

// An "=" and any operator not listed compare for equality. A section without a condition must not
// be asked, since it would be compared with 0; rendered() checks that first.
bool meets(const Section &s, double value)
{
    const QString &op = s.condition;
    const double x = s.conditionValue;
    return op == QLatin1String("<") ? value < x
        : op == QLatin1String("<=") ? value <= x
        : op == QLatin1String(">")  ? value > x
        : op == QLatin1String(">=") ? value >= x
        : op == QLatin1String("<>") ? value != x
                                    : value == x;
}

} // namespace

// The result has no sections, and so shows plain numbers, for a code that is empty, too long or
// just General. Otherwise it holds one to four sections; what follows the fourth is ignored.
NumberFormat NumberFormat::ofCode(const QString &code)
{
    NumberFormat format;
    if (code.size() > LongestCode)
        return format;
    auto sections = std::make_shared<QList<Section>>();
    qsizetype i = 0;
    while (i < code.size() && sections->size() < 4)
        sections->append(readSection(code, i));
    // The loop above stops at the end of the code, so the empty section after a last ";" has to be
    // added by hand. In "0;-0;" it becomes the third, chosen for zero.
    if (code.endsWith(QLatin1Char(';')) && sections->size() < 4)
        sections->append(Section{}); // "0;-0;" shows zero as nothing
    // A single section of General (in any letter case) is the plain number.
    if (sections->size() == 1 && sections->first().tokens.size() == 1
        && sections->first().tokens.first().kind == Token::General)
        return format;
    // An empty list is never stored, which isDateTime relies on when it takes the first section.
    if (!sections->isEmpty())
        format.m_sections = std::move(sections);
    return format;
}

NumberFormat NumberFormat::builtIn(int id)
{
    // As Excel and WPS show them for zh-CN; 14 and 22, the locale's short date, as this program
    // writes dates.
    static const QHash<int, QString> codes{
        {1, QStringLiteral("0")},
        {2, QStringLiteral("0.00")},
        {3, QStringLiteral("#,##0")},
        {4, QStringLiteral("#,##0.00")},
        {5, QStringLiteral("\"¥\"#,##0;\"¥\"\\-#,##0")},
        {6, QStringLiteral("\"¥\"#,##0;[Red]\"¥\"\\-#,##0")},
        {7, QStringLiteral("\"¥\"#,##0.00;\"¥\"\\-#,##0.00")},
        {8, QStringLiteral("\"¥\"#,##0.00;[Red]\"¥\"\\-#,##0.00")},
        {9, QStringLiteral("0%")},
        {10, QStringLiteral("0.00%")},
        {11, QStringLiteral("0.00E+00")},
        {12, QStringLiteral("# ?/?")},
        {13, QStringLiteral("# \?\?/\?\?")},
        {14, QStringLiteral("yyyy\\-mm\\-dd")},
        {15, QStringLiteral("d\\-mmm\\-yy")},
        {16, QStringLiteral("d\\-mmm")},
        {17, QStringLiteral("mmm\\-yy")},
        {18, QStringLiteral("h:mm AM/PM")},
        {19, QStringLiteral("h:mm:ss AM/PM")},
        {20, QStringLiteral("h:mm")},
        {21, QStringLiteral("h:mm:ss")},
        {22, QStringLiteral("yyyy\\-mm\\-dd hh:mm")},
        {27, QStringLiteral("yyyy\"年\"m\"月\"")},
        {28, QStringLiteral("m\"月\"d\"日\"")},
        {29, QStringLiteral("m\"月\"d\"日\"")},
        {30, QStringLiteral("m\\-d\\-yy")},
        {31, QStringLiteral("yyyy\"年\"m\"月\"d\"日\"")},
        {32, QStringLiteral("h\"时\"mm\"分\"")},
        {33, QStringLiteral("h\"时\"mm\"分\"ss\"秒\"")},
        {34, QStringLiteral("上午/下午h\"时\"mm\"分\"")},
        {35, QStringLiteral("上午/下午h\"时\"mm\"分\"ss\"秒\"")},
        {36, QStringLiteral("yyyy\"年\"m\"月\"")},
        {37, QStringLiteral("#,##0 ;(#,##0)")},
        {38, QStringLiteral("#,##0 ;[Red](#,##0)")},
        {39, QStringLiteral("#,##0.00;(#,##0.00)")},
        {40, QStringLiteral("#,##0.00;[Red](#,##0.00)")},
        {41, QStringLiteral("_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ ")},
        {42, QStringLiteral("_ \"¥\"* #,##0_ ;_ \"¥\"* \\-#,##0_ ;_ \"¥\"* \"-\"_ ;_ @_ ")},
        {43, QStringLiteral("_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * \"-\"??_ ;_ @_ ")},
        {44, QStringLiteral("_ \"¥\"* #,##0.00_ ;_ \"¥\"* \\-#,##0.00_ ;_ \"¥\"* \"-\"??_ ;_ @_ ")},
        {45, QStringLiteral("mm:ss")},
        {46, QStringLiteral("[h]:mm:ss")},
        {47, QStringLiteral("mm:ss.0")},
        {48, QStringLiteral("##0.0E+0")},
        {49, QStringLiteral("@")},
        {50, QStringLiteral("yyyy\"年\"m\"月\"")},
        {51, QStringLiteral("m\"月\"d\"日\"")},
        {52, QStringLiteral("yyyy\"年\"m\"月\"")},
        {53, QStringLiteral("m\"月\"d\"日\"")},
        {54, QStringLiteral("m\"月\"d\"日\"")},
        {55, QStringLiteral("上午/下午h\"时\"mm\"分\"")},
        {56, QStringLiteral("上午/下午h\"时\"mm\"分\"ss\"秒\"")},
        {57, QStringLiteral("yyyy\"年\"m\"月\"")},
        {58, QStringLiteral("m\"月\"d\"日\"")},
    };
    const auto it = codes.constFind(id);
    return it == codes.cend() ? NumberFormat() : ofCode(*it);
}

// For 0, 14 and 22 the id wins over any code given with it; for other ids the code wins and the id
// only serves when there is none. The two system formats are known by their tag alone, and the
// rest of such a code is not read.
NumberFormat NumberFormat::of(int id, const QString &code)
{
    if (id == 0 || id == 14 || id == 22 || code.isEmpty())
        return builtIn(id);
    // The system's long date and time, as a Chinese locale writes them.
    if (code.contains(QLatin1String("[$-F800]"), Qt::CaseInsensitive))
        return builtIn(31);
    if (code.contains(QLatin1String("[$-F400]"), Qt::CaseInsensitive))
        return builtIn(21);
    return ofCode(code);
}

// Only the first section is asked, so a code whose later sections alone hold dates is not a date
// format, though rendered() still writes those sections as dates.
bool NumberFormat::isDateTime() const
{
    return m_sections && m_sections->first().dateTime;
}

QString NumberFormat::shown(double value, bool from1904) const
{
    // The spaces a format pads with ("?", "_)") align a column on screen; a copied cell, and so a
    // caption, has none at its ends.
    return rendered(value, from1904).trimmed();
}

QString NumberFormat::rendered(double value, bool from1904) const
{
    if (!m_sections || !std::isfinite(value))
        return CellText::number(value);
    if (m_sections->isEmpty())
        return CellText::number(value);
    const QList<Section> &all = *m_sections;
    // The sections for numbers: positive (or all), negative, zero; one with "@" after the first
    // is for text.
    qsizetype numeric = 1;
    // "0;@" leaves one section for numbers, so -5 is shown by the first with a minus put before
    // it. A code of four sections has at most three for numbers, whatever the fourth holds.
    while (numeric < std::min<qsizetype>(all.size(), 3) && !holdsText(all.at(numeric)))
        ++numeric;
    qsizetype chosen = 0;
    bool anyCondition = false;
    for (qsizetype k = 0; k < numeric; ++k)
        anyCondition = anyCondition || !all.at(k).condition.isEmpty();
    // Conditions replace the choice by sign. The first one met wins, then the first section
    // without a condition, then the first section of all: with "[>=100]0;0.0", 250 is "250" and 50
    // is "50.0".
    if (anyCondition) {
        chosen = -1;
        for (qsizetype k = 0; k < numeric && chosen < 0; ++k)
            if (!all.at(k).condition.isEmpty() && meets(all.at(k), value))
                chosen = k;
        for (qsizetype k = 0; k < numeric && chosen < 0; ++k)
            if (all.at(k).condition.isEmpty())
                chosen = k;
        chosen = std::max<qsizetype>(0, chosen);
    } else if (value < 0 && numeric >= 2) {
        chosen = 1;
    } else if (value == 0 && numeric >= 3) {
        chosen = 2;
    }
    const Section &section = all.at(chosen);
    // dateShown gives "" for a negative or too large number; the plain number is shown then, so
    // the cell does not look empty.
    if (section.dateTime) {
        const QString text = dateShown(section, value, from1904);
        return text.isEmpty() ? CellText::number(value) : text;
    }
    if (!hasDigits(section)) {
        // "@" alone shows a number as it is; text alone ("-" for zero in accounting formats) is
        // shown for it.
        if (holdsText(section))
            return CellText::number(value);
        QString text;
        for (const Token &t : section.tokens)
            text += t.kind == Token::Literal ? t.text : QString();
        return text;
    }
    // The section for negative numbers shows the sign itself, where it wants one.
    QString text = numberShown(section, std::abs(value));
    // The absolute value was written, so the minus has to come back when the first section served
    // a negative number. The second section brings its own: -5 as "0.00;(0.00)" is "(5.00)".
    if (value < 0 && chosen == 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

namespace CellText {

// Whole numbers below 1e15 are written in full, with no exponent and no "-0". Others get 15
// significant digits, which hides binary noise: 0.1 + 0.2 is "0.3". A number that is not finite
// gives "".
QString number(double value)
{
    if (!std::isfinite(value))
        return QString();
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

// Gives the calendar day, the weekday (0 for Sunday) and the seconds since midnight of a serial
// number. A false result may leave some of the outputs unset, so they are to be used only after
// true.
bool dayOf(double serial, bool from1904, int *year, int *month, int *day, int *weekday, qint64 *seconds)
{
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) // 9999-12-31 is the last day
        return false;
    qint64 whole = qint64(std::floor(serial));
    *seconds = std::llround((serial - double(whole)) * 86400.0);
    // A time within half a second of midnight rounds to 86400 seconds, which is the start of the
    // next day. The carry must come before the weekday and date are worked out from `whole`.
    if (*seconds >= 86400) {
        ++whole;
        *seconds -= 86400;
    }
    // Spreadsheets count 1900-01-01 as a Sunday, and the day after 28 February 1900 as its 29th.
    *weekday = int((whole + (from1904 ? 5 : 6)) % 7);
    // Day 60 is a date no calendar has, so QDate cannot make it and it is filled in by hand.
    if (!from1904 && whole == 60) {
        *year = 1900;
        *month = 2;
        *day = 29;
        return true;
    }
    // The extra day 60 shifts the count by one, hence two starting days: 59 from 1899-12-31 is 28
    // February 1900, and 61 from 1899-12-30 is 1 March. Counting from 1904 begins after it and
    // needs one only, with 0 as its first day.
    const QDate epoch = from1904 ? QDate(1904, 1, 1) : whole < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    const QDate date = epoch.addDays(whole);
    date.getDate(year, month, day);
    return date.isValid();
}

} // namespace CellText
