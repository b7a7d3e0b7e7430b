#include "desktop/adapters/DialogPrompter.h"

#include "desktop/widgets/TimedBox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QStandardPaths>

int DialogPrompter::showTimedBox(const QString &caption, const QString &message, int timeoutMs, int style)
{
    return ::showTimedBox(caption, message, timeoutMs, style, m_keptClear ? m_keptClear() : QList<QRect>());
}

QString DialogPrompter::chooseFileToOpen(const QString &title, const QString &filter)
{
    return QFileDialog::getOpenFileName(nullptr, title, QString(), filter);
}

int DialogPrompter::chooseFromList(const QString &title, const QString &question, const QStringList &items)
{
    bool ok = false;
    const QString chosen = QInputDialog::getItem(nullptr, title, question, items, 0, false, &ok);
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

} // namespace

QString DialogPrompter::chooseFolder(const QString &title)
{
    const QString start = startFolder(m_lastFolder);
    const QString folder = QFileDialog::getExistingDirectory(nullptr, title, start,
                                                             QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        m_lastFolder = folder;
    return folder;
}

QString DialogPrompter::chooseFileToSave(const QString &title, const QString &filter, const QString &suffix,
                                         const QString &start)
{
    QFileDialog dialog(nullptr, title, start.isEmpty() ? startFolder(m_lastSaveFolder) : start, filter);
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
