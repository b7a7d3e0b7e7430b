#include "FontDialogChooser.h"

#include <QFontDialog>

#include <cmath>

std::optional<FontSpec> FontDialogChooser::chooseFont(const QString &name, int size)
{
    QFont initial(name);
    if (size > 0)
        initial.setPointSize(size);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, m_parent, QStringLiteral("字体"));
    if (!ok)
        return std::nullopt;
    FontSpec font;
    font.name = chosen.family();
    font.size = chosen.pointSizeF() > 0 ? int(std::lround(chosen.pointSizeF())) : size;
    font.bold = chosen.bold() ? 1 : 0;
    font.italic = chosen.italic() ? 1 : 0;
    font.strikeOut = chosen.strikeOut() ? 1 : 0;
    font.underline = chosen.underline() ? 1 : 0;
    return font;
}
