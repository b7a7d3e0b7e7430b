/*
 * Checks how the captions' column is picked from a block of cells whose first row holds the
 * titles. The call gets the index of the photos' column and returns a column index counted from 0,
 * or -1 when no column fits. The rows set the clues against each other: a known title, values that
 * do not repeat, and words as opposed to numbers or dates.
 */
#include "core/ColumnRoles.h"

#include "common/TestRegistry.h"

#include <QTest>

// Where a workbook's captions are: the column of the names beside its photos.
class ColumnRolesTest : public QObject {
    Q_OBJECT
private slots:
    void namesColumn_data()
    {
        QTest::addColumn<QList<QStringList>>("block");
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("names");
        const QList<QStringList> ours{{"序号", "图片名全称", "图片类别", "图片说明"},
                                      {"1", "照片/一班/王小明.jpg", "一班", "王小明"},
                                      {"2", "照片/一班/李华.jpg", "一班", "李华"},
                                      {"3", "照片/二班/张伟.jpg", "二班", "张伟"}};
        QTest::newRow("our own list: its caption column, not the class") << ours << 1 << 3;
        // No title here decides, so the values do: 一班 stands in each row of column 1, while column
        // 2 differs from row to row.
        QTest::newRow("untitled: the class repeats, the names do not")
            << QList<QStringList>{{"学号", "班级", "学生", "照片"},
                                  {"12", "一班", "王小明", ""},
                                  {"13", "一班", "李华", ""},
                                  {"14", "一班", "张伟", ""}}
            << 3 << 2;
        // With a single row nothing repeats, and 班级 is the first column of words; the title 姓名
        // still wins.
        QTest::newRow("titled 姓名 before any other")
            << QList<QStringList>{{"班级", "姓名", "照片"}, {"一班", "王小明", ""}} << 2 << 1;
        // The photos' index 3 lies past the last column, so no column is left out on its account.
        // 12 is a number and 2026-09-01 a date, which leaves column 2.
        QTest::newRow("one pupil: the first column of words")
            << QList<QStringList>{{"学号", "入学", "学生"}, {"12", "2026-09-01", "王小明"}} << 3 << 2;
        QTest::newRow("the photos' column is never the caption")
            << QList<QStringList>{{"姓名"}, {"王小明.jpg"}} << 0 << -1;
        QTest::newRow("numbers and dates alone: none")
            << QList<QStringList>{{"学号", "入学"}, {"12", "2026-09-01"}} << 2 << -1;
    }
    void namesColumn()
    {
        QFETCH(QList<QStringList>, block);
        QFETCH(int, pictures);
        QFETCH(int, names);
        QCOMPARE(ColumnRoles::namesColumn(block, pictures), names);
    }
};

QUILLMERE_TEST(ColumnRolesTest)
#include "ColumnRolesTest.moc"
