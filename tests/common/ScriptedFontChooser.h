#pragma once

#include "core/FontChooser.h"

#include <QList>
#include <QString>

// Answers the font dialog from a script and records how it was prepared.
class ScriptedFontChooser : public FontChooser {
public:
    struct Call {
        QString name;
        int size;
    };

    QList<std::optional<FontSpec>> answers; // taken in order; when used up, the dialog is cancelled
    QList<Call> calls;

    std::optional<FontSpec> chooseFont(const FontSpec &current) override
    {
        calls.append({current.name, current.size});
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }
};
