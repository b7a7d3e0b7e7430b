#include "core/TableText.h"

#include "core/GbkText.h"

#include <QStringDecoder>

#include <optional>

namespace {

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '\v' || u == '\f';
}

QString trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin).toString();
}

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

QStringView firstLine(const QString &text)
{
    qsizetype end = 0;
    while (end < text.size() && !isLineEnd(text.at(end)))
        ++end;
    return QStringView(text).first(end);
}

bool hasBlankEnd(QStringView text)
{
    return !text.isEmpty() && (isBlank(text.front()) || isBlank(text.back()));
}

// Gives what double quotes around the whole of `raw` hold (doubled quotes standing for one), or
// none when `raw` is not so quoted.
std::optional<QString> unquoted(QStringView raw)
{
    if (raw.size() < 2 || raw.front() != QLatin1Char('"') || raw.back() != QLatin1Char('"'))
        return std::nullopt;
    const QStringView inside = raw.sliced(1, raw.size() - 2);
    QString held;
    for (qsizetype i = 0; i < inside.size(); ++i) {
        if (inside.at(i) != QLatin1Char('"'))
            held += inside.at(i);
        else if (i + 1 < inside.size() && inside.at(i + 1) == QLatin1Char('"'))
            held += inside.at(i++);
        else
            return std::nullopt;
    }
    return held;
}

// Tells whether a tabbed cell is written in quotes: when reading it as it stands would change it
// (white space at its ends), or when it looks like such a quoted cell itself.
bool needsQuotes(QStringView cell)
{
    if (hasBlankEnd(cell))
        return true;
    const std::optional<QString> held = unquoted(cell);
    return held && needsQuotes(*held);
}

// Gives a tabbed cell: trimmed, unless it is a cell write() put in quotes.
QString tabbedCell(QStringView raw)
{
    if (const std::optional<QString> held = unquoted(raw); held && needsQuotes(*held))
        return *held;
    return trimmed(raw);
}

// Cuts the text at tabs only.
QList<QStringList> parseTabbed(const QString &text)
{
    QList<QStringList> rows;
    QStringList cells;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool atEnd = i == text.size();
        if (!atEnd && text.at(i) != QLatin1Char('\t') && !isLineEnd(text.at(i)))
            continue;
        if (atEnd && start == i && cells.isEmpty())
            break; // the text ended with a line end: no further row
        cells.append(tabbedCell(QStringView(text).sliced(start, i - start)));
        if (atEnd || isLineEnd(text.at(i))) {
            rows.append(cells);
            cells.clear();
            if (!atEnd && text.at(i) == QLatin1Char('\r') && i + 1 < text.size()
                && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        }
        start = i + 1;
    }
    return rows;
}

// Reads comma-separated values: a field that begins with a double quote (after white space) runs
// to the closing quote, "" standing for one quote; commas and line breaks inside it are text.
// Text after the closing quote is kept too, without its white space.
QList<QStringList> parseCommaSeparated(const QString &text)
{
    QList<QStringList> rows;
    QStringList cells;
    QString field;  // unquoted text, or the text after a closing quote
    QString quoted; // the content between the quotes
    bool isQuoted = false;
    bool inQuotes = false;
    bool pending = false; // something of a row has been read since the last line end

    auto endField = [&] {
        cells.append(isQuoted ? quoted + trimmed(field) : trimmed(field));
        field.clear();
        quoted.clear();
        isQuoted = false;
    };
    auto endRow = [&] {
        endField();
        rows.append(cells);
        cells.clear();
        pending = false;
    };

    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c != QLatin1Char('"')) {
                quoted += c;
            } else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                quoted += c;
                ++i;
            } else {
                inQuotes = false;
            }
            continue;
        }
        if (c == QLatin1Char('"') && !isQuoted && trimmed(field).isEmpty()) {
            isQuoted = inQuotes = pending = true;
            field.clear();
        } else if (c == QLatin1Char(',')) {
            endField();
            pending = true;
        } else if (isLineEnd(c)) {
            endRow();
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            field += c;
            pending = true;
        }
    }
    if (pending)
        endRow();
    return rows;
}

QString oneLine(QString cell)
{
    // Replaced first, as a pair, or CR LF would become two spaces.
    cell.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : cell) {
        if (c == QLatin1Char('\t') || isLineEnd(c))
            c = QLatin1Char(' ');
    }
    return cell;
}

} // namespace

namespace TableText {

QString trimmedCell(QStringView text)
{
    return trimmed(text);
}

QList<QStringList> parse(const QString &text)
{
    QList<QStringList> rows = firstLine(text).contains(QLatin1Char('\t')) ? parseTabbed(text)
                                                                          : parseCommaSeparated(text);
    if (rows.isEmpty())
        return {QStringList{QString()}};
    const qsizetype columns = rows.first().size();
    for (QStringList &row : rows) {
        if (row.size() > columns)
            row.resize(columns);
        while (row.size() < columns)
            row.append(QString());
    }
    return rows;
}

QString write(const QStringList &titles, const QList<QStringList> &rows)
{
    const qsizetype columns = titles.size();
    // A cell with white space at its ends is quoted, or reading would trim it; so is, in a table
    // of one column, a cell with a comma or a quote (it is read as comma-separated) and an empty
    // last row (a line end at the very end adds no row).
    auto line = [columns](const QStringList &cells, bool last) {
        QStringList out;
        for (qsizetype k = 0; k < columns; ++k) {
            QString cell = oneLine(cells.value(k));
            if ((columns > 1 && needsQuotes(cell)) || (columns == 1 && hasBlankEnd(cell))
                || (columns == 1
                    && (cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"'))
                        || (last && cell.isEmpty())))) {
                cell.replace(QLatin1String("\""), QLatin1String("\"\""));
                cell = QLatin1Char('"') + cell + QLatin1Char('"');
            }
            out.append(cell);
        }
        return out.join(QLatin1Char('\t'));
    };

    QStringList lines{line(titles, false)};
    if (rows.isEmpty())
        lines.append(line(QStringList(), false));
    for (qsizetype r = 0; r < rows.size(); ++r)
        lines.append(line(rows.at(r), r == rows.size() - 1));
    return lines.join(QLatin1Char('\n'));
}

QString decodeBytes(const QByteArray &bytes)
{
    if (const auto marked = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*marked); // drops the byte order mark
        return decoder.decode(bytes);
    }
    // Without a mark, UTF-16 shows itself by its zero bytes: text of UTF-8 or GBK has none, and
    // UTF-16 has one in every character of Latin letters, digits, separators and line ends, all
    // at even places (big-endian) or all at odd ones (little-endian).
    qsizetype evenZeros = 0, oddZeros = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes.at(i) == '\0')
            ++(i % 2 == 0 ? evenZeros : oddZeros);
    if (bytes.size() % 2 == 0 && (evenZeros == 0) != (oddZeros == 0)) {
        QStringDecoder utf16(evenZeros == 0 ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                             QStringConverter::Flag::Stateless);
        const QString text = utf16.decode(bytes);
        if (!utf16.hasError())
            return text;
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return GbkText::decode(bytes);
}

} // namespace TableText
