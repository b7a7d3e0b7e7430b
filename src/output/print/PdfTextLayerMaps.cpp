/*
 * Turns a font's ToUnicode map from text into a table of codes and characters, makes those
 * characters plain, and writes such a table back as text. Reading splits the text into tokens and
 * then walks the bfchar and bfrange blocks. Destinations pass through UTF-16 hex in both
 * directions, while the table itself holds whole code points. Nothing is shared between calls: the
 * table the caller passes along is the only state.
 */
#include "output/print/PdfTextLayerMaps.h"

#include "output/print/PdfTextLayer.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// One inclusive range of characters, all of which are replaced by the same ideograph.
struct Equivalent {
    char32_t first;
    char32_t last;
    char32_t ideograph;
};

// Unicode's EquivalentUnifiedIdeograph.txt, read when the program is built.
constexpr Equivalent equivalents[] = {
#include "EquivalentIdeographs.inc"
};

// Gives -1 for anything but a hex digit. The callers add the result unchecked, which holds because
// parseCMap keeps only hex digits in its tokens.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads a code of a map: at most four hex digits, as our fonts' two-byte codes have.
std::optional<int> codeOf(const std::string &hex)
{
    // Four digits keep a code within 0 to FFFF, which also bounds how long a bfrange loop can run.
    if (hex.empty() || hex.size() > 4)
        return std::nullopt;
    int code = 0;
    for (const char c : hex)
        code = code * 16 + hexDigit(c);
    return code;
}

// Reads four digits per UTF-16 unit and drops a shorter remainder, so "41" alone gives an empty
// string. Surrogate pairs are joined: D835DC00 becomes the single character U+1D400.
std::u32string fromUtf16Hex(const std::string &hex)
{
    std::u16string units;
    for (size_t i = 0; i + 4 <= hex.size(); i += 4) {
        char16_t unit = 0;
        for (size_t k = i; k < i + 4; ++k)
            unit = char16_t(unit * 16 + hexDigit(hex[k]));
        units.push_back(unit);
    }
    const QString text = QString::fromUtf16(units.data(), qsizetype(units.size()));
    std::u32string result;
    for (const char32_t c : text.toUcs4())
        result.push_back(c);
    return result;
}

// The inverse of fromUtf16Hex: a character above U+FFFF is written as its two surrogates, eight
// digits in all.
std::string utf16Hex(const std::u32string &characters)
{
    std::string hex;
    char unit[8];
    for (const char32_t c : characters) {
        const QString text = QString::fromUcs4(&c, 1);
        for (const QChar u : text) {
            std::snprintf(unit, sizeof unit, "%04X", unsigned(u.unicode()));
            hex += unit;
        }
    }
    return hex;
}

} // namespace

