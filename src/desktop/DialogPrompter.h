#pragma once

#include "core/Prompter.h"

// The prompter of the desktop program: real, modal dialogs.
class DialogPrompter : public Prompter {
public:
    int showTimedBox(const QString &caption, const QString &message, int timeoutMs,
                     int style = BoxStyle::OkOnly) override;
    QString chooseFileToOpen(const QString &title, const QString &filter) override;
    // Opens in the folder chosen last, at first in the user's documents folder.
    QString chooseFolder(const QString &title) override;

private:
    QString m_lastFolder;
};
