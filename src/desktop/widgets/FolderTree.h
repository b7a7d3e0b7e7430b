#pragma once

#include "readers/folders/NameOrder.h"
#include "readers/folders/Volume.h"

#include <QTreeWidget>

// The folder tree "树型框_文件夹": the desktop, the documents folder and the mounted volumes, each
// opened on selection. Selecting an item sets the search folder and lists that folder's
// subfolders (hidden ones included) as its children, read afresh each time.
class FolderTree : public QTreeWidget {
    Q_OBJECT
public:
    // What the tree starts with; tests hand in temporary folders.
    struct Places {
        QString desktop;
        QString documents;
        QList<Volume> volumes;
        static Places fromSystem();
    };

    // Item data. Values: 3 the desktop, 4 the documents folder, 0 a volume or a subfolder.
    static constexpr int ValueRole = Qt::UserRole;
    static constexpr int IconIndexRole = Qt::UserRole + 1;
    static constexpr int RootPathRole = Qt::UserRole + 2; // a volume's mount point

    // Gives the icon index of a volume's kind. Icon indices: 0 desktop, 1 documents, 2 removable,
    // 3 fixed, 4 optical, 5 folder, 6 network, 7 RAM or unknown.
    static int iconIndexOf(Volume::Kind kind);

    explicit FolderTree(QWidget *parent = nullptr);

    // Replaces every item by the desktop, the documents folder and one item per volume.
    void fill(const Places &places);

    // The folder a search runs in: set by selecting an item (then ending with "/"), written back
    // normalised by a search, "" before anything was chosen.
    QString searchFolder() const { return m_searchFolder; }
    void setSearchFolder(const QString &folder) { m_searchFolder = folder; }

private:
    void itemSelected();
    void listSubfolders(QTreeWidgetItem *item);
    void removeOldItems(QTreeWidgetItem *item);
    QString prefixOf(const QTreeWidgetItem *topLevel) const;
    QTreeWidgetItem *addItem(QTreeWidgetItem *parent, const QString &text, int iconIndex, int value);
    QIcon icon(int iconIndex) const;

    QString m_desktop; // each ends with "/"
    QString m_documents;
    QString m_searchFolder;
    NameOrder m_order;
    bool m_changing = false; // the tree is being changed by the program, not by the user
};
