#include "readers/workbook/SheetGrid.h"

#include "core/TableText.h"
#include "readers/workbook/WorkbookLimits.h"

#include <algorithm>
#include <numeric>

QString SheetGrid::tooManyRows()
{
    return QStringLiteral("超过 %1 行").arg(WorkbookLimits::Rows);
}

QString SheetGrid::tooManyCells()
{
    return QStringLiteral("超过 %1 个单元格").arg(WorkbookLimits::Cells);
}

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
        return fail(tooManyRows());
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
        return fail(tooManyCells());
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
        return fail(tooManyRows());
    auto it = m_pictures.find(row);
    if (it == m_pictures.end() || column < it->column)
        m_pictures.insert(row, {column, path});
    if (m_picturePlaces.size() < WorkbookLimits::Cells) {
        m_picturePlaces.append({row, column});
        m_picturePaths.append(path);
    }
    m_rows = std::max(m_rows, row + 1);
    if (qint64(m_rows) * (m_columns + 1) > WorkbookLimits::Cells)
        return fail(tooManyCells());
    return true;
}

void SheetGrid::noteFormulaWithoutResult(int row, int column)
{
    // Each is a cell of the sheet's part, which the part's bound already holds; a list of the
    // cells a table could hold is all that is ever told.
    if (row >= 0 && column >= 0 && m_formulasWithoutResult.size() < WorkbookLimits::Cells)
        m_formulasWithoutResult.append({row, column});
}

SheetGrid::Block SheetGrid::block() const
{
    Block block;
    block.formulasWithoutResult = m_formulasWithoutResult;
    if (m_cells.isEmpty()) {
        QList<qsizetype> order(m_picturePlaces.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) {
            const Place &p = m_picturePlaces.at(a), &q = m_picturePlaces.at(b);
            return p.row != q.row ? p.row < q.row : p.column < q.column;
        });
        for (const qsizetype i : std::as_const(order))
            block.picturesAlone.append(m_picturePaths.at(i));
        return block;
    }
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
    // The ranges are taken column by column from the top, and a cell another range has filled is
    // not filled again: however the ranges overlap, no cell of the block is written twice.
    QList<Merge> merges = m_merges;
    std::sort(merges.begin(), merges.end(), [](const Merge &a, const Merge &b) {
        return a.firstColumn != b.firstColumn ? a.firstColumn < b.firstColumn : a.firstRow < b.firstRow;
    });
    int column = -1, filledTo = -1; // the rows of `column` filled so far
    for (const Merge &m : std::as_const(merges)) {
        if (m.firstRow >= rows || m.firstColumn >= columns)
            continue;
        if (m.firstColumn != column) {
            column = m.firstColumn;
            filledTo = -1;
        }
        const QString text = m_cells.value(key(m.firstRow, m.firstColumn));
        const int last = std::min(m.lastRow, rows - 1);
        for (int r = std::max(m.firstRow + 1, filledTo + 1); r <= last; ++r)
            block.rows[r][m.firstColumn] = text;
        filledTo = std::max(filledTo, last);
    }
    bool anyPicture = false;
    for (auto it = m_pictures.cbegin(); it != m_pictures.cend(); ++it)
        anyPicture = anyPicture || it.key() > 0;
    if (!anyPicture)
        return block;
    column = int(block.rows.first().indexOf(QStringLiteral("图片名全称")));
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
