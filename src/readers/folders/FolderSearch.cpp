/*
 * Turns folders and dropped items into rows of the picture table. Both entry points,
 * runFolderSearch and addDroppedItems, first ask refusal(), then hold a BusyScope while search()
 * resets the flags and searchOneFolder() recurses. The host's hook runs inside goOn(), once per
 * folder, so the shared AppState can change there and is read again afterwards. A stop ends the
 * current search but still reports its status, whereas an abandoned search goes silent;
 * m_abandoned is never cleared, so it holds for the object's remaining life.
 */
#include "readers/folders/FolderSearch.h"

#include "core/AppInfo.h"
#include "core/AppState.h"
#include "core/PictureTable.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QChar separator = QLatin1Char('/');

// The extension is what follows the last point; a name without one is all extension.
QStringView extensionOf(const QString &fileName)
{
    // The view points into fileName and must not outlive it. A file called just "jpg" therefore
    // counts as a picture.
    return QStringView(fileName).mid(fileName.lastIndexOf(QLatin1Char('.')) + 1);
}

QString withSingleSeparators(QString path)
{
    // Matches two or more separators, so "/a//b///c" becomes "/a/b/c"; static, so the pattern is
    // compiled once.
    static const QRegularExpression runs(QStringLiteral("//+"));
    return path.replace(runs, QStringLiteral("/"));
}

} // namespace

FolderSearch::FolderSearch(AppState &state, PictureTable &table, FolderHook eachFolder, StatusHook showStatus)
    : m_state(state)
    , m_table(table)
    , m_eachFolder(std::move(eachFolder))
    , m_showStatus(std::move(showStatus))
{}

QString FolderSearch::refusal(const AppState &state)
{
    // Only busy decides whether work is refused; searching merely picks the message.
    if (!state.busy)
        return QString();
    if (state.searching)
        return QStringLiteral("正在搜索，请等这次搜索完成或按“停止”后再试。");
    return QStringLiteral("正在打印或输出，请等它完成后再搜索。");
}

const QStringList &FolderSearch::pictureExtensions()
{
    // Every format the picture loading reads: a folder straight from a phone holds .HEIC files,
    // and one from a scanner .tif; an AVIF sequence (.avifs) prints its first frame.
    static const QStringList extensions{QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                        QStringLiteral("bmp"),  QStringLiteral("gif"),
                                        QStringLiteral("png"),  QStringLiteral("tif"),
                                        QStringLiteral("tiff"), QStringLiteral("webp"),
                                        QStringLiteral("heic"), QStringLiteral("heif"),
                                        QStringLiteral("avif"), QStringLiteral("avifs")};
    return extensions;
}

QString FolderSearch::pictureExtensionsText()
{
    return pictureExtensions().join(QLatin1Char(' '));
}

bool FolderSearch::isPicture(const QString &fileName)
{
    return pictureExtensions().contains(extensionOf(fileName), Qt::CaseInsensitive);
}

QString FolderSearch::captionOf(const QString &fileName)
{
    // Cuts at the last point: "trip.2.jpg" gives "trip.2". A name without a point has an empty
    // caption.
    const qsizetype point = fileName.lastIndexOf(QLatin1Char('.'));
    return point < 0 ? QString() : fileName.left(point);
}

QString FolderSearch::categoryOf(const QString &path)
{
    // "/a/b/c.jpg" is cut to "/a/b" and gives "b". A file in the root, or a bare name, gives an
    // empty category; the max() turns the -1 of a missing separator into 0.
    const QString folder = path.left(std::max<qsizetype>(path.lastIndexOf(separator), 0));
    return folder.mid(folder.lastIndexOf(separator) + 1);
}

QString FolderSearch::normalisedFolder(const QString &folder)
{
    // Adding a separator before collapsing means exactly one is there to chop: "/a/b" and "/a/b/"
    // both give "/a/b", and "/" gives "".
    return withSingleSeparators(folder + separator).chopped(1);
}

void FolderSearch::showStatus(const QString &text)
{
    // Once abandoned, the hook may lead to a window that is gone, so it isn't called.
    if (m_showStatus && !m_abandoned)
        m_showStatus(text);
}

bool FolderSearch::goOn()
{
    // The hook isn't called again after it has returned false. The flags are read after it because
    // the events it lets through may set them.
    if (!m_abandoned && m_eachFolder && !m_eachFolder())
        m_abandoned = true;
    if (m_state.quitting)
        m_abandoned = true;
    return !m_abandoned && !m_state.stopRequested;
}

bool FolderSearch::runFolderSearch(QString &folder, bool includeSubfolders, bool clearFirst)
{
    const QString refused = refusal(m_state);
    if (!refused.isEmpty()) {
        showStatus(refused);
        return false;
    }
    BusyScope busy(m_state);
    search(folder, includeSubfolders, clearFirst);
    return true;
}

