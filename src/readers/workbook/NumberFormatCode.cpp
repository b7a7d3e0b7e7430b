/*
 * Turns one section of a number format's code into tokens and the flags that go with them.
 * readSection works in three passes: the first cuts the text into tokens from left to right, the
 * second sets the flags that a token decides alone, and the third settles the pieces whose meaning
 * hangs on their neighbours. The third needs the second's answer on whether the section shows a
 * date at all. The caller's position moves along, so calling again with it reads the next section.
 */
#include "readers/workbook/NumberFormatCode.h"

namespace NumberFormatCode {

using Section = NumberFormat::Section;

// Each branch moves i on by at least one, so the loop ends whatever the code holds. An escape, "_"
// or "*" as the last character leaves i one past the code's size, so a caller has to compare with
// <, not with ==. An empty code gives a section without tokens.
Section readSection(const QString &code, qsizetype &i)
{
    Section s;
    const auto literal = [&s](const QString &text) {
        if (!s.tokens.isEmpty() && s.tokens.last().kind == Token::Literal)
            s.tokens.last().text += text;
        else
            s.tokens.append({Token::Literal, text, 0});
    };
    const auto run = [&code](qsizetype at, QChar letter) {
        qsizetype n = 0;
        while (at + n < code.size() && code.at(at + n).toLower() == letter)
            ++n;
        return n;
    };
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
            // Without a closing quote the rest of the code is the text.
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            literal(code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1));
            i = end < 0 ? code.size() : end + 1;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('!')) {
            if (i + 1 < code.size())
                literal(code.at(i + 1));
            i += 2;
        } else if (c == QLatin1Char('_')) {
            literal(QStringLiteral(" ")); // the width of the next character
            i += 2;
        } else if (c == QLatin1Char('*')) {
            i += 2; // a fill to the column's width: a copied cell has none
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            const QString inside = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1);
            i = end < 0 ? code.size() : end + 1;
            const QString low = inside.toLower();
            // One of h, m or s and nothing but its repeats: "[hh]" gives ElapsedHours of width 2,
            // while "[hm]" is passed over.
            if (!low.isEmpty() && low.count(low.at(0)) == low.size()
                && QStringLiteral("hms").contains(low.at(0))) {
                const auto kind = low.at(0) == QLatin1Char('h') ? Token::ElapsedHours
                    : low.at(0) == QLatin1Char('m')             ? Token::ElapsedMinutes
                                                                : Token::ElapsedSeconds;
                s.tokens.append({kind, {}, int(low.size())});
            } else if (low.startsWith(QLatin1Char('$'))) {
                // [$¥-804]: a currency sign, then the locale as a Windows locale number.
                const qsizetype dash = inside.indexOf(QLatin1Char('-'));
                // "$¥-804" has its dash at 2, so one character is taken from 1, the "¥"; "$-804"
                // gives an empty sign and adds nothing.
                if (const QString sign = inside.mid(1, dash < 0 ? -1 : dash - 1); !sign.isEmpty())
                    literal(sign);
                if (dash >= 0) {
                    bool ok = false;
                    // The low ten bits of a Windows locale number are its language, the rest its
                    // region: 0x409 and 0x809 both leave 0x09, English, while 0x804 leaves 0x04.
                    const uint locale = inside.mid(dash + 1).toUInt(&ok, 16);
                    s.english = ok && (locale & 0x3FF) == 0x09;
                }
            } else if (!low.isEmpty() && QStringLiteral("<>=").contains(low.at(0))) {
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
            if (!s.tokens.isEmpty() && s.tokens.last().kind == Token::Second
                && run(i + 1, QLatin1Char('0')) > 0) {
                // Three decimals at most are kept, as dateShown counts no finer than thousandths,
                // but all the zeros are passed: "ss.0000" gives width 3 and moves i by 5.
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
            ++i;
        } else if (lower == QLatin1Char('e') && i + 1 < code.size()
                   && (code.at(i + 1) == QLatin1Char('+') || code.at(i + 1) == QLatin1Char('-'))) {
            // The sign is what tells an exponent from the year letter "e", which is handled
            // further down.
            s.tokens.append({Token::Exponent, {}, code.at(i + 1) == QLatin1Char('+') ? 1 : 0});
            i += 2;
        } else if (c == QLatin1Char('/')) {
            s.tokens.append({Token::Slash, {}, 0});
            ++i;
            if (i < code.size() && code.at(i) >= QLatin1Char('1') && code.at(i) <= QLatin1Char('9')) {
                // A fixed denominator, as 16 in "# ?/16"; nine digits at most keep it within an
                // int. A leading 0 is left to be read as a digit place.
                qsizetype n = 0;
                while (i + n < code.size() && code.at(i + n).isDigit() && n < 9)
                    ++n;
                s.tokens.append({Token::Denominator, {}, code.mid(i, n).toInt()});
                i += n;
            }
        } else if (startsWith(i, QLatin1String("general"))) {
            // The whole word has to be tried before single letters, or its "e" would be read as a
            // year.
            s.tokens.append({Token::General, {}, 0});
            i += 7;
        } else if (startsWith(i, QLatin1String("am/pm")) || startsWith(i, QLatin1String("a/p"))) {
            const qsizetype n = startsWith(i, QLatin1String("am/pm")) ? 5 : 3;
            // Kept as written, since dateShown splits it at the slash and shows the half that
            // applies: "a/p" gives "a" or "p".
            s.tokens.append({Token::AmPm, code.mid(i, n), 0});
            i += n;
        } else if (code.mid(i, 5) == QStringLiteral("上午/下午")) {
            s.tokens.append({Token::AmPm, code.mid(i, 5), 0});
            i += 5;
        } else if (lower == QLatin1Char('a') && run(i, QLatin1Char('a')) >= 3) {
            const qsizetype n = run(i, QLatin1Char('a'));
            s.tokens.append({Token::Weekday, QStringLiteral("zh"), int(std::min<qsizetype>(n, 4))});
            i += n;
        } else if (QStringLiteral("ymdhse").contains(lower)) {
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
        // These flags must be complete before the next loop: a date part at the section's end
        // changes what a comma at its start means.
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
        if (t.kind == Token::Month && t.width <= 2) {
            // Literal stands for "not found yet", as it is no date part. The nearest date part on
            // each side decides: in "yyyy-mm-dd hh:mm" the first mm lies between Year and Day and
            // stays a month, the second follows Hour and becomes minutes. Three letters or more
            // stay a month's name.
            Token::Kind before = Token::Literal, after = Token::Literal;
            for (qsizetype j = k - 1; j >= 0 && before == Token::Literal; --j)
                before = isDatePart(s.tokens.at(j).kind) ? s.tokens.at(j).kind : Token::Literal;
            for (qsizetype j = k + 1; j < s.tokens.size() && after == Token::Literal; ++j)
                after = isDatePart(s.tokens.at(j).kind) ? s.tokens.at(j).kind : Token::Literal;
            if (before == Token::Hour || before == Token::ElapsedHours || after == Token::Second
                || after == Token::ElapsedSeconds)
                t.kind = Token::Minute;
        } else if (t.kind == Token::Comma) {
            const bool digitBefore = k > 0 && s.tokens.at(k - 1).kind == Token::Digit;
            // In "#,##0,," the first comma has a digit place after it and turns grouping on; the
            // last two have none and add 2 to scaling, so 12345678 counts as about 12.3.
            qsizetype next = k + 1;
            while (next < s.tokens.size() && s.tokens.at(next).kind == Token::Comma)
                ++next;
            const bool digitAfter = next < s.tokens.size() && s.tokens.at(next).kind == Token::Digit;
            if (s.dateTime || !digitBefore) {
                t = {Token::Literal, QStringLiteral(","), 0};
            } else if (digitAfter) {
                s.grouping = true;
                // Emptied, not removed, so that the positions the loop works with stay right.
                t = {Token::Literal, QString(), 0};
            } else {
                s.scaling += int(next - k);
                for (qsizetype j = k; j < next; ++j)
                    s.tokens[j] = {Token::Literal, QString(), 0};
                k = next - 1;
            }
        } else if (t.kind == Token::Slash) {
            const bool digitBefore = k > 0 && s.tokens.at(k - 1).kind == Token::Digit;
            // A fraction needs a digit place directly before the slash, and one or a fixed
            // denominator directly after it; in "yyyy/m/d" the slash is plain text.
            const bool digitAfter = k + 1 < s.tokens.size()
                && (s.tokens.at(k + 1).kind == Token::Digit || s.tokens.at(k + 1).kind == Token::Denominator);
            if (s.dateTime || !digitBefore || !digitAfter)
                t = {Token::Literal, QStringLiteral("/"), 0};
        }
    }
    return s;
}

} // namespace NumberFormatCode
