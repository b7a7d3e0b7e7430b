/*
 * Runs NumberFormat against tables of format codes and cell values and compares the text it shows.
 * Both tables go through NumberFormat::of, which takes a format's number and its code: codes uses
 * the number 200 throughout, so the code decides, while most rows of builtIn give a number alone.
 * Dates are handed in as day counts made by daySerial, with the time of day as the fraction, so
 * 0.75 is 18:00. The second argument of shown chooses the 1904 day count, which only dateKinds
 * turns on.
 */
#include "readers/workbook/NumberFormat.h"

#include "common/TestRegistry.h"

#include <QDate>
#include <QTest>

namespace {

// Gives the day count a workbook stores for a date, 40973 for 5 March 2012. Counting from 30
// December 1899 agrees with Excel from 1 March 1900 on, because Excel gives 1900 a 29 February
// that never was; earlier dates come out one too high.
double daySerial(QDate date)
{
    return double(QDate(1899, 12, 30).daysTo(date));
}

} // namespace

// Numbers as an office suite in a Chinese locale shows them, format by format.
class NumberFormatTest : public QObject {
    Q_OBJECT
private slots:
    void codes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        const double birthday = daySerial(QDate(2012, 3, 5));
        QTest::newRow("General is the number, never a date") << "General" << 123.0 << "123";
        QTest::newRow("GENERAL in capitals") << "GENERAL" << 123.0 << "123";
        QTest::newRow("general with a fraction") << "general" << 0.622933333333333 << "0.622933333333333";
        QTest::newRow("percent") << "0%" << 0.622933333333333 << "62%";
        QTest::newRow("percent with decimals") << "0.00%" << 0.622933333333333 << "62.29%";
        QTest::newRow("fixed decimals") << "0.00" << 38.5 << "38.50";
        // Halves round away from zero. 2.25 and 38.5 are exact in binary, so rounding to even
        // would show in this row and the next as 2.2 and 38.
        QTest::newRow("fixed decimals round") << "0.0" << 2.25 << "2.3";
        QTest::newRow("no decimals") << "0" << 38.5 << "39";
        QTest::newRow("optional decimals") << "0.##" << 38.5 << "38.5";
        QTest::newRow("thousands") << "#,##0" << 1234567.0 << "1,234,567";
        QTest::newRow("thousands with decimals") << "#,##0.00" << 1234.5 << "1,234.50";
        QTest::newRow("thousands, a small number") << "#,##0" << 12.0 << "12";
        QTest::newRow("scaled by a thousand") << "0.0," << 12345.0 << "12.3";
        QTest::newRow("yuan") << "\"¥\"#,##0.00" << 1234.5 << "¥1,234.50";
        QTest::newRow("yuan by its locale tag") << "[$¥-804]#,##0.00" << 99.0 << "¥99.00";
        // With a section for negatives the code writes its own minus, here after the ¥, and the
        // value goes in without its sign. With one section, as in the next row, the sign is put
        // before the whole text.
        QTest::newRow("yuan, negative section") << "\"¥\"#,##0;\"¥\"\\-#,##0" << -5.0 << "¥-5";
        QTest::newRow("one section: the sign before") << "\"¥\"#,##0" << -5.0 << "-¥5";
        QTest::newRow("negative in brackets") << "#,##0;[Red](#,##0)" << -1234.0 << "(1,234)";
        QTest::newRow("zero section") << "0;-0;\"-\"" << 0.0 << "-";
        QTest::newRow("zero hidden") << "0;-0;" << 0.0 << "";
        QTest::newRow("text format shows the number") << "@" << 12.0 << "12";
        QTest::newRow("zero padding") << "000000" << 12.0 << "000012";
        QTest::newRow("zero padding with text between") << "000\\-0000" << 1234567.0 << "123-4567";
        QTest::newRow("fraction") << "# ?/?" << 1.5 << "1 1/2";
        // The question marks are escaped because two of them before a slash form a trigraph, which
        // older C++ standards read as a backslash.
        QTest::newRow("fraction, two digits") << "# \?\?/\?\?" << 0.3125 << "5/16";
        // A denominator written in the code is kept, so a quarter shows as 2/8 and is not reduced.
        QTest::newRow("fraction of eighths") << "# ?/8" << 2.25 << "2 2/8";
        QTest::newRow("fraction, a whole number") << "# ?/?" << 3.0 << "3";
        QTest::newRow("scientific") << "0.00E+00" << 12345.0 << "1.23E+04";
        QTest::newRow("scientific, small") << "0.00E+00" << 0.000123 << "1.23E-04";
        // 9.9999 rounds to 10.0 at one decimal, so the mantissa goes back to 1.0 and the exponent
        // rises from 4 to 5.
        QTest::newRow("scientific carried") << "0.0E+0" << 99999.0 << "1.0E+5";
        // Three places before the point make the exponent a multiple of three: 12345 is taken as
        // 12.345E+3, not 1.2345E+4.
        QTest::newRow("engineering") << "##0.0E+0" << 12345.0 << "12.3E+3";
        QTest::newRow("condition") << "[>=100]\"大\";\"小\"" << 150.0 << "大";
        QTest::newRow("colour ignored") << "[Red]0.0" << 3.0 << "3.0";
        QTest::newRow("date spelled out in Chinese")
            << "yyyy\"年\"m\"月\"d\"日\"" << birthday << "2012年3月5日";
        QTest::newRow("date with slashes") << "yyyy/m/d" << birthday << "2012/3/5";
        QTest::newRow("date in capitals, as LibreOffice writes it")
            << "YYYY\\-MM\\-DD" << birthday << "2012-03-05";
        QTest::newRow("month name, English locale") << "[$-409]d-mmm-yy" << birthday << "5-Mar-12";
        QTest::newRow("long month name, English locale")
            << "[$-409]mmmm d, yyyy" << birthday << "March 5, 2012";
        QTest::newRow("month name, Chinese") << "mmmm" << birthday << "三月";
        QTest::newRow("day name, Chinese") << "yyyy-mm-dd dddd" << birthday << "2012-03-05 星期一";
        QTest::newRow("day name aaaa") << "aaaa" << birthday << "星期一";
        // Beside hours, mm means minutes and not the month. Half a day plus 1/1440 of a day is
        // 12:01.
        QTest::newRow("minutes beside hours") << "h:mm" << 0.5 + 1.0 / 1440 << "12:01";
        QTest::newRow("12-hour clock") << "h:mm AM/PM" << 0.75 << "6:00 PM";
        QTest::newRow("上午/下午") << "上午/下午h\"时\"mm\"分\"" << 0.25 << "上午6时00分";
        // Brackets keep the hours from wrapping at 24. The value is 918610 seconds, more than ten
        // days; a plain hh would show 15 in place of 255.
        QTest::newRow("elapsed hours not wrapped")
            << "[hh]:mm:ss" << (255 * 3600 + 10 * 60 + 10) / 86400.0 << "255:10:10";
        QTest::newRow("elapsed minutes") << "[mm]:ss" << 0.5 << "720:00";
        QTest::newRow("tenths of a second") << "mm:ss.0" << 12.34 / 86400 << "00:12.3";
        QTest::newRow("date and time") << "yyyy-mm-dd hh:mm:ss" << birthday + 0.5 << "2012-03-05 12:00:00";
        // The F800 tag outweighs the code written after it: neither the weekday nor the order
        // asked for there appears.
        QTest::newRow("the system's long date")
            << "[$-F800]dddd, mmmm dd, yyyy" << birthday << "2012年3月5日";
        QTest::newRow("a date format given no date") << "yyyy-mm-dd" << -3.0 << "-3";
    }
    void codes()
    {
        QFETCH(QString, code);
        QFETCH(double, value);
        QFETCH(QString, shown);
        QCOMPARE(NumberFormat::of(200, code).shown(value, false), shown);
    }

    // The built-in formats by their number, as Excel and WPS show them for zh-CN; the locale's short
    // date as yyyy-MM-dd whatever code a workbook wrote for it; General whatever code it was given.
    void builtIn_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        const double birthday = daySerial(QDate(2012, 3, 5));
        QTest::newRow("0") << 0 << "" << 123.0 << "123";
        QTest::newRow("0 redefined as General") << 0 << "General" << 123.0 << "123";
        QTest::newRow("0 redefined as a date") << 0 << "yyyy-mm-dd" << 123.0 << "123";
        QTest::newRow("2") << 2 << "" << 1.0 << "1.00";
        QTest::newRow("3") << 3 << "" << 1234.0 << "1,234";
        QTest::newRow("7: yuan") << 7 << "" << 1234.5 << "¥1,234.50";
        QTest::newRow("9") << 9 << "" << 0.62 << "62%";
        QTest::newRow("10") << 10 << "" << 0.62 << "62.00%";
        QTest::newRow("11") << 11 << "" << 1234.0 << "1.23E+03";
        QTest::newRow("14: the locale's short date") << 14 << "" << birthday << "2012-03-05";
        QTest::newRow("14 spelled out by the workbook") << 14 << "m/d/yy" << birthday << "2012-03-05";
        QTest::newRow("20") << 20 << "" << 0.5 << "12:00";
        QTest::newRow("21") << 21 << "" << 0.5 << "12:00:00";
        QTest::newRow("22") << 22 << "" << birthday + 0.5 << "2012-03-05 12:00";
        QTest::newRow("27") << 27 << "" << birthday << "2012年3月";
        QTest::newRow("28") << 28 << "" << birthday << "3月5日";
        QTest::newRow("31") << 31 << "" << birthday << "2012年3月5日";
        QTest::newRow("32") << 32 << "" << 0.5 << "12时00分";
        QTest::newRow("33") << 33 << "" << 0.5 << "12时00分00秒";
        QTest::newRow("35") << 35 << "" << 0.75 << "下午6时00分00秒";
        QTest::newRow("44: accounting, trimmed") << 44 << "" << 1234.5 << "¥1,234.50";
        QTest::newRow("46") << 46 << "" << 1.5 << "36:00:00";
        QTest::newRow("49: text") << 49 << "" << 12.0 << "12";
        QTest::newRow("57") << 57 << "" << birthday << "2012年3月";
        QTest::newRow("58") << 58 << "" << birthday << "3月5日";
        // 300 digit places exceed the 255 characters Excel allows in a code. The code is not
        // applied, as it would put 299 zeros before the 5.
        QTest::newRow("a code beyond Excel's length") << 200 << QString(300, QLatin1Char('0')) << 5.0 << "5";
    }
    void builtIn()
    {
        QFETCH(int, id);
        QFETCH(QString, code);
        QFETCH(double, value);
        QFETCH(QString, shown);
        QCOMPARE(NumberFormat::of(id, code).shown(value, false), shown);
    }

    void dateKinds()
    {
        QVERIFY(NumberFormat::builtIn(14).isDateTime());
        QVERIFY(NumberFormat::ofCode(QStringLiteral("[h]:mm")).isDateTime());
        // The letters of General and the E of an exponent must not be taken for date letters, or
        // plain numbers would show as dates.
        QVERIFY(!NumberFormat::ofCode(QStringLiteral("General")).isDateTime());
        QVERIFY(!NumberFormat::ofCode(QStringLiteral("GENERAL")).isDateTime());
        QVERIFY(!NumberFormat::ofCode(QStringLiteral("0.00E+00")).isDateTime());
        // 1904 counts from its first day.
        QCOMPARE(NumberFormat::builtIn(14).shown(0, true), QStringLiteral("1904-01-01"));
    }
};

QUILLMERE_TEST(NumberFormatTest)
#include "NumberFormatTest.moc"
