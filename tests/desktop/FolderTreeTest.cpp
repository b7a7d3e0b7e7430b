/*
 * Drives a shown FolderTree with mouse clicks over a small folder layout made on disk, then checks
 * what the tree lists and which search folder it reports. Each test starts from a newly filled
 * tree, because the tree's contents depend on the order of earlier clicks. Clicks go through one
 * helper that finds an item by its texts. The tests on removal compare the whole tree at once,
 * written out as one line of text.
 */
#include "desktop/widgets/FolderTree.h"

#include "common/TestFiles.h"
#include "common/TestRegistry.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The tree as text: each item's text (a volume's label only), its children in brackets.
QString outline(const QTreeWidgetItem *item)
{
    QString text = item->text(0);
    // A volume's text carries its path, as in "盘(/tmp/…/vol)", and the temporary folder changes
    // from run to run. Cutting at the first "(" leaves "盘", so expected strings can be constant.
    if (item->data(0, FolderTree::RootPathRole).isValid())
        text = text.section(QLatin1Char('('), 0, 0);
    if (item->childCount() == 0)
        return text;
    QStringList children;
    for (int i = 0; i < item->childCount(); ++i)
        children << outline(item->child(i));
    // Nested items nest the brackets: 盘 holding a and Z, with b under a, gives "盘[a[b],Z]".
    return text + QLatin1Char('[') + children.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString outline(const QTreeWidget &tree)
{
    QStringList items;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        items << outline(tree.topLevelItem(i));
    // The last volume filled in has an empty label, so its outline is empty and the joined text
    // ends in a space. Expected strings need that trailing space.
    return items.join(QLatin1Char(' '));
}

} // namespace

class FolderTreeTest : public QObject {
    Q_OBJECT
private:
    // One folder serves the whole run, so a test that changes it has to put it back for the tests
    // that follow.
    QTemporaryDir dir;
    std::unique_ptr<FolderTree> tree;

    QString root() const { return dir.path(); }

    // Clicks the item reached through the texts (a volume by its label), as the user would:
    // whether it was found and is selected. Callers check it, since a QVERIFY here would only
    // leave this function.
    bool select(const QStringList &texts)
    {
        // Null stands for the level above the top items, so the first text is looked up among
        // those and each later one among the children of the item just found. At least one text is
        // needed, since the item is used after the loop.
        QTreeWidgetItem *item = nullptr;
        for (const QString &text : texts) {
            const int count = item ? item->childCount() : tree->topLevelItemCount();
            QTreeWidgetItem *found = nullptr;
            for (int i = 0; i < count && !found; ++i) {
                QTreeWidgetItem *candidate = item ? item->child(i) : tree->topLevelItem(i);
                // The "(" is part of the prefix so that a label matches only in full: "盘" finds
                // "盘(…)", but not a longer label that starts the same way.
                if (candidate->text(0) == text || candidate->text(0).startsWith(text + QLatin1Char('(')))
                    found = candidate;
            }
            if (!found) {
                qWarning("no item %s", qPrintable(text));
                // Also reached when a parent has not been chosen yet, because its children are
                // listed only then. Callers have to click down level by level.
                return false;
            }
            item = found;
        }
        // The click is sent to a position in the viewport, so the item must be scrolled into view
        // before its rectangle is taken.
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        return item->isSelected();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The names test the listing: y10 and y9 for number order, a and Z for case, .hidden for
        // hidden folders, and note.txt and a.jpg as files that must not show up. The folders none1
        // to none3 are left out on purpose, for volumes that are not there.
        QVERIFY(TestFiles::make(root(),
                                {
                                    QStringLiteral("desk/x/"),
                                    QStringLiteral("desk/.hidden/"),
                                    QStringLiteral("desk/y10/"),
                                    QStringLiteral("desk/y9/"),
                                    QStringLiteral("desk/note.txt"),
                                    QStringLiteral("docs/d1/"),
                                    QStringLiteral("vol/a/b/c/"),
                                    QStringLiteral("vol/Z/"),
                                    QStringLiteral("vol/a.jpg"),
                                    QStringLiteral("usb/"),
                                }));
    }

