/*
 * Builds spreadsheet files for tests as lists of (member name, bytes), then has libzip pack such a
 * list. For an .xlsx, Sheet values become worksheet XML while their plain texts gather in one
 * shared string table, which is written out after the last sheet; the WPS roster is a Sheet plus
 * picture parts sent down the same path. An .ods takes its tables as ready XML. Because the list
 * exists before the zip, one part can be swapped for other bytes between the two steps. The
 * writers return false when libzip refuses the path, a member or the final write.
 */
#pragma once

#include "ProblemPictures.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <zip.h>

// Workbooks made by the tests: the zip written by libzip itself, the XML parts from the templates
// below, as Excel, WPS and LibreOffice lay them out.
namespace WorkbookFiles {

using Members = QList<QPair<QString, QByteArray>>;

// The members deflated (a picture too, as office programs store them), in the order given; those
// named in `stored` are stored as they are.
inline bool writeZip(const QString &path, const Members &members, const QStringList &stored = {})
{
    int error = 0;
    // ZIP_TRUNCATE drops what an earlier archive at this path held; without it the old members
    // would stay and adding the same names again would fail.
    zip_t *archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto &[name, bytes] : members) {
        // The closing 0 leaves the bytes owned by the caller: libzip holds a bare pointer and
        // copies nothing here.
        zip_source_t *source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index = source
            ? zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8)
            : -1;
        // A source passes to the archive when zip_file_add succeeds, so it is freed here just for
        // a failed add. A name already in the archive is one such failure, since ZIP_FL_OVERWRITE
        // is not given: two members with the same name make the whole write return false.
        // zip_discard then drops the archive without writing it.
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        zip_set_file_compression(archive, zip_uint64_t(index),
                                 stored.contains(name) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
    }
    return zip_close(archive) == 0; // the buffers are read here: `members` outlives it
}

inline QByteArray png(QColor colour, QSize size = QSize(40, 30))
{
    // A new QImage of a given size has undefined pixels until it is filled. RGB32 keeps no alpha,
    // so a translucent colour comes out opaque.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return ProblemPictures::encoded(image, "png");
}

// Serves element text and attributes in double quotes alike, as it replaces the angle brackets,
// the ampersand and the double quote. The apostrophe stays as it is, so the result must not go
// into an attribute in single quotes.
inline QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// One worksheet of an .xlsx. Each cell is text (a shared string) unless it starts with a mark:
// "#n:12.5" a number, "#d:40973" a day number shown as a date, "#z:12" a number shown with the
// format "000000", "#f:40+2=42" a formula and its stored result, "#s:=DISPIMG(...)" a formula
// whose stored result is text (as WPS keeps its in-cell pictures), "#vm:1" an error value with
// value metadata 1 (as Excel keeps its pictures in cells), "#i:text" an inline string, "#t:b:1" a
// cell of the type before the second colon ("b", "e", "d", "str") holding the value after it; "" none.
struct Sheet {
    QString name;
    // A cell's place in the lists is its address: rows[0][0] is A1 and rows[1][2] is C2. Rows may
    // differ in length.
    QList<QStringList> rows;
    // Goes in as raw XML, so the caller escapes it. The worksheet's root binds the prefix r; a
    // further prefix must be declared in the fragment itself.
    QString afterData; // mergeCells, drawing, …: put after sheetData
    // Each is written with the type "drawing", and its target is resolved from xl/worksheets/, for
    // example "../drawings/drawing1.xml".
    Members relations; // written to the sheet's .rels: (id, target)
};

