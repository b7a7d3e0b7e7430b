#include "DialogPrompter.h"

#include "TimedBox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

int DialogPrompter::showTimedBox(const QString &caption, const QString &message, int timeoutMs,
                                 int style)
{
    // The leading :: picks the free function; without it this method would call itself without
    // end.
    return ::showTimedBox(caption, message, timeoutMs, style);
}

QString DialogPrompter::chooseFileToOpen(const QString &title, const QString &filter)
{
    return QFileDialog::getOpenFileName(nullptr, title, QString(), filter);
}

QString DialogPrompter::chooseFolder(const QString &title)
{
    // Without a folder to start in, the chooser would open wherever the program was started
    // from (for a menu entry, the home folder or "/").
    QString start = m_lastFolder;
    if (!QFileInfo(start).isDir())
        start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(start).isDir())
        start = QDir::homePath();
    const QString folder = QFileDialog::getExistingDirectory(nullptr, title, start,
                                                             QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        m_lastFolder = folder;
    return folder;
}
