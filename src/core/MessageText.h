#pragma once

#include <QString>

namespace MessageText {

// Gives a value the user gave as a message quotes it: cut short after 40 characters, so that a long
// value (a file's field, an option's) does not fill the screen, and never inside a character.
inline QString shortened(const QString &value)
{
    constexpr qsizetype Shown = 40;
    if (value.size() <= Shown)
        return value;
    const qsizetype cut = value.at(Shown - 1).isHighSurrogate() ? Shown - 1 : Shown;
    return value.left(cut) + QStringLiteral("…");
}

} // namespace MessageText
