/*
 * Runs the modal dialog that edits the one live settings record of AppState. The constructor
 * builds the controls and then fills them; confirm(), cancel() or reject() ends the window, and a
 * full-page preview borrows the record for a while and puts it back. Two flags of DesktopState
 * steer this: templateApplied decides whether the record is shown again on opening and how the
 * card is laid out, and previewRunning holds off closing, font changes and a second preview while
 * a page is drawn. The caller learns the outcome from the record's confirmed value.
 */
#include "desktop/settings/PrintSettingsWindow.h"

#include "core/AppInfo.h"
#include "core/AppState.h"
#include "core/FontChooser.h"
#include "core/Prompter.h"
#include "core/TypedNumber.h"
#include "desktop/DesktopState.h"
#include "desktop/JobSettings.h"
#include "desktop/progress/ProgressWindow.h"
#include "desktop/settings/CardTemplateEditor.h"
#include "desktop/settings/PagePreviewPane.h"
#include "desktop/settings/PhotoSizeChooser.h"
#include "desktop/widgets/ControlPlacing.h"
#include "desktop/widgets/FocusLeaving.h"
#include "output/print/PrinterCatalog.h"
#include "output/print/PrinterRun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

using namespace ControlPlacing;

namespace {

// Finds the first item that begins with the text, letter case ignored; -1 when none does.
int firstBeginningWith(const QStringList &items, const QString &text)
{
    // Empty text begins every item, so it gives 0 for a list that is not empty; a caller for whom
    // empty means "no choice" has to test for that first.
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items.at(i).startsWith(text, Qt::CaseInsensitive))
            return int(i);
    return -1;
}

} // namespace

PrintSettingsWindow::PrintSettingsWindow(AppState &state, DesktopState &desktop, Prompter &prompter,
                                         FontChooser &fonts, ProgressWindowController &progress,
                                         QWidget *parent, JobSettings *jobSettings)
    : QDialog(parent)
    , m_state(state)
    , m_desktop(desktop)
    , m_prompter(prompter)
    , m_fonts(fonts)
    , m_progress(progress)
    , m_jobSettings(jobSettings)
{
    setObjectName(QStringLiteral("打印机设置窗口"));
    setWindowTitle(QStringLiteral("打印机设置窗口。Dorvane出品，必属精品！")
                   + AppInfo::makerWebAddress.toString());
    setFixedSize(853, 427);
    setModal(true);

    buildPaperGroup();
    buildPageGroup();
    buildFitGroup();
    m_preview = place(new PagePreviewPane(m_state, m_desktop, m_progress, this), u"画板_预览", 331, 24, 240,
                      340);
    m_card = new CardTemplateEditor(m_state.cardTemplate, this);
    buildCardGroup();
    buildPrintGroup();
    buildPhotoSizeGroup();
    // Enter in a box presses no button: none is the dialog's default, or the first one (the
    // header font) would open its dialog whenever a box is confirmed with Enter.
    for (QPushButton *pushButton : findChildren<QPushButton *>()) {
        pushButton->setAutoDefault(false);
        pushButton->setDefault(false);
    }

    // Comes last because it fills and reads the controls, which must all exist by then.
    runCreationSteps();
}

PrintSettingsWindow::~PrintSettingsWindow() = default;

QStringList PrintSettingsWindow::printerListItems()
{
    // Our own item comes last: PDF files instead of paper, also where no printer is installed.
    return PrinterCatalog::printerNames() << PdfFilePrinterName;
}

