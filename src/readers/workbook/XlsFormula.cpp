#include "readers/workbook/XlsFormula.h"

#include <QList>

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

// How many arguments a function of a fixed count takes, for those a roster's formulas use; -1
// for the others, whose tokens are then not followed.
int argumentsOf(int function)
{
    switch (function) {
    case 74:  // NOW
    case 221: // TODAY
        return 0;
    case 24:  // ABS
    case 25:  // INT
    case 32:  // LEN
    case 33:  // VALUE
    case 38:  // NOT
    case 67:  // DAY
    case 68:  // MONTH
    case 69:  // YEAR
    case 111: // CHAR
    case 112: // LOWER
    case 113: // UPPER
    case 118: // TRIM
        return 1;
    case 27: // ROUND
    case 30: // REPT
    case 39: // MOD
    case 48: // TEXT
        return 2;
    case 31: // MID
        return 3;
    case 119: // REPLACE
        return 4;
    default:
        return -1;
    }
}

enum Kind {
    Other,
    Text
};

// What a function gives, from what its arguments give: IF and CHOOSE give text where a value of
// theirs is text.
Kind resultOf(int function, const QList<Kind> &arguments)
{
    if (textFunction(function))
        return Text;
    if (function == 1 || function == 100) // IF, CHOOSE
        for (qsizetype i = 1; i < arguments.size(); ++i)
            if (arguments.at(i) == Text)
                return Text;
    return Other;
}

} // namespace

namespace XlsFormula {

bool yieldsText(QByteArrayView tokens)
{
    const auto byte = [&tokens](qsizetype at) { return at < tokens.size() ? int(uchar(tokens.at(at))) : 0; };
    // What each value on the formula's stack yields, as its tokens push and pop them.
    QList<Kind> stack;
    const auto pop = [&stack](qsizetype count, QList<Kind> *popped) {
        if (count > stack.size())
            return false;
        if (popped)
            *popped = stack.mid(stack.size() - count);
        stack.resize(stack.size() - count);
        return true;
    };
    qsizetype at = 0;
    while (at < tokens.size()) {
        const int token = byte(at);
        qsizetype size = 0; // the bytes after the token's own
        if (token < 0x20) {
            switch (token) {
            case 0x01: // an array or table formula's anchor: not followed
            case 0x02:
                return false;
            case 0x17: // a text constant: its count, its flags, its characters
                size = 2 + byte(at + 1) * (byte(at + 2) & 1 ? 2 : 1);
                stack.append(Text);
                break;
            case 0x19: { // attributes, which leave the stack be; a SUM of one range gives a number
                const int kind = byte(at + 1);
                size = 3 + (kind & 0x04 ? (qsizetype(byte(at + 2) | (byte(at + 3) << 8)) + 1) * 2 : 0);
                if (kind & 0x10) {
                    if (!pop(1, nullptr))
                        return false;
                    stack.append(Other);
                }
                break;
            }
            case 0x1C: // error, boolean
            case 0x1D:
                size = 1;
                stack.append(Other);
                break;
            case 0x1E: // integer
                size = 2;
                stack.append(Other);
                break;
            case 0x1F: // number
                size = 8;
                stack.append(Other);
                break;
            case 0x15: // parentheses
                break;
            case 0x16: // an argument left out
                stack.append(Other);
                break;
            default:
                if (token >= 0x03 && token <= 0x11) { // the operators of two values; & gives text
                    if (!pop(2, nullptr))
                        return false;
                    stack.append(token == 0x08 ? Text : Other);
                } else if (token >= 0x12 && token <= 0x14) { // +, - and % of one value
                    if (!pop(1, nullptr))
                        return false;
                    stack.append(Other);
                } else {
                    return false;
                }
            }
        } else if (token < 0x80) {
            switch (token & 0x1F) {
            case 0x00: // array constant (its values follow the formula)
                size = 7;
                stack.append(Other);
                break;
            case 0x01: { // a function of a fixed count
                size = 2;
                const int function = byte(at + 1) | (byte(at + 2) << 8);
                QList<Kind> arguments;
                const int count = argumentsOf(function);
                if (count < 0 || !pop(count, &arguments))
                    return false;
                stack.append(resultOf(function, arguments));
                break;
            }
            case 0x02: { // a function of a variable count
                size = 3;
                const int function = (byte(at + 2) | (byte(at + 3) << 8)) & 0x7FFF;
                QList<Kind> arguments;
                if (!pop(byte(at + 1) & 0x7F, &arguments))
                    return false;
                stack.append(resultOf(function, arguments));
                break;
            }
            case 0x03: // name
            case 0x04: // reference
            case 0x0A:
            case 0x0C:
                size = 4;
                stack.append(Other);
                break;
            case 0x05: // area
            case 0x0B:
            case 0x0D:
                size = 8;
                stack.append(Other);
                break;
            case 0x06: // the memory tokens of a reference's area, which its tokens follow
            case 0x07:
            case 0x08:
                size = 6;
                break;
            case 0x09:
                size = 2;
                break;
            case 0x19: // an external name
            case 0x1A: // a reference to another sheet
            case 0x1C:
                size = 6;
                stack.append(Other);
                break;
            case 0x1B: // an area of another sheet
            case 0x1D:
                size = 10;
                stack.append(Other);
                break;
            default:
                return false;
            }
        } else {
            return false;
        }
        at += 1 + size;
    }
    return at == tokens.size() && stack.size() == 1 && stack.first() == Text;
}

} // namespace XlsFormula
