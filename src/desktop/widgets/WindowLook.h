#pragma once

class QApplication;

// Gives the application the look every window is laid out for: a 12-pixel CJK font whose Latin
// letters are half as wide as its Chinese ones, so the gaps left in label texts for small boxes
// fall where the boxes are, and compact check boxes. Every window carries the program's icon.
void applyWindowLook(QApplication &app);
