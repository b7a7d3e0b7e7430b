/*
 * Drives PictureTable, an item model of titled columns and text cells, through its public
 * operations and reads the result back. Rows and columns are counted from 0; reads outside the
 * table give an empty string, and writes or deletions outside it change nothing. The tests also
 * hold down what travels with a cell: text and notes must follow when an earlier row or column
 * goes. Signal spies check that bulk changes reach a view as one signal.
 */
#include "core/PictureTable.h"

#include "common/TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A table with the given titles and rows, through the table's own operations.
void fill(PictureTable &table, const QStringList &titles, const QList<QStringList> &rows)
{
    // Columns come first, because text set in a column that does not exist yet is ignored.
    for (const QString &title : titles)
        table.addColumn(title);
    for (const QStringList &cells : rows) {
        const int row = table.appendRow();
        for (int column = 0; column < cells.size(); ++column)
            table.setCellText(row, column, cells.at(column));
    }
}

// Reads the titles back in column order, so one comparison covers both the number of columns and
// their order.
QStringList titles(const PictureTable &table)
{
    QStringList result;
    for (int column = 0; column < table.columnCount(); ++column)
        result << table.columnTitle(column);
    return result;
}

} // namespace

class PictureTableTest : public QObject {
    Q_OBJECT
private slots:
    void standardColumns()
    {
        PictureTable table;
        // The table starts with a foreign column and a row, so the test shows that both are
        // cleared and not added to.
        fill(table, {QStringLiteral("旧")}, {{QStringLiteral("x")}});
        table.resetStandardColumns();
        QCOMPARE(table.rowCount(), 0);
        QCOMPARE(titles(table),
                 (QStringList{QStringLiteral("序号"), QStringLiteral("图片名全称"),
                              QStringLiteral("图片类别"), QStringLiteral("图片说明")}));
        const int widths[] = {60, 220, 90, 100};
        for (int column = 0; column < 4; ++column)
            QCOMPARE(table.columnWidth(column), widths[column]);
        QCOMPARE(table.columnAlignment(0), Qt::Alignment(Qt::AlignRight));
        QCOMPARE(table.columnAlignment(3), Qt::Alignment(Qt::AlignLeft));
        QCOMPARE(table.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("序号"));
        // With no rows, index(0, 0) is an invalid index, and data must answer it with a null
        // variant.
        QVERIFY(table.data(table.index(0, 0), Qt::TextAlignmentRole).isNull()); // no such row
    }