void PrintSettingsWindow::runCreationSteps()
{
    // The areas' hints are there from the card editor's creation (step 1).
    const QStringList printers = printerListItems();
    m_printers->addItems(printers);
    const QString defaultPrinter = PrinterCatalog::defaultPrinterName();
    // The names here and the forms in paperChosen() are both asked from the system's default
    // printer, whichever printer the list shows, so that a name is looked up where it came from.
    m_paperList->addItems(PrinterCatalog::paperNames(defaultPrinter));

    PrintSettings &s = m_state.settings;
    s.systemDefaultPrinter = defaultPrinter;
    // Only a confirmed read of the window makes this 1, so a window that is cancelled or closed
    // leaves 0 for the caller.
    s.confirmed = 0;
    s.repairFonts();

    // confirm() and showFullPagePreview() set this flag and cancel() clears it. When it is set,
    // the record goes back into the controls, its size counts as a custom paper, and the card
    // template takes its two areas from the record.
    if (m_desktop.templateApplied) {
        fillFromRecord();
        m_customPaper->setChecked(true);
        m_state.cardTemplate = {s.photoArea, s.textArea};
    }

    // The printer chosen before is selected, else the system's default.
    int printer = s.printerName.isEmpty() ? -1 : firstBeginningWith(printers, s.printerName);
    // Reached with -1 when no printer was remembered or the remembered one is no longer listed. If
    // the default is not found either, index -1 leaves the box without a selection.
    if (printer < 0)
        printer = firstBeginningWith(printers, s.systemDefaultPrinter);
    m_printers->setCurrentIndex(printer);

    // A4 when the printer knows it; selecting it here does not change the size boxes.
    QStringList papers;
    // Texts are collected in row order, so the index found below is also the row to select.
    for (int i = 0; i < m_paperList->count(); ++i)
        papers << m_paperList->item(i)->text();
    const int a4 = firstBeginningWith(papers, QStringLiteral("A4"));
    if (!papers.isEmpty()) {
        m_paperList->setCurrentRow(a4 >= 0 ? a4 : 0);
        m_paperList->scrollToItem(m_paperList->currentItem(), QAbstractItemView::PositionAtCenter);
    }
    // Connected only after the row above is selected: otherwise paperChosen() would overwrite the
    // restored size and margins and untick the custom paper. The click signal is needed as well,
    // because clicking the row that is already current changes no row; a click on another row may
    // run the slot twice, with the same result.
    connect(m_paperList, &QListWidget::currentRowChanged, this, &PrintSettingsWindow::paperChosen);
    connect(m_paperList, &QListWidget::itemClicked, this, &PrintSettingsWindow::paperChosen);

    m_toImageFiles->setChecked(s.intoImageFiles());
    // Without an applied template the box starts unticked, whatever the record says.
    m_cutMarks->setChecked(m_desktop.templateApplied && s.withCutMarks());
    m_photoSizes->showTypedSize();
}

void PrintSettingsWindow::paperChosen()
{
    QListWidgetItem *item = m_paperList->currentItem();
    if (!item)
        return;
    // A paper for which the printer gives no form gets a default-made one, so the record and the
    // size boxes are overwritten in that case too.
    const PrinterCatalog::PaperForm form = PrinterCatalog::paperForm(m_state.settings.systemDefaultPrinter,
                                                                     item->text())
                                               .value_or(PrinterCatalog::PaperForm{});
    PrintSettings &s = m_state.settings;
    // The record holds a hundredth of the form's numbers, and the boxes show those as tenths: a
    // form width of 210000 is stored as 2100.
    s.paperWidth = form.width / 100;
    s.paperHeight = form.height / 100;
    s.marginLeft = form.marginLeft / 100;
    s.marginTop = form.marginTop / 100;
    s.marginRight = form.marginRight / 100;
    s.marginBottom = form.marginBottom / 100;
    m_paperHeight->setText(TypedNumber::tenthsText(s.paperHeight));
    m_paperWidth->setText(TypedNumber::tenthsText(s.paperWidth));
    m_customPaper->setChecked(false); // last: writing the boxes ticked it
}

void PrintSettingsWindow::chooseFont(FontSpec PrintSettings::*which)
{
    // The preview puts the record back when it ends: a font chosen meanwhile would be lost.
    if (m_desktop.previewRunning)
        return;
    // A reference into the live record: the choice counts at once, without waiting for confirm(),
    // and cancel() does not itself take it back.
    FontSpec &font = m_state.settings.*which;
    const std::optional<FontSpec> chosen = m_fonts.chooseFont(font);
    if (!chosen)
        return;
    font.bold = chosen->bold;
    font.italic = chosen->italic;
    font.strikeOut = chosen->strikeOut;
    font.underline = chosen->underline;
    font.size = chosen->size;
    font.name = chosen->name;
    m_photoSizes->showGrid(); // the caption strip under a photo of a size grows with its font
}

