/*
 * Checks how typed text becomes a number: the number at the start is taken, whatever follows it is
 * ignored, and text without one gives 0. The same reading is tested as a double, as an int and as
 * tenths of a millimetre, the last two cutting toward zero. Tenths are also turned back into text,
 * and a final sweep ties both directions together.
 */
#include "core/TypedNumber.h"

#include "common/TestRegistry.h"

#include <QTest>

#include <limits>

class TypedNumberTest : public QObject {
    Q_OBJECT
private slots:
    void read_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("unit after number") << "12mm" << 12.0;
        // The ideographic space is skipped like a plain one, and full-width digits count as
        // digits.
        QTest::newRow("full-width space and digits") << "　３５" << 35.0;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("leading spaces, fraction") << "  7.5cm" << 7.5;
        QTest::newRow("full-width point") << "１２．５" << 12.5;
        QTest::newRow("negative") << "-3" << -3.0;
        QTest::newRow("plus sign") << "+4" << 4.0;
        QTest::newRow("point first") << ".5" << 0.5;
        QTest::newRow("trailing point") << "3." << 3.0;
        QTest::newRow("thousands comma stops") << "1,000" << 1.0;
        // Reading stops at the x, so the result is the leading 0 and not 16.
        QTest::newRow("hex is not read") << "0x10" << 0.0;
        QTest::newRow("tab before") << "\t8" << 8.0;
        QTest::newRow("number after text") << "a12" << 0.0;
        QTest::newRow("sign alone") << "-" << 0.0;
    }
    void read()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(TypedNumber::read(text), value);
    }

    void readInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("cut toward zero") << "12.7" << 12;
        // Rounding down would give -4 here.
        QTest::newRow("negative cut toward zero") << "-3.9" << -3;
        QTest::newRow("no number") << "abc" << 0;
        QTest::newRow("copies") << "3份" << 3;
        // The value does not fit an int, so the result stays at the largest one instead of
        // wrapping round.
        QTest::newRow("too large") << "99999999999" << std::numeric_limits<int>::max();
    }
    void readInt()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(TypedNumber::readInt(text), value);
    }

    void readTenths_data()
    {
        QTest::addColumn<QString>("millimetres");
        QTest::addColumn<int>("tenths");
        QTest::newRow("whole") << "210" << 2100;
        QTest::newRow("one place") << "215.9" << 2159;
        QTest::newRow("second place cut") << "20.55" << 205;
        // The double nearest to 2.3 lies slightly below it, so cutting after a careless
        // multiplication could yield 22.
        QTest::newRow("binary trap 2.3") << "2.3" << 23;
        QTest::newRow("binary trap 4.35") << "4.35" << 43;
        QTest::newRow("below a tenth") << "0.05" << 0;
        QTest::newRow("with unit") << "12mm" << 120;
        QTest::newRow("full-width") << "　２０．５" << 205;
        QTest::newRow("no number") << "abc" << 0;
        // The cut goes toward zero for negative lengths too: -12.5 tenths become -12, not -13.
        QTest::newRow("negative") << "-1.25" << -12;
    }
    void readTenths()
    {
        QFETCH(QString, millimetres);
        QFETCH(int, tenths);
        QCOMPARE(TypedNumber::readTenths(millimetres), tenths);
    }

    void tenthsText_data()
    {
        QTest::addColumn<int>("tenths");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole millimetres") << 2100 << "210";
        QTest::newRow("with a tenth") << 2159 << "215.9";
        QTest::newRow("cut value") << 205 << "20.5";
        QTest::newRow("zero") << 0 << "0";
        QTest::newRow("below one millimetre") << 5 << "0.5";
        // In whole numbers -5 / 10 is 0, which has no sign, so the minus must be written
        // separately.
        QTest::newRow("negative") << -5 << "-0.5";
    }
    void tenthsText()
    {
        QFETCH(int, tenths);
        QFETCH(QString, text);
        QCOMPARE(TypedNumber::tenthsText(tenths), text);
    }

    // What the settings window shows must read back as the same length.
    void shownLengthReadsBackUnchanged()
    {
        // Covers -30.0 to 500.0 mm in steps of a tenth, including -0.9 to -0.1, where the sign
        // stands before a zero.
        for (int tenths = -300; tenths <= 5000; ++tenths)
            QCOMPARE(TypedNumber::readTenths(TypedNumber::tenthsText(tenths)), tenths);
    }
};

QUILLMERE_TEST(TypedNumberTest)
#include "TypedNumberTest.moc"
