/*
 * Checks that spreadsheets and list files of several formats are read into the table a user would
 * expect, or refused with a message naming the file and the fault. The data functions write their
 * files into one temporary directory, partly with the helpers above the class, and pass paths on;
 * the test functions read them through WorkbookImport and compare rows, sheet, pictures or
 * message. A few .xls files come from the source tree instead. Pictures are followed further: the
 * path found in a row is opened again through WorkbookPicture and the decoded colour shows whether
 * it is the right one. The directory lasts as long as the test object, so file names are shared by
 * all its tests.
 */
#include "common/ScriptedPrompter.h"
#include "common/TestRegistry.h"
#include "common/WorkbookFiles.h"
#include "core/GbkText.h"
#include "core/TableText.h"
#include "readers/workbook/WorkbookImport.h"
#include "readers/workbook/WorkbookLimits.h"
#include "readers/workbook/WorkbookPicture.h"
#include "readers/workbook/ZipArchive.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

using namespace WorkbookFiles;

namespace {

// The roster of the format tests, as a spreadsheet copy of the whole sheet gives it.
const QString pastedRoster = QStringLiteral("学号\t姓名\t生日\t分数\r\n"
                                            "0012\t王小明\t2012-03-05\t42\r\n"
                                            "0013\t李 四\t2012-11-20\t38.5\r\n");

// Counting from 1899-12-30 makes up for the 29 February 1900 that spreadsheets count, so the
// serial agrees with theirs from 1 March 1900 on: that day is 61, and 5 March 2012 is 40973.
QString daySerial(QDate date)
{
    return QString::number(QDate(1899, 12, 30).daysTo(date));
}

// The prefixes tell writeXlsx the kind of cell: #d: a date serial, #n: a number, none plain text.
// So "0012" is stored as text and keeps its zeros. The second sheet has other content, which makes
// a reader that takes the wrong sheet fail.
QList<Sheet> rosterSheets()
{
    return {{QStringLiteral("一班"),
             {{"学号", "姓名", "生日", "分数"},
              {"0012", "王小明", "#d:" + daySerial(QDate(2012, 3, 5)), "#n:42"},
              {"0013", "李 四", "#d:" + daySerial(QDate(2012, 11, 20)), "#n:38.5"}},
             {},
             {}},
            {QStringLiteral("二班"), {{"学号"}, {"0101"}}, {}, {}}};
}

// The cells must be finished XML elements already, such as odsText gives.
QString odsRow(const QStringList &cells)
{
    return QStringLiteral("<table:table-row>") + cells.join(QString()) + QStringLiteral("</table:table-row>");
}

// Ends the table with a repeated blank row, 1048570 rows of 1024 cells in a few bytes. A reader
// that expanded it would make over a thousand million cells, so it has to be dropped as the empty
// end. The name is put into the attribute as it stands and must need no XML escaping.
QString odsTable(const QString &name, const QStringList &rows)
{
    return QStringLiteral("<table:table table:name=\"%1\">").arg(name) + rows.join(QString())
        + QStringLiteral(
               "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>"
               "</table:table>");
}

// The same two sheets as rosterSheets, in OpenDocument markup, so that both formats can be held to
// one expected table.
QStringList odsRoster()
{
    // One arg fills both markers, so the typed value and the displayed text are the same.
    const auto date = [](const char *iso) {
        return QStringLiteral(
                   "<table:table-cell office:value-type=\"date\" office:date-value=\"%1\"><text:p>%1</text:p></table:table-cell>")
            .arg(QLatin1String(iso));
    };
    const auto number = [](const char *value) {
        return QStringLiteral(
                   "<table:table-cell office:value-type=\"float\" office:value=\"%1\"><text:p>%1</text:p></table:table-cell>")
            .arg(QLatin1String(value));
    };
    // The space in 李 四 is written as a text:s element, the way OpenDocument stores spaces that
    // plain XML text might lose; the reader must turn it back into a space to match the pasted
    // roster.
    return {
        odsTable(
            QStringLiteral("一班"),
            {odsRow({odsText("学号"), odsText("姓名"), odsText("生日"), odsText("分数")}),
             odsRow({odsText("0012"), odsText("王小明"), date("2012-03-05"), number("42")}),
             odsRow(
                 {odsText("0013"),
                  QStringLiteral(
                      "<table:table-cell office:value-type=\"string\"><text:p>李<text:s/>四</text:p></table:table-cell>"),
                  date("2012-11-20"), number("38.5")})}),
        odsTable(QStringLiteral("二班"), {odsRow({odsText("学号")}), odsRow({odsText("0101")})})};
}

// The literals are joined by the compiler, so QUILLMERE_SOURCE_DIR must itself be a string
// literal. These files are kept with the sources and not written by the tests.
QString fixture(const char *name)
{
    return QStringLiteral(QUILLMERE_SOURCE_DIR "/tests/readers/workbooks/") + QLatin1String(name);
}

// WriteOnly empties an existing file first, so a shorter text leaves no old bytes behind. A
// partial write counts as failure.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The colour of the picture a path into a workbook leads to, read from inside the workbook.
QColor colourAt(const QString &path)
{
    // Each failure below returns an invalid colour, which equals none of the expected ones, so the
    // caller's comparison reports it.
    const std::optional<WorkbookPicture::Location> location = WorkbookPicture::split(path);
    if (!location)
        return QColor();
    const WorkbookPicture::Opened opened = WorkbookPicture::open(*location);
    if (!opened.device)
        return QColor();
    // The middle pixel stands for the whole picture, which is enough because the test pictures
    // differ by colour.
    const QImage image = QImage::fromData(opened.device->readAll());
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data: that one runs once,
// writes the files and lists the rows, and then the test runs for each row.
class WorkbookTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;
    QString at(const QString &name) const { return dir.filePath(name); }

private slots:
    // Runs after each data row. Several tests write a file again under a path already read,
    // cell.xlsx for one, so nothing kept from the last reading may answer for the new file.
    void cleanup() { ZipArchive::forgetKept(); }

    // The same cells as .xlsx, .ods, .xls and text in every encoding a list file may have give
    // the table a spreadsheet copy of the sheet gives: text as text (leading zeros kept, spaces
    // inside kept), whole numbers without ".0", dates as yyyy-MM-dd, the empty end left out.
    void sameTableAsPaste_data()
    {
        QTest::addColumn<QString>("file");
        // The files are written before the rows that name them. QVERIFY leaves the function on
        // failure, so no row is added for a file that could not be written.
        QVERIFY(writeXlsx(at("roster.xlsx"), rosterSheets()));
        QVERIFY(writeOds(at("roster.ods"), odsRoster()));
        const QString csv = QStringLiteral(
            "学号,姓名,生日,分数\r\n0012,王小明,2012-03-05,42\r\n0013,李 四,2012-11-20,38.5\r\n");
        QVERIFY(writeBytes(at("utf8.csv"), csv.toUtf8()));
        // The three bytes are the UTF-8 byte-order mark. They must not end up in the first title,
        // or 学号 would no longer match.
        QVERIFY(writeBytes(at("bom.csv"), "\xEF\xBB\xBF" + csv.toUtf8()));
        QVERIFY(writeBytes(at("gbk.csv"), GbkText::encode(csv)));
        // WriteBom puts the byte-order mark in front, and the text is the tab-separated roster
        // itself, so this row tests the encoding and the tab together.
        QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        QVERIFY(writeBytes(at("utf16.tsv"), utf16.encode(pastedRoster)));
        QTest::newRow("xlsx") << at("roster.xlsx");
        QTest::newRow("ods") << at("roster.ods");
        // Sheet 1 of this stored file must hold the same roster as rosterSheets; a change to the
        // roster needs a new fixture too.
        QTest::newRow("xls (LibreOffice)") << fixture("roster.xls");
        QTest::newRow("csv UTF-8") << at("utf8.csv");
        QTest::newRow("csv UTF-8 with BOM") << at("bom.csv");
        QTest::newRow("csv GBK") << at("gbk.csv");
        QTest::newRow("tsv UTF-16") << at("utf16.tsv");
    }
    void sameTableAsPaste()
    {
        QFETCH(QString, file);
        // The sheet is numbered because the written workbooks have two sheets with cells, and with
        // no prompter an open choice would end as ChoiceNeeded. Text files are given the same "1"
        // and must still be read.
        const WorkbookImport read = WorkbookImport::read(file, QStringLiteral("1"), nullptr);
        QVERIFY2(read.outcome == WorkbookImport::Outcome::Read, qPrintable(read.message));
        // The expected table comes from the parser for pasted text and not from a list written
        // here, so import and paste are held to agree with each other.
        QCOMPARE(read.rows, TableText::parse(pastedRoster));
        QCOMPARE(read.pictures, 0);
    }

    // Each cell as its spreadsheet shows it.
    void cellsAsShown_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("shown");
        // After #f: stand the formula and, behind the equals sign, the result stored with it.
        QTest::newRow("formula: its stored result") << "#f:40+2=42"
                                                    << "42";
        QTest::newRow("number shown as 000000") << "#z:12"
                                                << "000012";
        QTest::newRow("whole number written as 42.0") << "#n:42.0"
                                                      << "42";
        // Seventeen digits are what a double near 0.3 needs to be stored exactly; the cell shows
        // fewer, so the trailing 4 is rounded away.
        QTest::newRow("fraction") << "#n:0.30000000000000004"
                                  << "0.3";
        // Eleven digits are more than a 32-bit int holds, and the number must come out without an
        // exponent or a loss of digits.
        QTest::newRow("large student number") << "#n:20230112345"
                                              << "20230112345";
        // The Gregorian calendar has no such day and QDate cannot hold it, so this serial cannot
        // simply be added to a start date: 1899-12-30 plus 60 days is 28 February.
        QTest::newRow("the 29 February 1900 spreadsheets count") << "#d:60"
                                                                 << "1900-02-29";
        // From here on the plain count is right again: 1899-12-30 plus 61 days is 1 March 1900.
        QTest::newRow("the day after") << "#d:61"
                                       << "1900-03-01";
        QTest::newRow("inline rich text") << "#i:王 小明"
                                          << "王 小明";
        QTest::newRow("true") << "#t:b:1"
                              << "TRUE";
        QTest::newRow("false") << "#t:b:0"
                               << "FALSE";
        QTest::newRow("error value") << "#t:e:#DIV/0!"
                                     << "#DIV/0!";
        QTest::newRow("date stored as text: the day") << "#t:d:2012-03-05T10:20:00"
                                                      << "2012-03-05";
        // Workbook XML writes some characters as _xHHHH_ with the code in hexadecimal; 0042 is B,
        // so a_x0042_c reads aBc.
        QTest::newRow("formula's text result, an escaped character in it") << "#t:str:a_x0042_c"
                                                                           << "aBc";
        QTest::newRow("spaces at the ends trimmed, as pasted") << "  张三 "
                                                               << "张三";
    }
    void cellsAsShown()
    {
        QFETCH(QString, cell);
        QFETCH(QString, shown);
        // The same file is written again for each data row, with the cell under a title so that it
        // lands in row 1 of the result.
        QVERIFY(writeXlsx(at("cell.xlsx"), {{QStringLiteral("表"), {{"值"}, {cell}}, {}, {}}}));
        const WorkbookImport read = WorkbookImport::read(at("cell.xlsx"), QString(), nullptr);
        QVERIFY2(read.outcome == WorkbookImport::Outcome::Read, qPrintable(read.message));
        QCOMPARE(read.rows.value(1).value(0), shown);
    }

