#include "desktop/adapters/DialogPrompter.h"

#include "desktop/widgets/TimedBox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLocale>
#include <QStandardPaths>

#include <algorithm>

int DialogPrompter::showTimedBox(const QString &caption, const QString &message, int timeoutMs, int style)
{
    return ::showTimedBox(caption, message, timeoutMs, style, m_keptClear ? m_keptClear() : QList<QRect>());
}

int DialogPrompter::chooseFromList(const QString &title, const QString &question, const QStringList &items,
                                   int preset)
{
    bool ok = false;
    const QString chosen = QInputDialog::getItem(nullptr, title, question, items,
                                                 std::clamp(preset, 0, std::max(0, int(items.size()) - 1)),
                                                 false, &ok);
    return ok ? int(items.indexOf(chosen)) : -1;
}

namespace {

// Gives the folder a chooser starts in. Without one, a chooser would open wherever the program
// was started from (for a menu entry, the home folder or "/").
QString startFolder(const QString &last)
{
    QString start = last;
    if (!QFileInfo(start).isDir())
        start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(start).isDir())
        start = QDir::homePath();
    return start;
}

// What Qt's file list says in English whatever its translations: the kind of each file ("Folder",
// "png File") and the day it was changed, in the system's locale (English under C). The list
// shows them in Chinese.
class ChineseFileList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() < 2)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == 2) {
            if (files->isDir(source))
                return QStringLiteral("文件夹");
            const QString suffix = QFileInfo(files->fileName(source.siblingAtColumn(0))).suffix();
            return suffix.isEmpty() ? QStringLiteral("文件")
                                    : QStringLiteral("%1 文件").arg(suffix.toUpper());
        }
        if (index.column() == 3)
            return QLocale(QLocale::Chinese, QLocale::China)
                .toString(files->lastModified(source), QStringLiteral("yyyy-MM-dd HH:mm"));
        return QIdentityProxyModel::data(index, role);
    }
};

// Makes every file chooser of the program alike: Qt's own dialog, its list in Chinese, and each
// filter shown by its name alone ("表格文件（*.xlsx …）"), which already names its patterns.
void prepare(QFileDialog &dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setProxyModel(new ChineseFileList(&dialog));
}

} // namespace

QString DialogPrompter::chooseFileToOpen(const QString &title, const QString &filter)
{
    QFileDialog dialog(nullptr, title, startFolder(m_lastOpenFolder), filter);
    prepare(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString file = dialog.selectedFiles().constFirst();
    m_lastOpenFolder = QFileInfo(file).absolutePath();
    return file;
}

QString DialogPrompter::chooseFolder(const QString &title)
{
    QFileDialog dialog(nullptr, title, startFolder(m_lastFolder));
    prepare(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString folder = dialog.selectedFiles().constFirst();
    m_lastFolder = folder;
    return folder;
}

QString DialogPrompter::chooseFileToSave(const QString &title, const QString &filter, const QString &suffix,
                                         const QString &start)
{
    QFileDialog dialog(nullptr, title, start.isEmpty() ? startFolder(m_lastSaveFolder) : start, filter);
    prepare(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added before the dialog asks about replacing, so that it asks about the file written.
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString file = dialog.selectedFiles().constFirst();
    m_lastSaveFolder = QFileInfo(file).absolutePath();
    return file;
}
