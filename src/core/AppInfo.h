#pragma once

#include <QString>
#include <QStringView>

// The maker's details shown in captions and the status bar: the one place to change them.
namespace AppInfo {

inline constexpr QStringView makerWebAddress = u"www.dorvane.com";

inline QString mainWindowCaption()
{
    return QStringLiteral("Quillmere（高级版）2.0-") + makerWebAddress.toString();
}

inline QString welcomeText()
{
    return QStringLiteral("欢迎使用Dorvane开发的软件。") + makerWebAddress.toString();
}

} // namespace AppInfo
