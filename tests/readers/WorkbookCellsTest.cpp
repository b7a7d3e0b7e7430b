/*
 * Checks how number formats turn a stored number into the text a cell shows. A data row gives the
 * custom format declarations, the format id, the raw value and the expected text. numberSheet
 * packs the first three into a small workbook, with numFmt writing the declaration where a row
 * needs its own code. The test then writes that workbook, reads it through WorkbookImport with no
 * sheet named and nobody to ask, and compares the cell under the title.
 */
#include "common/TestRegistry.h"
#include "common/WorkbookFiles.h"
#include "readers/workbook/WorkbookImport.h"
#include "readers/workbook/ZipArchive.h"

#include <QDate>
#include <QTemporaryDir>
#include <QTest>

using namespace WorkbookFiles;

namespace {

// A sheet of one number under a title, its cell of the style whose number format is `id`, the
// styles part written as the libraries that export workbooks write it: `numFmts` their own codes.
Members numberSheet(const QString &numFmts, int id, const QString &value)
{
    Members members = xlsxMembers({{QStringLiteral("表"), {{"值"}}, {}, {}}});
    // numFmts is put in first, so a code in it with a percent sign before a digit would be taken
    // for a place marker by the second arg; "0.00%" is followed by a quote and stays whole.
    const QString styles =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">%1"
            "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
            "<xf numFmtId=\"%2\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyNumberFormat=\"1\"/>"
            "</cellXfs></styleSheet>")
            .arg(numFmts)
            .arg(id);
    members = replaced(members, QStringLiteral("xl/styles.xml"), styles.toUtf8());
    // Style numbers count from 0, so s="1" picks the second xf, the one that carries `id`. The
    // cell has no type attribute, which makes it a number.
    for (auto &[name, bytes] : members)
        if (name == QLatin1String("xl/worksheets/sheet1.xml"))
            bytes.replace("</sheetData>",
                          QStringLiteral("<row r=\"2\"><c r=\"A2\" s=\"1\"><v>%1</v></c></row></sheetData>")
                              .arg(value)
                              .toUtf8());
    return members;
}

// The code goes into an XML attribute, so its quotes must be escaped: "¥" in quotes becomes
// &quot;¥&quot;. It is filled in last, so percent signs in it are not read as markers.
QString numFmt(int id, const QString &code)
{
    return QStringLiteral("<numFmts count=\"1\"><numFmt numFmtId=\"%1\" formatCode=\"%2\"/></numFmts>")
        .arg(id)
        .arg(code.toHtmlEscaped());
}

} // namespace

// Numbers of workbooks other programs write, as the office suite shows them in a Chinese locale.
class WorkbookCellsTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;

private slots:
    // Qt Test runs this after each data row, before number.xlsx is written again under the same
    // path.
    void cleanup() { ZipArchive::forgetKept(); }

    void numbersAsShown_data()
    {
        QTest::addColumn<QString>("numFmts");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        // A day serial counted from 1899-12-30; 5 March 2012 is 40973.
        const QString birthday = QString::number(QDate(1899, 12, 30).daysTo(QDate(2012, 3, 5)));
        // General is the number whatever its letter case, and format 0 is General whatever a
        // library wrote for it.
        QTest::newRow("General as a code of its own") << numFmt(164, "General") << 164 << "123"
                                                      << "123";
        QTest::newRow("GENERAL") << numFmt(164, "GENERAL") << 164 << "123"
                                 << "123";
        QTest::newRow("format 0 redefined as General") << numFmt(0, "General") << 0 << "123"
                                                       << "123";
        QTest::newRow("format 0 redefined as general") << numFmt(0, "general") << 0 << "20230112345"
                                                       << "20230112345";
        QTest::newRow("built-in percent") << QString() << 9 << "0.622933333333333"
                                          << "62%";
        QTest::newRow("percent with decimals") << numFmt(164, "0.00%") << 164 << "0.622933333333333"
                                               << "62.29%";
        QTest::newRow("fixed decimals") << QString() << 2 << "38.5"
                                        << "38.50";
        QTest::newRow("thousands") << numFmt(165, "#,##0.00") << 165 << "1234567.5"
                                   << "1,234,567.50";
        // The second section is for negative numbers and writes its own minus sign after the ¥,
        // hence ¥-12.50 and not -¥12.50.
        QTest::newRow("yuan") << numFmt(166, "\"¥\"#,##0.00;\"¥\"\\-#,##0.00") << 166 << "-12.5"
                              << "¥-12.50";
        QTest::newRow("yuan, accounting") << QString() << 44 << "12.5"
                                          << "¥12.50";
        QTest::newRow("text format") << QString() << 49 << "12"
                                     << "12";
        QTest::newRow("zero padding") << numFmt(167, "000000") << 167 << "12"
                                      << "000012";
        QTest::newRow("fraction") << QString() << 12 << "1.5"
                                  << "1 1/2";
        QTest::newRow("scientific") << QString() << 11 << "12345"
                                    << "1.23E+04";
        // 255 hours and 610 seconds are 918610 seconds, about 10.63 days. [hh] counts hours past
        // 24, so the ten whole days stay in the 255. Seventeen digits keep the double exact.
        QTest::newRow("elapsed hours")
            << numFmt(168, "[hh]:mm:ss") << 168 << QString::number((255 * 3600 + 610) / 86400.0, 'g', 17)
            << "255:10:10";
        QTest::newRow("date spelled out")
            << numFmt(169, "yyyy\"年\"m\"月\"d\"日\"") << 169 << birthday << "2012年3月5日";
        QTest::newRow("month name") << numFmt(170, "[$-409]d-mmm-yy") << 170 << birthday << "5-Mar-12";
        QTest::newRow("zh-CN built-in 31") << QString() << 31 << birthday << "2012年3月5日";
        QTest::newRow("short date") << QString() << 14 << birthday << "2012-03-05";
        QTest::newRow("short date spelled out by the writer")
            << numFmt(14, "m/d/yy") << 14 << birthday << "2012-03-05";
    }
    void numbersAsShown()
    {
        QFETCH(QString, numFmts);
        QFETCH(int, id);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        const QString path = dir.filePath(QStringLiteral("number.xlsx"));
        QVERIFY(writeZip(path, numberSheet(numFmts, id, value)));
        const WorkbookImport read = WorkbookImport::read(path, QString(), nullptr);
        QVERIFY2(read.outcome == WorkbookImport::Outcome::Read, qPrintable(read.message));
        // Row 0 is the title. value() gives an empty string for a missing row, so a short table
        // fails the comparison instead of stopping the program.
        QCOMPARE(read.rows.value(1).value(0), shown);
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this .cpp.
QUILLMERE_TEST(WorkbookCellsTest)
#include "WorkbookCellsTest.moc"
