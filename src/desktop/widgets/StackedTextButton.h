#pragma once

#include <QPushButton>

// A narrow button whose caption stands one character a line ("正\n文\n字\n体"), on 12-pixel lines
// centred in the button: the style's own line spacing would not fit four lines into 56 pixels.
class StackedTextButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};
