/*
 * Resolves a cell to the package member of its picture through one of two tables, each built when
 * a cell first needs it and kept for later cells. of() looks for a DISPIMG call first and for
 * value metadata second; a cell with neither causes no part to be read. Both builders walk XML
 * parts and turn relationship ids into member names. They judge success by an empty fault string,
 * so the caller must pass one that is empty.
 */
#include "readers/workbook/XlsxCellPictures.h"

#include "readers/workbook/WorkbookLimits.h"
#include "readers/workbook/XmlPart.h"

#include <QRegularExpression>

// No value means a fault. A default InCell means an ordinary cell whose text should be shown. The
// stored value is searched for DISPIMG when the cell has no formula text.
std::optional<XlsxCellPictures::InCell> XlsxCellPictures::of(const XlsxCell &cell, QString *fault)
{
    static const QRegularExpression dispimg(QStringLiteral("DISPIMG\\(\\s*\"([^\"]+)\""));
    const QRegularExpressionMatch wps = dispimg.match(cell.formula.isEmpty() ? cell.value : cell.formula);
    if (wps.hasMatch()) {
        // emplace() sets the table before it is filled, so it stays set after a failed read and
        // would not be read again. The caller must therefore stop at the first fault, as
        // XlsxReader::readCells() does.
        if (!m_wps && !readCellImages(m_wps.emplace(), fault))
            return std::nullopt;
        // An ID missing from the table still counts as a picture, with an empty member, so the
        // cell does not fall back to its DISPIMG text.
        return InCell{true, m_wps->value(wps.captured(1))};
    }
    if (cell.valueMetadata > 0) {
        if (!m_rich && !readRichValues(m_rich.emplace(), fault))
            return std::nullopt;
        // A vm of 3 reads entry 2. A number past the end, or metadata that is no picture, gives an
        // empty string, and the cell is then treated as ordinary.
        const QString picture = m_rich->value(cell.valueMetadata - 1);
        if (!picture.isEmpty())
            return InCell{true, picture};
    }
    return InCell{};
}

// Pairs the name last seen in a cNvPr with the blip that follows it, so the name has to come
// before the blip.
bool XlsxCellPictures::readCellImages(QHash<QString, QString> &pictureOfId, QString *fault) const
{
    QString part = QStringLiteral("xl/cellimages.xml");
    if (!m_package->archive()->entry(part))
        part = QStringLiteral("xl/cellImages.xml");
    const XlsxPackage::Relations relations = m_package->relationsOf(part, fault);
    if (!fault->isEmpty())
        return false;
    XmlPart images(m_package->archive(), part);
    QString id;
    while (images.next()) {
        if (images.isStart(QLatin1String("cellImage"))) {
            // Without this, a blip with no name of its own would be stored under the previous
            // picture's ID.
            id.clear();
        } else if (images.isStart(QLatin1String("cNvPr"))) {
            id = images.attribute(QLatin1String("name"));
        } else if (images.isStart(QLatin1String("blip")) && !id.isEmpty()) {
            if (pictureOfId.size() >= WorkbookLimits::ZipEntries)
                break;
            // A second blip under the same ID replaces the first.
            pictureOfId.insert(id, relations.value(images.attribute(QLatin1String("embed"))));
        }
    }
    *fault = images.fault();
    return fault->isEmpty();
}