    // A class spanning its students' rows gives every row its class (so categories cut the jobs),
    // not the columns beside it nor the rows below the last student.
    void mergedCells_data()
    {
        QTest::addColumn<QString>("file");
        // The first merge gives 一班 to rows 2 to 4. The second covers columns C and D down to row
        // 20, far past the last student in row 5: D must not be filled, and rows 6 to 20 must not
        // appear.
        QVERIFY(writeXlsx(
            at("merged.xlsx"),
            {{QStringLiteral("名单"),
              {{"班级", "姓名", "备注"}, {"一班", "甲", "说明"}, {"", "乙"}, {"", "丙"}, {"二班", "丁"}},
              QStringLiteral(
                  "<mergeCells count=\"2\"><mergeCell ref=\"A2:A4\"/><mergeCell ref=\"C2:D20\"/></mergeCells>"),
              {}}}));
        // OpenDocument keeps a place for each cell hidden under a merge. Without these, 乙 and 丙
        // would move into the class column.
        const QString cover = QStringLiteral("<table:covered-table-cell/>");
        // The spans repeat the merges of the .xlsx file: 3 rows for the class, and 19 rows by 2
        // columns for the remark, which is rows 2 to 20.
        QVERIFY(writeOds(
            at("merged.ods"),
            {odsTable(
                QStringLiteral("名单"),
                {odsRow({odsText("班级"), odsText("姓名"), odsText("备注")}),
                 odsRow({odsText("一班", QStringLiteral(" table:number-rows-spanned=\"3\"")), odsText("甲"),
                         odsText("说明",
                                 QStringLiteral(
                                     " table:number-rows-spanned=\"19\" table:number-columns-spanned=\"2\"")),
                         cover}),
                 odsRow({cover, odsText("乙"), cover, cover}), odsRow({cover, odsText("丙"), cover, cover}),
                 odsRow({odsText("二班"), odsText("丁"), cover, cover})})}));
        QTest::newRow("xlsx") << at("merged.xlsx");
        QTest::newRow("ods") << at("merged.ods");
    }
    void mergedCells()
    {
        QFETCH(QString, file);
        const WorkbookImport read = WorkbookImport::read(file, QString(), nullptr);
        QVERIFY2(read.outcome == WorkbookImport::Outcome::Read, qPrintable(read.message));
        // 丁 lies below the class merge and keeps 二班, but is still inside the remark's merge, so it
        // gets 说明. Rows have three columns although that merge is two wide.
        const QList<QStringList> expected{{"班级", "姓名", "备注"},
                                          {"一班", "甲", "说明"},
                                          {"一班", "乙", "说明"},
                                          {"一班", "丙", "说明"},
                                          {"二班", "丁", "说明"}};
        QCOMPARE(read.rows, expected);
    }

