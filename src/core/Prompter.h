#pragma once

#include <QString>
#include <QStringList>

// Button identifiers of a message box, and the answer of a box that closed itself.
namespace TimedBoxResult {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int TimedOut = 32000;
} // namespace TimedBoxResult

// The message-box style word: the button set in the low bits plus the icon.
namespace BoxStyle {
constexpr int OkOnly = 0;
constexpr int OkCancel = 1;
constexpr int IconError = 16;
constexpr int IconQuestion = 32;
constexpr int IconWarning = 48;
constexpr int IconInformation = 64;
constexpr int ButtonMask = 0x0F;
constexpr int IconMask = 0xF0;
} // namespace BoxStyle

// How engine work reaches the user in the middle of what it does. The windows answer with real
// dialogs, the tests with scripted answers, the batch command with fixed ones.
class Prompter {
public:
    virtual ~Prompter() = default;

    // Shows a message box that closes itself after timeoutMs and gives the pressed button
    // (TimedBoxResult::Ok, ::Cancel) or TimedBoxResult::TimedOut. A time-out of 0 or less waits
    // for the user.
    virtual int showTimedBox(const QString &caption, const QString &message, int timeoutMs,
                             int style = BoxStyle::OkOnly) = 0;

    // Asks for a file to open; gives "" when the user cancelled. The filter is Qt's ("文本文件 (*.txt)").
    virtual QString chooseFileToOpen(const QString &title, const QString &filter) = 0;

    // Asks for a folder (only folders are shown); gives "" when the user cancelled.
    virtual QString chooseFolder(const QString &title) = 0;

    // Asks for one of `items`, offered at `preset` (what Enter takes), and gives its index, or -1
    // when the user cancelled. A prompter that cannot ask answers -1.
    virtual int chooseFromList(const QString & /*title*/, const QString & /*question*/,
                               const QStringList & /*items*/, int /*preset*/ = 0)
    {
        return -1;
    }

    // Asks for a file name to save to; gives "" when the user cancelled. The chooser opens on
    // `start` (a file or a folder; "" for the folder used last) and adds `suffix` ("qmjob") to a
    // name typed without it. A prompter that cannot ask answers "".
    virtual QString chooseFileToSave(const QString & /*title*/, const QString & /*filter*/,
                                     const QString & /*suffix*/, const QString & /*start*/)
    {
        return QString();
    }
};
