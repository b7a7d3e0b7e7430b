#include "FontDialogChooser.h"

#include <QFontDialog>
#include <QFontInfo>

#include <cmath>

std::optional<FontSpec> FontDialogChooser::chooseFont(const QString &name, int size)
{
    // The dialog lists the installed families: "宋体", "楷体" and "黑体" are substitutions, which
    // it does not know, so it opens on the family that prints the face.
    FontSpec asked;
    asked.name = name;
    const QString printed = QFontInfo(QFont(asked.effectiveName())).family();
    QFont initial(printed);
    if (size > 0)
        initial.setPointSize(size);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, m_parent, QStringLiteral("字体"));
    if (!ok)
        return std::nullopt;
    FontSpec font;
    // The face left as it opened keeps the name it was asked with: "宋体" stays "宋体".
    font.name = chosen.family() == printed ? name : chosen.family();
    font.size = chosen.pointSizeF() > 0 ? int(std::lround(chosen.pointSizeF())) : size;
    font.bold = chosen.bold() ? 1 : 0;
    font.italic = chosen.italic() ? 1 : 0;
    font.strikeOut = chosen.strikeOut() ? 1 : 0;
    font.underline = chosen.underline() ? 1 : 0;
    return font;
}