    // Qt Test runs this before each data row too, so no row sees items listed by the clicks of
    // another.
    void init()
    {
        tree = std::make_unique<FolderTree>();
        tree->resize(300, 600);
        using K = Volume::Kind;
        // The desktop path comes without a closing "/" and the documents path with one; both must
        // give a search folder ending in exactly one.
        tree->fill({root() + QStringLiteral("/desk"),
                    root() + QStringLiteral("/docs/"),
                    {{QStringLiteral("盘"), root() + QStringLiteral("/vol"), K::Fixed},
                     {QStringLiteral("U"), root() + QStringLiteral("/usb"), K::Removable},
                     {QStringLiteral("光"), root() + QStringLiteral("/none1"), K::Optical},
                     {QStringLiteral("网"), root() + QStringLiteral("/none2"), K::Network},
                     {QStringLiteral("内存"), root() + QStringLiteral("/none3"), K::Ram},
                     {QString(), QStringLiteral("/"), K::Unknown}}});
        tree->show();
        QVERIFY(QTest::qWaitForWindowExposed(tree.get()));
    }
    void cleanup() { tree.reset(); }

    void freshTree()
    {
        QCOMPARE(tree->topLevelItemCount(), 8);
        const QStringList texts{QStringLiteral("桌面"),
                                QStringLiteral("我的文档"),
                                QStringLiteral("盘(") + root() + QStringLiteral("/vol)"),
                                QStringLiteral("U(") + root() + QStringLiteral("/usb)"),
                                QStringLiteral("光(") + root() + QStringLiteral("/none1)"),
                                QStringLiteral("网(") + root() + QStringLiteral("/none2)"),
                                QStringLiteral("内存(") + root() + QStringLiteral("/none3)"),
                                QStringLiteral("(/)")};
        // Both arrays follow the order of the fill: desktop, documents, then the six volumes. The
        // icon depends on the volume's kind, with Fixed giving 3 and Removable 2, while Ram and
        // Unknown share 7.
        const int values[] = {3, 4, 0, 0, 0, 0, 0, 0};
        const int icons[] = {0, 1, 3, 2, 4, 6, 7, 7};
        for (int i = 0; i < 8; ++i) {
            const QTreeWidgetItem *item = tree->topLevelItem(i);
            QCOMPARE(item->text(0), texts.at(i));
            QCOMPARE(item->data(0, FolderTree::ValueRole).toInt(), values[i]);
            QCOMPARE(item->data(0, FolderTree::IconIndexRole).toInt(), icons[i]);
            QVERIFY(!item->icon(0).isNull());
            QCOMPARE(item->childCount(), 0); // listed only when chosen
        }
        QCOMPARE(tree->searchFolder(), QString());
    }

