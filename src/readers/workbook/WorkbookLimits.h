#pragma once

#include <QtGlobal>

// How much of a workbook is ever read. Workbooks come from anyone: every count and size is held
// to these before anything is allocated for it, and a workbook beyond one of them is refused as a
// whole, naming the bound, rather than read in part.
namespace WorkbookLimits {

// The table a sheet becomes: more than a roster or a catalogue ever needs, few enough that the
// table view and the check before printing stay quick.
constexpr int Rows = 100000;
constexpr int Columns = 1000;
constexpr qint64 Cells = 2000000;           // rows × columns of the table the sheet fills
constexpr qint64 TextCharacters = 64 << 20; // all cell texts and shared strings together
constexpr int CellCharacters = 32767;       // a spreadsheet's own limit for one cell
constexpr int Merges = 100000;
constexpr int Sheets = 1000;

// The containers.
constexpr qint64 ZipEntries = 100000;
constexpr qint64 XmlPartBytes = qint64(256) << 20; // one XML part, unpacked
// All the XML one opening of a workbook has us parse, its parts counted each time they are read:
// a workbook whose thousand sheets all name one large part is refused, not parsed a thousand times.
constexpr qint64 XmlBytes = qint64(1) << 30;
constexpr qint64 PictureBytes = qint64(256) << 20; // one picture inside a workbook, unpacked
constexpr int XmlDepth = 64;
// A part that unpacks to more than this many times its packed size, once it is larger than a
// few megabytes, is a zip bomb: real sheets and pictures stay far below.
constexpr qint64 PackingRatio = 100;
constexpr qint64 RatioCheckedFrom = qint64(8) << 20;
// Text files (.csv, .tsv) are decoded whole, and so is the workbook stream of a .xls file.
constexpr qint64 TextFileBytes = qint64(64) << 20;
constexpr qint64 XlsFileBytes = qint64(256) << 20;

} // namespace WorkbookLimits