void FolderSearch::search(QString &folder, bool includeSubfolders, bool clearFirst)
{
    m_state.searching = true;
    // Clears a stop left from an earlier search, which would otherwise end this one at its first
    // folder.
    m_state.stopRequested = false;
    // Folders are remembered for one search only, so the same folder can be listed again by the
    // next.
    m_entered.clear();
    showStatus(QStringLiteral("正在搜索，请稍候...."));
    if (clearFirst)
        m_table.resetStandardColumns();

    folder = normalisedFolder(folder);
    // "/home/pics" splits into "/home" and "pics", the name becoming the category of its pictures.
    // The root, normalised to "", gives two empty parts, which searchOneFolder joins into "/".
    const qsizetype last = folder.lastIndexOf(separator);
    const QString parent = last < 0 ? folder : folder.left(last);
    const QString name = last < 0 ? QString() : folder.mid(last + 1);
    searchOneFolder(parent, name, includeSubfolders);

    m_state.searching = false;
    const QString address = AppInfo::makerWebAddress.toString();
    showStatus(QStringLiteral("搜索完成，可以进一步的工作。欢迎访问Dorvane的网站") + address);
    // Follows the completion text at once and so replaces it as the latest status.
    if (m_state.stopRequested)
        showStatus(QStringLiteral("搜索强制停止。欢迎访问Dorvane的网站") + address);
}

void FolderSearch::searchOneFolder(const QString &parent, const QString &name, bool includeSubfolders)
{
    if (!goOn())
        return;
    const QString folder = withSingleSeparators(parent + separator + name + separator);

    // A folder met again through a link is not listed twice, and a link loop ends here.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // The canonical path is empty when the folder doesn't exist.
    if (canonical.isEmpty() || m_entered.contains(canonical))
        return;
    m_entered.insert(canonical);

    // One listing gives both the pictures and the subfolders; unreadable folders list nothing.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                 | QDir::NoDotAndDotDot,
                                                             QDir::Unsorted);
    QStringList pictures;
    QStringList subfolders;
    for (const QFileInfo &entry : entries) {
        // isDir() follows links, so a linked folder is searched too; the canonical path above
        // keeps that from looping.
        if (entry.isDir())
            subfolders.append(entry.fileName());
        else if (isPicture(entry.fileName()))
            pictures.append(entry.fileName());
    }
    // The listing is unsorted, so the names must be ordered before the rows are numbered.
    m_order.sort(pictures);

    // The folder's rows arrive in one batch; the window shows the last path found, which is what
    // it would show after one status text per picture.
    QList<QStringList> rows;
    rows.reserve(pictures.size());
    // Numbering goes on from the rows already there: with 12 rows the first picture here gets 13.
    int number = m_table.rowCount();
    for (const QString &picture : std::as_const(pictures))
        rows.append({QString::number(++number), folder + picture, name, captionOf(picture)});
    m_table.appendRows(rows);
    if (!pictures.isEmpty())
        showStatus(QStringLiteral("搜索中：") + folder + pictures.constLast());

    if (!includeSubfolders)
        return;
    m_order.sort(subfolders);
    for (const QString &subfolder : std::as_const(subfolders)) {
        // Checks the flags without calling the hook, so a stop inside a nested folder unwinds
        // quickly through all levels.
        if (m_abandoned || m_state.stopRequested)
            return;
        searchOneFolder(folder, subfolder, includeSubfolders);
    }
}

bool FolderSearch::addDroppedItems(const QStringList &items, bool includeSubfolders)
{
    const QString refused = refusal(m_state);
    if (!refused.isEmpty()) {
        showStatus(refused);
        return false;
    }
    // Nothing dropped counts as success and leaves the table as it is.
    if (items.isEmpty())
        return true;
    BusyScope busy(m_state);

    QList<QStringList> files; // dropped pictures, appended together after each folder
    const auto flushFiles = [&] {
        m_table.appendRows(files);
        files.clear();
    };
    for (qsizetype i = 0; i < items.size(); ++i) {
        QString item = items.at(i);
        const bool first = i == 0;
        if (QFileInfo(item).isDir()) {
            // Files dropped before this folder must enter the table first, to keep the order of
            // the drop.
            flushFiles();
            // Only a folder that comes first clears the table. search() writes the normalised path
            // back, which is why item is a copy.
            search(item, includeSubfolders, first);
            // Leaves before the renumbering, because an abandoned search must not touch the table.
            if (m_abandoned)
                return true;
            continue;
        }
        // Happens before the extension is checked, so a first item that is no picture still
        // empties the table.
        if (first)
            m_table.resetStandardColumns();
        const QString fileName = item.mid(item.lastIndexOf(separator) + 1);
        if (!isPicture(fileName))
            continue;
        // The number stays empty here; the renumbering at the end fills it in.
        files.append({QString(), item, categoryOf(item), captionOf(fileName)});
        if (first)
            showStatus(QStringLiteral("搜索中：") + item);
    }
    flushFiles();

    QList<QStringList> numbered;
    const int rows = m_table.rowCount();
    // Renumbering cell by cell would send one signal per row; the table is rebuilt in one go.
    numbered.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        QStringList cells;
        for (int column = 0; column < m_table.columnCount(); ++column)
            cells.append(m_table.cellText(row, column));
        // A table without columns gives empty rows, which have no number cell to write.
        if (!cells.isEmpty())
            cells[PictureTable::NumberColumn] = QString::number(row + 1);
        numbered.append(cells);
    }
    m_table.setTable(m_table.columns(), numbered);
    showStatus(QStringLiteral("搜索完成，可以进行下一步操作。"));
    return true;
}