bool PrintSettingsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (userLeftBox(event)) {
        if (watched == m_marginTop)
            m_prompter.showTimedBox(QStringLiteral("修正上边距"),
                                    QStringLiteral("部分打印机偏离上端约3毫米左右，因此要减小一下上边距"), 0,
                                    BoxStyle::OkOnly | BoxStyle::IconWarning);
        else if (watched == m_marginLeft)
            m_prompter.showTimedBox(QStringLiteral("修正左边距"),
                                    QStringLiteral("部分打印机偏离左端约9毫米左右，因此要减小一下左边距"), 0,
                                    BoxStyle::OkOnly | BoxStyle::IconWarning);
        else if (watched == m_rows || watched == m_columns) {
            QSlider *bar = watched == m_rows ? m_rowSlider : m_columnSlider;
            const QSignalBlocker quiet(bar); // the count box keeps what was typed
            // The bar has four steps for each row or column, so a typed 3 puts it at 12. The
            // product is made in 64 bits, so a huge typed number cannot overflow before it is
            // clamped to the bar's range.
            const qint64 position = qint64(TypedNumber::readInt(static_cast<QLineEdit *>(watched)->text()))
                * 4;
            bar->setValue(int(std::clamp<qint64>(position, bar->minimum(), bar->maximum())));
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The single-card preview shows the current job's first card with the choices of the moment.
CardTemplateEditor::PreviewInput PrintSettingsWindow::cardPreviewInput() const
{
    // value(0) gives an empty text for an empty list, so a job without photos or captions can
    // still be previewed.
    const PrintJob &job = m_state.currentJob;
    return {windowValues(), job.paths.value(0), job.captions.value(0)};
}

void PrintSettingsWindow::layOutCard()
{
    // The flag is read as it stands at the call, so callers that set it must do so afterwards; on
    // a first confirm the default card would otherwise not be laid out.
    const CardTemplateEditor::PreviewInput input = cardPreviewInput();
    if (m_desktop.templateApplied)
        m_card->showCardPreview(input);
    else
        m_card->layOutDefaultCard(input);
}

void PrintSettingsWindow::confirm()
{
    // While a page preview runs, the button only lays out the card again: the checks are skipped
    // and the window stays open. Otherwise a number out of bounds or a photo size that does not
    // fit ends the attempt here, with nothing read into the record.
    if (!m_desktop.previewRunning && !(boxesWithinBounds() && m_photoSizes->fits()))
        return;
    layOutCard();
    if (m_desktop.previewRunning)
        return;
    m_desktop.templateApplied = true;
    readSettingsFromWindow();
    if (m_jobSettings)
        m_jobSettings->settingsWindowClosed(); // from now on, what the user confirmed
    // Handling events may destroy this window. The work on members is therefore done before, and
    // accept() runs only if the window is still there.
    QPointer<PrintSettingsWindow> self(this);
    if (m_progress.window()) {
        m_progress.close();
        QCoreApplication::processEvents();
    }
    if (self)
        accept();
}

void PrintSettingsWindow::cancel()
{
    if (m_desktop.previewRunning)
        return;
    QPointer<PrintSettingsWindow> self(this);
    if (m_progress.window()) {
        m_progress.close();
        QCoreApplication::processEvents();
    }
    // With the flag cleared, the next window does not fill its controls from the record.
    m_desktop.templateApplied = false;
    if (m_jobSettings)
        m_jobSettings->settingsWindowClosed();
    if (self)
        QDialog::done(QDialog::Rejected);
}

void PrintSettingsWindow::reject()
{
    if (m_desktop.previewRunning)
        return; // the preview is drawing on this window
    // Unlike cancel(), this leaves templateApplied as it is, so settings applied before are shown
    // again at the next opening. The progress window stays open too.
    m_state.settings.confirmed = 0;
    QDialog::reject();
}

void PrintSettingsWindow::showFullPagePreview()
{
    if (m_desktop.previewRunning || !boxesWithinBounds() || !m_photoSizes->fits())
        return;
    // These references are taken while the window surely exists; after the drawing the two states
    // are reached through them and not through members.
    AppState &state = m_state;
    DesktopState &desktop = m_desktop;
    // Set before anything is drawn, because the user can press buttons during the drawing; the
    // other methods test it to leave the window and the record alone.
    desktop.previewRunning = true;
    // Copied before the window's values are read in, so that putting it back also undoes the
    // confirmed mark which that reading sets.
    const PrintSettings before = state.settings;
    layOutCard();
    desktop.templateApplied = true;
    readSettingsFromWindow();
    m_preview->drawFirstPage(); // this window may be gone when it returns
    state.settings = before;
    desktop.previewRunning = false;
}

QImage PrintSettingsWindow::previewPage() const
{
    return m_preview->page();
}

void PrintSettingsWindow::setPreviewCache(PreviewCache *cache)
{
    m_preview->setPreviewCache(cache);
    m_card->setPreviewCache(cache);
}

PrintSettings PrintSettingsWindow::openPrintSettings(AppState &state, DesktopState &desktop,
                                                     Prompter &prompter, FontChooser &fonts,
                                                     ProgressWindowController &progress,
                                                     const std::optional<PrintJob> &job, QWidget *parent,
                                                     PreviewCache *cache, JobSettings *jobSettings)
{
    // Stored before the window is made, since its card preview takes the first photo and caption
    // from the current job. Without a job, the one stored before stays.
    if (job)
        state.currentJob = *job;
    {
        // The dialog's result code is not used: confirmed in the returned record tells a confirmed
        // window (1) from a cancelled or closed one (0). The inner scope destroys the window
        // before the record is copied.
        PrintSettingsWindow window(state, desktop, prompter, fonts, progress, parent, jobSettings);
        window.setPreviewCache(cache);
        window.exec();
    }
    return state.settings;
}
