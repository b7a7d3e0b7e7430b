#pragma once

#include "desktop/settings/CardTemplateEditor.h"
#include "layout/ExactCard.h"

#include <QObject>
#include <QSize>
#include <QStringList>

#include <functional>

class Prompter;
class QComboBox;
class QLineEdit;
class QSlider;

// The settings window's photo size: the list "组合框_照片尺寸" (按行列排版, the sizes of
// core/PhotoSizes.h, 自定义) and the two boxes of the size in millimetres, which only 自定义
// lets the user type in. While a size stands, the rows and columns boxes and their sliders are
// locked to the grid of cards of that size that fits the page (layout/ExactCard.h); going back to
// 按行列排版 gives them back what the user had typed. A size of which not even one card fits is
// refused, and the size before it stands again.
class PhotoSizeChooser : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QComboBox *sizes;
        QLineEdit *width;
        QLineEdit *height;
        // The grid a size takes over.
        QLineEdit *rows;
        QLineEdit *columns;
        QSlider *rowSlider;
        QSlider *columnSlider;
    };
    // What the window holds at the moment: the settings its controls show and the current
    // job's first picture and caption, as the card previews take them.
    using WindowInput = std::function<CardTemplateEditor::PreviewInput()>;

    // Gives the list's items, in the order the chooser counts them.
    static QStringList listItems();

    PhotoSizeChooser(const Controls &controls, const CardTemplateEditor &card, WindowInput input,
                     Prompter &prompter, QObject *parent);

    // Tells whether a size is chosen, not 按行列排版.
    bool sizeChosen() const;
    // Shows the list and the boxes from the size the boxes hold (custom: 自定义 even for a size of
    // the list), and locks the grid to it or gives the grid back.
    void showTypedSize(bool custom = false);
    // Shows, with a size, the rows and columns that fit in their boxes; false, the boxes as they
    // were, when not even one card fits.
    bool showGrid();
    // Checks the size chosen: its sides are a size, and a card of it fits the page. Otherwise says
    // why, puts the focus there and answers false.
    bool fits();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override; // a size box left

private:
    QSize typedSize() const; // tenths of a millimetre, as the boxes read
    void listChosen(int index);
    void customSizeLeft();
    void refuseSize(QSize before, bool custom);
    // Gives the page's grid for the size, with the card "准备打印" will lay out for the first caption.
    ExactGrid grid() const;

    Controls m_controls;
    const CardTemplateEditor &m_card;
    WindowInput m_input;
    Prompter &m_prompter;
    QSize m_acceptedSize;          // the last size taken (tenths; empty: rows and columns)
    bool m_acceptedCustom = false; // and whether it was typed
    QStringList m_userGrid;        // the rows and columns typed before a size took them over
};
