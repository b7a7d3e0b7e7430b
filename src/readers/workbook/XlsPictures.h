#pragma once

#include "readers/workbook/XlsDrawing.h"

#include <QIODevice>
#include <QString>

#include <memory>

// The pictures inside a .xls workbook, opened by the member name the sheet reader gives them
// ("pictures/3.jpeg": the third entry of the drawing group's picture store), as WorkbookPicture
// opens those of a zip container. The store of the last workbook asked about is read once and
// kept (read again when the file changes): a run reads the pictures of one roster, each many
// times. A bitmap is given a bitmap file's header, which the store leaves out.
namespace XlsPictures {

// Gives the member name of entry `number` (from 1) of the store.
QString member(int number, const XlsDrawing::Picture &picture);

// Tells whether the file is a compound file (OLE2), as .xls files are.
bool isCompoundFile(const QString &workbook);

// Gives the member's size, -1 when the workbook holds no such picture.
qint64 sizeOf(const QString &workbook, const QString &member);
// Opens the member for reading; null when the workbook holds no such picture.
std::unique_ptr<QIODevice> open(const QString &workbook, const QString &member);

} // namespace XlsPictures
