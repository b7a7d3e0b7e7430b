#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Holds the cells of one sheet as a reader finds them, sparse until the sheet's extent is known,
// and lays them out as the block a paste of the whole sheet gives: the first row the titles, every
// row as wide as the widest, empty trailing rows and columns left out. Every bound of
// WorkbookLimits is checked as cells come in, before the block is made.
class SheetGrid {
public:
    // Sets a cell's text, its ends trimmed as a pasted cell's are. False (with fault()) beyond a
    // bound.
    bool setCell(int row, int column, const QString &text);
    // Adds a merged range, which gives its first cell's text to the first cell of every row it
    // spans.
    bool addMerge(int firstRow, int firstColumn, int lastRow, int lastColumn);
    // Places a picture in (or anchors it at) a cell by its path. A row keeps its leftmost picture
    // (a sheet without cells keeps them all).
    bool setPicture(int row, int column, const QString &path);

    // Notes a cell whose formula has no stored result (a library that leaves the computing to
    // the office suite): it shows nothing here, and the reading says so.
    void noteFormulaWithoutResult(int row, int column);

    QString fault() const { return m_fault; }
    // The faults of the bounds, for a reader that meets one before its cells come here.
    static QString tooManyRows();
    static QString tooManyCells();
    bool holdsCells() const { return !m_cells.isEmpty(); }

    struct Place {
        int row, column; // in the sheet, from 0 (the block's rows and columns are the sheet's)
        bool operator==(const Place &) const = default;
    };
    struct Block {
        QList<QStringList> rows;            // the titles first
        int pictures = 0;                   // rows given a picture
        int pictureColumn = -1;             // the column the pictures went into (from 0), -1 without any
        QList<Place> formulasWithoutResult; // in the sheet's order, also beyond the block's cells
        // A sheet of pictures and no cells has no rows: its pictures' paths instead, every one,
        // in reading order (by row, then column).
        QStringList picturesAlone;
    };
    // Lays the cells out as the block. The pictures go into the column titled "图片名全称" (the
    // program's own path column), or a column of that title added after the last. A picture in
    // the titles row is left out.
    Block block() const;

private:
    bool fail(const QString &fault);
    static quint64 key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }

    struct Merge {
        int firstRow, firstColumn, lastRow, lastColumn;
    };
    struct Picture {
        int column;
        QString path;
    };
    QHash<quint64, QString> m_cells; // only cells that hold text
    QList<Merge> m_merges;
    QHash<int, Picture> m_pictures; // by row
    QList<Place> m_picturePlaces;   // every picture's, for a sheet without cells
    QStringList m_picturePaths;     // in the order of m_picturePlaces
    QList<Place> m_formulasWithoutResult;
    int m_rows = 0;    // one past the last row that holds something
    int m_columns = 0; // one past the last column that holds text
    qint64 m_characters = 0;
    QString m_fault;
};
