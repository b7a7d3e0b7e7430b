#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class QItemSelectionModel;

// The picture list: titled columns and rows of text cells, the only place that holds the list.
// Rows and columns count from 0. Views show it through the model interface and share its
// selection model, so "the selected row" is known without a widget.
class PictureTable : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString title;
        int width = 50; // pixels
        Qt::Alignment alignment = Qt::AlignLeft;
        bool operator==(const Column &) const = default;
    };

    explicit PictureTable(QObject *parent = nullptr);

    // The table's own operations.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QString cellText(int row, int column) const; // "" outside the table
    QString columnTitle(int column) const;       // "" outside the table
    int columnWidth(int column) const;
    Qt::Alignment columnAlignment(int column) const;
    int selectedRow() const; // -1 when no row is selected
    void selectRow(int row); // -1 clears the selection
    void clearRows();
    void addColumn(const QString &title = QString(), int width = 50, Qt::Alignment alignment = Qt::AlignLeft);
    int appendRow();
    void setCellText(int row, int column, const QString &text);
    void deleteRow(int row);
    void deleteColumn(int column);
    void setColumnTitle(int column, const QString &title);
    void resetStandardColumns();

    // Menu action "删除空白列": from the last column to the first, a column whose cells in the
    // first 20 rows are all empty is deleted.
    void deleteBlankColumns();

    // These do whole-table work in one signal, so that thousands of rows do not mean thousands
    // of updates; rows are cut or padded to the column count.
    void appendRows(const QList<QStringList> &rows);
    void setTable(const QList<Column> &columns, const QList<QStringList> &rows);
    QList<Column> columns() const { return m_columns; }
    QStringList columnTitles() const;
    QList<QStringList> rows() const { return m_rows; }

    // Rebuilds the table from a block of text cells whose first row holds the titles: as many
    // columns as the block has, the first keeping the width and alignment of the old last
    // column, the others 50 pixels and left-aligned; the block's other rows are the rows.
    // `pathFolder` is the folder of the file the block was read from ("" for the clipboard).
    void importBlock(const QList<QStringList> &block, const QString &pathFolder = QString());

    // The folder that relative picture paths in the table are read from: that of the list file
    // or workbook the table was read from, so that a list beside its photos finds them wherever
    // the program runs; "" when relative paths name files in the working folder (a paste, a
    // folder search, a job, whose paths are whole). The cells keep the paths as written.
    QString pathFolder() const { return m_pathFolder; }
    void setPathFolder(const QString &folder) { m_pathFolder = folder; }

    // A note on a cell from where the table was read (a workbook's formula without a stored
    // result), which the check before printing tells on the cell's row. A note goes with its cell:
    // a changed cell loses it, a deleted row or column takes its notes along and moves the others,
    // a new table has none.
    struct CellNote {
        int row = 0, column = 0; // from 0
        QString text;            // in Chinese
        bool operator==(const CellNote &) const = default;
    };
    void setCellNotes(const QList<CellNote> &notes) { m_notes = notes; }
    QList<CellNote> cellNotes() const { return m_notes; }

    QItemSelectionModel *selectionModel() const { return m_selection; }

    // Qt's model interface.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Indices of the standard columns made by resetStandardColumns.
    static constexpr int NumberColumn = 0;
    static constexpr int PathColumn = 1;
    static constexpr int CategoryColumn = 2;
    static constexpr int CaptionColumn = 3;

private:
    QStringList fitted(const QStringList &row) const;

    QList<Column> m_columns;
    QList<QStringList> m_rows; // each row holds exactly m_columns.size() texts
    QString m_pathFolder;
    QList<CellNote> m_notes;
    QItemSelectionModel *m_selection;
};
