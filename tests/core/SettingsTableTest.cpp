/*
 * Checks the table that describes the print settings and column roles by key, unit, range and
 * member pointer. The first test walks the table itself, so a new entry is checked without a test
 * row of its own, apart from the expected total. The others go through the entries' behaviour:
 * text typed into a box is read to a number, judged against the range and described in words, and
 * a set of column roles is searched for one that is out of range.
 */
#include "core/SettingsTable.h"

#include "common/TestRegistry.h"

#include <QSet>
#include <QTest>

// The one table of settings that every door reads: its entries, and the rules it reads typed
// values and column roles with.
class SettingsTableTest : public QObject {
    Q_OBJECT
private slots:
    // Every member of the record that a job keeps has one entry, under a key of its own, held
    // where its unit says; every initial value lies in its range.
    void everySettingOnce()
    {
        QSet<QString> keys;
        // Pointers to members can be compared, which shows two entries that write to the same
        // number even when their keys differ.
        QList<int PrintSettings::*> numbers;
        for (const Setting &s : SettingsTable::printSettings()) {
            const QString key = QString::fromLatin1(s.key);
            QVERIFY2(!keys.contains(key), s.key);
            keys << key;
            QVERIFY2(!s.displayName().isEmpty(), s.key);
            const int members = int(s.number != nullptr) + int(s.font != nullptr) + int(s.text != nullptr)
                + int(s.area != nullptr);
            // An entry points to exactly one member, of one of four kinds. Code that tests the
            // pointers in turn relies on this.
            QVERIFY2(members == 1, s.key);
            // These comparisons work in both directions: a font pointer needs the Font unit, and
            // the Font unit needs a font pointer. Numbers take the units that remain.
            QCOMPARE(s.font != nullptr, s.unit == SettingUnit::Font);
            QCOMPARE(s.area != nullptr, s.unit == SettingUnit::Fraction);
            QCOMPARE(s.text != nullptr, s.unit == SettingUnit::Text);
            if (s.number) {
                QVERIFY2(!numbers.contains(s.number), s.key);
                numbers << s.number;
                QVERIFY2(s.minimum <= s.initial && s.initial <= s.maximum, s.key);
            }
        }
        // Fails when an entry is added or removed, so the number has to be changed together with
        // the table.
        QCOMPARE(keys.size(), 31);
        for (const Setting &role : SettingsTable::columnRoles())
            QCOMPARE(int(role.role != nullptr) + int(role.roleFlag != nullptr), 1);
        // Compares addresses: of must return the entry inside the shared table and not a copy. It
        // also fixes marginLeft at index 7, so inserting an entry before it fails here.
        QCOMPARE(&SettingsTable::of(&PrintSettings::marginLeft), &SettingsTable::printSettings()[7]);
    }

