#pragma once

#include "app/Prompter.h"

#include <QList>
#include <QString>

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

    int showTimedBox(const QString &caption, const QString &message, int timeoutMs,
                     int style = BoxStyle::OkOnly) override
    {
        calls.append({caption, message, timeoutMs, style});
        return answers.isEmpty() ? TimedBoxResult::TimedOut : answers.takeFirst();
    }
};
