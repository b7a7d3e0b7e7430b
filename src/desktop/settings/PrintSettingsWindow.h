#pragma once

#include "core/PrintJob.h"
#include "core/PrintSettings.h"
#include "desktop/settings/CardTemplateEditor.h"

#include <QDialog>
#include <QImage>

#include <optional>
#include <vector>

struct AppState;
struct DesktopState;
class FontChooser;
class JobSettings;
class PagePreviewPane;
class PhotoSizeChooser;
class ProgressWindowController;
class Prompter;
class QCheckBox;
class QComboBox;
class PreviewCache;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSlider;
struct Setting;

// The modal window in which every print setting is made: printer, paper, margins, header and
// footer, fonts, grid, fit mode, card template, image files. It edits the live settings record
// of AppState: the fonts and the header and footer alignment at once, everything else when it is
// read back by "准备打印" or a full-page preview. Its page preview is a PagePreviewPane, its photo
// size a PhotoSizeChooser, its card a CardTemplateEditor.
class PrintSettingsWindow : public QDialog {
    Q_OBJECT
public:
    // With `jobSettings`, the window shows a job file's copies and image format while the
    // settings are still the job's, and tells it when it is confirmed or cancelled.
    PrintSettingsWindow(AppState &state, DesktopState &desktop, Prompter &prompter, FontChooser &fonts,
                        ProgressWindowController &progress, QWidget *parent = nullptr,
                        JobSettings *jobSettings = nullptr);
    ~PrintSettingsWindow() override;

    // Stores a copy of the job, when there is one, as the current job; opens the window modally;
    // once it has closed, returns a copy of the live settings.
    // The previews take the pictures read before from the cache, when there is one.
    static PrintSettings openPrintSettings(AppState &state, DesktopState &desktop, Prompter &prompter,
                                           FontChooser &fonts, ProgressWindowController &progress,
                                           const std::optional<PrintJob> &job, QWidget *parent = nullptr,
                                           PreviewCache *cache = nullptr, JobSettings *jobSettings = nullptr);

    // Lends the cache of the pictures the previews read: kept, and taken again while their files
    // are unchanged.
    void setPreviewCache(PreviewCache *cache);

    // Gives the printer list's items: the installed printers, in the system's order, then our own
    // "PDF 文件".
    static QStringList printerListItems();

    // Takes every field the window shows into the live settings; confirmed becomes 1. An empty
    // paper size box is reported and read as 0.
    void readSettingsFromWindow();

    void confirm();             // "准备打印"
    void cancel();              // "取消打印"
    void showFullPagePreview(); // either "整页预览"

    CardTemplateEditor *cardEditor() const { return m_card; }
    // The page the preview shows, as drawn (one pixel per millimetre); null before a preview.
    QImage previewPage() const;

protected:
    void reject() override; // the title-bar button and Escape
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The form (PrintSettingsForm.cpp): the groups of controls, made in this order.
    void buildPaperGroup();
    void buildPageGroup();
    void buildFitGroup();
    void buildCardGroup();
    void buildPrintGroup();
    void buildPhotoSizeGroup();
    // Makes a box or a list that shows one number of the settings table and registers it as a
    // field. A list's items are the setting's values from its minimum up.
    QLineEdit *settingBox(QWidget *group, const char16_t *name, int PrintSettings::*member, int x, int y,
                          int width, int height, bool keptAtInitial = false);
    QComboBox *settingList(QWidget *group, const char16_t *name, const QStringList &items,
                           int PrintSettings::*member, int x, int y, int width, int height,
                           bool keptAtInitial = false);

    // The fields (PrintSettingsFields.cpp): filled from the record, read back and checked
    // against their ranges by the same list.
    struct Field {
        const Setting *setting;
        QLineEdit *box = nullptr;
        QComboBox *list = nullptr;
        bool keptAtInitial = false; // shown from the record only while the settings are a job's
    };
    void fillFromRecord();
    PrintSettings windowValues() const;
    // Checks that every number box is within the bounds a page can be made with; otherwise says
    // which box and how far it may go, puts the focus there and answers false.
    bool boxesWithinBounds();

    // The window itself (PrintSettingsWindow.cpp).
    void runCreationSteps();
    void paperChosen();
    void chooseFont(FontSpec PrintSettings::*font);
    CardTemplateEditor::PreviewInput cardPreviewInput() const;
    void layOutCard();

    AppState &m_state;
    DesktopState &m_desktop;
    Prompter &m_prompter;
    FontChooser &m_fonts;
    ProgressWindowController &m_progress;
    JobSettings *m_jobSettings;
    std::vector<Field> m_fields;

    QListWidget *m_paperList = nullptr;
    QCheckBox *m_customPaper = nullptr;
    QLineEdit *m_paperWidth = nullptr;
    QLineEdit *m_paperHeight = nullptr;
    QLineEdit *m_marginTop = nullptr;
    QLineEdit *m_marginBottom = nullptr;
    QLineEdit *m_marginLeft = nullptr;
    QLineEdit *m_marginRight = nullptr;
    QLineEdit *m_headerOffset = nullptr;
    QLineEdit *m_footerOffset = nullptr;
    QComboBox *m_headerAlign = nullptr;
    QComboBox *m_footerAlign = nullptr;
    QComboBox *m_fitMode = nullptr;
    QLineEdit *m_rows = nullptr;
    QSlider *m_rowSlider = nullptr;
    QLineEdit *m_columns = nullptr;
    QSlider *m_columnSlider = nullptr;
    QLineEdit *m_rowSpacing = nullptr;
    QLineEdit *m_columnSpacing = nullptr;
    QComboBox *m_captionAlign = nullptr;
    PagePreviewPane *m_preview = nullptr;
    CardTemplateEditor *m_card = nullptr;
    QRadioButton *m_portrait = nullptr;
    QRadioButton *m_landscape = nullptr;
    QCheckBox *m_toImageFiles = nullptr;
    QComboBox *m_imageFormat = nullptr;
    QComboBox *m_optimisation = nullptr;
    QComboBox *m_printers = nullptr;
    QLineEdit *m_copies = nullptr;
    QComboBox *m_photoSize = nullptr;
    QLineEdit *m_photoWidth = nullptr;
    QLineEdit *m_photoHeight = nullptr;
    QCheckBox *m_cutMarks = nullptr;
    QLineEdit *m_copiesEach = nullptr;
    PhotoSizeChooser *m_photoSizes = nullptr;
};
