/*
 * Shows a tree of folders whose top level is the desktop, the documents folder and the mounted
 * volumes, and reads subfolders from disk only when an item is selected. fill() makes the top
 * level; a selection then builds the folder's path from the item texts, stores it as the search
 * folder, removes old deeper items and lists the subfolders anew. The listing works from the
 * stored search folder, so that must be set first. A shared flag keeps the tree's own changes from
 * being taken for a user's selection.
 */
#include "desktop/widgets/FolderTree.h"

#include <QDir>
#include <QStandardPaths>
#include <QStyle>

#include <algorithm>
#include <iterator>

namespace {

// Kept under ValueRole to tell the two special top-level items apart; volumes carry 0 and keep
// their folder under RootPathRole.
constexpr int DesktopValue = 3;
constexpr int DocumentsValue = 4;
// A position in the table of looks in icon(), not a value like the two above.
constexpr int FolderIcon = 5;

QString withSeparator(const QString &folder)
{
    // A folder such as "/home/a" becomes "/home/a/", while the root "/" stays as it is, so names
    // can be appended directly.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

int levelOf(const QTreeWidgetItem *item)
{
    // Top-level items are at level 1, their children at level 2.
    int level = 1;
    for (const QTreeWidgetItem *up = item->parent(); up; up = up->parent())
        ++level;
    return level;
}

// Guards the program's own changes to the tree, whatever signals they give.
class ChangeScope {
public:
    explicit ChangeScope(bool &flag)
        : m_flag(flag)
        , m_was(flag)
    {
        m_flag = true;
    }
    // Puts back the former value instead of false, so a scope ending inside another one leaves the
    // flag set for the outer one.
    ~ChangeScope() { m_flag = m_was; }
    ChangeScope(const ChangeScope &) = delete;
    ChangeScope &operator=(const ChangeScope &) = delete;

private:
    bool &m_flag;
    bool m_was;
};

} // namespace

FolderTree::Places FolderTree::Places::fromSystem()
{
    return {QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), Volume::mounted()};
}

int FolderTree::iconIndexOf(Volume::Kind kind)
{
    // The results are positions in the table in icon(), so both must change together: Optical
    // gives 4, the optical drive's look. With no default branch, a compiler can warn when a new
    // kind is not handled.
    switch (kind) {
    case Volume::Kind::Removable:
        return 2;
    case Volume::Kind::Fixed:
        return 3;
    case Volume::Kind::Optical:
        return 4;
    case Volume::Kind::Network:
        return 6;
    case Volume::Kind::Ram:
    case Volume::Kind::Unknown:
        break;
    }
    return 7;
}

FolderTree::FolderTree(QWidget *parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The selection counts, not the current item: focus alone moves the current item without the
    // user choosing anything.
    connect(this, &QTreeWidget::itemSelectionChanged, this, &FolderTree::itemSelected);
}

QIcon FolderTree::icon(int iconIndex) const
{
    struct Look {
        const char *themeName;
        QStyle::StandardPixmap fallback;
    };
    static const Look looks[] = {
        {"user-desktop", QStyle::SP_DesktopIcon},          {"folder-documents", QStyle::SP_DirHomeIcon},
        {"drive-removable-media", QStyle::SP_DriveFDIcon}, {"drive-harddisk", QStyle::SP_DriveHDIcon},
        {"drive-optical", QStyle::SP_DriveCDIcon},         {"folder", QStyle::SP_DirClosedIcon},
        {"folder-remote", QStyle::SP_DriveNetIcon},        {"computer", QStyle::SP_ComputerIcon},
    };
    // An index outside the table gets the nearest end: -1 shows the desktop's look, 12 the
    // computer's. The style's standard icon stands in when the icon theme lacks the name.
    const Look &look = looks[std::clamp(iconIndex, 0, int(std::size(looks)) - 1)];
    return QIcon::fromTheme(QLatin1String(look.themeName), style()->standardIcon(look.fallback));
}

QTreeWidgetItem *FolderTree::addItem(QTreeWidgetItem *parent, const QString &text, int iconIndex, int value)
{
    auto *item = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(this, {text});
    item->setIcon(0, icon(iconIndex));
    item->setData(0, IconIndexRole, iconIndex);
    item->setData(0, ValueRole, value);
    return item;
}

