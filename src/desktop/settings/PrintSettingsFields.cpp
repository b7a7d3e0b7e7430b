// The settings window's fields: the record is put into the controls when the window opens, the
// controls are read back into a record, and the boxes are checked against the ranges of the
// settings table (core/SettingsTable.h) before anything is read back.
#include "core/AppState.h"
#include "core/Prompter.h"
#include "core/SettingsTable.h"
#include "desktop/JobSettings.h"
#include "desktop/settings/PhotoSizeChooser.h"
#include "desktop/settings/PrintSettingsWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

namespace {

int selectedIndexOrZero(const QComboBox *list)
{
    return std::max(0, list->currentIndex());
}

void selectIndex(QComboBox *list, int index)
{
    if (index >= 0 && index < list->count())
        list->setCurrentIndex(index);
}

} // namespace

// Puts the record into the controls; the sliders keep their initial state, and so do the copies
// box and the image format unless the settings are still a job file's: confirming those
// untouched must not print one copy in JPEG instead.
void PrintSettingsWindow::fillFromRecord()
{
    const PrintSettings &s = m_state.settings;
    const bool fromJobFile = m_jobSettings && m_jobSettings->fromJobFile();
    for (const Field &field : m_fields) {
        if (field.keptAtInitial && !fromJobFile)
            continue;
        const int value = s.*field.setting->number;
        if (field.box)
            field.box->setText(field.setting->shown(value));
        else
            selectIndex(field.list, value - field.setting->minimum);
    }
    (s.landscape() ? m_landscape : m_portrait)->setChecked(true);
}

// Reads everything the boxes and lists hold over a copy of the live settings (fonts, template).
PrintSettings PrintSettingsWindow::windowValues() const
{
    PrintSettings s = m_state.settings;
    s.photoArea = m_state.cardTemplate.photoArea;
    s.textArea = m_state.cardTemplate.textArea;
    s.printerName = m_printers->currentText();
    for (const Field &field : m_fields)
        s.*field.setting->number = field.box ? field.setting->typedValue(field.box->text())
                                             : field.setting->minimum + selectedIndexOrZero(field.list);
    s.orientation = m_portrait->isChecked() ? 0 : 1;
    s.toImageFiles = m_toImageFiles->isChecked() ? 1 : 0;
    s.cutMarks = m_cutMarks->isChecked() ? 1 : 0;
    if (!m_photoSizes->sizeChosen())
        s.photoWidth = s.photoHeight = 0; // rows and columns, whatever the boxes held
    return s;
}

bool PrintSettingsWindow::boxesWithinBounds()
{
    for (const Field &field : m_fields) {
        if (!field.box || field.setting->typedWithin(field.box->text()))
            continue;
        m_prompter.showTimedBox(QStringLiteral("信息："),
                                QStringLiteral("“%1”%2，请改一下。")
                                    .arg(field.setting->displayName(), field.setting->rangeText()),
                                0, BoxStyle::OkOnly | BoxStyle::IconWarning);
        field.box->setFocus(Qt::OtherFocusReason);
        field.box->selectAll();
        return false;
    }
    return true;
}

void PrintSettingsWindow::readSettingsFromWindow()
{
    if (m_paperWidth->text().trimmed().isEmpty() || m_paperHeight->text().trimmed().isEmpty())
        m_prompter.showTimedBox(QStringLiteral("信息："), QStringLiteral("请重新设置一下纸张！"), 0,
                                BoxStyle::OkOnly);
    PrintSettings s = windowValues();
    s.confirmed = 1;
    m_state.settings = s;
}