    // A box's text read in its setting's unit, and whether the window takes it; the words that
    // tell the range.
    void typedValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("within");
        QTest::addColumn<QString>("range");
        const QString margins = QStringLiteral("应在 -1200 到 1200 毫米之间");
        // Millimetres are held as tenths: 20.55 × 10 = 205.5, cut to 205. The range words stay in
        // millimetres, although the value compared is in tenths.
        QTest::newRow("margin in millimetres") << "marginTop"
                                               << "20.55" << 205 << true << margins;
        QTest::newRow("negative margin at the bound") << "marginLeft"
                                                      << "-1200" << -12000 << true << margins;
        QTest::newRow("margin beyond") << "marginLeft"
                                       << "-1200.1" << -12001 << false << margins;
        QTest::newRow("paper of no size is A4") << "paperWidth"
                                                << "0" << 0 << true << "应在 0 到 1200 毫米之间";
        QTest::newRow("paper negative") << "paperWidth"
                                        << "-5" << -50 << false << "应在 0 到 1200 毫米之间";
        // This unit is typed in tenths already, so the number is taken as it stands and not
        // multiplied by 10.
        QTest::newRow("spacing in tenths")
            << "rowSpacing"
            << "-100000" << -100000 << true << "应在 -100000 到 100000（0.1毫米）之间";
        QTest::newRow("spacing beyond")
            << "columnSpacing"
            << "100001" << 100001 << false << "应在 -100000 到 100000（0.1毫米）之间";
        // The negative number becomes 0 before the range is judged, so it counts as within. That
        // is why the words name just an upper bound.
        QTest::newRow("rows below 0 are 0") << "rows"
                                            << "-5" << 0 << true << "最多是 1000";
        QTest::newRow("rows beyond") << "rows"
                                     << "1001" << 1001 << false << "最多是 1000";
        // Reading stops at the first character that is not part of the number; with no number at
        // all, as in the next case, the value is 0.
        QTest::newRow("copies as typed") << "copies"
                                         << "3份" << 3 << true << "最多是 999";
        QTest::newRow("copies of a word") << "copies"
                                          << "abc" << 0 << true << "最多是 999";
        // A number too large for an int is held at 2147483647 and does not wrap round, so it is
        // still seen as beyond 999.
        QTest::newRow("copies beyond an int") << "copies"
                                              << "99999999999" << 2147483647 << false << "最多是 999";
    }
    void typedValues()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(int, value);
        QFETCH(bool, within);
        QFETCH(QString, range);
        // Held in one variable so that begin and end belong to the same object and the iterator
        // found stays usable below.
        const auto table = SettingsTable::printSettings();
        const auto s = std::find_if(table.begin(), table.end(),
                                    [&](const Setting &e) { return QLatin1String(e.key) == key; });
        // Has to come before the iterator is used: a misspelt key would leave it at the end.
        QVERIFY(s != table.end());
        QCOMPARE(s->typedValue(typed), value);
        QCOMPARE(s->typedWithin(typed), within);
        QCOMPARE(s->rangeText(), range);
    }

    // Column roles as the print group holds them: read as every box is read, each number within
    // the table's range, a caption of at most 100 entries.
    void roles_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("outOfRange"); // the role's key, or empty
        QTest::newRow("as they start") << "2"
                                       << "4"
                                       << "";
        // A leading space, a full-width digit and a word after the number are accepted. In the
        // caption list an empty entry and a 0 are accepted too, whereas a location of 0 is out of
        // range.
        QTest::newRow("typed loosely") << " ２列"
                                       << "4, 5,,0"
                                       << "";
        QTest::newRow("no caption") << "2"
                                    << ""
                                    << "";
        // Text without a number fails like 0 does, since a location needs a real column. The
        // number far below the range must not wrap round into it.
        for (const char *typed : {"abc", "0", "-1", "-99999999999", "10001", ""})
            QTest::addRow("location %s", typed) << QString::fromUtf8(typed) << "4"
                                                << "location";
        QTest::newRow("a caption column below 0") << "2"
                                                  << "4,-1"
                                                  << "caption";
        QTest::newRow("a caption column beyond") << "2"
                                                 << "10001"
                                                 << "caption";
        // The text ends with a comma, and what follows it does not count as entry 101.
        QTest::newRow("100 caption columns") << "2" << QStringLiteral("4,").repeated(100) << "";
        QTest::newRow("101 caption columns") << "2" << QStringLiteral("4,").repeated(101) << "caption";
    }
    void roles()
    {
        QFETCH(QString, location);
        QFETCH(QString, caption);
        QFETCH(QString, outOfRange);
        ColumnRoles roles;
        roles.locationColumn = location;
        roles.captionColumns = caption;
        const Setting *role = SettingsTable::roleOutOfRange(roles);
        // A null pointer means that both roles are in range, and it is turned into the empty
        // string of the table's third column. Otherwise the key tells which role was refused.
        QCOMPARE(role ? QString::fromLatin1(role->key) : QString(), outOfRange);
    }
};

QUILLMERE_TEST(SettingsTableTest)
#include "SettingsTableTest.moc"