    // Hidden rows and columns are read as if shown.
    void hiddenRowsAndColumnsRead()
    {
        Members members = xlsxMembers(
            {{QStringLiteral("表"), {{"姓名", "学号"}, {"甲", "1"}, {"乙", "2"}}, {}, {}}});
        // The replaced strings must match what xlsxMembers writes to the letter; otherwise replace
        // changes nothing and the sheet has no hidden parts to test. The cols element goes in
        // front of sheetData, where the format wants it.
        for (auto &[name, bytes] : members)
            if (name == QLatin1String("xl/worksheets/sheet1.xml"))
                bytes
                    .replace("<sheetData>", "<cols><col min=\"2\" max=\"2\" hidden=\"1\"/></cols><sheetData>")
                    .replace("<row r=\"3\">", "<row r=\"3\" hidden=\"1\">");
        QVERIFY(writeZip(at("hidden.xlsx"), members));
        const WorkbookImport read = WorkbookImport::read(at("hidden.xlsx"), QString(), nullptr);
        QCOMPARE(read.rows, (QList<QStringList>{{"姓名", "学号"}, {"甲", "1"}, {"乙", "2"}}));
    }

    // The first sheet that holds cells opens by itself; when several do, the user is asked (or,
    // with nobody to ask, told their names), and a sheet can be named or numbered.
    void sheetChoice()
    {
        // The cover is empty, so two of the three sheets can be offered, while places in the book
        // still count the cover.
        QVERIFY(writeXlsx(at("book.xlsx"),
                          {{QStringLiteral("封面"), {}, {}, {}},
                           {QStringLiteral("一班"), {{"姓名"}, {"甲"}}, {}, {}},
                           {QStringLiteral("二班"), {{"姓名"}, {"乙"}}, {}, {}}}));
        WorkbookImport read = WorkbookImport::read(at("book.xlsx"), QString(), nullptr);
        // With no prompter the choice is left open, and the message lists the sheets by their
        // place in the book: 2 and 3, not 1 and 2.
        QVERIFY(read.outcome == WorkbookImport::Outcome::ChoiceNeeded);
        QVERIFY2(read.message.contains(QStringLiteral("2 一班、3 二班")), qPrintable(read.message));

        ScriptedPrompter prompter;
        // An index from 0 into the offered list, which leaves out the cover: 1 is 二班, whose first
        // row is 乙. The queue holds a single answer, so the second question below goes unanswered.
        prompter.choices = {1};
        read = WorkbookImport::read(at("book.xlsx"), QString(), &prompter);
        // The count leaves out the titles: both sheets have two rows and are offered with 1 行.
        QCOMPARE(prompter.lists, (QList<QStringList>{{"一班（1 行）", "二班（1 行）"}}));
        QCOMPARE(prompter.presets, QList<int>{0}); // alike: the first
        QCOMPARE(read.rows.value(1), QStringList{"乙"});
        read = WorkbookImport::read(at("book.xlsx"), QString(), &prompter); // no answer: cancelled
        QVERIFY(read.outcome == WorkbookImport::Outcome::Cancelled);

        QCOMPARE(WorkbookImport::read(at("book.xlsx"), QStringLiteral("二班"), nullptr).rows.value(1),
                 QStringList{"乙"});
        // A number given as the sheet is its place in the whole book from 1, cover included, so
        // "2" is 一班. This differs from the prompter's index.
        QCOMPARE(WorkbookImport::read(at("book.xlsx"), QStringLiteral("2"), nullptr).rows.value(1),
                 QStringList{"甲"});
        // An unknown name is refused, and the message lists all three sheets, the empty cover too.
        read = WorkbookImport::read(at("book.xlsx"), QStringLiteral("五班"), nullptr);
        QVERIFY(read.outcome == WorkbookImport::Outcome::Refused);
        QVERIFY2(read.message.contains(QStringLiteral("1 封面、2 一班、3 二班")), qPrintable(read.message));

        QVERIFY(writeXlsx(at("one.xlsx"),
                          {{QStringLiteral("封面"), {}, {}, {}},
                           {QStringLiteral("一班"), {{"姓名"}, {"甲"}}, {}, {}}}));
        // The prompter is passed here to show that it is not used: with one sheet holding cells
        // there is nothing to ask, and the lists stay at the two questions asked before.
        read = WorkbookImport::read(at("one.xlsx"), QString(), &prompter);
        QCOMPARE(read.sheet, QStringLiteral("一班"));
        QCOMPARE(prompter.lists.size(), 2); // not asked again
    }