    // Selecting an item sets the search folder, always ending with "/", and lists its folders.
    void selectingAnItem_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("searchFolder"); // under the temporary folder
        QTest::addColumn<QString>("children");
        // Digits compare as numbers, so y9 comes before y10. The volume row below shows that case
        // is ignored, with a before Z.
        QTest::newRow("desktop: hidden folders too, in name order")
            << QStringList{QStringLiteral("桌面")} << QStringLiteral("/desk/")
            << QStringLiteral(".hidden,x,y9,y10");
        QTest::newRow("documents given with its separator")
            << QStringList{QStringLiteral("我的文档")} << QStringLiteral("/docs/") << QStringLiteral("d1");
        QTest::newRow("volume") << QStringList{QStringLiteral("盘")} << QStringLiteral("/vol/")
                                << QStringLiteral("a,Z");
        QTest::newRow("third level") << QStringList{QStringLiteral("盘"), QStringLiteral("a"),
                                                    QStringLiteral("b")}
                                     << QStringLiteral("/vol/a/b/") << QStringLiteral("c");
        QTest::newRow("empty volume")
            << QStringList{QStringLiteral("U")} << QStringLiteral("/usb/") << QString();
        QTest::newRow("volume that is not there, no message")
            << QStringList{QStringLiteral("光")} << QStringLiteral("/none1/") << QString();
    }
    void selectingAnItem()
    {
        QFETCH(QStringList, path);
        QFETCH(QString, searchFolder);
        QFETCH(QString, children);
        // Clicks every prefix of the path, since each level exists only after its parent was
        // chosen. For 盘, a, b that is 盘, then 盘/a, then 盘/a/b.
        for (qsizetype depth = 1; depth <= path.size(); ++depth)
            QVERIFY(select(path.mid(0, depth)));
        QCOMPARE(tree->searchFolder(), root() + searchFolder);
        const QTreeWidgetItem *item = tree->selectedItems().value(0);
        QVERIFY(item);
        QStringList names;
        for (int i = 0; i < item->childCount(); ++i) {
            names << item->child(i)->text(0);
            QCOMPARE(item->child(i)->data(0, FolderTree::IconIndexRole).toInt(), 5);
            QCOMPARE(item->child(i)->data(0, FolderTree::ValueRole).toInt(), 0);
        }
        QCOMPARE(names.join(QLatin1Char(',')), children);
        // Expected for folders with nothing to list as well, such as the empty and the absent
        // volume.
        QCOMPARE(item->isExpanded(), true);
    }

    // Re-selecting an item that holds children removes every deeper item after it, in its own
    // branch and in the later ones, then lists it afresh.
    void removalOfOlderItems_data()
    {
        QTest::addColumn<QStringList>("clicks"); // "/" separates the texts down to an item
        QTest::addColumn<QString>("tree");
        const QString rest = QStringLiteral(" U 光 网 内存 ");
        // The desktop's list stays because it lies before the volume, and 盘 shows a and Z once,
        // not twice.
        QTest::newRow("volume twice lists once")
            << QStringList{QStringLiteral("盘"), QStringLiteral("桌面"), QStringLiteral("盘")}
            << QStringLiteral("桌面[.hidden,x,y9,y10] 我的文档 盘[a,Z]") + rest;
        // The desktop holds children by its last click, so d1 under the documents and everything
        // under 盘 go.
        QTest::newRow("desktop again clears later branches")
            << QStringList{QStringLiteral("盘"), QStringLiteral("盘/a"), QStringLiteral("桌面"),
                           QStringLiteral("我的文档"), QStringLiteral("桌面")}
            << QStringLiteral("桌面[.hidden,x,y9,y10] 我的文档 盘") + rest;
        // The desktop held no children when clicked, so a and b under the later volume stay.
        QTest::newRow("a first visit removes nothing")
            << QStringList{QStringLiteral("盘"), QStringLiteral("盘/a"), QStringLiteral("桌面")}
            << QStringLiteral("桌面[.hidden,x,y9,y10] 我的文档 盘[a[b],Z]") + rest;
        // Before the last click the volume reads 盘[a[b[c]],Z]. Choosing a again drops b and c and
        // lists b anew, while Z stays, being no deeper than a.
        QTest::newRow("subfolder again keeps its siblings' level")
            << QStringList{QStringLiteral("盘"), QStringLiteral("盘/a"), QStringLiteral("盘/a/b"),
                           QStringLiteral("盘/Z"), QStringLiteral("盘/a")}
            << QStringLiteral("桌面 我的文档 盘[a[b],Z]") + rest;
        // The first click on the documents finds them without children and removes nothing; the
        // second, after d1 was listed, empties 盘 down to its label.
        QTest::newRow("later branch loses its depth too")
            << QStringList{QStringLiteral("盘"),          QStringLiteral("盘/a"),
                           QStringLiteral("U"),           QStringLiteral("我的文档"),
                           QStringLiteral("我的文档/d1"), QStringLiteral("我的文档")}
            << QStringLiteral("桌面 我的文档[d1] 盘 U 光 网 内存 ");
    }
    void removalOfOlderItems()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QString, tree);
        for (const QString &click : clicks)
            QVERIFY(select(click.split(QLatin1Char('/'))));
        // The fetched text hides the member of the same name, so the widget has to be reached
        // through this.
        QCOMPARE(outline(*this->tree), tree);
    }

    void folderMadeMeanwhileShowsUp()
    {
        QVERIFY(select({QStringLiteral("盘")}));
        QVERIFY(QDir().mkdir(root() + QStringLiteral("/vol/b2")));
        // Moves the selection away, so that the next click on 盘 selects it anew and lists it
        // again.
        QVERIFY(select({QStringLiteral("桌面")}));
        QVERIFY(select({QStringLiteral("盘")}));
        // Removed before the comparison, because a failing QCOMPARE returns at once and would
        // leave b2 in the shared folder. The tree still shows b2, as it was listed before the
        // removal.
        QDir().rmdir(root() + QStringLiteral("/vol/b2"));
        QCOMPARE(outline(*tree), QStringLiteral("桌面[.hidden,x,y9,y10] 我的文档 盘[a,b2,Z] U 光 网 内存 "));
    }
};

QUILLMERE_TEST(FolderTreeTest)
#include "FolderTreeTest.moc"
