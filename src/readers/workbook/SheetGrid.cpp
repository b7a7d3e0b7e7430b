#include "readers/workbook/SheetGrid.h"

#include "core/TableText.h"
#include "readers/workbook/WorkbookLimits.h"

#include <QDate>
#include <QTime>

#include <cmath>

bool SheetGrid::fail(const QString &fault)
{
    if (m_fault.isEmpty())
        m_fault = fault;
    return false;
}

bool SheetGrid::setCell(int row, int column, const QString &given)
{
    const QString text = TableText::trimmedCell(given);
    if (text.isEmpty() || !m_fault.isEmpty())
        return m_fault.isEmpty();
    if (row < 0 || row >= WorkbookLimits::Rows)
        return fail(QStringLiteral("超过 %1 行").arg(WorkbookLimits::Rows));
    if (column < 0 || column >= WorkbookLimits::Columns)
        return fail(QStringLiteral("超过 %1 列").arg(WorkbookLimits::Columns));
    if (text.size() > WorkbookLimits::CellCharacters)
        return fail(QStringLiteral("有单元格的文字超过 %1 个字").arg(WorkbookLimits::CellCharacters));
    m_characters += text.size();
    if (m_characters > WorkbookLimits::TextCharacters)
        return fail(QStringLiteral("文字总共超过 %1 个字").arg(WorkbookLimits::TextCharacters));
    m_rows = std::max(m_rows, row + 1);
    m_columns = std::max(m_columns, column + 1);
    if (qint64(m_rows) * m_columns > WorkbookLimits::Cells)
        return fail(QStringLiteral("超过 %1 个单元格").arg(WorkbookLimits::Cells));
    m_cells.insert(key(row, column), text);
    return true;
}

bool SheetGrid::addMerge(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    if (!m_fault.isEmpty())
        return false;
    if (m_merges.size() >= WorkbookLimits::Merges)
        return fail(QStringLiteral("合并单元格超过 %1 处").arg(WorkbookLimits::Merges));
    if (firstRow < 0 || firstColumn < 0 || lastRow < firstRow || lastColumn < firstColumn)
        return true; // no range: nothing to give
    m_merges.append({firstRow, firstColumn, lastRow, lastColumn});
    return true;
}

bool SheetGrid::setPicture(int row, int column, const QString &path)
{
    if (!m_fault.isEmpty())
        return false;
    if (row < 0 || row >= WorkbookLimits::Rows)
        return fail(QStringLiteral("超过 %1 行").arg(WorkbookLimits::Rows));
    auto it = m_pictures.find(row);
    if (it == m_pictures.end() || column < it->column)
        m_pictures.insert(row, {column, path});
    m_rows = std::max(m_rows, row + 1);
    if (qint64(m_rows) * (m_columns + 1) > WorkbookLimits::Cells)
        return fail(QStringLiteral("超过 %1 个单元格").arg(WorkbookLimits::Cells));
    return true;
}

SheetGrid::Block SheetGrid::block() const
{
    Block block;
    if (m_rows == 0)
        return block;
    const int rows = m_rows;
    int columns = std::max(1, m_columns);
    block.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        cells.reserve(columns);
        for (int c = 0; c < columns; ++c)
            cells.append(m_cells.value(key(r, c)));
        block.rows.append(cells);
    }
    // A merged range's text goes to every row it spans, within the rows and columns that hold
    // something of their own: a class spanning its students' rows, not the sheet's empty end.
    for (const Merge &m : m_merges) {
        if (m.firstRow >= rows || m.firstColumn >= columns)
            continue;
        const QString text = m_cells.value(key(m.firstRow, m.firstColumn));
        for (int r = m.firstRow + 1; r <= std::min(m.lastRow, rows - 1); ++r)
            block.rows[r][m.firstColumn] = text;
    }
    bool anyPicture = false;
    for (auto it = m_pictures.cbegin(); it != m_pictures.cend(); ++it)
        anyPicture = anyPicture || it.key() > 0;
    if (!anyPicture)
        return block;
    int column = int(block.rows.first().indexOf(QStringLiteral("图片名全称")));
    if (column < 0) {
        column = block.rows.first().size();
        for (int r = 0; r < rows; ++r)
            block.rows[r].append(r == 0 ? QStringLiteral("图片名全称") : QString());
    }
    for (auto it = m_pictures.cbegin(); it != m_pictures.cend(); ++it) {
        if (it.key() == 0)
            continue;
        block.rows[it.key()][column] = it->path;
        ++block.pictures;
    }
    block.pictureColumn = column;
    return block;
}