    // A picture placed in a cell, or anchored over one, is its row's picture: its path names the
    // workbook and the picture inside, in the path column ("图片名全称", added when the sheet has
    // none), and decodes to that very picture. The pictures' parts list them in another order
    // than their rows; the titles row's picture (a logo) is no row's.
    void picturesInCells_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("pathColumnGiven");
        // Picture 1 is red, 2 green and 3 blue in all the .xlsx files below; the rows are named 红,
        // 绿 and 蓝 to match, so a mix-up shows as a wrong colour.
        const Members pictures{{QStringLiteral("xl/media/image1.png"), png(Qt::red)},
                               {QStringLiteral("xl/media/image2.png"), png(Qt::green)},
                               {QStringLiteral("xl/media/image3.png"), png(Qt::blue)}};
        // Targets are relative to the part that owns the relationships. These serve parts in
        // xl/richData and xl/drawings, hence the step up; cellimages.xml lies in xl itself and
        // needs its own list without it.
        const Members imageRelations{{"rId1", "../media/image1.png"},
                                     {"rId2", "../media/image2.png"},
                                     {"rId3", "../media/image3.png"}};
        const auto ids = [](int n) { return QStringLiteral("ID_%1").arg(n); };
        const auto dispimg = [&](int n) { return QStringLiteral("#s:=_xlfn.DISPIMG(\"%1\",1)").arg(ids(n)); };

