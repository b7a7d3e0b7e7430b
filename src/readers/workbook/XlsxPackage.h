#pragma once

#include "readers/workbook/ZipArchive.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class SheetGrid;

// An Office Open XML package as the .xlsx reader walks it: the zip container, its main part (the
// workbook) with that part's relationships, and any part's relationships, their targets resolved
// to the members they name. Its XML parts are read as streams through XmlPart.
class XlsxPackage {
public:
    using Relations = QHash<QString, QString>; // id → member

    // Reads the package's main part and its relationships; none with the fault when they cannot be
    // read.
    static std::optional<XlsxPackage> open(std::shared_ptr<ZipArchive> archive, QString *fault);

    const std::shared_ptr<ZipArchive> &archive() const { return m_archive; }
    QString workbookPart() const { return m_workbookPart; }
    const Relations &workbookRelations() const { return m_workbookRelations; }
    // Reads a part's relationships ("" for the package's own), leaving out those to outside the
    // package.
    Relations relationsOf(const QString &part, QString *fault) const;

    // Places a picture in (or anchors it at) a cell: the member by its path into the workbook
    // (WorkbookPicture), or nothing when the package holds no such member or its name cannot
    // stand in a path. False (with the grid's fault) beyond a bound.
    bool placePicture(SheetGrid &grid, int row, int column, const QString &member) const;

private:
    explicit XlsxPackage(std::shared_ptr<ZipArchive> archive)
        : m_archive(std::move(archive))
    {}

    std::shared_ptr<ZipArchive> m_archive;
    QString m_workbookPart;
    Relations m_workbookRelations;
};
