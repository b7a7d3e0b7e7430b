/*
 * Keeps the photo size list, the two size boxes and the rows and columns controls in agreement. A
 * choice in the list fills the size boxes, and showTypedSize then reads them back to set the list,
 * the locks and the grid. A size typed by hand is taken when its box is left. Either way the size
 * is tried against the page, and refuseSize goes back to the accepted size if no card fits. The
 * accepted size and the user's own rows and columns are remembered for this, so they must be saved
 * before the boxes are overwritten.
 */
#include "desktop/settings/PhotoSizeChooser.h"

#include "core/PhotoSizes.h"
#include "core/Prompter.h"
#include "core/SettingsTable.h"
#include "core/TypedNumber.h"
#include "desktop/widgets/FocusLeaving.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

#include <initializer_list>

QStringList PhotoSizeChooser::listItems()
{
    // The position carries the meaning: 0 is rows and columns, 1 to n are the presets and n + 1 is
    // the custom size. With three presets the custom size is index 4, the last one.
    QStringList sizes{QStringLiteral("按行列排版")};
    for (const PhotoSize &size : PhotoSizes::presets())
        sizes << QStringLiteral("%1 %2×%3")
                     .arg(size.displayName(), TypedNumber::tenthsText(size.width),
                          TypedNumber::tenthsText(size.height));
    sizes << QStringLiteral("自定义");
    return sizes;
}

PhotoSizeChooser::PhotoSizeChooser(const Controls &controls, const CardTemplateEditor &card,
                                   WindowInput input, Prompter &prompter, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_card(card)
    , m_input(std::move(input))
    , m_prompter(prompter)
{
    // The activated signal comes from a user's choice, not from setCurrentIndex, so showTypedSize
    // can move the list without running listChosen again.
    connect(m_controls.sizes, &QComboBox::activated, this, &PhotoSizeChooser::listChosen);
    m_controls.width->installEventFilter(this);
    m_controls.height->installEventFilter(this);
}

bool PhotoSizeChooser::sizeChosen() const
{
    return m_controls.sizes->currentIndex() > 0;
}

QSize PhotoSizeChooser::typedSize() const
{
    return QSize(SettingsTable::of(&PrintSettings::photoWidth).typedValue(m_controls.width->text()),
                 SettingsTable::of(&PrintSettings::photoHeight).typedValue(m_controls.height->text()));
}

void PhotoSizeChooser::showTypedSize(bool custom)
{
    const Controls &c = m_controls;
    const QSize size = typedSize();
    const bool sized = size.width() > 0 && size.height() > 0;
    const auto presets = PhotoSizes::presets();
    int index = 0;
    if (sized) {
        index = int(presets.size()) + 1;
        // The preset at i stands at i + 1 in the list. With custom set the search is skipped, so a
        // size equal to a preset still counts as typed.
        for (qsizetype i = 0; i < qsizetype(presets.size()) && !custom; ++i)
            if (QSize(presets[i].width, presets[i].height) == size)
                index = int(i) + 1;
    }
    c.sizes->setCurrentIndex(index);
    const bool typed = index == c.sizes->count() - 1;
    c.width->setEnabled(typed);
    c.height->setEnabled(typed);
    if (!sized) {
        c.width->clear();
        c.height->clear();
    }
    m_acceptedSize = sized ? size : QSize();
    m_acceptedCustom = typed;
    // The rows and columns are the size's while it stands, the user's again after.
    if (sized && c.rows->isEnabled())
        m_userGrid = {c.rows->text(), c.columns->text()};
    // An enabled rows box also marks that no size holds the grid yet. The user's text is therefore
    // saved once, and going from one size to another doesn't replace it with computed numbers.
    // Both checks must come before the loop below changes that mark.
    if (!sized && !c.rows->isEnabled() && m_userGrid.size() == 2) {
        c.rows->setText(m_userGrid.at(0));
        c.columns->setText(m_userGrid.at(1));
    }
    for (QWidget *grid : std::initializer_list<QWidget *>{c.rows, c.columns, c.rowSlider, c.columnSlider})
        grid->setEnabled(!sized);
    showGrid();
}

void PhotoSizeChooser::listChosen(int index)
{
    const Controls &c = m_controls;
    const auto presets = PhotoSizes::presets();
    if (index == 0) {
        c.width->clear();
        c.height->clear();
    } else if (index <= qsizetype(presets.size())) {
        c.width->setText(TypedNumber::tenthsText(presets[index - 1].width));
        c.height->setText(TypedNumber::tenthsText(presets[index - 1].height));
    } else if (m_acceptedSize.isEmpty()) {
        // The first size is one to start from, to change as needed.
        c.width->setText(TypedNumber::tenthsText(presets[0].width));
        c.height->setText(TypedNumber::tenthsText(presets[0].height));
    }
    // Taken before showTypedSize records the new choice as accepted, even one that doesn't fit.
    const QSize before = m_acceptedSize;
    const bool beforeCustom = m_acceptedCustom;
    // 自定义 stays chosen, whatever size it starts from.
    showTypedSize(index == c.sizes->count() - 1);
    if (index > 0 && !grid().fits())
        refuseSize(before, beforeCustom);
}

bool PhotoSizeChooser::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_controls.width || watched == m_controls.height) && userLeftBox(event))
        customSizeLeft();
    return QObject::eventFilter(watched, event);
}

