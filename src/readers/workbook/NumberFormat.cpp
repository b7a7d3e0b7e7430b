#include "readers/workbook/NumberFormatCode.h"

#include <QDate>

#include <cmath>

namespace {

// A format code longer than this is no spreadsheet's: Excel's own limit. It is shown as General
// rather than read, so that no cell costs more than a short code to render.
constexpr qsizetype LongestCode = 255;
// Decimal places beyond these are no spreadsheet's either.
constexpr int MostDecimals = 30;

using NumberFormatCode::Token;
using Section = NumberFormat::Section;

// Fills digit placeholders with the digits of a whole number ("" for none), right to left: each
// "0" shows a digit or a zero, "#" a digit or nothing, "?" a digit or a space; the leftmost takes
// the digits left over. With grouping, a comma goes between every three digits.
QList<QString> wholeDigits(const QList<const Token *> &places, const QString &digits, bool grouping)
{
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
    if (grouping && !out.isEmpty()) {
        // The digits shown, grouped as one run: a grouped format has no text between them.
        const QString run = out.join(QString());
        QString grouped;
        int count = 0;
        for (qsizetype k = run.size() - 1; k >= 0; --k) {
            if (run.at(k).isDigit()) {
                if (count > 0 && count % 3 == 0)
                    grouped.prepend(QLatin1Char(','));
                ++count;
            }
            grouped.prepend(run.at(k));
        }
        for (QString &slot : out)
            slot.clear();
        out.first() = grouped;
    }
    return out;
}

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
    qint64 p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double x = value;
    for (int step = 0; step < 64; ++step) {
        const double whole = std::floor(x);
        if (whole > double(largest))
            break;
        const qint64 a = qint64(whole);
        const qint64 q2 = q0 + a * q1;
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
    double v = value * std::pow(100.0, s.percent) / std::pow(1000.0, s.scaling);
    const QList<Token> &tokens = s.tokens;
    qsizetype point = -1, exponent = -1, slash = -1;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        if (tokens.at(k).kind == Token::Point && point < 0 && exponent < 0)
            point = k;
        else if (tokens.at(k).kind == Token::Exponent && exponent < 0)
            exponent = k;
        else if (tokens.at(k).kind == Token::Slash && slash < 0)
            slash = k;
    }
    // A number scaled past any double, or a fraction's whole part beyond the 15 digits a
    // spreadsheet keeps, is shown as the number it is: no whole count could hold its parts.
    if (!std::isfinite(v) || (slash >= 0 && v >= 1e15))
        return CellText::number(value);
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
    const qsizetype places = std::min<qsizetype>(decimals.size(), MostDecimals);

    // What each digit placeholder shows, by its place in the section.
    QHash<const Token *, QString> shown;
    qint64 exponentValue = 0;
    qint64 fractionTop = 0, fractionBottom = 1;
    bool fractionShown = false;
    if (slash >= 0) {
        qint64 largest = 1;
        for (qsizetype k = 0; k < denominator.size() && largest < 100000000; ++k)
            largest *= 10;
        largest -= 1;
        qint64 fixed = 0;
        for (const Token &t : tokens)
            if (t.kind == Token::Denominator)
                fixed = t.width;
        double integral = whole.isEmpty() ? 0.0 : std::floor(v);
        const double rest = v - integral;
        if (fixed > 0) {
            fractionTop = std::llround(rest * double(fixed));
            fractionBottom = fixed;
        } else {
            nearestFraction(rest, std::max<qint64>(1, largest), &fractionTop, &fractionBottom);
        }
        if (!whole.isEmpty() && fractionTop == fractionBottom) {
            integral += 1;
            fractionTop = 0;
        }
        if (whole.isEmpty() && fixed == 0 && std::floor(v) > 0) {
            // An improper fraction: the whole part goes into the numerator.
            nearestFraction(v - std::floor(v), std::max<qint64>(1, largest), &fractionTop, &fractionBottom);
            fractionTop += qint64(std::floor(v)) * fractionBottom;
        }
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
        const qsizetype wholeCount = std::max<qsizetype>(1, whole.size());
        bool engineering = false;
        for (const Token *t : whole)
            engineering = engineering || t->text == QLatin1String("#");
        engineering = engineering && wholeCount > 1;
        if (exponent >= 0 && v != 0) {
            const qint64 magnitude = qint64(std::floor(std::log10(v)));
            exponentValue = engineering
                ? qint64(std::floor(double(magnitude) / double(wholeCount))) * wholeCount
                : magnitude - (wholeCount - 1);
            v = v / std::pow(10.0, double(exponentValue));
        }
        QString fixed = QString::number(v, 'f', int(places));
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
        case Token::Point:
            text += QLatin1Char('.');
            break;
        case Token::Percent:
            text += QLatin1Char('%');
            break;
        case Token::Exponent:
            text += QLatin1Char('E');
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

NumberFormat NumberFormat::ofCode(const QString &code)
{
    NumberFormat format;
    if (code.size() > LongestCode)
        return format;
    auto sections = std::make_shared<QList<Section>>();
    qsizetype i = 0;
    while (i < code.size() && sections->size() < 4)
        sections->append(NumberFormatCode::readSection(code, i));
    if (code.endsWith(QLatin1Char(';')) && sections->size() < 4)
        sections->append(Section{}); // "0;-0;" shows zero as nothing
    // A single section of General (in any letter case) is the plain number.
    if (sections->size() == 1 && sections->first().tokens.size() == 1
        && sections->first().tokens.first().kind == Token::General)
        return format;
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
    while (numeric < std::min<qsizetype>(all.size(), 3) && !holdsText(all.at(numeric)))
        ++numeric;
    qsizetype chosen = 0;
    bool anyCondition = false;
    for (qsizetype k = 0; k < numeric; ++k)
        anyCondition = anyCondition || !all.at(k).condition.isEmpty();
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
    if (section.dateTime) {
        const QString text = NumberFormatCode::dateShown(section, value, from1904);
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
    if (value < 0 && chosen == 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

namespace CellText {

QString number(double value)
{
    if (!std::isfinite(value))
        return QString();
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

} // namespace CellText
