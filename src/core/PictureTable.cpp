/*
 * Holds the picture list as columns, rows of texts and notes on cells, and reports each change
 * through Qt's model signals so that views follow. Every row is kept exactly as long as the column
 * list: whole rows pass through fitted(), and adding or deleting a column changes every row with
 * it. Reads outside the table give empty values and writes there do nothing. Loading a list goes
 * from importBlock to setTable, which replaces everything in one reset.
 */
#include "core/PictureTable.h"

#include <QItemSelectionModel>

// The table is both the model and the parent of the selection model, so the selection model is
// deleted with it.
PictureTable::PictureTable(QObject *parent)
    : QAbstractTableModel(parent)
    , m_selection(new QItemSelectionModel(this, this))
{}

int PictureTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PictureTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString PictureTable::cellText(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return QString();
    // Checking the column against m_columns is enough, because no row is shorter than the column
    // list.
    return m_rows.at(row).at(column);
}

QString PictureTable::columnTitle(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).title : QString();
}

QStringList PictureTable::columnTitles() const
{
    QStringList titles;
    for (const Column &column : m_columns)
        titles << column.title;
    return titles;
}

int PictureTable::columnWidth(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).width : 0;
}

Qt::Alignment PictureTable::columnAlignment(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).alignment
                                                    : Qt::Alignment(Qt::AlignLeft);
}

int PictureTable::selectedRow() const
{
    const QModelIndexList selected = m_selection->selectedIndexes();
    if (selected.isEmpty())
        return -1;
    // The selection lists its cells in no promised row order, so the topmost row is searched for.
    int row = selected.first().row();
    for (const QModelIndex &index : selected)
        row = std::min(row, index.row());
    return row;
}

void PictureTable::selectRow(int row)
{
    if (row < 0 || row >= m_rows.size() || m_columns.isEmpty()) {
        m_selection->clear();
        return;
    }
    const QModelIndex first = index(row, 0);
    // Moves the current cell as well as the selection, and the Rows flag widens the selection to
    // the whole row.
    m_selection->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void PictureTable::clearRows()
{
    // Without rows the range below would run from 0 to -1, which Qt does not accept.
    if (m_rows.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, int(m_rows.size()) - 1);
    m_rows.clear();
    m_notes.clear();
    endRemoveRows();
}

void PictureTable::addColumn(const QString &title, int width, Qt::Alignment alignment)
{
    const int at = int(m_columns.size());
    beginInsertColumns(QModelIndex(), at, at);
    m_columns.append({title, width, alignment});
    // The rows grow between the begin and end calls, so no view is told of a column whose cells do
    // not exist yet.
    for (QStringList &row : m_rows)
        row.append(QString());
    endInsertColumns();
}

int PictureTable::appendRow()
{
    const int at = int(m_rows.size());
    beginInsertRows(QModelIndex(), at, at);
    m_rows.append(fitted({}));
    endInsertRows();
    return at;
}

void PictureTable::setCellText(int row, int column, const QString &text)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return;
    m_rows[row][column] = text;
    // The note goes before the signal, so that whoever reacts to the change no longer finds it.
    m_notes.removeIf([&](const CellNote &note) { return note.row == row && note.column == column; });
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
}

void PictureTable::deleteRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    // The deleted row's own notes must go first: after the shift below, notes of the next row
    // carry the same number. When row 3 is deleted, a note on row 5 moves to row 4 and one on row
    // 2 stays.
    m_notes.removeIf([&](const CellNote &note) { return note.row == row; });
    for (CellNote &note : m_notes)
        note.row -= note.row > row ? 1 : 0;
    endRemoveRows();
}

void PictureTable::deleteColumn(int column)
{
    if (column < 0 || column >= m_columns.size())
        return;
    beginRemoveColumns(QModelIndex(), column, column);
    m_columns.removeAt(column);
    for (QStringList &row : m_rows)
        row.removeAt(column);
    m_notes.removeIf([&](const CellNote &note) { return note.column == column; });
    for (CellNote &note : m_notes)
        note.column -= note.column > column ? 1 : 0;
    endRemoveColumns();
}

void PictureTable::setColumnTitle(int column, const QString &title)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void PictureTable::resetStandardColumns()
{
    // setTable leaves the folder alone, so it is cleared here.
    m_pathFolder.clear(); // a new list
    setTable({{QStringLiteral("序号"), 60, Qt::AlignRight},
              {QStringLiteral("图片名全称"), 220, Qt::AlignLeft},
              {QStringLiteral("图片类别"), 90, Qt::AlignLeft},
              {QStringLiteral("图片说明"), 100, Qt::AlignLeft}},
             {});
}

void PictureTable::deleteBlankColumns()
{
    // Text below row 20 does not save a column, and in a table without rows every column counts as
    // blank and is deleted.
    const int decidingRows = std::min(int(m_rows.size()), 20);
    // Going backwards, a deletion only shifts columns that were already looked at.
    for (int column = int(m_columns.size()) - 1; column >= 0; --column) {
        bool blank = true;
        for (int row = 0; row < decidingRows && blank; ++row)
            blank = m_rows.at(row).at(column).isEmpty();
        if (blank)
            deleteColumn(column);
    }
}

void PictureTable::appendRows(const QList<QStringList> &rows)
{
    // An empty list would announce a range that ends before it starts.
    if (rows.isEmpty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    m_rows.reserve(m_rows.size() + rows.size());
    for (const QStringList &row : rows)
        m_rows.append(fitted(row));
    endInsertRows();
}

void PictureTable::setTable(const QList<Column> &columns, const QList<QStringList> &rows)
{
    beginResetModel();
    // The columns must be in place before the rows, since fitted() measures each row against them.
    m_columns = columns;
    m_rows.clear();
    m_notes.clear();
    m_rows.reserve(rows.size());
    for (const QStringList &row : rows)
        m_rows.append(fitted(row));
    endResetModel();
}

void PictureTable::importBlock(const QList<QStringList> &block, const QString &pathFolder)
{
    // Set before the reset, so that whoever reacts to the new table already reads the new folder.
    m_pathFolder = pathFolder;
    const QStringList titles = block.value(0);
    QList<Column> columns;
    // An empty block still gives one untitled column, so columns[0] below always exists. Cells
    // beyond the title row's length are cut off by setTable.
    for (qsizetype k = 0; k < std::max<qsizetype>(1, titles.size()); ++k)
        columns.append({titles.value(k)});
    if (!m_columns.isEmpty()) {
        columns[0].width = m_columns.constLast().width;
        columns[0].alignment = m_columns.constLast().alignment;
    }
    // This drops all notes, so notes on an imported table have to be set after the import.
    setTable(columns, block.mid(1));
}

QStringList PictureTable::fitted(const QStringList &row) const
{
    // With four columns, a row of six texts loses its last two and a row of two gains two empty
    // ones.
    QStringList cells = row.mid(0, m_columns.size());
    while (cells.size() < m_columns.size())
        cells.append(QString());
    return cells;
}

QVariant PictureTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return int(columnAlignment(index.column()) | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant PictureTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers are left to Qt, which numbers the rows from 1.
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return columnTitle(section);
    case Qt::TextAlignmentRole:
        return int(columnAlignment(section) | Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::ItemFlags PictureTable::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells are not editable through views; their text changes through setCellText and the other
    // operations.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
