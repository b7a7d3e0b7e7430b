#pragma once

#include "readers/workbook/NumberFormat.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class XlsxPackage;
class XmlPart;

// A cell of an .xlsx sheet as the sheet stores it, gathered while the sheet is walked.
struct XlsxCell {
    QString type;            // its "t": "s", "inlineStr", "str", "e", "b", "d", or a number
    int style = 0;           // its "s", an index into the styles' cell formats
    int valueMetadata = 0;   // its "vm", from 1; 0 for none
    QString value;           // its <v>
    QString formula;         // its <f>
    QString inlineText;      // its <is>, as plainText() gives it
    bool hasFormula = false; // an <f>, even an empty one (a shared formula's other cells)
    bool hasValue = false;   // a <v>, even an empty one (a formula's empty text)
};

// Gives what an .xlsx cell shows, by its type: a shared string, an inline string, a number as its
// number format shows it (NumberFormat), TRUE or FALSE, an error, a formula by its stored result,
// a date stored as text by its day. Rich text is its plain text
// without phonetic guides, and the escapes Office Open XML writes for characters XML cannot hold
// (_xHHHH_) are undone. One of these serves the reading of one sheet.
class XlsxCellText {
public:
    // Reads the workbook's shared strings and its styles' number formats; none with the fault when
    // a part is damaged or its text beyond a bound.
    static std::optional<XlsxCellText> read(const XlsxPackage &package, bool from1904, QString *fault);

    // Gives what the cell shows; none when it points at a shared string the workbook does not have.
    std::optional<QString> shown(const XlsxCell &cell);

    // Reads the text of the element the part stands at (a shared string, an inline string), to its
    // end: its "t" elements joined, phonetic guides ("rPh", the small kana above Japanese names) left
    // out. False at the part's fault, or when the text is beyond one cell's characters.
    static bool plainText(XmlPart &part, QString *text);
    // Gives the fault of a cell whose text is beyond one cell's characters.
    static QString tooMuchText();

private:
    XlsxCellText() = default;
    const NumberFormat &formatOf(int style);

    QStringList m_strings;
    QList<int> m_formatOfStyle;         // the number format of each cell format
    QHash<int, QString> m_codes;        // the workbook's own number formats' codes, by number
    QHash<int, NumberFormat> m_formats; // by style, as they are met
    bool m_from1904 = false;
};
