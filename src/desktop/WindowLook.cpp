/*
 * Gives the whole application its compact look: Fusion with smaller check marks and label gaps, a
 * 12-pixel font and the window icon.
 */
#include "WindowLook.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QProxyStyle>
#include <QStyleFactory>

namespace {

class CompactStyle : public QProxyStyle {
public:
    // The proxy style takes ownership of the Fusion style it wraps.
    CompactStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            // Width and height share one value, so check boxes and radio buttons stay square.
            return 13;
        case PM_CheckBoxLabelSpacing:
        case PM_RadioButtonLabelSpacing:
            return 3;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

} // namespace

void applyWindowLook(QApplication &app)
{
    // The application takes ownership of the style.
    app.setStyle(new CompactStyle);
    QFont font(QStringLiteral("Noto Sans Mono CJK SC"));
    // The size is set in pixels, not points, so it does not vary with the screen's DPI.
    font.setPixelSize(12);
    font.setStyleHint(QFont::TypeWriter);
    app.setFont(font);
    // The installed icon (a theme may draw its own), else the same SVG built into the program.
    app.setWindowIcon(QIcon::fromTheme(QStringLiteral("quillmere"),
                                       QIcon(QStringLiteral(":/icons/quillmere.svg"))));
}