        // WPS: =DISPIMG("ID_…",1) in the cell, the picture in xl/cellimages.xml.
        QString cellImages = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<etc:cellImages "
            "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
            "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
            "xmlns:etc=\"http://www.wps.cn/officeDocument/2017/etCustomData\">");
        // Listed as 3, 1, 2 so that a reader pairing pictures with rows by position fails; the ID
        // in the formula has to be looked up by name.
        for (int n : {3, 1, 2})
            cellImages +=
                QStringLiteral(
                    "<etc:cellImage><xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"%1\" name=\"%2\"/><xdr:cNvPicPr/></xdr:nvPicPr>"
                    "<xdr:blipFill><a:blip r:embed=\"rId%1\"/></xdr:blipFill></xdr:pic></etc:cellImage>")
                    .arg(n)
                    .arg(ids(n));
        cellImages += QStringLiteral("</etc:cellImages>");
        // The sheet has no path column, so the reader has to add one behind 照片. The row 无照片 has no
        // formula and must stay without a picture, not take over the next one.
        QVERIFY(writeXlsx(
            at("wps.xlsx"),
            {{QStringLiteral("名单"),
              {{"姓名", "照片"}, {"红", dispimg(1)}, {"无照片"}, {"绿", dispimg(2)}, {"蓝", dispimg(3)}},
              {},
              {}}},
            pictures
                + Members{{QStringLiteral("xl/cellimages.xml"), cellImages.toUtf8()},
                          {QStringLiteral("xl/_rels/cellimages.xml.rels"),
                           relationships({{"rId1", "media/image1.png"},
                                          {"rId2", "media/image2.png"},
                                          {"rId3", "media/image3.png"}})}}));

        // Excel: an error value with value metadata, whose rich value names the picture.
        const QByteArray metadata =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<metadata xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:xlrd=\"http://schemas.microsoft.com/office/spreadsheetml/2017/richdata\">"
            "<metadataTypes count=\"1\"><metadataType name=\"XLRICHVALUE\" minSupportedVersion=\"120000\"/></metadataTypes>"
            "<futureMetadata name=\"XLRICHVALUE\" count=\"3\">"
            "<bk><extLst><ext uri=\"{3e2802c4-a4d2-4d8b-9148-e3be6c30e623}\"><xlrd:rvb i=\"0\"/></ext></extLst></bk>"
            "<bk><extLst><ext uri=\"{3e2802c4-a4d2-4d8b-9148-e3be6c30e623}\"><xlrd:rvb i=\"1\"/></ext></extLst></bk>"
            "<bk><extLst><ext uri=\"{3e2802c4-a4d2-4d8b-9148-e3be6c30e623}\"><xlrd:rvb i=\"2\"/></ext></extLst></bk>"
            "</futureMetadata><valueMetadata count=\"3\"><bk><rc t=\"1\" v=\"0\"/></bk><bk><rc t=\"1\" v=\"1\"/></bk>"
            "<bk><rc t=\"1\" v=\"2\"/></bk></valueMetadata></metadata>";
        // Rich values 0, 1, 2 name places 2, 0, 1 of the relationships, which lead to pictures 3, 1, 2.
        const QByteArray richValues =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<rvData xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2017/richdata\" count=\"3\">"
            "<rv s=\"0\"><v>2</v><v>5</v></rv><rv s=\"0\"><v>0</v><v>5</v></rv><rv s=\"0\"><v>1</v><v>5</v></rv></rvData>";
        // The structure gives the order of the values in a rich value: the first v is the
        // picture's place in the relations, the second, always 5 here, is CalcOrigin and must not
        // be taken for a place.
        const QByteArray structures =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<rvStructures xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2017/richdata\" count=\"1\">"
            "<s t=\"_localImage\"><k n=\"_rvRel:LocalImageIdentifier\" t=\"i\"/><k n=\"CalcOrigin\" t=\"i\"/></s></rvStructures>";
        // Places in this list count from 0: place 0 is rId1, place 2 is rId3.
        const QByteArray valueRelations =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<richValueRels xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2022/richvaluerel\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
            "<rel r:id=\"rId1\"/><rel r:id=\"rId2\"/><rel r:id=\"rId3\"/></richValueRels>";
        // vm counts from 1, the indexes behind it from 0. For 红, vm 2 is the second metadata
        // entry, which leads to rich value 1, then place 0, rId1 and image1, the red one. For 蓝,
        // vm 1 leads to rich value 0, place 2, rId3 and image3. Mixing up the two ways of counting
        // shifts every colour.
        QVERIFY(writeXlsx(
            at("excel.xlsx"),
            {{QStringLiteral("名单"),
              {{"姓名", "图片名全称"}, {"红", "#vm:2"}, {"无照片"}, {"绿", "#vm:3"}, {"蓝", "#vm:1"}},
              {},
              {}}},
            pictures
                + Members{{QStringLiteral("xl/metadata.xml"), metadata},
                          {QStringLiteral("xl/richData/rdrichvalue.xml"), richValues},
                          {QStringLiteral("xl/richData/rdrichvaluestructure.xml"), structures},
                          {QStringLiteral("xl/richData/richValueRel.xml"), valueRelations},
                          {QStringLiteral("xl/richData/_rels/richValueRel.xml.rels"),
                           relationships(imageRelations)}}));

        // Floating pictures, each at its anchor's top-left cell; one over the titles row.
        const auto anchor = [](int row, int column, int picture) {
            // Rows and columns in an anchor count from 0, so row 1 is the first student. The
            // markers are numbered by argument and not by position: the column stands first in the
            // XML but is %2.
            return QStringLiteral(
                       "<xdr:twoCellAnchor><xdr:from><xdr:col>%2</xdr:col><xdr:colOff>9525</xdr:colOff>"
                       "<xdr:row>%1</xdr:row><xdr:rowOff>9525</xdr:rowOff></xdr:from><xdr:to><xdr:col>%2</xdr:col>"
                       "<xdr:colOff>0</xdr:colOff><xdr:row>%1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>"
                       "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"%3\" name=\"图片 %3\"/><xdr:cNvPicPr/></xdr:nvPicPr>"
                       "<xdr:blipFill><a:blip r:embed=\"rId%3\"/></xdr:blipFill></xdr:pic><xdr:clientData/></xdr:twoCellAnchor>")
                .arg(row)
                .arg(column)
                .arg(picture);
        };
        // By row: 0 is the titles' logo, which belongs to no student; 1 is red for 红; 3 has green
        // in column 1 and blue in column 2; 4 is blue for 蓝. The test expects green for row 3 and
        // three pictures in all, so neither the logo nor the second picture of row 3 counts. The
        // anchors are out of row order on purpose of the check.
        const QString drawing =
            QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<xdr:wsDr "
                "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
                "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">")
            + anchor(4, 1, 3) + anchor(0, 1, 2) + anchor(1, 1, 1) + anchor(3, 1, 2) + anchor(3, 2, 3)
            + QStringLiteral("</xdr:wsDr>");
        // The sheet names its drawing by rIdD, resolved by the sheet's own relationships; the
        // drawing then finds its pictures through a second list beside it.
        QVERIFY(writeXlsx(at("floating.xlsx"),
                          {{QStringLiteral("名单"),
                            {{"姓名", "照片"}, {"红"}, {"无照片"}, {"绿"}, {"蓝"}},
                            QStringLiteral("<drawing r:id=\"rIdD\"/>"),
                            {{"rIdD", "../drawings/drawing1.xml"}}}},
                          pictures
                              + Members{{QStringLiteral("xl/drawings/drawing1.xml"), drawing.toUtf8()},
                                        {QStringLiteral("xl/drawings/_rels/drawing1.xml.rels"),
                                         relationships(imageRelations)}}));

        // OpenDocument: a frame anchored to its cell.
        const auto frame = [](const QString &name, const char *picture) {
            // Filling both markers in one arg call keeps a marker inside the first value from
            // being replaced. All frames share the name p, so the link alone tells the pictures
            // apart.
            return QStringLiteral(
                       "<table:table-cell office:value-type=\"string\"><draw:frame draw:name=\"p\">"
                       "<draw:image xlink:href=\"Pictures/%1\"/></draw:frame><text:p>%2</text:p></table:table-cell>")
                .arg(QLatin1String(picture), name);
        };
        // The frames sit in the name's own cell, so the reader has to take both the text and the
        // picture from one cell. Column 照片 stays empty, and the path column is added behind it.
        QVERIFY(writeOds(at("frames.ods"),
                         {odsTable(QStringLiteral("名单"),
                                   {odsRow({odsText("姓名"), odsText("照片")}),
                                    odsRow({frame("红", "r.png")}), odsRow({odsText("无照片")}),
                                    odsRow({frame("绿", "g.png")}), odsRow({frame("蓝", "b.png")})})},
                         {{QStringLiteral("Pictures/r.png"), png(Qt::red)},
                          {QStringLiteral("Pictures/g.png"), png(Qt::green)},
                          {QStringLiteral("Pictures/b.png"), png(Qt::blue)}}));

        // The flag says whether the sheet already has a column 图片名全称, which decides where the
        // paths are expected.
        QTest::newRow("WPS in-cell pictures") << at("wps.xlsx") << false;
        QTest::newRow("Excel pictures in cells, into its path column") << at("excel.xlsx") << true;
        QTest::newRow("floating pictures") << at("floating.xlsx") << false;
        QTest::newRow("OpenDocument frames") << at("frames.ods") << false;
    }
    void picturesInCells()
    {
        QFETCH(QString, file);
        QFETCH(bool, pathColumnGiven);
        const WorkbookImport read = WorkbookImport::read(file, QString(), nullptr);
        QVERIFY2(read.outcome == WorkbookImport::Outcome::Read, qPrintable(read.message));
        QCOMPARE(read.pictures, 3);
        // A given path column is the second one and is filled in place; otherwise one is added
        // after the two titles, at index 2.
        const int column = pathColumnGiven ? 1 : 2;
        QCOMPARE(read.pictureColumn, column);
        QCOMPARE(read.rows.value(0).value(column), QStringLiteral("图片名全称"));
        // Checked before the loop, since at() below must not be called past the end of the list.
        QCOMPARE(read.rows.size(), 5);
        // One entry for each row under the titles, in sheet order. The invalid colour marks the
        // row without a picture, whose path must be empty.
        const QList<QColor> colours{Qt::red, QColor(), Qt::green, Qt::blue};
        for (int row = 1; row <= 4; ++row) {
            const QString path = read.rows.at(row).value(column);
            // Placing a picture must leave the row's name as it was, most of all where both come
            // from one cell.
            QCOMPARE(read.rows.at(row).value(0).isEmpty(), false);
            if (!colours.at(row - 1).isValid()) {
                QCOMPARE(path, QString());
                continue;
            }
            // The path is the workbook's own path, a slash and the member inside, so it can be
            // opened later without the sheet.
            QVERIFY2(path.startsWith(file + QLatin1Char('/')), qPrintable(path));
            QCOMPARE(colourAt(path), colours.at(row - 1));
        }
    }

    // What cannot be used is refused whole, naming the file and the fault.
    void refused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("fault");
        QVERIFY(writeBytes(at("noise.xlsx"), QByteArray(3000, 'x')));
        QVERIFY(writeXlsx(at("whole.xlsx"), rosterSheets()));
        // The first half keeps the start of a zip archive but loses the directory at its end, so
        // it must be told as damage and not as "not a workbook", which is the answer for
        // noise.xlsx.
        QFile whole(at("whole.xlsx"));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QVERIFY(writeBytes(at("cut.xlsx"), whole.read(whole.size() / 2)));
        // The manifest's encryption-data is what tells of the password; the content is 200 equal
        // bytes that are no XML, so parsing it first would report damage instead.
        QVERIFY(writeZip(
            at("protected.ods"),
            {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
             {QStringLiteral("META-INF/manifest.xml"),
              "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
              "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\">"
              "<manifest:encryption-data manifest:checksum-type=\"SHA1/1K\" manifest:checksum=\"AAAA\">"
              "<manifest:algorithm manifest:algorithm-name=\"Blowfish CFB\" manifest:initialisation-vector=\"AAAA\"/>"
              "</manifest:encryption-data></manifest:file-entry></manifest:manifest>"},
             {QStringLiteral("content.xml"), QByteArray(200, '\x93')}}));
        // Beyond the rows and the cells a table holds.
        QList<QStringList> tall{{"姓名"}};
        // The lambda is called at once and gives writeZip the changed members. A single row with a
        // number two past the bound is enough: the file stays tiny, so the bound has to be applied
        // to the row's number and not to the rows counted.
        QVERIFY(writeZip(at("tall.xlsx"), [&] {
            Members members = xlsxMembers({{QStringLiteral("表"), tall, {}, {}}});
            for (auto &[name, bytes] : members)
                if (name == QLatin1String("xl/worksheets/sheet1.xml"))
                    bytes.replace(
                        "</sheetData>",
                        QStringLiteral(
                            "<row r=\"%1\"><c r=\"A%1\" t=\"inlineStr\"><is><t>甲</t></is></c></row></sheetData>")
                            .arg(WorkbookLimits::Rows + 2)
                            .toUtf8());
            return members;
        }()));
        // ALL is column 1000 (676 + 312 + 12), so a table reaching row Cells / 1000 + 2 is larger
        // than the cell bound although hardly any cell is filled. That row number must itself stay
        // within Rows, or the fault would be the rows.
        QVERIFY(writeZip(at("cells.xlsx"), [&] {
            Members members = xlsxMembers({{QStringLiteral("表"), tall, {}, {}}});
            for (auto &[name, bytes] : members)
                if (name == QLatin1String("xl/worksheets/sheet1.xml"))
                    bytes.replace(
                        "</sheetData>",
                        QStringLiteral(
                            "<row r=\"%1\"><c r=\"ALL%1\" t=\"inlineStr\"><is><t>甲</t></is></c></row></sheetData>")
                            .arg(WorkbookLimits::Cells / 1000 + 2)
                            .toUtf8());
            return members;
        }()));
        // A sheet that unpacks a thousand times larger than it is packed.
        QVERIFY(writeZip(at("bomb.xlsx"), [&] {
            // Spaces between elements are valid XML, so size against packed size is the one fault.
            // The padding is longer than RatioCheckedFrom, so that the unpacked sheet surely
            // passes it.
            Members members = xlsxMembers({{QStringLiteral("表"), tall, {}, {}}});
            for (auto &[name, bytes] : members)
                if (name == QLatin1String("xl/worksheets/sheet1.xml"))
                    bytes.replace("</sheetData>",
                                  QByteArray(WorkbookLimits::RatioCheckedFrom + 1024, ' ') + "</sheetData>");
            return members;
        }()));
        // The 200 elements are closed again in full, so the XML is well formed and the depth is
        // what is refused.
        QVERIFY(writeZip(at("deep.xlsx"), [&] {
            Members members = xlsxMembers({{QStringLiteral("表"), tall, {}, {}}});
            for (auto &[name, bytes] : members)
                if (name == QLatin1String("xl/worksheets/sheet1.xml"))
                    bytes.replace("</sheetData>",
                                  QByteArray("<x>").repeated(200) + QByteArray("</x>").repeated(200)
                                      + "</sheetData>");
            return members;
        }()));
        // The entities would expand to just 100 characters, ten times ten, so it is the document
        // type definition itself that is refused, not the size it leads to.
        QVERIFY(writeZip(at("entities.xlsx"), [&] {
            Members members = xlsxMembers({{QStringLiteral("表"), tall, {}, {}}});
            for (auto &[name, bytes] : members)
                if (name == QLatin1String("xl/sharedStrings.xml"))
                    bytes =
                        "<?xml version=\"1.0\"?>\n<!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>&b;</t></si></sst>";
            return members;
        }()));
        // One comma more than the bound makes Cells + 2 empty fields on a single line: the bound
        // covers text files, and empty fields count.
        QVERIFY(writeBytes(at("commas.csv"), "a\r\n" + QByteArray(WorkbookLimits::Cells + 1, ',')));
        QTest::newRow("not a workbook") << at("noise.xlsx") << "不是表格文件";
        QTest::newRow("a line of commas")
            << at("commas.csv") << QStringLiteral("超过 %1 个单元格").arg(WorkbookLimits::Cells);
        QTest::newRow("cut short") << at("cut.xlsx") << "损坏";
        QTest::newRow("OpenDocument with a password") << at("protected.ods") << "密码";
        QTest::newRow("xls with a password (LibreOffice)") << fixture("protected.xls") << "密码";
        QTest::newRow("too many rows")
            << at("tall.xlsx") << QStringLiteral("超过 %1 行").arg(WorkbookLimits::Rows);
        QTest::newRow("too many cells")
            << at("cells.xlsx") << QStringLiteral("超过 %1 个单元格").arg(WorkbookLimits::Cells);
        QTest::newRow("zip bomb") << at("bomb.xlsx") << "压缩比";
        QTest::newRow("nested too deep") << at("deep.xlsx") << "嵌套";
        QTest::newRow("entities") << at("entities.xlsx") << "文档类型定义";
        // No test may write gone.xlsx, since they all share the directory.
        QTest::newRow("missing") << at("gone.xlsx") << "文件不存在";
    }
    void refused()
    {
        QFETCH(QString, file);
        QFETCH(QString, fault);
        const WorkbookImport read = WorkbookImport::read(file, QString(), nullptr);
        QVERIFY(read.outcome == WorkbookImport::Outcome::Refused);
        // The message must quote the full path as given as well as name the fault, so that a user
        // with several files knows which one to mend.
        QVERIFY2(read.message.contains(QStringLiteral("“%1”").arg(file)) && read.message.contains(fault),
                 qPrintable(read.message));
        // Refusal is whole: rows read before the fault was met must not be handed on.
        QVERIFY(read.rows.isEmpty());
    }
};

// The class is defined in this .cpp, so its moc output has to be included after it.
QUILLMERE_TEST(WorkbookTest)
#include "WorkbookTest.moc"