namespace CellText {

QString number(double value)
{
    if (!std::isfinite(value))
        return QString();
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    QString text = QString::number(value, 'g', 15);
    return text;
}

QString padded(double value, int width)
{
    if (value != std::floor(value) || std::abs(value) >= 1e15)
        return number(value);
    const qint64 whole = qint64(value);
    const QString digits = QString::number(std::abs(whole)).rightJustified(width, QLatin1Char('0'));
    return whole < 0 ? QLatin1Char('-') + digits : digits;
}

QString date(double serial, bool from1904, bool withDate, bool withTime, bool withSeconds)
{
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) // 9999-12-31 is the last day
        return QString();
    qint64 day = qint64(std::floor(serial));
    qint64 seconds = std::llround((serial - double(day)) * 86400.0);
    if (seconds >= 86400) {
        ++day;
        seconds -= 86400;
    }
    QString text;
    if (withDate) {
        if (!from1904 && day == 60) {
            text = QStringLiteral("1900-02-29");
        } else {
            const QDate epoch = from1904 ? QDate(1904, 1, 1)
                : day < 60               ? QDate(1899, 12, 31)
                                         : QDate(1899, 12, 30);
            text = epoch.addDays(day).toString(QStringLiteral("yyyy-MM-dd"));
        }
    }
    if (withTime) {
        const QTime time = QTime(0, 0).addSecs(int(seconds));
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += time.toString(withSeconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
    }
    return text;
}

Format ofCode(const QString &code)
{
    // The format is read past its quoted text, escaped characters and bracketed parts (colours,
    // conditions, locales; "[h]" and the like are elapsed time); only the first section (positive
    // numbers) counts.
    QString plain;
    bool elapsed = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char(';'))
            break;
        if (c == QLatin1Char('"')) {
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            i = end < 0 ? code.size() : end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            const QString inside = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1).toLower();
            if (!inside.isEmpty() && inside.count(inside.at(0)) == inside.size()
                && QStringLiteral("hms").contains(inside.at(0)))
                elapsed = true;
            i = end < 0 ? code.size() : end;
        } else {
            plain += c.toLower();
        }
    }
    Format format;
    const bool hasDate = plain.contains(QLatin1Char('y')) || plain.contains(QLatin1Char('d'))
        || plain.contains(QLatin1Char('e'))
        || (plain.contains(QLatin1Char('m')) && !plain.contains(QLatin1Char('h'))
            && !plain.contains(QLatin1Char('s')));
    const bool hasTime = elapsed || plain.contains(QLatin1Char('h')) || plain.contains(QLatin1Char('s'));
    format.seconds = plain.contains(QLatin1Char('s'));
    if (hasDate && hasTime)
        format.kind = Format::DateTime;
    else if (hasDate)
        format.kind = Format::Date;
    else if (hasTime)
        format.kind = Format::Time;
    else if (!plain.isEmpty() && plain.count(QLatin1Char('0')) == plain.size() && plain.size() > 1) {
        format.kind = Format::Padded;
        format.width = int(plain.size());
    }
    return format;
}

Format ofBuiltIn(int id)
{
    Format format;
    switch (id) {
    case 14:
    case 15:
    case 16:
    case 17:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 36:
    case 50:
    case 51:
    case 52:
    case 53:
    case 54:
    case 55:
    case 56:
    case 57:
    case 58:
        format.kind = Format::Date;
        break;
    case 18:
    case 20:
    case 32:
        format.kind = Format::Time;
        break;
    case 19:
    case 21:
    case 33:
    case 34:
    case 35:
    case 45:
    case 46:
    case 47:
        format.kind = Format::Time;
        format.seconds = true;
        break;
    case 22:
        format.kind = Format::DateTime;
        break;
    default:
        break;
    }
    return format;
}

QString shown(double value, const Format &format, bool from1904)
{
    QString text;
    switch (format.kind) {
    case Format::Number:
        return number(value);
    case Format::Padded:
        return padded(value, format.width);
    case Format::Date:
        text = date(value, from1904, true, false, false);
        break;
    case Format::Time:
        text = date(value, from1904, false, true, format.seconds);
        break;
    case Format::DateTime:
        text = date(value, from1904, true, true, format.seconds);
        break;
    }
    return text.isEmpty() ? number(value) : text;
}

} // namespace CellText
