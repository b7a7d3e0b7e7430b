#pragma once

#include "readers/workbook/SheetGrid.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class SheetSource;

// A spreadsheet file as the table reads it: Office Open XML (.xlsx), OpenDocument (.ods), the
// old binary Excel format (.xls), or text (.csv, .tsv, read as list files are). The kind is told
// by the content, whatever the file is called; the text formats by their name. Each kind is a
// reader implementing SheetSource, and Workbook.cpp is where the kind is told.
class Workbook {
public:
    // Tells whether the name is one the program offers to open as a workbook.
    static bool isWorkbookName(const QString &path);
    static QString fileFilter(); // for the file chooser

    // Opens the workbook and lists its sheets; none with the fault in Chinese (not a workbook,
    // damaged, protected by a password, beyond a bound).
    // `goingOn` is asked as the parts are read; once it says no, the reading ends with a fault.
    static std::optional<Workbook> open(const QString &path, QString *fault,
                                        std::function<bool()> goingOn = {});
    Workbook(Workbook &&) noexcept;
    ~Workbook();

    QStringList sheetNames() const { return m_names; } // all of them, in the workbook's order
    QList<int> sheetsWithCells() const { return m_withCells; }
    // Reads one sheet as the block a paste of it gives, its pictures in the path column.
    std::optional<SheetGrid::Block> read(int sheet, QString *fault) const;

private:
    Workbook() = default;

    std::unique_ptr<SheetSource> m_source;
    QStringList m_names;
    QList<int> m_withCells;
};
