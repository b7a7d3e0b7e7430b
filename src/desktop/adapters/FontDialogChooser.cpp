#include "desktop/adapters/FontDialogChooser.h"

#include <QFontDialog>
#include <QFontInfo>

#include <cmath>

std::optional<FontSpec> FontDialogChooser::chooseFont(const FontSpec &current)
{
    // The dialog lists the installed families: "宋体", "楷体" and "黑体" are substitutions, which
    // it does not know, so it opens on the family that prints the face.
    const QString &name = current.name;
    const int size = current.size;
    const QString printed = QFontInfo(QFont(current.effectiveName())).family();
    QFont initial(printed);
    if (size > 0)
        initial.setPointSize(size);
    initial.setBold(current.bold != 0);
    initial.setItalic(current.italic != 0);
    initial.setStrikeOut(current.strikeOut != 0);
    initial.setUnderline(current.underline != 0);
    QFontDialog dialog(initial, m_parent);
    dialog.setWindowTitle(QStringLiteral("字体"));
    // What the dialog shows may differ from the font asked for (a family without a bold style
    // shows as regular): OK on that, untouched, keeps the font as it was.
    const QFont shown = dialog.currentFont();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QFont chosen = dialog.selectedFont();
    if (chosen == shown)
        return current;
    FontSpec font = current;
    // The face left as it opened keeps the name it was asked with: "宋体" stays "宋体".
    font.name = chosen.family() == printed ? name : chosen.family();
    font.size = chosen.pointSizeF() > 0 ? int(std::lround(chosen.pointSizeF())) : size;
    font.bold = chosen.bold() ? 1 : 0;
    font.italic = chosen.italic() ? 1 : 0;
    font.strikeOut = chosen.strikeOut() ? 1 : 0;
    font.underline = chosen.underline() ? 1 : 0;
    return font;
}
