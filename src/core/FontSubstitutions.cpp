#include "core/FontSubstitutions.h"

#include <QFont>
#include <QStringList>

void installFontSubstitutions()
{
    const QString serif = QStringLiteral("Noto Serif CJK SC");
    const QString kai = QStringLiteral("AR PL UKai CN");
    const QString sans = QStringLiteral("Noto Sans CJK SC");
    // Qt adds to a name's existing substitutes, so one registered earlier is still tried first.
    QFont::insertSubstitutions(QStringLiteral("宋体"), {serif});
    QFont::insertSubstitutions(QStringLiteral("新宋体"), {serif});
    QFont::insertSubstitutions(QStringLiteral("SimSun"), {serif});
    QFont::insertSubstitutions(QStringLiteral("楷体"), {kai});
    QFont::insertSubstitutions(QStringLiteral("楷体_GB2312"), {kai});
    QFont::insertSubstitutions(QStringLiteral("KaiTi"), {kai});
    QFont::insertSubstitutions(QStringLiteral("黑体"), {sans});
    QFont::insertSubstitutions(QStringLiteral("SimHei"), {sans});
}
