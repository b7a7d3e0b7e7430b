/*
 * Walks a drawing part once and places one picture for each anchor that has a cell and a usable
 * picture. The "from" cell and the blip are gathered while the anchor is open, and the picture
 * goes to the grid when it closes. Relationships are read first because a blip gives an id, not a
 * member.
 */
#include "readers/workbook/XlsxDrawing.h"

#include "readers/workbook/SheetGrid.h"
#include "readers/workbook/XlsxPackage.h"
#include "readers/workbook/XmlPart.h"

bool XlsxDrawing::read(const XlsxPackage &package, const QString &part, SheetGrid &grid, QString *fault)
{
    const XlsxPackage::Relations relations = package.relationsOf(part, fault);
    if (!fault->isEmpty())
        return false;
    XmlPart drawing(package.archive(), part);
    // -1 while outside an anchor. An absoluteAnchor has no cell and is not matched, so its
    // pictures are not placed.
    int anchorDepth = -1;
    int row = -1, column = -1;
    bool inFrom = false;
    enum {
        Other,
        Row,
        Column
    } reading = Other;
    QString picture;
    while (drawing.next()) {
        QXmlStreamReader &xml = drawing.xml();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (anchorDepth < 0
                && (name == QLatin1String("twoCellAnchor") || name == QLatin1String("oneCellAnchor"))) {
                anchorDepth = drawing.depth();
                row = column = -1;
                picture.clear();
            } else if (anchorDepth >= 0 && name == QLatin1String("from")) {
                inFrom = true;
            } else if (inFrom && name == QLatin1String("row")) {
                reading = Row;
            } else if (inFrom && name == QLatin1String("col")) {
                reading = Column;
            } else if (anchorDepth >= 0 && name == QLatin1String("blip") && picture.isEmpty()) {
                picture = relations.value(drawing.attribute(QLatin1String("embed")));
            }
        } else if (xml.isEndElement()) {
            // Keeps whitespace after a closed "row" or "col" from being read as its number.
            reading = Other;
            if (xml.name() == QLatin1String("from"))
                inFrom = false;
            if (anchorDepth >= 0 && drawing.depth() < anchorDepth) {
                anchorDepth = -1;
                if (row >= 0 && column >= 0 && !package.placePicture(grid, row, column, picture)) {
                    *fault = grid.fault();
                    return false;
                }
            }
        } else if (xml.isCharacters() && reading != Other) {
            bool ok = false;
            // Rows and columns count from 0 here, unlike "B3" references, so nothing is
            // subtracted. Unreadable text gives -1, and the anchor then places nothing.
            const int value = xml.text().toInt(&ok);
            (reading == Row ? row : column) = ok ? value : -1;
        }
    }
    *fault = drawing.fault();
    return fault->isEmpty();
}
