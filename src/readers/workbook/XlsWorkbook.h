#pragma once

#include "readers/workbook/XlsDrawing.h"
#include "readers/workbook/XlsText.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// What the workbook globals of a .xls stream say, read once when the file is opened: the BIFF
// version and code page, the day count (DATEMODE: 1904 for Mac workbooks), the sheets and where
// their records start (BOUNDSHEET), the shared strings (SST with its CONTINUE records), the number
// formats (FORMAT) and cell formats (XF), and the drawing group's picture store. A file protected
// by a password (FILEPASS: its records encrypted from there) is refused as that.
struct XlsWorkbook {
    struct Sheet {
        QString name;
        qsizetype offset = 0;   // of its BOF record in the stream
        bool worksheet = false; // a sheet of cells (not a chart, a macro or a module sheet)
    };

    QByteArray stream;
    bool biff8 = true;
    bool from1904 = false;
    std::shared_ptr<const XlsText> text;
    QList<Sheet> sheets;
    QStringList strings;       // the shared strings, BIFF8
    QHash<int, QString> codes; // the workbook's own number formats' codes, by number
    QList<int> formatOfXf;     // the number format of each cell format
    QByteArray drawingGroup;   // its records' bytes joined
    QList<XlsDrawing::Picture> pictures;

    // Reads the globals of a stream; none with the fault in Chinese when the stream is damaged,
    // protected, of a version before BIFF5, or beyond a bound.
    static std::optional<XlsWorkbook> read(QByteArray stream, QString *fault);
    // Reads only what a picture of the store needs: the drawing group and its store.
    static std::optional<XlsWorkbook> readPictures(QByteArray stream);
};
