/*
 * Runs table text through parsing, writing and byte decoding, with each test fed by the named
 * cases of its _data partner. Parsing returns the title line as the first row and fits later rows
 * to its width, while writing takes titles and rows separately. The round trip joins the two, and
 * the decoding cases pass one text in several encodings and expect the same string from each. No
 * case leaves anything behind for another, so their order does not matter.
 */
#include "core/TableText.h"

#include "common/TestRegistry.h"
#include "core/GbkText.h"

#include <QStringEncoder>
#include <QTest>

using Rows = QList<QStringList>;

namespace {

// The title literals inside the parse and write cases repeat this list, so a change here has to be
// made there too.
const QStringList standardTitles{QStringLiteral("序号"), QStringLiteral("图片名全称"),
                                 QStringLiteral("图片类别"), QStringLiteral("图片说明")};

} // namespace

class TableTextTest : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Rows>("rows");
        // One expected result for all three kinds of line end; a line end after the last row must
        // not add an empty row.
        const Rows standard{standardTitles, {"1", "/p/a.jpg", "甲", "张三"}, {"2", "/p/b.jpg", "乙", "李四"}};
        QTest::newRow("spreadsheet copy, CR LF")
            << "序号\t图片名全称\t图片类别\t图片说明\r\n1\t/p/a.jpg\t甲\t张三\r\n"
               "2\t/p/b.jpg\t乙\t李四\r\n"
            << standard;
        QTest::newRow("LF only, as the program exports")
            << "序号\t图片名全称\t图片类别\t图片说明\n1\t/p/a.jpg\t甲\t张三\n2\t/p/b.jpg\t乙\t李四"
            << standard;
        QTest::newRow("lone CR")
            << "序号\t图片名全称\t图片类别\t图片说明\r1\t/p/a.jpg\t甲\t张三\r2\t/p/b.jpg\t乙\t李四\r"
            << standard;
        // Trimming happens after the split at the tab: spaces, \v and \f go from a cell's ends,
        // while the space inside a path or name stays.
        QTest::newRow("spaces inside kept, ends trimmed")
            << "路径\t说明\n /home/u/My Pictures/a.jpg \t\v张 三\f\n"
            << Rows{{"路径", "说明"}, {"/home/u/My Pictures/a.jpg", "张 三"}};
        QTest::newRow("comma in a tabbed text is text")
            << "说明\t路径\t类别\n张三,李四\t/p/a.jpg\t甲"
            << Rows{{"说明", "路径", "类别"}, {"张三,李四", "/p/a.jpg", "甲"}};
        QTest::newRow("quotes in a tabbed text are text")
            << "说明\t路径\n\"引号\"\t/p/a.jpg" << Rows{{"说明", "路径"}, {"\"引号\"", "/p/a.jpg"}};
        // With no tab in the text, quotes protect commas and line breaks: the doubled quotes
        // around 好 become single ones, and the CR LF inside the last cell survives. Spaces outside
        // the quotes are dropped, and a line of two commas is still a row of three empty cells.
        QTest::newRow("comma-separated with quotes")
            << "路径,说明,类别\r\n\"/p/My Pictures/a.jpg\",\"张三,李四\",甲\r\n"
               " \"/p/b.jpg\" ,\"他说\"\"好\"\"\",\"两\r\n行\"\r\n,,\r\n"
            << Rows{{"路径", "说明", "类别"},
                    {"/p/My Pictures/a.jpg", "张三,李四", "甲"},
                    {"/p/b.jpg", "他说\"好\"", "两\r\n行"},
                    {"", "", ""}};
        QTest::newRow("comma-separated, unquoted cells trimmed") << "a, b c ,d" << Rows{{"a", "b c", "d"}};
        // The title line sets the width: with two titles, 3 and 4 are lost from the first row.
        QTest::newRow("cells beyond the titles dropped")
            << "a\tb\n1\t2\t3\t4\n5,6\t7" << Rows{{"a", "b"}, {"1", "2"}, {"5,6", "7"}};
        QTest::newRow("short lines padded")
            << "a\tb\tc\n1\n\t2" << Rows{{"a", "b", "c"}, {"1", "", ""}, {"", "2", ""}};
        // An empty line becomes a row of empty cells instead of being skipped, so the rows after
        // it keep their positions.
        QTest::newRow("empty line in the middle") << "a\tb\n\n1\t2\n"
                                                  << Rows{{"a", "b"}, {"", ""}, {"1", "2"}};
        QTest::newRow("tab before CR LF is one more empty cell") << "a\tb\t\r\n1\t2\t\r\n"
                                                                 << Rows{{"a", "b", ""}, {"1", "2", ""}};
        QTest::newRow("titles only") << "a\tb" << Rows{{"a", "b"}};
        // Even empty input yields one row with one empty cell, so there is still a title row to
        // read.
        QTest::newRow("empty text") << "" << Rows{{""}};
        QTest::newRow("one line end") << "\r\n" << Rows{{""}};
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(Rows, rows);
        QCOMPARE(TableText::parse(text), rows);
    }

    void write_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("text");
        QTest::newRow("standard columns")
            << standardTitles
            << Rows{{"1", "/home/u/My Pictures/a.jpg", "", "张三,李四"}, {"2", "/p/b.jpg", "乙", ""}}
            << "序号\t图片名全称\t图片类别\t图片说明\n1\t/home/u/My Pictures/a.jpg\t\t张三,李四\n"
               "2\t/p/b.jpg\t乙\t";
        // Without rows, a line of empty cells follows the titles: three columns give two tabs.
        QTest::newRow("no rows") << QStringList{"a", "b", "c"} << Rows{} << "a\tb\tc\n\t\t";
        // A tab or line break left in a cell would read back as a cell or row boundary, so each
        // becomes a space; CR LF counts as one break and gives one space, not two.
        QTest::newRow("tabs and line breaks inside cells")
            << QStringList{"a", "b"} << Rows{{"x\ty", "l1\r\nl2\nl3\rl4"}} << "a\tb\nx y\tl1 l2 l3 l4";
        QTest::newRow("rows fitted to the titles")
            << QStringList{"a", "b"} << Rows{{"1"}, {"1", "2", "3"}} << "a\tb\n1\t\n1\t2";
        // A single column puts no tab in the text, so it would be read back as comma-separated.
        // Cells with commas or quotes are therefore quoted, and plain ones are left bare.
        QTest::newRow("one column quotes commas and quotes")
            << QStringList{"路径"} << Rows{{"/p/a,b.jpg"}, {"say \"hi\""}, {"/p/c.jpg"}}
            << "路径\n\"/p/a,b.jpg\"\n\"say \"\"hi\"\"\"\n/p/c.jpg";
    }
    void write()
    {
        QFETCH(QStringList, titles);
        QFETCH(Rows, rows);
        QFETCH(QString, text);
        QCOMPARE(TableText::write(titles, rows), text);
    }

    // What the program exports imports back unchanged.
    void exportImportsBack_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("standard columns") << standardTitles
                                          << Rows{{"1", "/home/u/My Pictures/a.jpg", "同学", "张三,李四"},
                                                  {"2", "/p/b.jpg", "", "\"引号\""},
                                                  {"3", "", "", ""}};
        // The title line must keep its closing tab: without it the width would be one, and the 2
        // would be dropped on reading.
        QTest::newRow("empty last title") << QStringList{"a", ""} << Rows{{"1", ""}, {"", "2"}};
        QTest::newRow("one column") << QStringList{"路径"}
                                    << Rows{{"/p/a,b.jpg"}, {"\"q\""}, {"/home/u/My Pictures/c.jpg"}};
        // Parsing trims bare cells, so the written text has to carry these end spaces in a form
        // that survives it.
        QTest::newRow("spaces at a cell's ends")
            << QStringList{"路径", "说明"} << Rows{{"/p/ a.jpg", " 张三 "}, {"\" q \"", "\"\" "}};
        // A final line end adds no row, so an empty last row needs something in the text to show
        // that it exists.
        QTest::newRow("one column, spaces at the ends and an empty last row")
            << QStringList{"路径"} << Rows{{" /p/a.jpg"}, {""}, {" \"q\" "}, {""}};
    }
    void exportImportsBack()
    {
        QFETCH(QStringList, titles);
        QFETCH(Rows, rows);
        QCOMPARE(TableText::parse(TableText::write(titles, rows)), Rows{titles} + rows);
    }

    void decodeBytes_data()
    {
        const QString text = QStringLiteral("图片名全称\t说明\r\n");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("utf-8") << text.toUtf8();
        QTest::newRow("utf-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        QStringEncoder le(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        // encode() returns a lazy object; converting it to QByteArray does the encoding and
        // matches the column's type.
        QTest::newRow("utf-16le with BOM") << QByteArray(le.encode(text));
        QStringEncoder be(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
        QTest::newRow("utf-16be with BOM") << QByteArray(be.encode(text));
        QTest::newRow("gbk") << GbkText::encode(text);
        // Without the flag no byte order mark is written, so the order has to be worked out from
        // the text's own bytes.
        QStringEncoder bareLe(QStringConverter::Utf16LE);
        QTest::newRow("utf-16le without BOM") << QByteArray(bareLe.encode(text));
        QStringEncoder bareBe(QStringConverter::Utf16BE);
        QTest::newRow("utf-16be without BOM") << QByteArray(bareBe.encode(text));
    }
    void decodeBytes()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(TableText::decodeBytes(bytes), QStringLiteral("图片名全称\t说明\r\n"));
    }
};

QUILLMERE_TEST(TableTextTest)
#include "TableTextTest.moc"
