#pragma once

#include "core/Prompter.h"

#include <QList>
#include <QRect>

#include <functional>

// The prompter of the desktop program: real, modal dialogs. The file choosers are Qt's own, all
// alike: Chinese throughout, each filter shown once by its name.
class DialogPrompter : public Prompter {
public:
    // Gives the windows a message box must not cover, asked afresh for every box (a window that
    // shows beside the work, whose buttons a click meant for it would otherwise press in the box).
    using KeptClear = std::function<QList<QRect>()>;
    void setKeptClear(KeptClear keptClear) { m_keptClear = std::move(keptClear); }

    int showTimedBox(const QString &caption, const QString &message, int timeoutMs,
                     int style = BoxStyle::OkOnly) override;
    // Opens in the folder of the file opened last, at first in the user's documents folder.
    QString chooseFileToOpen(const QString &title, const QString &filter) override;
    int chooseFromList(const QString &title, const QString &question, const QStringList &items,
                       int preset = 0) override;
    // Opens in the folder chosen last, at first in the user's documents folder.
    QString chooseFolder(const QString &title) override;
    // Without a start, opens in the folder of the file chosen last, at first in the user's
    // documents folder; asks before replacing a file.
    QString chooseFileToSave(const QString &title, const QString &filter, const QString &suffix,
                             const QString &start) override;

private:
    KeptClear m_keptClear;
    QString m_lastFolder;
    QString m_lastOpenFolder;
    QString m_lastSaveFolder;
};
