#pragma once

#include <QByteArrayView>

// What the tokens of a BIFF8 formula (its parsed expression, a row of "ptg"s in reverse Polish
// order) tell without computing it. A formula's stored result is its value the last time it was
// computed; some writers store a number 0 for a formula whose result is text, which they never
// computed (LibreOffice's own .xls export does so). Such a formula's last token yields text: a
// concatenation, a text constant or a function that gives text.
namespace XlsFormula {

// Tells whether the formula's last token yields text; false where a token is not known, so that
// a stored number is then believed.
bool yieldsText(QByteArrayView tokens);

} // namespace XlsFormula
