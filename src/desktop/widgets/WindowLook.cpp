#include "desktop/widgets/WindowLook.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionComplex>

namespace {

class CompactStyle : public QProxyStyle {
public:
    CompactStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {}

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return 13;
        case PM_CheckBoxLabelSpacing:
        case PM_RadioButtonLabelSpacing:
            return 3;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    // Drop-down lists as narrow as 48 pixels must still show "居中" and "优化到150K": a slim
    // arrow and a text field that reaches close to the frame.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget) const override
    {
        if (control == CC_ComboBox && (sub == SC_ComboBoxArrow || sub == SC_ComboBoxEditField)) {
            const QRect frame = option->rect;
            const int arrow = 13;
            if (sub == SC_ComboBoxArrow)
                return visualRect(option->direction, frame,
                                  QRect(frame.right() - arrow, frame.top() + 1, arrow, frame.height() - 2));
            return visualRect(option->direction, frame,
                              QRect(frame.left() + 3, frame.top() + 2, frame.width() - arrow - 5,
                                    frame.height() - 4));
        }
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }
};

} // namespace

void applyWindowLook(QApplication &app)
{
    app.setStyle(new CompactStyle);
    QFont font(QStringLiteral("Noto Sans Mono CJK SC"));
    font.setPixelSize(12);
    font.setStyleHint(QFont::TypeWriter);
    app.setFont(font);
    // The icon is the installed one (a theme may draw its own), else the same SVG built into the
    // program.
    app.setWindowIcon(
        QIcon::fromTheme(QStringLiteral("quillmere"), QIcon(QStringLiteral(":/icons/quillmere.svg"))));
}
