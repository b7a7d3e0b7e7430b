/*
 * Finds the parts of the package by following relationships. open() reads the package's own
 * relationships to find the workbook, then the workbook's. relationsOf() maps a part's name to its
 * .rels member and turns each target into a full member name, which callers use directly with the
 * archive.
 */
#include "readers/workbook/XlsxPackage.h"

#include "readers/workbook/SheetGrid.h"
#include "readers/workbook/WorkbookLimits.h"
#include "readers/workbook/WorkbookPicture.h"
#include "readers/workbook/XmlPart.h"

#include <QDir>

namespace {

// "xl/worksheets/sheet1.xml" gives "xl/worksheets"; a name without a slash gives an empty string.
QString folderOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

// Resolves a relationship's target to a member name: from the package's root when it starts with "/",
// otherwise from the folder of the part that names it.
QString resolved(const QString &fromPart, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    // From xl/worksheets/sheet1.xml, "../drawings/drawing1.xml" is joined to the folder and
    // cleaned to "xl/drawings/drawing1.xml".
    const QString folder = folderOf(fromPart);
    return QDir::cleanPath(folder.isEmpty() ? target : folder + QLatin1Char('/') + target);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". The empty name gives "_rels/.rels", which
// holds the package's own relationships.
QString relationsPart(const QString &part)
{
    const QString folder = folderOf(part);
    const QString file = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") + file
        + QStringLiteral(".rels");
}

} // namespace

std::optional<XlsxPackage> XlsxPackage::open(std::shared_ptr<ZipArchive> archive, QString *fault)
{
    XlsxPackage package(std::move(archive));
    // The package names its main part; workbooks all call it xl/workbook.xml.
    package.m_workbookPart = QStringLiteral("xl/workbook.xml");
    const Relations own = package.relationsOf(QString(), fault);
    if (!fault->isEmpty())
        return std::nullopt;
    // The default name is replaced only by an XML member that exists and has "workbook" in its
    // name, so relationships to document properties do not take its place.
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        if (it.value().endsWith(QLatin1String(".xml")) && package.m_archive->entry(it.value())
            && it.value().contains(QLatin1String("workbook")))
            package.m_workbookPart = it.value();
    package.m_workbookRelations = package.relationsOf(package.m_workbookPart, fault);
    if (!fault->isEmpty())
        return std::nullopt;
    return package;
}

// Writes the fault on failure and leaves it alone otherwise, so callers that test it must pass an
// empty one.
XlsxPackage::Relations XlsxPackage::relationsOf(const QString &part, QString *fault) const
{
    Relations relations;
    XmlPart rels(m_archive, relationsPart(part));
    while (rels.next()) {
        if (!rels.isStart(QLatin1String("Relationship"))
            || rels.attribute(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        if (relations.size() >= WorkbookLimits::ZipEntries) {
            *fault = QStringLiteral("其中的 %1 关系过多").arg(rels.name());
            return {};
        }
        relations.insert(rels.attribute(QLatin1String("Id")),
                         resolved(part, rels.attribute(QLatin1String("Target"))));
    }
    // The relationships read before the damage are still returned; callers check the fault before
    // using them.
    if (!rels.fault().isEmpty())
        *fault = rels.fault();
    return relations;
}

bool XlsxPackage::placePicture(SheetGrid &grid, int row, int column, const QString &member) const
{
    // Reported as success because callers take false for a fault of the grid and would stop
    // reading the sheet over one absent picture.
    if (!WorkbookPicture::isPlainMemberName(member) || !m_archive->entry(member))
        return true;
    return grid.setPicture(row, column, WorkbookPicture::path(m_archive->path(), member));
}
