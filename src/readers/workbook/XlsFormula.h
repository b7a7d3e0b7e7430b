#pragma once

#include <QByteArrayView>

// What the tokens of a BIFF8 formula (its parsed expression, a row of "ptg"s in reverse Polish
// order) tell without computing it. A formula's stored result is its value the last time it was
// computed; some writers store a number 0 for a formula whose result is text, which they never
// computed (LibreOffice's own .xls export does so). Such a formula's tokens, followed as the
// values they push and pop, end in text: a concatenation, a text constant, a function that gives
// text, an IF or CHOOSE with a text value.
namespace XlsFormula {

// Tells whether the formula yields text; false where a token is not known or the tokens do not
// add up, so that a stored number is then believed.
bool yieldsText(QByteArrayView tokens);

} // namespace XlsFormula
