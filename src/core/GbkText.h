#pragma once

#include <QByteArray>
#include <QString>

// Texts are QString inside the program; GBK (as its superset GB18030) only where bytes enter or
// leave, or where a rule counts bytes.
namespace GbkText {

QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);

// Counts the bytes the text takes in GBK: a Chinese character counts two, an ASCII character one.
qsizetype byteLength(const QString &text);

} // namespace GbkText