void PhotoSizeChooser::customSizeLeft()
{
    const QSize size = typedSize();
    if (size.width() <= 0 || size.height() <= 0 || size == m_acceptedSize)
        return; // not a size yet: "准备打印" asks for one
    if (!grid().fits()) {
        // The list stays on the custom size after the old one is put back, unless there was none;
        // then it returns to rows and columns.
        refuseSize(m_acceptedSize, true);
        return;
    }
    m_acceptedSize = size;
    showGrid();
}

// Says that not even one card of the size fits, and puts the size before it back.
void PhotoSizeChooser::refuseSize(QSize before, bool custom)
{
    // The message is made while the boxes still hold the refused size, since it reads the window's
    // settings; the boxes are put back afterwards.
    m_prompter.showTimedBox(QStringLiteral("信息："), notEvenOneCard(m_input().settings), 0,
                            BoxStyle::OkOnly | BoxStyle::IconWarning);
    m_controls.width->setText(before.isEmpty() ? QString() : TypedNumber::tenthsText(before.width()));
    m_controls.height->setText(before.isEmpty() ? QString() : TypedNumber::tenthsText(before.height()));
    showTypedSize(custom);
}

ExactGrid PhotoSizeChooser::grid() const
{
    // The areas of the default card replace those that came with the input, so the grid is worked
    // out for that card.
    CardTemplateEditor::PreviewInput input = m_input();
    const DefaultCard card = m_card.defaultCard(input);
    input.settings.photoArea = card.card.photoArea;
    input.settings.textArea = card.card.textArea;
    return exactGrid(input.settings);
}

bool PhotoSizeChooser::showGrid()
{
    // Without a size the typed rows and columns stand, so there is nothing to fill in and nothing
    // has failed.
    if (!sizeChosen())
        return true;
    const ExactGrid chosen = grid();
    if (!chosen.fits())
        return false;
    m_controls.rows->setText(QString::number(chosen.rows));
    m_controls.columns->setText(QString::number(chosen.columns));
    return true;
}

bool PhotoSizeChooser::fits()
{
    if (!sizeChosen())
        return true;
    // When both sides are missing, the width box gets the focus.
    const QSize size = typedSize();
    if (size.width() <= 0 || size.height() <= 0) {
        m_prompter.showTimedBox(QStringLiteral("信息："), QStringLiteral("请填写照片的宽和高（毫米）。"), 0,
                                BoxStyle::OkOnly | BoxStyle::IconWarning);
        (size.width() <= 0 ? m_controls.width : m_controls.height)->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (grid().fits())
        return true;
    m_prompter.showTimedBox(QStringLiteral("信息："), notEvenOneCard(m_input().settings), 0,
                            BoxStyle::OkOnly | BoxStyle::IconWarning);
    m_controls.sizes->setFocus(Qt::OtherFocusReason);
    return false;
}
