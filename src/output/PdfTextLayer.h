#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <string>

class QIODevice;

// The text of the PDFs we write, as people search and copy it. Qt's PDF writer tells a reader
// which character each glyph stands for by looking the glyph up in the font backwards and taking
// the lowest character that uses it. In the Noto CJK fonts one glyph serves an ideograph and its
// radical, so "小" reads back as the radical "⼩"; the space glyph reads as a tab; and glyphs the
// text shaper chose (digits in a line without Chinese) are found under no character and read as
// nothing.
//
// The document is therefore copied with each font's map (ToUnicode) made from what was drawn:
// every page's glyphs, in the order the page shows them, are paired with the characters of the
// lines drawn on it (a ligature with the letters it joins). Where a page's glyphs and characters
// do not come out even (a right-to-left line), the glyphs of that page keep the writer's map,
// made readable: radicals read as the ideographs they stand for (Unicode's table of equivalent
// ideographs), the space as a space, a ligature as its letters.
namespace PdfTextLayer {

// Copies the PDF held by the descriptor (read from its start) into `to`, with the maps above.
// `linesPerPage` holds, for each page in order, the text lines drawn on it in drawing order.
// Empty when all went well, else why not, in Chinese.
QString copyWithText(int fromDescriptor, const QList<QStringList> &linesPerPage, QIODevice &to);

// What a character of a map as written stands for in a text layer: the ideograph for a radical,
// a space for a tab or line break, the letters of a Latin ligature, the character itself
// otherwise.
std::u32string readableText(char32_t character);

} // namespace PdfTextLayer
