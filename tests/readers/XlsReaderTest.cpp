#include "common/TestRegistry.h"
#include "common/WorkbookFiles.h"
#include "common/XlsFiles.h"
#include "core/GbkText.h"
#include "readers/workbook/WorkbookImport.h"
#include "readers/workbook/WorkbookPicture.h"
#include "readers/workbook/XlsFormula.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace XlsFiles;

namespace {

// The colour in the middle of the picture a path into a workbook leads to.
QColor colourAt(const QString &path)
{
    const std::optional<WorkbookPicture::Location> location = WorkbookPicture::split(path);
    const WorkbookPicture::Opened opened = location ? WorkbookPicture::open(*location)
                                                    : WorkbookPicture::Opened{};
    if (!opened.device)
        return QColor();
    const QImage image = QImage::fromData(opened.device->readAll());
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

QString cell(const QString &text, const QString &attributes = QString())
{
    return QStringLiteral(
               "<table:table-cell office:value-type=\"string\"%1><text:p>%2</text:p></table:table-cell>")
        .arg(attributes, text.toHtmlEscaped());
}

// A picture in its cell, kept inside the flat document.
QString picture(const QString &at, QColor colour)
{
    return QStringLiteral(
               "<table:table-cell><draw:frame draw:name=\"%1\" svg:width=\"1cm\" svg:height=\"0.75cm\" "
               "svg:x=\"0.1cm\" svg:y=\"0.1cm\" table:end-cell-address=\"名单.%1\" table:end-x=\"1cm\" "
               "table:end-y=\"0.5cm\"><draw:image><office:binary-data>%2</office:binary-data></draw:image>"
               "</draw:frame></table:table-cell>")
        .arg(at, QString::fromLatin1(WorkbookFiles::png(colour).toBase64()));
}

// A class roster as a school keeps it, in a flat OpenDocument file for LibreOffice to save as
// .xls: a class merged over its students' rows, zero-padded student numbers, a date, formulas
// (one with a text result), Chinese text, a photo on each of three rows, and a second sheet.
QByteArray rosterDocument()
{
    const auto number = [](int value) {
        return QStringLiteral(
                   "<table:table-cell table:style-name=\"ce2\" office:value-type=\"float\" office:value=\"%1\">"
                   "<text:p>%1</text:p></table:table-cell>")
            .arg(value);
    };
    const auto date = [](const char *iso) {
        return QStringLiteral(
                   "<table:table-cell table:style-name=\"ce1\" office:value-type=\"date\" office:date-value=\"%1\">"
                   "<text:p>%1</text:p></table:table-cell>")
            .arg(QLatin1String(iso));
    };
    const auto sum = [](const char *formula, const char *value) {
        return QStringLiteral("<table:table-cell table:formula=\"of:=%1\" office:value-type=\"float\" "
                              "office:value=\"%2\"><text:p>%2</text:p></table:table-cell>")
            .arg(QLatin1String(formula), QLatin1String(value));
    };
    const QString greeting = QStringLiteral(
        "<table:table-cell table:formula=\"of:=[.C2]&amp;&quot;同学&quot;\" office:value-type=\"string\" "
        "office:string-value=\"王小明同学\"><text:p>王小明同学</text:p></table:table-cell>");
    const QString covered = QStringLiteral("<table:covered-table-cell/>");
    const QString row = QStringLiteral("<table:table-row>%1</table:table-row>");
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
        "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" "
        "office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
        "<office:automatic-styles>"
        "<number:date-style style:name=\"N1\"><number:year number:style=\"long\"/><number:text>-</number:text>"
        "<number:month number:style=\"long\"/><number:text>-</number:text><number:day number:style=\"long\"/>"
        "</number:date-style>"
        "<number:number-style style:name=\"N2\"><number:number number:decimal-places=\"0\" "
        "number:min-integer-digits=\"6\"/></number:number-style>"
        "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>"
        "<style:style style:name=\"ce2\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>"
        "</office:automatic-styles><office:body><office:spreadsheet><table:table table:name=\"名单\">");
    xml += row.arg(cell(QStringLiteral("班级")) + cell(QStringLiteral("学号")) + cell(QStringLiteral("姓名"))
                   + cell(QStringLiteral("生日")) + cell(QStringLiteral("总分"))
                   + cell(QStringLiteral("称呼")));
    xml += row.arg(cell(QStringLiteral("一班"), QStringLiteral(" table:number-rows-spanned=\"3\""))
                   + number(12) + cell(QStringLiteral("王小明")) + date("2012-03-05") + sum("40+2", "42")
                   + greeting + picture(QStringLiteral("G2"), Qt::red));
    xml += row.arg(covered + number(13) + cell(QStringLiteral("李四")) + date("2012-11-20")
                   + sum("30+8.5", "38.5") + cell(QString()) + picture(QStringLiteral("G3"), Qt::green));
    xml += row.arg(covered + number(14) + cell(QStringLiteral("张三")) + cell(QString()) + cell(QString())
                   + cell(QString()) + picture(QStringLiteral("G4"), Qt::blue));
    xml += row.arg(cell(QStringLiteral("二班")) + number(15) + cell(QStringLiteral("赵六")));
    xml += QStringLiteral("</table:table><table:table table:name=\"二班\">");
    xml += row.arg(cell(QStringLiteral("学号"))) + row.arg(cell(QStringLiteral("0101")));
    xml += QStringLiteral("</table:table></office:spreadsheet></office:body></office:document>");
    return xml.toUtf8();
}

} // namespace

class XlsReaderTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;
    QString at(const QString &name) const { return dir.filePath(name); }

private slots:
    // A workbook LibreOffice saves as .xls ("MS Excel 97") reads as the sheet shows: the class on
    // every row it spans, the numbers zero-padded, the date, the formulas' stored results, each
    // photo on its row; a formula whose text result it did not store is left empty, not shown
    // as the 0 stored in its place.
    void officeSuiteWorkbook()
    {
        const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (office.isEmpty())
            QSKIP("LibreOffice (libreoffice-calc-nogui in scripts/packages.txt) is not installed");
        QFile source(at("roster.fods"));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write(rosterDocument());
        source.close();
        // A profile of its own, so that a LibreOffice of the user's or another test's is not met.
        QProcess convert;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), at("office"));
        convert.setProcessEnvironment(environment);
        convert.start(office,
                      {QStringLiteral("-env:UserInstallation=file://") + at("office/profile"),
                       QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                       QStringLiteral("xls:MS Excel 97"), QStringLiteral("--outdir"), dir.path(),
                       source.fileName()});
        QVERIFY(convert.waitForFinished(300000));
        const QString file = at("roster.xls");
        QVERIFY2(QFile::exists(file), convert.readAllStandardError().constData());

        const WorkbookImport read = WorkbookImport::read(file, QStringLiteral("名单"), nullptr);
        QVERIFY2(read.outcome == WorkbookImport::Outcome::Read, qPrintable(read.message));
        QCOMPARE(read.pictures, 3);
        QCOMPARE(read.pictureColumn, 6);
        // The photos' paths, taken off each row, lead into the workbook.
        QList<QStringList> cells = read.rows;
        QCOMPARE(cells[0].takeLast(), QStringLiteral("图片名全称"));
        const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, QColor()};
        for (int row = 1; row < cells.size(); ++row) {
            const QString path = cells[row].takeLast();
            QCOMPARE(colourAt(path), colours.value(row - 1));
            if (row <= 3)
                QVERIFY2(path.startsWith(file + QLatin1Char('/')), qPrintable(path));
        }
        const QList<QStringList> expected{{"班级", "学号", "姓名", "生日", "总分", "称呼"},
                                          {"一班", "000012", "王小明", "2012-03-05", "42", ""},
                                          {"一班", "000013", "李四", "2012-11-20", "38.5", ""},
                                          {"一班", "000014", "张三", "", "", ""},
                                          {"二班", "000015", "赵六", "", "", ""}};
        // The text formula: its result where the file stored it, else nothing, never the 0 that
        // LibreOffice stores in its place.
        QVERIFY2(QStringList({"", "王小明同学"}).contains(cells.value(1).value(5)),
                 qPrintable(cells.value(1).value(5)));
        // Left empty, it is told as the formulas of .xlsx without a stored result are.
        if (cells.value(1).value(5).isEmpty())
            QVERIFY2(read.notes.contains(QStringLiteral("第 2 行 F 列")), qPrintable(read.notes));
        cells[1][5].clear();
        QCOMPARE(cells, expected);
        QCOMPARE(WorkbookImport::read(file, QStringLiteral("二班"), nullptr).rows,
                 (QList<QStringList>{{"学号"}, {"0101"}}));
    }

    // The pictures a sheet's drawing anchors come on their rows, from the drawing group's store
    // (split across CONTINUE records): a bitmap given the file header the store leaves out, one
    // picture two shapes name on both their rows, a metafile (which no decoder reads) left out.
    void drawings()
    {
        QImage green(100, 80, QImage::Format_RGB32);
        green.fill(Qt::green);
        QByteArray bitmap;
        QBuffer buffer(&bitmap);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && green.save(&buffer, "BMP"));
        const QByteArray store = drawingGroup({{0xF01E, WorkbookFiles::png(Qt::red, QSize(100, 80))},
                                               {0xF01F, bitmap.mid(14)},
                                               {0xF01A, QByteArray(100, 'x')}});
        QVERIFY(store.size() > 2 * 8224); // long enough to be split
        const QByteArray cells = label8(0, 0, QStringLiteral("姓名")) + label8(1, 0, QStringLiteral("红"))
            + label8(2, 0, QStringLiteral("绿")) + label8(3, 0, QStringLiteral("图元"))
            + label8(4, 0, QStringLiteral("又红"));
        QVERIFY(writeXls(at("drawings.xls"), true, biff8Globals() + store,
                         {{shortString8(QStringLiteral("名单")),
                           cells + drawing({{1, 1, 1}, {2, 1, 2}, {3, 1, 3}, {4, 2, 1}, {4, 1, 1}})}}));
        const WorkbookImport read = WorkbookImport::read(at("drawings.xls"), QString(), nullptr);
        QVERIFY2(read.outcome == WorkbookImport::Outcome::Read, qPrintable(read.message));
        QCOMPARE(read.pictures, 3);
        QCOMPARE(read.pictureColumn, 1);
        QCOMPARE(read.rows.value(0), (QStringList{"姓名", "图片名全称"}));
        const QList<QColor> colours{Qt::red, Qt::green, QColor(), Qt::red};
        for (int row = 1; row <= 4; ++row)
            QCOMPARE(colourAt(read.rows.at(row).value(1)), colours.at(row - 1));
        QCOMPARE(read.rows.at(3).value(1), QString());
        QCOMPARE(read.rows.at(4).value(1), read.rows.at(1).value(1));
    }

    // Workbooks written record by record read as their office suite shows them.
    void records_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QList<QStringList>>("rows");
        QVERIFY(writeXls(at("biff8.xls"), true, biff8Globals(), biff8Sheets()));
        QTest::newRow(
            "BIFF8: shared strings across CONTINUE, formulas' results, a merged class, a hidden row")
            << at("biff8.xls") << QStringLiteral("名单")
            << QList<QStringList>{{"班级", "姓名", "成绩", "备注"},
                                  {"一班", "ABC王小明", "95.5", "优秀"},
                                  {"一班", "李四", "88", "1234.5"},
                                  {"二班", "张三", "TRUE", "#DIV/0!"},
                                  {"", "赵六", "000012", "2012-03-05"}};
        QTest::newRow("BIFF8: the second sheet")
            << at("biff8.xls") << QStringLiteral("第二张") << QList<QStringList>{{"学号"}, {"0101"}};

        // Excel 95 on a Mac: Mac Roman text, days counted from 1904.
        QVERIFY(
            writeXls(at("mac.xls"), false, biff5Globals(10000, true),
                     {sheet5("Liste",
                             label5(0, 0, "Name") + label5(0, 1, "Geburtstag")
                                 + label5(1, 0, "Jos\x8E M\x9Fller")
                                 + record(0x027E, XlsFiles::at(1, 1, 1) + u32((40973 - 1462) << 2 | 2)))}));
        QTest::newRow("Excel 95, Mac Roman, 1904")
            << at("mac.xls") << QString()
            << QList<QStringList>{{"Name", "Geburtstag"}, {"José Müller", "2012-03-05"}};

        // A Chinese Excel 95: GBK, the sheet's name too.
        QVERIFY(writeXls(at("gbk.xls"), false, biff5Globals(936, false),
                         {sheet5(GbkText::encode(QStringLiteral("名单")),
                                 label5(0, 0, GbkText::encode(QStringLiteral("姓名")))
                                     + label5(1, 0, GbkText::encode(QStringLiteral("王小明"))))}));
        QTest::newRow("Excel 95, GBK")
            << at("gbk.xls") << QStringLiteral("名单") << QList<QStringList>{{"姓名"}, {"王小明"}};

        // Shared strings that claim four thousand million: the ones there are read, no more.
        QByteArray globals = biff8Globals();
        globals.replace(globals.indexOf(QByteArray::fromHex("FC00")) + 8, 4, u32(0xFFFFFFFF));
        QVERIFY(writeXls(at("counted.xls"), true, globals, biff8Sheets().mid(1)));
        QTest::newRow("shared strings counted beyond what they hold")
            << at("counted.xls") << QString() << QList<QStringList>{{"学号"}, {"0101"}};
    }
    void records()
    {
        QFETCH(QString, file);
        QFETCH(QString, sheet);
        QFETCH(QList<QStringList>, rows);
        const WorkbookImport read = WorkbookImport::read(file, sheet, nullptr);
        QVERIFY2(read.outcome == WorkbookImport::Outcome::Read, qPrintable(read.message));
        QCOMPARE(read.rows, rows);
        QCOMPARE(read.sheet, sheet.isEmpty() ? read.sheet : sheet);
    }

    // A formula's tokens tell a text result from a number without computing it: a stored number
    // is believed unless the last token (parentheses and spaces aside) yields text.
    void formulaTokens_data()
    {
        QTest::addColumn<QByteArray>("tokens");
        QTest::addColumn<bool>("text");
        // Tokens in hex, a space between tokens and between a token's parts.
        const QByteArray cellRef = QByteArray::fromHex("44 0100 02C0"); // C2, as a value
        const QByteArray text = QByteArray::fromHex("17 02 01") + wide(QStringLiteral("同学")).mid(1);
        QTest::newRow("C2&\"同学\"") << cellRef + text + QByteArray::fromHex("08") << true;
        QTest::newRow("(C2&\"同学\"), spaced")
            << cellRef + text + QByteArray::fromHex("08 15 19 40 0100") << true;
        QTest::newRow("a text constant") << text << true;
        QTest::newRow("TEXT(C2,\"0\")") << cellRef + QByteArray::fromHex("17 01 00 30 41 3000") << true;
        QTest::newRow("CONCATENATE(C2,C2)") << cellRef + cellRef + QByteArray::fromHex("42 02 5001") << true;
        QTest::newRow("40+2") << QByteArray::fromHex("1E 2800 1E 0200 03") << false;
        QTest::newRow("SUM(C2:D3)") << QByteArray::fromHex("25 0100 0200 02C0 03C0 22 01 0400") << false;
        QTest::newRow("a number") << QByteArray::fromHex("1F") + f64(1.5) << false;
        // IF(C2>=60,"及格","不及格"), with the jumps its attributes hold.
        const QByteArray pass = QByteArray::fromHex("17 02 01") + wide(QStringLiteral("及格")).mid(1);
        const QByteArray fail = QByteArray::fromHex("17 03 01") + wide(QStringLiteral("不及格")).mid(1);
        QTest::newRow("IF with text values") << cellRef + QByteArray::fromHex("1E 3C00 0C 19 02 0900") + pass
                + QByteArray::fromHex("19 08 0B00") + fail + QByteArray::fromHex("19 08 0300 42 03 0100")
                                             << true;
        QTest::newRow("IF with numbers")
            << cellRef + QByteArray::fromHex("1E 3C00 0C 1E 0100 1E 0000 42 03 0100") << false;
        QTest::newRow("LEN(C2)") << cellRef + QByteArray::fromHex("41 2000") << false;
        QTest::newRow("two values left") << cellRef + text << false;
        QTest::newRow("a token not known") << cellRef + QByteArray::fromHex("18 08") << false;
        QTest::newRow("cut in its text") << text.left(4) << false;
    }
    void formulaTokens()
    {
        QFETCH(QByteArray, tokens);
        QFETCH(bool, text);
        QCOMPARE(XlsFormula::yieldsText(tokens), text);
    }

    // What cannot be read is refused whole, naming the fault: a password is not damage, and a
    // damaged file is never read past its end.
    void refused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("fault");
        QVERIFY(writeXls(at("password.xls"), true,
                         biff8Globals(record(0x002F, u16(1) + QByteArray(52, '\x5A'))), biff8Sheets()));
        QTest::newRow("saved with a password (FILEPASS)") << at("password.xls") << "文件设有密码";

        const QByteArray whole = stream(true, biff8Globals(), biff8Sheets());
        QVERIFY(writeCompound(at("cut.xls"), {{QStringLiteral("Workbook"), whole.left(whole.size() - 30)}}));
        QTest::newRow("a record running past the stream") << at("cut.xls") << "损坏";
        QVERIFY(writeCompound(at("other.xls"), {{QStringLiteral("WordDocument"), whole}}));
        QTest::newRow("no workbook stream") << at("other.xls") << "损坏";
        QVERIFY(
            writeCompound(at("biff4.xls"), {{QStringLiteral("Book"), record(0x0409, u16(0) + u16(0x10))}}));
        QTest::newRow("not BIFF5 or later") << at("biff4.xls") << "Excel 5.0";

        // A compound file cut to its first 512 bytes: its header, none of its sectors.
        QFile written(at("biff8.xls"));
        QVERIFY(writeXls(written.fileName(), true, biff8Globals(), biff8Sheets()));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QFile header(at("header.xls"));
        QVERIFY(header.open(QIODevice::WriteOnly));
        header.write(written.read(512));
        header.close();
        QTest::newRow("cut to its header") << at("header.xls") << "损坏";
    }
    void refused()
    {
        QFETCH(QString, file);
        QFETCH(QString, fault);
        const WorkbookImport read = WorkbookImport::read(file, QString(), nullptr);
        QVERIFY(read.outcome == WorkbookImport::Outcome::Refused);
        QVERIFY2(read.message.contains(fault), qPrintable(read.message));
    }
};

QUILLMERE_TEST(XlsReaderTest)
#include "XlsReaderTest.moc"
