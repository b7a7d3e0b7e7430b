#pragma once

#include "readers/folders/NameOrder.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

struct AppState;
class PictureTable;

// Fills the picture table from the disk: a folder search (its pictures before its subfolders,
// depth first, names in file-manager order) and dropped files and folders. Each picture is a row
// of the standard columns: number, full path, category (the folder that holds it), caption (the
// file name without its extension).
//
// The search runs on the caller's thread. Once per folder it hands control to the host, which
// lets pending events through; the stop button and closing the window take effect there.
class FolderSearch {
public:
    // The search calls it before it lists each folder. False means the host is gone (its window
    // closed): the search returns at once and touches neither the table nor the status again.
    using FolderHook = std::function<bool()>;
    using StatusHook = std::function<void(const QString &)>;

    FolderSearch(AppState &state, PictureTable &table, FolderHook eachFolder = {},
                 StatusHook showStatus = {});

    // Searches folder (written back normalised: no trailing separator, "" for the root) for
    // pictures, clearing the table first if asked. False when refused because other work runs.
    bool runFolderSearch(QString &folder, bool includeSubfolders, bool clearFirst);

    // Lists parent/name/ into the table, then its subfolders when asked.
    void searchOneFolder(const QString &parent, const QString &name, bool includeSubfolders);

    // Adds dropped files and folders: the first item replaces the table, later ones are appended;
    // rows are numbered afresh. False when refused because other work runs.
    bool addDroppedItems(const QStringList &items, bool includeSubfolders);

    // Tells why a search cannot start now, or "" when it can.
    static QString refusal(const AppState &state);

    // These give the extensions searched for (letter case is ignored), as a list and as the
    // messages write them.
    static const QStringList &pictureExtensions();
    static QString pictureExtensionsText();
    static bool isPicture(const QString &fileName); // by its extension
    static QString captionOf(const QString &fileName);
    static QString categoryOf(const QString &path); // the name of the folder holding path
    static QString normalisedFolder(const QString &folder);

private:
    void search(QString &folder, bool includeSubfolders, bool clearFirst);
    bool goOn();
    void showStatus(const QString &text);

    AppState &m_state;
    PictureTable &m_table;
    FolderHook m_eachFolder;
    StatusHook m_showStatus;
    NameOrder m_order;
    QSet<QString> m_entered; // canonical paths of the folders this search has listed
    bool m_abandoned = false;
};