// Reads Excel's pictures in cells: a cell's value metadata (its "vm", from 1) names a rich value,
// whose structure has a _rvRel:LocalImageIdentifier: the place of the picture in richValueRel.xml,
// whose relationship leads to the picture. Entry i of the result is the picture of vm = i + 1.
bool XlsxCellPictures::readRichValues(QList<QString> &pictureOfValue, QString *fault) const
{
    // metadata.xml tells which metadata type is the rich values', each value metadata's record
    // (type, index), and each rich value block's rich value.
    XmlPart metadata(m_package->archive(), QStringLiteral("xl/metadata.xml"));
    // Types are counted from 1, as the records' "t" is. If XLRICHVALUE is the second metadataType,
    // richType is 2 and records with t = 2 are followed.
    int richType = 0, typeCount = 0;
    QList<int> richValueOfBlock;    // futureMetadata XLRICHVALUE: bk → rvb i
    QList<QPair<int, int>> records; // valueMetadata: bk → (t, v)
    // Which block the walk is in. "rc" elements also occur in cellMetadata, and counting those
    // would shift the records away from the vm numbers.
    enum {
        None,
        Future,
        Values
    } in = None;
    while (metadata.next()) {
        if (richValueOfBlock.size() + records.size() > WorkbookLimits::Cells)
            break;
        if (metadata.isStart(QLatin1String("metadataType"))) {
            ++typeCount;
            if (metadata.attribute(QLatin1String("name")) == QLatin1String("XLRICHVALUE"))
                richType = typeCount;
        } else if (metadata.isStart(QLatin1String("futureMetadata"))) {
            in = metadata.attribute(QLatin1String("name")) == QLatin1String("XLRICHVALUE") ? Future : None;
        } else if (metadata.isStart(QLatin1String("valueMetadata"))) {
            in = Values;
        } else if (metadata.isEnd(QLatin1String("futureMetadata"))
                   || metadata.isEnd(QLatin1String("valueMetadata"))) {
            in = None;
        } else if (in == Future && metadata.isStart(QLatin1String("rvb"))) {
            richValueOfBlock.append(metadata.attribute(QLatin1String("i")).toInt());
        } else if (in == Values && metadata.isStart(QLatin1String("rc"))) {
            records.append({metadata.attribute(QLatin1String("t")).toInt(),
                            metadata.attribute(QLatin1String("v")).toInt()});
        }
    }
    // The loop ends alike at the end of the part and at damage, so the fault is what tells them
    // apart.
    if (!metadata.fault().isEmpty()) {
        *fault = metadata.fault();
        return false;
    }

    // The structures tell where each puts its picture's place.
    XmlPart structures(m_package->archive(), QStringLiteral("xl/richData/rdrichvaluestructure.xml"));
    // One entry for each structure: the position of its picture key, or -1 while none is found.
    QList<int> keyOfStructure;
    int key = -1;
    while (structures.next()) {
        if (keyOfStructure.size() > WorkbookLimits::ZipEntries)
            break;
        if (structures.isStart(QLatin1String("s"))) {
            keyOfStructure.append(-1);
            key = -1;
        } else if (structures.isStart(QLatin1String("k")) && !keyOfStructure.isEmpty()) {
            // Counts the keys that are not wanted too, because a rich value lists its "v" elements
            // in the order of its structure's keys. If the identifier is the second key, the entry
            // is 1 and the second "v" holds the place.
            ++key;
            if (structures.attribute(QLatin1String("n")) == QLatin1String("_rvRel:LocalImageIdentifier"))
                keyOfStructure.last() = key;
        }
    }
    // The rich values give each one's picture place, when its structure has one.
    XmlPart values(m_package->archive(), QStringLiteral("xl/richData/rdrichvalue.xml"));
    QList<int> placeOfValue;
    int wantedKey = -1, valueIndex = -1;
    bool inV = false;
    while (values.next()) {
        if (placeOfValue.size() > WorkbookLimits::Cells)
            break;
        if (values.isStart(QLatin1String("rv"))) {
            // An unknown structure gives -1. valueIndex is at least 0 once a "v" has begun, so -1
            // matches none and the value keeps its place of -1.
            wantedKey = keyOfStructure.value(values.attribute(QLatin1String("s")).toInt(), -1);
            valueIndex = -1;
            placeOfValue.append(-1);
        } else if (values.isStart(QLatin1String("v"))) {
            ++valueIndex;
            inV = true;
        } else if (values.isEnd(QLatin1String("v"))) {
            inV = false;
        } else if (inV && values.xml().isCharacters() && valueIndex == wantedKey && !placeOfValue.isEmpty()) {
            placeOfValue.last() = values.xml().text().toInt();
        }
    }
    // The relationships are read in order.
    const QString relPart = QStringLiteral("xl/richData/richValueRel.xml");
    const XlsxPackage::Relations relations = m_package->relationsOf(relPart, fault);
    if (!fault->isEmpty())
        return false;
    XmlPart rels(m_package->archive(), relPart);
    QStringList pictureOfPlace;
    // An id without a relationship still adds an empty entry, so the places after it keep their
    // numbers.
    while (rels.next())
        if (rels.isStart(QLatin1String("rel")) && pictureOfPlace.size() < WorkbookLimits::ZipEntries)
            pictureOfPlace.append(relations.value(rels.attribute(QLatin1String("id"))));
    // Checked before the lists are joined: a list cut short by damage would pass for values
    // without pictures.
    for (const XmlPart *part : {&structures, &values, &rels}) {
        if (!part->fault().isEmpty()) {
            *fault = part->fault();
            return false;
        }
    }
    // With richType 1, a first record (1, 0) takes block 0. If that block names rich value 2,
    // whose place is 1, the picture is the second one in richValueRel.xml. A record that leads
    // nowhere appends an empty string, which keeps the later entries aligned with their vm.
    for (const auto &[type, index] : std::as_const(records)) {
        QString picture;
        if (type == richType && index >= 0 && index < richValueOfBlock.size()) {
            // Both lookups tolerate a bad index: a missing rich value gives place -1, and place -1
            // gives an empty member.
            const int place = placeOfValue.value(richValueOfBlock.at(index), -1);
            picture = pictureOfPlace.value(place);
        }
        pictureOfValue.append(picture);
    }
    return true;
}
