#include "common/TestRegistry.h"
#include "common/WorkbookFiles.h"
#include "readers/workbook/WorkbookImport.h"
#include "readers/workbook/WorkbookLimits.h"
#include "readers/workbook/WorkbookPicture.h"
#include "readers/workbook/ZipArchive.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace WorkbookFiles;

namespace {

// The template's members with the sheet's XML changed by `change`.
Members withSheet(const QList<QStringList> &rows, const std::function<void(QByteArray &)> &change,
                  const Members &extra = {})
{
    Members members = xlsxMembers({{QStringLiteral("表"), rows, {}, {}}}, extra);
    for (auto &[name, bytes] : members)
        if (name == QLatin1String("xl/worksheets/sheet1.xml"))
            change(bytes);
    return members;
}

} // namespace

// Workbooks built to stall the reading or to make it lie: each is read in time proportional to
// what it holds, within the bounds, or refused naming the fault.
class WorkbookBoundsTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;
    QString at(const QString &name) const { return dir.filePath(name); }

private slots:
    void cleanup() { ZipArchive::forgetKept(); }

    // Ranges that overlap, each down to the sheet's last row: every row is given its range's text
    // once, not once for each range over it (which was some 10^10 writes for these).
    void mergesCostTheirArea()
    {
        const int rows = WorkbookLimits::Rows - 1;
        QByteArray merges = "<mergeCells>";
        for (int r = 2; r < rows; ++r)
            merges += "<mergeCell ref=\"A" + QByteArray::number(r) + ":A" + QByteArray::number(rows) + "\"/>";
        merges += "</mergeCells>";
        QVERIFY(writeZip(at("merges.xlsx"), withSheet({{"班级"}, {"一班"}}, [&](QByteArray &sheet) {
                             sheet.replace("</sheetData>",
                                           "<row r=\"" + QByteArray::number(rows) + "\"><c r=\"B"
                                               + QByteArray::number(rows)
                                               + "\" t=\"inlineStr\"><is><t>末</t></is></c></row></sheetData>"
                                               + merges);
                         })));
        const WorkbookImport read = WorkbookImport::read(at("merges.xlsx"), QString(), nullptr);
        QVERIFY2(read.outcome == WorkbookImport::Outcome::Read, qPrintable(read.message));
        QCOMPARE(read.rows.size(), rows);
        QCOMPARE(read.rows.at(1).value(0), QStringLiteral("一班"));
        QCOMPARE(read.rows.last(), (QStringList{QStringLiteral("一班"), QStringLiteral("末")}));
    }

    // A thousand sheets that all name one large part: the part is parsed once to learn that it
    // holds cells (it was parsed once for each sheet, for minutes), and the sheets are offered.
    void oneBigPartNamedByManySheets()
    {
        Members members = withSheet({{"姓名"}, {"甲"}}, [](QByteArray &sheet) {
            sheet.replace("<sheetData>", QByteArray(7900 * 1024, ' ') + "<sheetData>");
        });
        QByteArray sheets;
        for (int i = 1; i <= WorkbookLimits::Sheets; ++i)
            sheets += "<sheet name=\"表" + QByteArray::number(i) + "\" sheetId=\"" + QByteArray::number(i)
                + "\" r:id=\"rId1\"/>";
        for (auto &[name, bytes] : members)
            if (name == QLatin1String("xl/workbook.xml"))
                bytes.replace(bytes.mid(bytes.indexOf("<sheet "),
                                        bytes.indexOf("</sheets>") - bytes.indexOf("<sheet ")),
                              sheets);
        QVERIFY(writeZip(at("thousand.xlsx"), members));
        const WorkbookImport read = WorkbookImport::read(at("thousand.xlsx"), QString(), nullptr);
        QVERIFY(read.outcome == WorkbookImport::Outcome::ChoiceNeeded);
        QCOMPARE(read.sheetsWithCells.size(), WorkbookLimits::Sheets);
        const WorkbookImport one = WorkbookImport::read(at("thousand.xlsx"), QStringLiteral("表7"), nullptr);
        QCOMPARE(one.rows, (QList<QStringList>{{"姓名"}, {"甲"}}));
    }

    // A row number beyond any int is over the row bound, said so, whether the row names it or
    // follows one that did.
    void rowsPastTheBound_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::newRow("past 2^31") << QByteArray(
            "<row r=\"2147483649\"><c t=\"inlineStr\"><is><t>甲</t></is></c></row>");
        QTest::newRow("past 2^63") << QByteArray(
            "<row r=\"99999999999999999999\"><c t=\"inlineStr\"><is><t>甲</t></is></c></row>");
        QTest::newRow("after the largest int")
            << QByteArray("<row r=\"2147483647\"/><row><c t=\"inlineStr\"><is><t>甲</t></is></c></row>");
    }
    void rowsPastTheBound()
    {
        QFETCH(QByteArray, rows);
        QVERIFY(writeZip(at("far.xlsx"), withSheet({{"姓名"}}, [&](QByteArray &sheet) {
                             sheet.replace("</sheetData>", rows + "</sheetData>");
                         })));
        const WorkbookImport read = WorkbookImport::read(at("far.xlsx"), QString(), nullptr);
        QVERIFY(read.outcome == WorkbookImport::Outcome::Refused);
        QVERIFY2(read.message.contains(QStringLiteral("超过 %1 行").arg(WorkbookLimits::Rows)),
                 qPrintable(read.message));
    }

    // Text files are held to the bounds of every sheet, with the same messages: one cell of
    // more characters than a spreadsheet's cell holds (it was read whole and printed); and a file
    // in UTF-16 without a byte-order mark is read as such, not as text with zero characters.
    void textFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fault");
        QTest::newRow("a cell too long")
            << "姓名\n" + QByteArray(WorkbookLimits::CellCharacters + 1, 'x')
            << QStringLiteral("有单元格的文字超过 %1 个字").arg(WorkbookLimits::CellCharacters);
        QTest::newRow("zero bytes of no pattern")
            << QByteArray("a,b\n\0\0\0,1\n", 11) << "不是 UTF-8、UTF-16 或 GBK";
        QStringEncoder utf16(QStringConverter::Utf16LE);
        QTest::newRow("UTF-16 without a mark")
            << QByteArray(utf16.encode(QStringLiteral("col,姓名\r\n1,甲\r\n"))) << QString();
    }
    void textFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fault);
        QFile file(at("text.csv"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
        file.close();
        const WorkbookImport read = WorkbookImport::read(at("text.csv"), QString(), nullptr);
        if (fault.isEmpty()) {
            QVERIFY2(read.outcome == WorkbookImport::Outcome::Read, qPrintable(read.message));
            QCOMPARE(read.rows, (QList<QStringList>{{"col", "姓名"}, {"1", "甲"}}));
            return;
        }
        QVERIFY(read.outcome == WorkbookImport::Outcome::Refused);
        QVERIFY2(read.message.contains(fault), qPrintable(read.message));
    }

    // A picture's path with slashes side by side, on the way to the workbook or inside it, names
    // the picture as the file system would read such a path (it was "找不到这个文件").
    void doubledSlashesInAPicturePath_data()
    {
        QTest::addColumn<QString>("inside");
        QTest::newRow("after the workbook's name") << "//xl/media/image1.png";
        QTest::newRow("inside the workbook") << "/xl//media/image1.png";
        QTest::newRow("on the way to it") << "/xl/media/image1.png";
    }
    void doubledSlashesInAPicturePath()
    {
        QFETCH(QString, inside);
        QVERIFY(writeXlsx(at("slashes.xlsx"), {{QStringLiteral("表"), {{"姓名"}}, {}, {}}},
                          {{QStringLiteral("xl/media/image1.png"), png(Qt::red)}}));
        const QString path = QTest::currentDataTag() == QByteArray("on the way to it")
            ? dir.path() + QStringLiteral("//slashes.xlsx") + inside
            : at("slashes.xlsx") + inside;
        const std::optional<WorkbookPicture::Location> location = WorkbookPicture::split(path);
        QVERIFY(location);
        QCOMPARE(location->member, QStringLiteral("xl/media/image1.png"));
        QVERIFY(WorkbookPicture::open(*location).device);
    }

    // A sheet of pictures and no cells (photos pasted onto an empty sheet, four to a row) gives
    // them as a list, as dropped pictures come in: one row each, in reading order, not
    // "没有一张工作表有内容".
    void picturesWithoutCells()
    {
        const auto anchor = [](int row, int column, int picture) {
            return QStringLiteral(
                       "<xdr:oneCellAnchor><xdr:from><xdr:col>%2</xdr:col><xdr:colOff>0</xdr:colOff>"
                       "<xdr:row>%1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx=\"1\" cy=\"1\"/>"
                       "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"%3\" name=\"图片 %3\"/><xdr:cNvPicPr/></xdr:nvPicPr>"
                       "<xdr:blipFill><a:blip r:embed=\"rId%3\"/></xdr:blipFill></xdr:pic><xdr:clientData/>"
                       "</xdr:oneCellAnchor>")
                .arg(row)
                .arg(column)
                .arg(picture);
        };
        const QString drawing =
            QStringLiteral(
                "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
                "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">")
            + anchor(5, 0, 3) + anchor(0, 2, 2) + anchor(0, 0, 1) + QStringLiteral("</xdr:wsDr>");
        QVERIFY(writeXlsx(at("wall.xlsx"),
                          {{QStringLiteral("封面"), {}, {}, {}},
                           {QStringLiteral("照片墙"),
                            {},
                            QStringLiteral("<drawing r:id=\"rIdD\"/>"),
                            {{"rIdD", "../drawings/drawing1.xml"}}}},
                          {{QStringLiteral("xl/media/a.png"), png(Qt::red)},
                           {QStringLiteral("xl/media/b.png"), png(Qt::green)},
                           {QStringLiteral("xl/media/c.png"), png(Qt::blue)},
                           {QStringLiteral("xl/drawings/drawing1.xml"), drawing.toUtf8()},
                           {QStringLiteral("xl/drawings/_rels/drawing1.xml.rels"),
                            relationships({{"rId1", "../media/a.png"},
                                           {"rId2", "../media/b.png"},
                                           {"rId3", "../media/c.png"}})}}));
        const WorkbookImport read = WorkbookImport::read(at("wall.xlsx"), QString(), nullptr);
        QVERIFY2(read.outcome == WorkbookImport::Outcome::Read, qPrintable(read.message));
        const QString inside = at("wall.xlsx") + QStringLiteral("/xl/media/");
        QCOMPARE(read.rows,
                 (QList<QStringList>{{"序号", "图片名全称", "图片类别", "图片说明"},
                                     {"1", inside + "a.png", "照片墙", "a"},
                                     {"2", inside + "b.png", "照片墙", "b"},
                                     {"3", inside + "c.png", "照片墙", "c"}}));
        QCOMPARE(read.sheet, QStringLiteral("照片墙"));
        QCOMPARE(read.pictures, 3);
        QCOMPARE(read.pictureColumn, 1);
    }

    // A member changed after it was packed (学生2 made 学生9, as a disk or a hand may do) is
    // damage, told as such, not read as it now stands.
    void checksumMismatchIsDamage()
    {
        QVERIFY(writeZip(at("crc.xlsx"), xlsxMembers({{QStringLiteral("表"), {{"姓名"}, {"学生2"}}, {}, {}}}),
                         {QStringLiteral("xl/sharedStrings.xml")}));
        QFile file(at("crc.xlsx"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        const QByteArray before = QStringLiteral("学生2").toUtf8();
        QCOMPARE(bytes.count(before), 1);
        bytes.replace(before, QStringLiteral("学生9").toUtf8());
        QVERIFY(file.seek(0) && file.write(bytes) == bytes.size());
        file.close();
        const WorkbookImport read = WorkbookImport::read(at("crc.xlsx"), QString(), nullptr);
        QVERIFY(read.outcome == WorkbookImport::Outcome::Refused);
        QVERIFY2(read.message.contains(QStringLiteral("xl/sharedStrings.xml 已损坏")),
                 qPrintable(read.message));
    }

    // Damaged relationships of Excel's pictures in cells are damage, not a fault left behind for a
    // later step to find (or none to find, and the sheet read without its pictures).
    void damagedPictureRelations()
    {
        const QByteArray metadata =
            "<metadata xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:xlrd=\"http://schemas.microsoft.com/office/spreadsheetml/2017/richdata\">"
            "<metadataTypes count=\"1\"><metadataType name=\"XLRICHVALUE\"/></metadataTypes>"
            "<futureMetadata name=\"XLRICHVALUE\" count=\"1\"><bk><extLst><ext><xlrd:rvb i=\"0\"/></ext></extLst></bk>"
            "</futureMetadata><valueMetadata count=\"1\"><bk><rc t=\"1\" v=\"0\"/></bk></valueMetadata></metadata>";
        const QByteArray structures =
            "<rvStructures xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2017/richdata\">"
            "<s t=\"_localImage\"><k n=\"_rvRel:LocalImageIdentifier\" t=\"i\"/></s></rvStructures>";
        const QByteArray values =
            "<rvData xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2017/richdata\">"
            "<rv s=\"0\"><v>0</v></rv></rvData>";
        const QByteArray valueRelations =
            "<richValueRels xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2022/richvaluerel\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><rel r:id=\"rId1\"/></richValueRels>";
        QVERIFY(writeXlsx(at("rels.xlsx"),
                          {{QStringLiteral("表"), {{"姓名", "照片"}, {"红", "#vm:1"}}, {}, {}}},
                          {{QStringLiteral("xl/media/image1.png"), png(Qt::red)},
                           {QStringLiteral("xl/metadata.xml"), metadata},
                           {QStringLiteral("xl/richData/rdrichvalue.xml"), values},
                           {QStringLiteral("xl/richData/rdrichvaluestructure.xml"), structures},
                           {QStringLiteral("xl/richData/richValueRel.xml"), valueRelations},
                           {QStringLiteral("xl/richData/_rels/richValueRel.xml.rels"),
                            relationships({{"rId1", "../media/image1.png"}}).left(150)}}));
        const WorkbookImport read = WorkbookImport::read(at("rels.xlsx"), QString(), nullptr);
        QVERIFY(read.outcome == WorkbookImport::Outcome::Refused);
        QVERIFY2(read.message.contains(QStringLiteral("richValueRel.xml.rels 已损坏")),
                 qPrintable(read.message));
    }
};

QUILLMERE_TEST(WorkbookBoundsTest)
#include "WorkbookBoundsTest.moc"