    void cellsAndBounds()
    {
        PictureTable table;
        table.addColumn();
        QCOMPARE(table.columnTitle(0), QString());
        // 50 wide and left-aligned are the defaults of a column added without arguments.
        QCOMPARE(table.columnWidth(0), 50);
        QCOMPARE(table.columnAlignment(0), Qt::Alignment(Qt::AlignLeft));
        table.addColumn(QStringLiteral("B"), 80, Qt::AlignHCenter);
        QCOMPARE(table.appendRow(), 0);
        QCOMPARE(table.appendRow(), 1);
        table.setCellText(1, 1, QStringLiteral("张三"));
        QCOMPARE(table.cellText(1, 1), QStringLiteral("张三"));
        QCOMPARE(table.cellText(0, 0), QString());
        QCOMPARE(table.cellText(1, 2), QString()); // beyond the last column
        QCOMPARE(table.cellText(2, 0), QString()); // beyond the last row
        QCOMPARE(table.cellText(-1, 0), QString());
        // The write must not make the table grow; the row count further down is still 2.
        table.setCellText(5, 5, QStringLiteral("lost")); // outside: ignored
        table.addColumn(QStringLiteral("C"));
        QCOMPARE(table.cellText(1, 2), QString()); // a new column gives every row an empty cell
        table.deleteRow(7);
        table.deleteRow(-1);
        QCOMPARE(table.rowCount(), 2);
        table.setColumnTitle(0, QStringLiteral("A"));
        QCOMPARE(table.columnTitle(0), QStringLiteral("A"));
        // The cells have to move with the titles: 张三 was in column 1 and is read from column 0
        // afterwards.
        table.deleteColumn(0);
        QCOMPARE(table.cellText(1, 0), QStringLiteral("张三"));
        // Clears the rows but keeps the columns, unlike resetStandardColumns, which replaces both.
        table.clearRows();
        QCOMPARE(table.rowCount(), 0);
        QCOMPARE(titles(table), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    }

    void selection()
    {
        PictureTable table;
        fill(table, {QStringLiteral("A")}, {{QStringLiteral("1")}, {QStringLiteral("2")}});
        QCOMPARE(table.selectedRow(), -1);
        table.selectRow(1);
        QCOMPARE(table.selectedRow(), 1);
        // Row 1 is the one that goes, so the text left in row 0 must be "1".
        table.deleteRow(table.selectedRow());
        QCOMPARE(table.rowCount(), 1);
        QCOMPARE(table.cellText(0, 0), QStringLiteral("1"));
        table.selectRow(-1);
        QCOMPARE(table.selectedRow(), -1);
        // selectedRow gives -1 here, and deleteRow takes that as a row outside the table. The
        // caller therefore needs no check of its own.
        table.deleteRow(table.selectedRow()); // no row selected: nothing changes
        QCOMPARE(table.rowCount(), 1);
    }

    void deleteBlankColumns_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("filledRow"); // the only row where column "C" holds text; -1 none
        QTest::addColumn<QStringList>("remaining");
        const QStringList all{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                              QStringLiteral("D")};
        const QStringList withoutC{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D")};
        // Without rows no column holds text, so A, B and D count as blank too.
        QTest::newRow("no rows: every column goes") << 0 << -1 << QStringList();
        QTest::newRow("blank column in the middle") << 5 << -1 << withoutC;
        // Index 19 is the 20th row, the last one looked at. Index 24 in the next case lies beyond
        // it, so column C is deleted although it holds text there.
        QTest::newRow("text in the 20th row keeps it") << 30 << 19 << all;
        QTest::newRow("text only in row 25 does not count") << 30 << 24 << withoutC;
        QTest::newRow("text in the last of few rows") << 3 << 2 << all;
    }
    void deleteBlankColumns()
    {
        QFETCH(int, rows);
        QFETCH(int, filledRow);
        QFETCH(QStringList, remaining);
        PictureTable table;
        QList<QStringList> cells;
        // A, B and D hold text in each row, so C is the one column whose fate depends on
        // filledRow.
        for (int row = 0; row < rows; ++row)
            cells.append({QString::number(row + 1), QStringLiteral("b"),
                          row == filledRow ? QStringLiteral("c") : QString(), QStringLiteral("d")});
        fill(table, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")},
             cells);
        table.deleteBlankColumns();
        QCOMPARE(titles(table), remaining);
        // The last column left must still hold its own text in the last row, which fails if titles
        // are removed without their cells. With no columns left there is no cell to read.
        if (!remaining.isEmpty())
            QCOMPARE(table.cellText(rows - 1, remaining.size() - 1), QStringLiteral("d"));
    }

    void manyRowsArriveInOneSignal()
    {
        PictureTable table;
        table.resetStandardColumns();
        // The spy is made after the columns are set up, so it counts just the signals of
        // appendRows.
        QSignalSpy inserted(&table, &QAbstractItemModel::rowsInserted);
        QList<QStringList> rows;
        for (int i = 0; i < 5000; ++i)
            rows.append({QString::number(i + 1), QStringLiteral("/p/%1.jpg").arg(i)});
        // One insertion for the whole list spares an attached view 5000 separate updates.
        table.appendRows(rows);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(table.rowCount(), 5000);
        QCOMPARE(table.cellText(4999, 1), QStringLiteral("/p/4999.jpg"));
        QCOMPARE(table.cellText(4999, 3), QString()); // short rows are padded

        QSignalSpy reset(&table, &QAbstractItemModel::modelReset);
        // Columns and rows are both replaced, so a model reset is expected. The row brings two
        // cells for one column, and the second is dropped.
        table.setTable({{QStringLiteral("甲"), 50, Qt::AlignLeft}},
                       {{QStringLiteral("1"), QStringLiteral("cut")}});
        QCOMPARE(reset.count(), 1);
        QCOMPARE(table.columnCount(), 1);
        QCOMPARE(table.cellText(0, 1), QString()); // long rows are cut
    }

    // A cell's note goes with the cell: a deleted row or column before it moves it, its own
    // change or deletion takes it away, a new table has none.
    void notesGoWithTheirCells()
    {
        PictureTable table;
        table.importBlock({{"a", "b", "c"}, {"1", "", ""}, {"2", "", ""}, {"3", "", ""}});
        // A note is row, column and text. The three lie on a diagonal, so that the deletions below
        // remove one note and move the others by different routes.
        table.setCellNotes({{0, 2, "甲"}, {1, 1, "乙"}, {2, 2, "丙"}});
        // 甲 goes with row 0, while 乙 moves from row 1 to 0 and 丙 from row 2 to 1. Deleting column
        // 0, which has no note, then shifts both one column to the left.
        table.deleteRow(0);
        QCOMPARE(table.cellNotes(), (QList<PictureTable::CellNote>{{0, 1, "乙"}, {1, 2, "丙"}}));
        table.deleteColumn(0);
        QCOMPARE(table.cellNotes(), (QList<PictureTable::CellNote>{{0, 0, "乙"}, {1, 1, "丙"}}));
        table.setCellText(0, 0, QStringLiteral("90"));
        QCOMPARE(table.cellNotes(), (QList<PictureTable::CellNote>{{1, 1, "丙"}}));
        table.importBlock({{"a"}, {"1"}});
        QVERIFY(table.cellNotes().isEmpty());
    }
};

QUILLMERE_TEST(PictureTableTest)
#include "PictureTableTest.moc"
