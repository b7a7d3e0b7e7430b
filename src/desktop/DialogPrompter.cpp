#include "DialogPrompter.h"

#include "TimedBox.h"

#include <QFileDialog>

int DialogPrompter::showTimedBox(const QString &caption, const QString &message, int timeoutMs,
                                 int style)
{
    return ::showTimedBox(caption, message, timeoutMs, style);
}

QString DialogPrompter::chooseFileToOpen(const QString &title, const QString &filter)
{
    return QFileDialog::getOpenFileName(nullptr, title, QString(), filter);
}

QString DialogPrompter::chooseFolder(const QString &title)
{
    return QFileDialog::getExistingDirectory(nullptr, title, QString(), QFileDialog::ShowDirsOnly);
}
