#pragma once

#include "core/Prompter.h"

#include <QList>
#include <QString>

#include <functional>

// Answers the engine's questions from a script and records what was asked.
class ScriptedPrompter : public Prompter {
public:
    struct Call {
        QString caption;
        QString message;
        int timeoutMs;
        int style;
    };

    QList<int> answers; // taken in order; when used up, every box times out
    QList<Call> calls;
    QStringList files; // chosen files, in order; when used up, the dialog is cancelled
    QStringList fileTitles;
    QStringList folders; // chosen folders, in order; when used up, the chooser is cancelled
    QStringList folderTitles;
    QStringList savedFiles;   // names chosen to save to, in order; when used up, cancelled
    QStringList saveStarts;   // where each save chooser opened
    QList<int> choices;       // chosen list items, in order; when used up, the question is cancelled
    QList<QStringList> lists; // the lists offered
    QList<int> presets;       // the item each list was offered at
    // Is told of every box as it opens, before its answer: what the windows show then.
    std::function<void(const Call &)> boxOpened;

    int showTimedBox(const QString &caption, const QString &message, int timeoutMs,
                     int style = BoxStyle::OkOnly) override
    {
        calls.append({caption, message, timeoutMs, style});
        if (boxOpened)
            boxOpened(calls.constLast());
        return answers.isEmpty() ? TimedBoxResult::TimedOut : answers.takeFirst();
    }

    QString chooseFileToOpen(const QString &title, const QString &filter) override
    {
        fileTitles << title + QLatin1Char('|') + filter;
        return files.isEmpty() ? QString() : files.takeFirst();
    }

    int chooseFromList(const QString &, const QString &, const QStringList &items, int preset = 0) override
    {
        lists << items;
        presets << preset;
        return choices.isEmpty() ? -1 : choices.takeFirst();
    }

    QString chooseFolder(const QString &title) override
    {
        folderTitles << title;
        return folders.isEmpty() ? QString() : folders.takeFirst();
    }

    QString chooseFileToSave(const QString &title, const QString &filter, const QString &,
                             const QString &start) override
    {
        fileTitles << title + QLatin1Char('|') + filter;
        saveStarts << start;
        return savedFiles.isEmpty() ? QString() : savedFiles.takeFirst();
    }
};
