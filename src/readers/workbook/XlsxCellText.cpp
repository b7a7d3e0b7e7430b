/*
 * Turns a stored cell into the text it shows. read() loads the shared strings and the styles'
 * formats up front, and shown() then answers cell by cell from those tables, building each number
 * format when its style is first met. plainText() joins rich text for the shared strings here and
 * for inline strings during the sheet walk. Escapes are undone afterwards, on the joined text.
 */
#include "readers/workbook/XlsxCellText.h"

#include "readers/workbook/WorkbookLimits.h"
#include "readers/workbook/XlsxPackage.h"
#include "readers/workbook/XmlPart.h"

#include <QRegularExpression>

namespace {

// Undoes the _xHHHH_ escapes in which Office Open XML keeps characters XML cannot hold.
QString unescaped(const QString &text)
{
    // Spares text without the marker the regular expression.
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype from = 0;
    // Copies the stretch before each match, then the decoded character: "a_x000D_b" gives "a", a
    // carriage return and "b". Matches do not overlap, so "_x005F_x000D_" becomes the literal
    // "_x000D_" and is not decoded a second time.
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

// A cell refers to a string by its position, so each "si" must add exactly one entry, even an
// empty one.
bool readSharedStrings(const XlsxPackage &package, QStringList &strings, QString *fault)
{
    // The usual name stands unless one of the workbook's relationships names the part differently,
    // in folder or in letter case.
    QString part = QStringLiteral("xl/sharedStrings.xml");
    const XlsxPackage::Relations &relations = package.workbookRelations();
    for (auto it = relations.cbegin(); it != relations.cend(); ++it)
        if (it.value().endsWith(QLatin1String("sharedStrings.xml"), Qt::CaseInsensitive))
            part = it.value();
    XmlPart sst(package.archive(), part);
    qint64 characters = 0;
    while (sst.next()) {
        if (!sst.isStart(QLatin1String("si")))
            continue;
        QString text;
        // plainText() fails for two reasons. When the part itself reports no fault, the text was
        // too long.
        if (!XlsxCellText::plainText(sst, &text)) {
            *fault = sst.fault().isEmpty() ? XlsxCellText::tooMuchText() : sst.fault();
            return false;
        }
        characters += text.size() + 1; // an empty string costs a place too
        if (characters > WorkbookLimits::TextCharacters) {
            *fault = QStringLiteral("文字总共超过 %1 个字").arg(WorkbookLimits::TextCharacters);
            return false;
        }
        strings.append(unescaped(text));
    }
    *fault = sst.fault();
    return fault->isEmpty();
}

bool readStyles(const XlsxPackage &package, QList<int> &formatOfStyle, QHash<int, QString> &codes,
                QString *fault)
{
    XmlPart styles(package.archive(), QStringLiteral("xl/styles.xml"));
    // "xf" elements also stand in cellStyleXfs. A cell's style number counts those in cellXfs
    // alone, so mixing the two would give cells the wrong formats.
    bool inCellXfs = false;
    while (styles.next()) {
        if (styles.isStart(QLatin1String("numFmt"))) {
            if (codes.size() >= WorkbookLimits::ZipEntries)
                break;
            codes.insert(styles.attribute(QLatin1String("numFmtId")).toInt(),
                         styles.attribute(QLatin1String("formatCode")));
        } else if (styles.isStart(QLatin1String("cellXfs"))) {
            inCellXfs = true;
        } else if (styles.isEnd(QLatin1String("cellXfs"))) {
            inCellXfs = false;
        } else if (inCellXfs && styles.isStart(QLatin1String("xf"))) {
            if (formatOfStyle.size() >= WorkbookLimits::ZipEntries)
                break;
            formatOfStyle.append(styles.attribute(QLatin1String("numFmtId")).toInt());
        }
    }
    *fault = styles.fault();
    return fault->isEmpty();
}

} // namespace

std::optional<XlsxCellText> XlsxCellText::read(const XlsxPackage &package, bool from1904, QString *fault)
{
    XlsxCellText text;
    text.m_from1904 = from1904;
    if (!readSharedStrings(package, text.m_strings, fault)
        || !readStyles(package, text.m_formatOfStyle, text.m_codes, fault))
        return std::nullopt;
    return text;
}

// The reference points into m_formats, and a later insertion may move the entry, so it should be
// used at once, as shown() does.
const NumberFormat &XlsxCellText::formatOf(int style)
{
    auto it = m_formats.find(style);
    if (it == m_formats.end()) {
        // A style outside the list falls back to format 0. A number the workbook gives no code for
        // is passed on with an empty code.
        const int id = m_formatOfStyle.value(style, 0);
        it = m_formats.insert(style, NumberFormat::of(id, m_codes.value(id)));
    }
    return *it;
}

std::optional<QString> XlsxCellText::shown(const XlsxCell &cell)
{
    const QString &type = cell.type;
    const QString &value = cell.value;
    QString text;
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.trimmed().toInt(&ok);
        // With three strings, 0 to 2 are valid. This is the one case in which shown() returns no
        // value.
        if (!ok || index < 0 || index >= m_strings.size())
            return std::nullopt;
        text = m_strings.at(index);
    } else if (type == QLatin1String("inlineStr")) {
        text = unescaped(cell.inlineText);
    } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
        text = unescaped(value);
    } else if (type == QLatin1String("b")) {
        text = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        // A boolean cell without a value would otherwise show FALSE.
        if (value.isEmpty())
            text.clear();
    } else if (type == QLatin1String("d")) {
        // Keeps the day of an ISO date: "2024-03-05T00:00:00" gives "2024-03-05".
        text = value.trimmed().left(10);
    } else if (!value.isEmpty()) {
        // Reached by numbers and by types not named above. A value that does not parse is shown as
        // it is stored, and an empty one leaves the text empty.
        bool ok = false;
        const double number = value.trimmed().toDouble(&ok);
        text = ok ? formatOf(cell.style).shown(number, m_from1904) : value;
    }
    return text;
}

// Appends to the text without clearing it, so the caller passes an empty string. On success the
// part stands at the element's end tag.
bool XlsxCellText::plainText(XmlPart &part, QString *text)
{
    // An end tag is judged after its element has been left. Starting at depth 3, a child's end
    // leaves 3 and the walk goes on; the element's own end leaves 2 and stops it.
    const int depth = part.depth();
    int skipping = 0;
    bool inT = false;
    while (part.next()) {
        QXmlStreamReader &xml = part.xml();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++skipping;
            // Set or cleared at each tag, so whitespace between the runs is not taken as text.
            inT = xml.name() == QLatin1String("t");
        } else if (xml.isEndElement()) {
            if (part.depth() < depth)
                return true;
            if (xml.name() == QLatin1String("rPh"))
                --skipping;
            inT = false;
        } else if (xml.isCharacters() && inT && skipping == 0) {
            if (text->size() + xml.text().size() > WorkbookLimits::CellCharacters)
                return false;
            text->append(xml.text());
        }
    }
    // The part ended or broke off before the element closed.
    return false;
}

QString XlsxCellText::tooMuchText()
{
    return QStringLiteral("有单元格的文字超过 %1 个字").arg(WorkbookLimits::CellCharacters);
}
