#pragma once

#include "readers/workbook/XlsxCellText.h"
#include "readers/workbook/XlsxPackage.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Looks up the pictures placed in the cells of an .xlsx sheet, cell by cell: WPS's (the cell's
// formula or stored result is =DISPIMG("ID_…",1), and xl/cellimages.xml names the picture of each
// ID) and Excel's (the cell's value metadata leads through xl/metadata.xml and the rich values of
// xl/richData to the picture). The parts of each are read when the first cell that needs them is
// met, once for the sheet. One of these serves the reading of one sheet.
class XlsxCellPictures {
public:
    explicit XlsxCellPictures(const XlsxPackage &package)
        : m_package(&package)
    {}

    struct InCell {
        bool holdsPicture = false; // the cell shows a picture, not its text
        QString member;            // the picture's member, "" when the parts name none
    };
    // Tells whether the cell shows a picture, and which; none with the fault when a part the cell
    // leads to is damaged.
    std::optional<InCell> of(const XlsxCell &cell, QString *fault);

private:
    bool readCellImages(QHash<QString, QString> &pictureOfId, QString *fault) const;
    bool readRichValues(QList<QString> &pictureOfValue, QString *fault) const;

    const XlsxPackage *m_package;
    std::optional<QHash<QString, QString>> m_wps; // ID → member
    std::optional<QList<QString>> m_rich;         // entry i: the picture of value metadata i + 1
};