namespace PdfTextLayer {

Codes parseCMap(const std::string &text)
{
    std::vector<std::string> tokens; // hex strings as "<" and their digits
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '%') {
            while (i < text.size() && text[i] != '\n' && text[i] != '\r')
                ++i;
        } else if (c == '<' && i + 1 < text.size() && text[i + 1] != '<') {
            const size_t end = text.find('>', i);
            // An unclosed hex string ends the reading; the tokens found so far still count.
            if (end == std::string::npos)
                break;
            std::string hex;
            for (size_t k = i + 1; k < end; ++k)
                if (std::isxdigit(static_cast<unsigned char>(text[k])))
                    hex += text[k];
            tokens.push_back("<" + hex);
            i = end + 1;
        } else if (c == '[' || c == ']') {
            tokens.emplace_back(1, c);
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else {
            size_t end = i;
            while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))
                   && text[end] != '<' && text[end] != '[' && text[end] != ']')
                ++end;
            // The scan stops at once on a "<" that opens no hex string, leaving end equal to i.
            // Taking at least one character keeps the loop moving.
            tokens.push_back(text.substr(i, std::max<size_t>(1, end - i)));
            i = std::max(end, i + 1);
        }
    }
    const auto hex = [&](size_t i) {
        return i < tokens.size() && tokens[i].size() > 1 && tokens[i][0] == '<';
    };
    const auto code = [&](size_t i) { return hex(i) ? codeOf(tokens[i].substr(1)) : std::nullopt; };

    Codes codes;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] == "beginbfchar") {
            // Steps by pairs, so an unusable pair is skipped without shifting the ones after it. A
            // code given twice keeps its last destination.
            for (++i; i + 1 < tokens.size() && tokens[i] != "endbfchar"; i += 2)
                if (const auto source = code(i); source && hex(i + 1))
                    codes[*source] = fromUtf16Hex(tokens[i + 1].substr(1));
        } else if (tokens[i] == "beginbfrange") {
            for (++i; i + 2 < tokens.size() && tokens[i] != "endbfrange";) {
                const auto low = code(i);
                const auto high = code(i + 1);
                if (!low || !high) {
                    // Moves on by one token rather than three, to find the next place where two
                    // codes stand together.
                    ++i;
                    continue;
                }
                i += 2;
                if (tokens[i] == "[") {
                    int code = *low;
                    // The code advances for every array element, even an unusable one, so later
                    // elements keep their places. Elements past the range's end are read but not
                    // stored.
                    for (++i; i < tokens.size() && tokens[i] != "]"; ++i, ++code)
                        if (hex(i) && code <= *high)
                            codes[code] = fromUtf16Hex(tokens[i].substr(1));
                    ++i;
                } else if (hex(i)) {
                    std::u32string start = fromUtf16Hex(tokens[i].substr(1));
                    // Only the last character counts up: <0003> <0005> <0041> gives 3 → A, 4 → B,
                    // 5 → C.
                    for (int code = *low; code <= *high && !start.empty(); ++code) {
                        codes[code] = start;
                        ++start.back();
                    }
                    ++i;
                } else {
                    ++i;
                }
            }
        }
    }
    return codes;
}

void makeReadable(Codes &codes)
{
    for (auto &[code, characters] : codes) {
        std::u32string readable;
        for (const char32_t c : characters)
            readable += readableText(c);
        characters = readable;
    }
}

std::string writeCMap(const Codes &codes)
{
    std::string text = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // Filtered before writing, because each block states its number of entries ahead of them: 250
    // entries make blocks of 100, 100 and 50.
    std::vector<std::pair<int, std::u32string>> entries;
    for (const auto &[code, characters] : codes)
        if (code != BoxCode && !characters.empty() && characters != std::u32string(1, U'\0'))
            entries.emplace_back(code, characters);
    char source[8];
    for (size_t start = 0; start < entries.size(); start += 100) {
        const size_t end = std::min(entries.size(), start + 100);
        text += std::to_string(end - start) + " beginbfchar\n";
        for (size_t k = start; k < end; ++k) {
            std::snprintf(source, sizeof source, "%04X", unsigned(entries[k].first));
            text += '<';
            text += source;
            text += "> <";
            text += utf16Hex(entries[k].second);
            text += ">\n";
        }
        text += "endbfchar\n";
    }
    text += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return text;
}

// The first rule that applies wins: control whitespace, then ligatures and Arabic forms, then
// equivalent ideographs. Any other character stands for itself.
std::u32string readableText(char32_t c)
{
    if (c >= 0x09 && c <= 0x0D)
        return U" ";
    const bool latinLigature = c >= 0xFB00 && c <= 0xFB06; // ﬃ is "ffi"
    const bool arabicForm = (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
    if (latinLigature || arabicForm) {
        std::u32string letters;
        for (const char32_t letter : QChar::decomposition(c).toUcs4())
            letters.push_back(letter);
        // A character in these ranges without a decomposition goes on to the table below instead
        // of vanishing.
        if (!letters.empty())
            return letters;
    }
    for (const Equivalent &e : equivalents)
        if (c >= e.first && c <= e.last)
            return std::u32string(1, e.ideograph);
    return std::u32string(1, c);
}

} // namespace PdfTextLayer