inline QString columnName(int column)
{
    // The letters count from 1 with no zero digit, hence the 1 taken off before each division.
    // Column 25 gives "Z". Column 27 starts at c = 28: 27 % 26 = 1 gives "B", then c = 27 / 26 = 1
    // gives "A" in front, so "AB".
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

inline QByteArray relationships(const Members &relations, const QString &type = QStringLiteral("image"))
{
    // All entries of one call share the same type. Ids and targets are put in unescaped, so they
    // must already be fit for an XML attribute.
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    for (const auto &[id, target] : relations)
        xml +=
            QStringLiteral(
                "<Relationship Id=\"%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/%2\" Target=\"%3\"/>")
                .arg(id, type, QString::fromUtf8(target));
    return (xml + QStringLiteral("</Relationships>")).toUtf8();
}

// The workbook's members: the sheets, the shared strings, the styles (0 general, 1 a date,
// 2 "000000"), plus `extra` members (pictures, drawings, in-cell picture parts).
inline Members xlsxMembers(const QList<Sheet> &sheets, const Members &extra = {})
{
    QStringList strings;
    Members members;
    QString workbook = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<workbookPr/><sheets>");
    Members workbookRelations;
    for (int s = 0; s < sheets.size(); ++s) {
        const Sheet &sheet = sheets.at(s);
        // The same id stands in the workbook's sheet element and in its relationships, which is
        // how a sheet's name is tied to its part. Sheet 0 gets "rId1" and the target
        // "worksheets/sheet1.xml", relative to xl/, matching the member "xl/worksheets/sheet1.xml"
        // appended further down.
        const QString id = QStringLiteral("rId%1").arg(s + 1);
        workbook += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"%3\"/>")
                        .arg(escaped(sheet.name))
                        .arg(s + 1)
                        .arg(id);
        workbookRelations.append({id, QStringLiteral("worksheets/sheet%1.xml").arg(s + 1).toUtf8()});
        QString xml = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheetData>");
        for (int r = 0; r < sheet.rows.size(); ++r) {
            xml += QStringLiteral("<row r=\"%1\">").arg(r + 1);
            for (int c = 0; c < sheet.rows.at(r).size(); ++c) {
                const QString cell = sheet.rows.at(r).at(c);
                const QString ref = columnName(c) + QString::number(r + 1);
                // Everything after the first colon, later colons included: "#t:b:1" leaves "b:1",
                // which the "#t:" branch splits again into type "b" and value "1".
                const QString rest = cell.section(QLatin1Char(':'), 1);
                // No element is written for an empty cell, but c still advances, so the cells
                // after it keep their columns: {"a", "", "b"} fills A1 and C1.
                if (cell.isEmpty())
                    continue;
                // Number, date and "#z:" values, and the result of "#f:", go in unescaped, which
                // lets a test store any characters there but asks for valid XML. For "#f:40+2=42"
                // the first "=" divides the formula "40+2" from the result "42", so the formula
                // itself cannot contain one. For "#s:" the formula loses its leading "=", while
                // the stored text keeps it.
                if (cell.startsWith(u"#n:"))
                    xml += QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref, rest);
                else if (cell.startsWith(u"#d:"))
                    xml += QStringLiteral("<c r=\"%1\" s=\"1\"><v>%2</v></c>").arg(ref, rest);
                else if (cell.startsWith(u"#z:"))
                    xml += QStringLiteral("<c r=\"%1\" s=\"2\"><v>%2</v></c>").arg(ref, rest);
                else if (cell.startsWith(u"#f:"))
                    xml += QStringLiteral("<c r=\"%1\"><f>%2</f><v>%3</v></c>")
                               .arg(ref, escaped(rest.section(u'=', 0, 0)), rest.section(u'=', 1));
                else if (cell.startsWith(u"#s:"))
                    xml += QStringLiteral("<c r=\"%1\" t=\"str\"><f>%2</f><v>%3</v></c>")
                               .arg(ref, escaped(rest.mid(1)), escaped(rest));
                else if (cell.startsWith(u"#vm:"))
                    xml += QStringLiteral("<c r=\"%1\" t=\"e\" vm=\"%2\"><v>#VALUE!</v></c>").arg(ref, rest);
                else if (cell.startsWith(u"#t:"))
                    xml += QStringLiteral("<c r=\"%1\" t=\"%2\"><v>%3</v></c>")
                               .arg(ref, rest.section(u':', 0, 0), escaped(rest.section(u':', 1)));
                else if (cell.startsWith(u"#i:"))
                    xml += QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>")
                               .arg(ref, escaped(rest));
                else {
                    // Plain text, and text starting with "#" but with none of the marks, is stored
                    // as an index into the table shared by all sheets. A repeated text reuses its
                    // first index: "a", "b", "a" give 0, 1, 0. New texts are only appended, so
                    // indices already written into earlier cells stay right.
                    qsizetype index = strings.indexOf(cell);
                    if (index < 0) {
                        index = strings.size();
                        strings << cell;
                    }
                    xml += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg(index);
                }
            }
            xml += QStringLiteral("</row>");
        }
        xml += QStringLiteral("</sheetData>") + sheet.afterData + QStringLiteral("</worksheet>");
        members.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(s + 1), xml.toUtf8()});
        if (!sheet.relations.isEmpty())
            members.append({QStringLiteral("xl/worksheets/_rels/sheet%1.xml.rels").arg(s + 1),
                            relationships(sheet.relations, QStringLiteral("drawing"))});
    }
    workbook += QStringLiteral("</sheets></workbook>");
    workbookRelations.append({QStringLiteral("rIdS"), "sharedStrings.xml"});
    QString sst = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                 "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
    // The order must be that of `strings`, as cells refer to these entries by position. Without
    // xml:space a reader may drop spaces at the ends of a text.
    for (const QString &text : std::as_const(strings))
        sst += QStringLiteral("<si><t xml:space=\"preserve\">%1</t></si>").arg(escaped(text));
    sst += QStringLiteral("</sst>");
    // A cell's s attribute is a position in cellXfs, so these entries must keep their order: "#d:"
    // writes 1 and "#z:" writes 2. Number format 14 is built in and needs no numFmt, while 164 is
    // defined here.
    const QByteArray styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"000000\"/></numFmts>"
        "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/>"
        "<xf numFmtId=\"164\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>";
    const QByteArray contentTypes =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"png\" ContentType=\"image/png\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "</Types>";
    const QByteArray packageRelations =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
        "</Relationships>";
    Members all{{QStringLiteral("[Content_Types].xml"), contentTypes},
                {QStringLiteral("_rels/.rels"), packageRelations},
                {QStringLiteral("xl/workbook.xml"), workbook.toUtf8()},
                {QStringLiteral("xl/_rels/workbook.xml.rels"),
                 relationships(workbookRelations, QStringLiteral("worksheet"))},
                {QStringLiteral("xl/sharedStrings.xml"), sst.toUtf8()},
                {QStringLiteral("xl/styles.xml"), styles}};
    // Names in `extra` are not checked against the generated ones, and a clash makes writeZip
    // fail. To change a generated part, pass this list through replaced() instead.
    return all + members + extra;
}