void FolderTree::fill(const Places &places)
{
    // Clearing the tree can change the selection, which must not start a listing while the items
    // are going.
    ChangeScope changing(m_changing);
    clear();
    m_desktop = withSeparator(places.desktop);
    m_documents = withSeparator(places.documents);
    addItem(nullptr, QStringLiteral("桌面"), 0, DesktopValue);
    addItem(nullptr, QStringLiteral("我的文档"), 1, DocumentsValue);
    for (const Volume &volume : places.volumes) {
        QTreeWidgetItem *item = addItem(nullptr,
                                        volume.label + QLatin1Char('(') + volume.rootPath + QLatin1Char(')'),
                                        iconIndexOf(volume.kind), 0);
        // The item's text is for reading only, such as "Data(/mnt/data)", so the real path is kept
        // apart for prefixOf().
        item->setData(0, RootPathRole, volume.rootPath);
    }
}

QString FolderTree::prefixOf(const QTreeWidgetItem *topLevel) const
{
    switch (topLevel->data(0, ValueRole).toInt()) {
    case DesktopValue:
        return m_desktop;
    case DocumentsValue:
        return m_documents;
    case 0:
        return withSeparator(topLevel->data(0, RootPathRole).toString());
    default:
        return QString();
    }
}

void FolderTree::itemSelected()
{
    if (m_changing)
        return;
    const QList<QTreeWidgetItem *> selected = selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem *item = selected.first();
    ChangeScope changing(m_changing);

    // The path of a subfolder item is its top-level item's folder and the texts down to it.
    QString relative;
    const QTreeWidgetItem *top = item;
    // For "b" inside "a" on a volume at "/mnt", relative grows from "b/" to "a/b/", and the search
    // folder becomes "/mnt/a/b/". The top-level text is left out, since it is a caption and no
    // folder name.
    for (; top->parent(); top = top->parent())
        relative.prepend(top->text(0) + QLatin1Char('/'));
    const QString prefix = prefixOf(top);
    if (!prefix.isEmpty() || top != item)
        m_searchFolder = prefix + relative;

    // A folder selected again is read afresh; without the removal its subfolders would be listed
    // twice.
    if (item->childCount() > 0)
        removeOldItems(item);
    listSubfolders(item);
}

void FolderTree::listSubfolders(QTreeWidgetItem *item)
{
    // Leaving out "." and ".." keeps the tree from offering a folder inside itself. The names come
    // unsorted because m_order sorts them next. A folder that cannot be read gives an empty list
    // and so no children.
    QStringList names = QDir(m_searchFolder)
                            .entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                       QDir::Unsorted);
    m_order.sort(names);
    const QIcon folderIcon = icon(FolderIcon);
    QList<QTreeWidgetItem *> children;
    children.reserve(names.size());
    for (const QString &name : std::as_const(names)) {
        auto *child = new QTreeWidgetItem({name});
        child->setIcon(0, folderIcon);
        child->setData(0, IconIndexRole, FolderIcon);
        child->setData(0, ValueRole, 0);
        children.append(child);
    }
    // The children are made without a parent and handed over together, so the tree takes them in
    // one insertion; from here on the item owns them.
    item->addChildren(children);
    item->setExpanded(true);
}

// Everything after the item in tree order that lies deeper than the item goes: its own children,
// and the opened subfolders of every later branch too.
void FolderTree::removeOldItems(QTreeWidgetItem *item)
{
    // With A, A1, B, B1 in tree order and A selected, level 1 makes A1 and B1 go while B stays.
    // The item itself and its ancestors never come after it, so they are not touched.
    const int level = levelOf(item);
    QList<QTreeWidgetItem *> old;
    QTreeWidgetItemIterator it(item);
    for (++it; *it; ++it)
        if (levelOf(*it) > level)
            old.append(*it);
    // Deleting an item also deletes its children. In tree order a parent stands before them, so
    // going backwards deletes children first and no pointer in the list is left to an item already
    // gone.
    for (qsizetype i = old.size() - 1; i >= 0; --i)
        delete old.at(i);
}
