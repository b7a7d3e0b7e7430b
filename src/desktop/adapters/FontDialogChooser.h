#pragma once

#include "core/FontChooser.h"

#include <QPointer>

class QWidget;

// The font chooser of the desktop program: Qt's font dialog, modal over the given window.
class FontDialogChooser : public FontChooser {
public:
    explicit FontDialogChooser(QWidget *parent = nullptr)
        : m_parent(parent)
    {}

    std::optional<FontSpec> chooseFont(const FontSpec &current) override;

private:
    QPointer<QWidget> m_parent;
};