// Gives the members with one part's bytes put in place of the template's (or added).
inline Members replaced(Members members, const QString &name, const QByteArray &bytes)
{
    // The list came by value, so the caller's own is untouched. The first member with the name
    // keeps its place in the order.
    for (auto &[member, content] : members)
        if (member == name) {
            content = bytes;
            return members;
        }
    members.append({name, bytes});
    return members;
}

inline bool writeXlsx(const QString &path, const QList<Sheet> &sheets, const Members &extra = {})
{
    return writeZip(path, xlsxMembers(sheets, extra));
}

// A roster as WPS saves it: number, name and the photo placed in the cell beside them
// (=DISPIMG with xl/cellimages.xml), photo i being pictures[i] ("xl/media/image<i>.<suffix>"); the
// sheets `before` come first in the workbook.
inline bool writeWpsRoster(const QString &path, const QStringList &names, const QList<QByteArray> &pictures,
                           const QString &suffix = QStringLiteral("png"), const QList<Sheet> &before = {})
{
    Sheet sheet{QStringLiteral("名单"), {{"序号", "姓名", "照片"}}, {}, {}};
    QString images = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<etc:cellImages "
        "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "xmlns:etc=\"http://www.wps.cn/officeDocument/2017/etCustomData\">");
    Members relations;
    Members media;
    for (int i = 0; i < names.size(); ++i) {
        // The photo is found through a chain of names that must agree: for i = 0 the formula names
        // "ID_0", the cellImage of that name embeds "rId0", and that relation points to
        // "media/image0.png". These count from 0, while the number shown in the row is i + 1.
        sheet.rows.append(
            {QString::number(i + 1), names.at(i), QStringLiteral("#s:=_xlfn.DISPIMG(\"ID_%1\",1)").arg(i)});
        images +=
            QStringLiteral(
                "<etc:cellImage><xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"%1\" name=\"ID_%1\"/><xdr:cNvPicPr/>"
                "</xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"rId%1\"/></xdr:blipFill></xdr:pic></etc:cellImage>")
                .arg(i);
        const QString member = QStringLiteral("media/image%1.%2").arg(i).arg(suffix);
        relations.append({QStringLiteral("rId%1").arg(i), member.toUtf8()});
        // `pictures` needs at least as many entries as `names`, since at() does not allow an index
        // past the end; surplus pictures are left out. The relation's target is relative to xl/,
        // so the member's name adds that folder.
        media.append({QStringLiteral("xl/") + member, pictures.at(i)});
    }
    images += QStringLiteral("</etc:cellImages>");
    return writeXlsx(path, QList<Sheet>(before) << sheet,
                     media
                         + Members{{QStringLiteral("xl/cellimages.xml"), images.toUtf8()},
                                   {QStringLiteral("xl/_rels/cellimages.xml.rels"),
                                    relationships(relations)}});
}

// An .ods of one table, its rows given as table:table-row elements' content (cells in ODF).
inline QByteArray odsContent(const QStringList &tables)
{
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.3\">"
        "<office:body><office:spreadsheet>");
    // Each string lands directly inside office:spreadsheet without escaping, so it has to be a
    // complete table:table element around its rows; several strings make several tables.
    for (const QString &table : tables)
        xml += table;
    xml += QStringLiteral("</office:spreadsheet></office:body></office:document-content>");
    return xml.toUtf8();
}

inline bool writeOds(const QString &path, const QStringList &tables, const Members &extra = {})
{
    // Members in `extra` follow these three and must not repeat their names, or writeZip returns
    // false.
    Members members{
        {QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
        {QStringLiteral("META-INF/manifest.xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
         "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">"
         "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
         "</manifest:manifest>"},
        {QStringLiteral("content.xml"), odsContent(tables)}};
    return writeZip(path, members + extra);
}

// An ODF table cell holding text.
inline QString odsText(const QString &text, const QString &attributes = QString())
{
    // `attributes` follows the closing quote directly, so when not empty it must begin with a
    // space. Both values go into one arg call, so a "%1" within the text is left alone.
    return QStringLiteral(
               "<table:table-cell office:value-type=\"string\"%1><text:p>%2</text:p></table:table-cell>")
        .arg(attributes, escaped(text));
}

} // namespace WorkbookFiles
