#include "readers/workbook/XlsFormula.h"

namespace {

// The built-in functions (by their number in the function table) whose result is text.
bool textFunction(int function)
{
    switch (function) {
    case 13:  // DOLLAR
    case 14:  // FIXED
    case 30:  // REPT
    case 31:  // MID
    case 48:  // TEXT
    case 111: // CHAR
    case 112: // LOWER
    case 113: // UPPER
    case 115: // LEFT
    case 116: // RIGHT
    case 118: // TRIM
    case 119: // REPLACE
    case 120: // SUBSTITUTE
    case 336: // CONCATENATE
        return true;
    default:
        return false;
    }
}

} // namespace

namespace XlsFormula {

bool yieldsText(QByteArrayView tokens)
{
    const auto byte = [&tokens](qsizetype at) { return at < tokens.size() ? int(uchar(tokens.at(at))) : 0; };
    enum {
        Other,
        Text
    } last = Other;
    qsizetype at = 0;
    while (at < tokens.size()) {
        const int token = byte(at);
        qsizetype size = 0; // the bytes after the token's own
        // Parentheses and spaces keep what the token before them yields.
        const bool keeps = token == 0x15 || (token == 0x19 && (byte(at + 1) & 0x40));
        const auto before = last;
        last = Other;
        if (token < 0x20) {
            switch (token) {
            case 0x01: // an array or table formula's anchor
            case 0x02:
                size = 4;
                break;
            case 0x08: // &
                last = Text;
                break;
            case 0x17: { // a text constant: its count, its flags, its characters
                last = Text;
                size = 2 + byte(at + 1) * (byte(at + 2) & 1 ? 2 : 1);
                break;
            }
            case 0x19: { // attributes; a CHOOSE's carries its jump table
                const int kind = byte(at + 1);
                size = 3 + (kind & 0x04 ? (qsizetype(byte(at + 2) | (byte(at + 3) << 8)) + 1) * 2 : 0);
                break;
            }
            case 0x1C: // error, boolean
            case 0x1D:
                size = 1;
                break;
            case 0x1E: // integer
                size = 2;
                break;
            case 0x1F: // number
                size = 8;
                break;
            default:
                if (token >= 0x03 && token <= 0x16)
                    break; // operators and the like, no bytes of their own
                return false;
            }
        } else if (token < 0x80) {
            switch (token & 0x1F) {
            case 0x00: // array constant (its values follow the formula)
                size = 7;
                break;
            case 0x01: { // a function of a fixed count
                size = 2;
                last = textFunction(byte(at + 1) | (byte(at + 2) << 8)) ? Text : Other;
                break;
            }
            case 0x02: { // a function of a variable count
                size = 3;
                last = textFunction((byte(at + 2) | (byte(at + 3) << 8)) & 0x7FFF) ? Text : Other;
                break;
            }
            case 0x03: // name
            case 0x04: // reference
            case 0x0A:
            case 0x0C:
                size = 4;
                break;
            case 0x05: // area
            case 0x0B:
            case 0x0D:
                size = 8;
                break;
            case 0x06: // the memory tokens of a reference's area
            case 0x07:
            case 0x08:
            case 0x19: // an external name
            case 0x1A: // a reference to another sheet
            case 0x1C:
                size = 6;
                break;
            case 0x09:
                size = 2;
                break;
            case 0x1B: // an area of another sheet
            case 0x1D:
                size = 10;
                break;
            default:
                return false;
            }
        } else {
            return false;
        }
        if (keeps)
            last = before;
        at += 1 + size;
    }
    return at == tokens.size() && last == Text;
}

} // namespace XlsFormula
