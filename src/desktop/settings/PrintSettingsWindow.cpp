#include "desktop/settings/PrintSettingsWindow.h"

#include "desktop/settings/CardTemplateEditor.h"
#include "desktop/widgets/ControlPlacing.h"
#include "desktop/adapters/EventsThrough.h"
#include "desktop/widgets/FocusLeaving.h"
#include "desktop/widgets/GroupFrame.h"
#include "desktop/JobSettings.h"
#include "desktop/settings/LargePreviewDialog.h"
#include "desktop/progress/ProgressWindow.h"
#include "desktop/widgets/StackedTextButton.h"
#include "desktop/widgets/TightLabel.h"
#include "render/RunObserver.h"
#include "core/AppInfo.h"
#include "core/AppState.h"
#include "core/FontChooser.h"
#include "core/PhotoSizes.h"
#include "core/Prompter.h"
#include "core/SettingsTable.h"
#include "core/TypedNumber.h"
#include "render/PreviewRender.h"
#include "output/files/ImageFormats.h"
#include "output/print/PrinterCatalog.h"
#include "output/print/PrinterRun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QTransform>

#include <algorithm>
#include <cmath>

using namespace ControlPlacing;

namespace {

QComboBox *dropDown(QWidget *parent, const char16_t *name, const QStringList &items, int selected,
                    int x, int y, int width, int height)
{
    auto *list = place(new QComboBox(parent), name, x, y, width, height);
    list->addItems(items);
    list->setCurrentIndex(selected);
    return list;
}

QSlider *slider(QWidget *parent, const char16_t *name, int x, int y, int width, int height)
{
    auto *bar = place(new QSlider(Qt::Horizontal, parent), name, x, y, width, height);
    bar->setRange(1, 61);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setValue(20);
    return bar;
}

int selectedIndexOrZero(const QComboBox *list)
{
    return std::max(0, list->currentIndex());
}

void selectIndex(QComboBox *list, int index)
{
    if (index >= 0 && index < list->count())
        list->setCurrentIndex(index);
}

// The first item that begins with the text, letter case ignored; -1 when none does.
int firstBeginningWith(const QStringList &items, const QString &text)
{
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items.at(i).startsWith(text, Qt::CaseInsensitive))
            return int(i);
    return -1;
}

} // namespace

PrintSettingsWindow::PrintSettingsWindow(AppState &state, Prompter &prompter, FontChooser &fonts,
                                         ProgressWindowController &progress, QWidget *parent,
                                         JobSettings *jobSettings)
    : QDialog(parent)
    , m_state(state)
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
    m_preview = place(new QLabel(this), u"画板_预览", 331, 24, 240, 340);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    m_preview->setAutoFillBackground(true);
    m_preview->setToolTip(QStringLiteral("双击可放大查看第一页。"));
    m_preview->installEventFilter(this);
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

    runCreationSteps();
}

PrintSettingsWindow::~PrintSettingsWindow() = default;

QLineEdit *PrintSettingsWindow::settingBox(QWidget *group, const char16_t *name,
                                           int PrintSettings::*member, int x, int y, int width,
                                           int height, bool keptAtInitial)
{
    const Setting &setting = SettingsTable::of(member);
    QLineEdit *box = edit(group, name, u"", x, y, width, height);
    box->setText(setting.shown(setting.initial));
    m_fields.push_back({&setting, box, nullptr, keptAtInitial});
    return box;
}

QComboBox *PrintSettingsWindow::settingList(QWidget *group, const char16_t *name,
                                            const QStringList &items, int PrintSettings::*member,
                                            int x, int y, int width, int height, bool keptAtInitial)
{
    const Setting &setting = SettingsTable::of(member);
    Q_ASSERT(items.size() == setting.maximum - setting.minimum + 1);
    QComboBox *list = dropDown(group, name, items, setting.initial - setting.minimum, x, y, width, height);
    m_fields.push_back({&setting, nullptr, list, keptAtInitial});
    return list;
}

void PrintSettingsWindow::buildPaperGroup()
{
    auto *group = place(new GroupFrame(QStringLiteral("纸张设置"), this), u"分组框_纸张", 8, 6, 136, 210);
    m_paperList = place(new QListWidget(group), u"列表框_纸张", 8, 11, 120, 135);
    m_customPaper = place(new QCheckBox(QStringLiteral("自定义纸张类型"), group),
                          u"选择框_自定义纸张", 8, 146, 112, 24);
    place(new TightLabel(shown(u"宽:      毫米\r\n\r\n高:      毫米"), group), u"标签_宽高", 8, 166, 88, 41);
    m_paperWidth = settingBox(group, u"编辑框_宽度", &PrintSettings::paperWidth, 26, 163, 35, 20);
    m_paperHeight = settingBox(group, u"编辑框_高度", &PrintSettings::paperHeight, 26, 185, 36, 20);
    connect(m_paperWidth, &QLineEdit::textChanged, this, [this] { m_customPaper->setChecked(true); });
    connect(m_paperHeight, &QLineEdit::textChanged, this, [this] { m_customPaper->setChecked(true); });
}

void PrintSettingsWindow::buildPageGroup()
{
    auto *group = place(new GroupFrame(QStringLiteral("页面设置"), this), u"分组框_页面设置", 152, 3, 168, 213);
    auto *labels = place(new TightLabel(shown(u"上边距：          毫米\r\n\r\n下边距：          毫米\r\n\r\n"
                                              u"左边距：          毫米\r\n\r\n右边距：          毫米\r\n\r\n"
                                              u"页眉距顶端：      毫米\r\n页脚距底端：      毫米"),
                                        group),
                         u"标签_边距", 16, 16, 136, 145);
    m_marginTop = settingBox(group, u"编辑框_上边距", &PrintSettings::marginTop, 64, 9, 56, 20);
    m_marginBottom = settingBox(group, u"编辑框_下边距", &PrintSettings::marginBottom, 64, 32, 56, 20);
    m_marginLeft = settingBox(group, u"编辑框_左边距", &PrintSettings::marginLeft, 64, 56, 56, 20);
    m_marginRight = settingBox(group, u"编辑框_右边距", &PrintSettings::marginRight, 64, 80, 56, 20);
    m_headerOffset = settingBox(group, u"编辑框_页眉距顶端", &PrintSettings::headerOffset, 88, 107, 24, 16);
    m_footerOffset = settingBox(group, u"编辑框_页脚距底端", &PrintSettings::footerOffset, 88, 126, 24, 16);
    // These two boxes stand 19 pixels apart on the label's 12-pixel lines: each line goes beside
    // its own box instead of both running together.
    labels->levelWith(8, m_headerOffset);
    labels->levelWith(9, m_footerOffset);
    m_marginTop->installEventFilter(this);
    m_marginLeft->installEventFilter(this);

    const QStringList alignments{QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")};
    connect(button(group, u"按钮_页眉字体", u"页眉字体", 7, 144, 65, 24), &QPushButton::clicked,
            this, [this] { chooseFont(&PrintSettings::headerFont); });
    m_headerAlign = settingList(group, u"组合框_页眉对齐", alignments, &PrintSettings::headerAlign, 75, 146, 48, 20);
    connect(button(group, u"按钮_页脚字体", u"页脚字体", 7, 174, 65, 24), &QPushButton::clicked,
            this, [this] { chooseFont(&PrintSettings::footerFont); });
    m_footerAlign = settingList(group, u"组合框_页脚对齐", alignments, &PrintSettings::footerAlign, 75, 174, 48, 20);
    auto *bodyFont = place(new StackedTextButton(shown(u"正\r\n文\r\n字\r\n体"), group), u"按钮_字体",
                           128, 141, 32, 56);
    connect(bodyFont, &QPushButton::clicked, this, [this] { chooseFont(&PrintSettings::bodyFont); });

    // Written into the record as soon as a choice is made.
    connect(m_headerAlign, &QComboBox::activated, this,
            [this](int index) { m_state.settings.headerAlign = index; });
    connect(m_footerAlign, &QComboBox::activated, this,
            [this](int index) { m_state.settings.footerAlign = index; });
}

void PrintSettingsWindow::buildFitGroup()
{
    auto *group = place(new GroupFrame(QStringLiteral("照片打印方式"), this), u"分组框_照片打印方式",
                        4, 220, 316, 168);
    place(new TightLabel(shown(u"每页有：      行\r\n\r\n每页有：      列\r\n\r\n"
                               u"图片行间距：      单位（0.1毫米）\r\n\r\n"
                               u"图片列间距：      单位（0.1毫米）\r\n\r\n说明文本对齐方式："),
                         group),
          u"标签_每页多少行", 2, 44, 206, 112);
    m_fitMode = settingList(group, u"组合框_照片打印方式",
                            {QStringLiteral("0：按比例缩放且居中（照片区）"), QStringLiteral("1：布满打印区域"),
                             QStringLiteral("2：按原始值打印且居中（照片区）"),
                             QStringLiteral("3：按比例缩放且不居中"), QStringLiteral("4：按原始值打印且不居中"),
                             QStringLiteral("5：按比例裁剪布满照片区"), QStringLiteral("6：自动旋转后按比例缩放且居中")},
                            &PrintSettings::fitMode, 8, 15, 244, 20);
    m_rows = settingBox(group, u"编辑框_行数", &PrintSettings::rows, 49, 39, 31, 20);
    m_rowSlider = slider(group, u"滑块条_行", 98, 39, 178, 15);
    m_columns = settingBox(group, u"编辑框_列数", &PrintSettings::columns, 48, 63, 31, 20);
    m_columnSlider = slider(group, u"滑块条_列", 98, 65, 178, 15);
    m_rowSpacing = settingBox(group, u"编辑框_行间距", &PrintSettings::rowSpacing, 77, 88, 31, 20);
    m_columnSpacing = settingBox(group, u"编辑框_列间距", &PrintSettings::columnSpacing, 77, 112, 31, 20);
    m_captionAlign = settingList(group, u"组合框_正文对齐方式",
                                 {QStringLiteral("0：居中对齐"), QStringLiteral("1：左对齐"), QStringLiteral("2：右对齐")},
                                 &PrintSettings::captionAlign, 111, 136, 91, 20);
    connect(button(group, u"按钮_预览打印", u"整页预览", 208, 96, 60, 20), &QPushButton::clicked,
            this, &PrintSettingsWindow::showFullPagePreview);

    // Four slider steps make one row or column.
    m_rows->installEventFilter(this);
    m_columns->installEventFilter(this);
    connect(m_rowSlider, &QSlider::valueChanged, this,
            [this](int position) { m_rows->setText(QString::number(position / 4)); });
    connect(m_columnSlider, &QSlider::valueChanged, this,
            [this](int position) { m_columns->setText(QString::number(position / 4)); });
}

void PrintSettingsWindow::buildCardGroup()
{
    auto *group = place(new GroupFrame(QString(), this), u"分组框1", 757, 16, 83, 184);
    const struct {
        const char16_t *label;
        const char16_t *name;
    } boxes[] = {{u"图片宽：", u"编辑框_图片宽"}, {u"图片高：", u"编辑框_图片高"},
                 {u"文字区宽：", u"编辑框_文字区宽"}, {u"文字区高：", u"编辑框_文字区高"}};
    QLineEdit *edits[4];
    for (int k = 0; k < 4; ++k) {
        auto *label = new QLabel(QString::fromUtf16(boxes[k].label), group);
        label->setGeometry(8, 12 + k * 42, 70, 16);
        edits[k] = edit(group, boxes[k].name, u"", 8, 29 + k * 42, 66, 20);
    }
    m_card->setSizeBoxes(edits[0], edits[1], edits[2], edits[3]);
}

void PrintSettingsWindow::buildPrintGroup()
{
    auto *group = place(new GroupFrame(QString(), this), u"分组框_打印设置", 582, 216, 258, 176);
    m_portrait = place(new QRadioButton(QStringLiteral("纵向打印↑"), group), u"单选框_纵向打印", 5, 17, 88, 16);
    m_landscape = place(new QRadioButton(QStringLiteral("横向打印→"), group), u"单选框_横向打印", 85, 16, 80, 16);
    m_portrait->setChecked(true);
    m_toImageFiles = place(new QCheckBox(QStringLiteral("打印成图片"), group), u"选择框_打印到图片文件",
                           7, 41, 83, 16);
    // The copies and the image format start at their initial values at every opening.
    m_imageFormat = settingList(group, u"组合框_图片格式", ImageFormats::labels(),
                                &PrintSettings::imageFormat, 93, 38, 72, 20, true);
    m_optimisation = settingList(group, u"组合框_图片优化比率",
                                 {QStringLiteral("图片不优化"), QStringLiteral("优化到50K"), QStringLiteral("优化到100K"),
                                  QStringLiteral("优化到150K"), QStringLiteral("优化到200K"),
                                  QStringLiteral("优化到250K")},
                                 &PrintSettings::optimisation, 167, 36, 80, 20);
    connect(button(group, u"按钮_默认单个预览", u"默认单张预览", 31, 67, 86, 20), &QPushButton::clicked,
            this, [this] { m_card->layOutDefaultCard(cardPreviewInput()); });
    connect(button(group, u"按钮_单个预览", u"单张预览", 149, 67, 58, 20), &QPushButton::clicked,
            this, [this] { m_card->showCardPreview(cardPreviewInput()); });
    m_printers = place(new QComboBox(group), u"组合框_打印机列表", 8, 110, 150, 20);
    place(new QLabel(QStringLiteral("打印     份"), group), u"标签_打印份数", 174, 114, 80, 16);
    m_copies = settingBox(group, u"编辑框_打印份数", &PrintSettings::copies, 198, 113, 24, 16, true);
    connect(button(group, u"按钮_打印预览", u"整页预览", 13, 142, 60, 24), &QPushButton::clicked,
            this, &PrintSettingsWindow::showFullPagePreview);
    connect(button(group, u"按钮_确定", u"准备打印", 87, 142, 60, 24), &QPushButton::clicked,
            this, &PrintSettingsWindow::confirm);
    connect(button(group, u"按钮_取消", u"取消打印", 162, 142, 60, 24), &QPushButton::clicked,
            this, &PrintSettingsWindow::cancel);
}

// Under the page preview, beside the fit group whose rows and columns a photo size takes over.
void PrintSettingsWindow::buildPhotoSizeGroup()
{
    auto *group = place(new GroupFrame(QStringLiteral("照片尺寸"), this), u"分组框_照片尺寸", 325, 366, 253, 58);
    QStringList sizes{QStringLiteral("按行列排版")};
    for (const PhotoSize &size : PhotoSizes::presets())
        sizes << QStringLiteral("%1 %2×%3").arg(size.displayName(), TypedNumber::tenthsText(size.width),
                                                 TypedNumber::tenthsText(size.height));
    sizes << QStringLiteral("自定义");
    m_photoSize = dropDown(group, u"组合框_照片尺寸", sizes, 0, 6, 13, 104, 20);
    m_photoWidth = settingBox(group, u"编辑框_照片宽", &PrintSettings::photoWidth, 114, 13, 40, 20);
    place(new QLabel(QStringLiteral("×"), group), u"标签_照片尺寸乘", 157, 15, 10, 16);
    m_photoHeight = settingBox(group, u"编辑框_照片高", &PrintSettings::photoHeight, 168, 13, 40, 20);
    place(new QLabel(QStringLiteral("毫米"), group), u"标签_照片尺寸毫米", 212, 15, 30, 16);
    m_cutMarks = place(new QCheckBox(QStringLiteral("裁切线"), group), u"选择框_裁切线", 6, 37, 64, 16);
    place(new QLabel(QStringLiteral("每张打印份数："), group), u"标签_每张打印份数", 84, 37, 90, 16);
    m_copiesEach = settingBox(group, u"编辑框_每张打印份数", &PrintSettings::copiesEach, 172, 35, 30, 18);
    m_photoSize->setToolTip(QStringLiteral("选一个尺寸，照片就按这个尺寸印出，每页的行数和列数自动算出。"));
    m_cutMarks->setToolTip(QStringLiteral("在页边距和间距里印出卡片边上的裁切线。"));

    connect(m_photoSize, &QComboBox::activated, this, &PrintSettingsWindow::photoSizeChosen);
    m_photoWidth->installEventFilter(this);
    m_photoHeight->installEventFilter(this);
    // What a page's grid for the size depends on.
    for (QLineEdit *box : {m_paperWidth, m_paperHeight, m_marginTop, m_marginBottom, m_marginLeft,
                           m_marginRight, m_rowSpacing, m_columnSpacing})
        connect(box, &QLineEdit::textChanged, this, [this] { showChosenGrid(); });
    connect(m_portrait, &QRadioButton::toggled, this, [this] { showChosenGrid(); });
}

QSize PrintSettingsWindow::typedPhotoSize() const
{
    return QSize(SettingsTable::of(&PrintSettings::photoWidth).typedValue(m_photoWidth->text()),
                 SettingsTable::of(&PrintSettings::photoHeight).typedValue(m_photoHeight->text()));
}

void PrintSettingsWindow::showPhotoSize(bool custom)
{
    const QSize size = typedPhotoSize();
    const bool sized = size.width() > 0 && size.height() > 0;
    const auto presets = PhotoSizes::presets();
    int index = 0;
    if (sized) {
        index = int(presets.size()) + 1;
        for (qsizetype i = 0; i < qsizetype(presets.size()) && !custom; ++i)
            if (QSize(presets[i].width, presets[i].height) == size)
                index = int(i) + 1;
    }
    m_photoSize->setCurrentIndex(index);
    const bool typed = index == m_photoSize->count() - 1;
    m_photoWidth->setEnabled(typed);
    m_photoHeight->setEnabled(typed);
    if (!sized) {
        m_photoWidth->clear();
        m_photoHeight->clear();
    }
    m_acceptedPhotoSize = sized ? size : QSize();
    m_acceptedCustom = typed;
    // The rows and columns are the size's while it stands, the user's again after.
    if (sized && m_rows->isEnabled())
        m_userGrid = {m_rows->text(), m_columns->text()};
    if (!sized && !m_rows->isEnabled() && m_userGrid.size() == 2) {
        m_rows->setText(m_userGrid.at(0));
        m_columns->setText(m_userGrid.at(1));
    }
    for (QWidget *grid : std::initializer_list<QWidget *>{m_rows, m_columns, m_rowSlider, m_columnSlider})
        grid->setEnabled(!sized);
    showChosenGrid();
}

void PrintSettingsWindow::photoSizeChosen(int index)
{
    const auto presets = PhotoSizes::presets();
    if (index == 0) {
        m_photoWidth->clear();
        m_photoHeight->clear();
    } else if (index <= qsizetype(presets.size())) {
        m_photoWidth->setText(TypedNumber::tenthsText(presets[index - 1].width));
        m_photoHeight->setText(TypedNumber::tenthsText(presets[index - 1].height));
    } else if (m_acceptedPhotoSize.isEmpty()) {
        // A size to start from, to change as needed.
        m_photoWidth->setText(TypedNumber::tenthsText(presets[0].width));
        m_photoHeight->setText(TypedNumber::tenthsText(presets[0].height));
    }
    const QSize before = m_acceptedPhotoSize;
    const bool beforeCustom = m_acceptedCustom;
    // 自定义 stays chosen, whatever size it starts from.
    showPhotoSize(index == m_photoSize->count() - 1);
    if (index > 0 && !chosenGrid().fits())
        refuseSize(before, beforeCustom);
}

void PrintSettingsWindow::customSizeLeft()
{
    const QSize size = typedPhotoSize();
    if (size.width() <= 0 || size.height() <= 0 || size == m_acceptedPhotoSize)
        return; // not a size yet: "准备打印" asks for one
    if (!chosenGrid().fits()) {
        refuseSize(m_acceptedPhotoSize, true);
        return;
    }
    m_acceptedPhotoSize = size;
    showChosenGrid();
}

// Not even one card of the size fits: said, and the size before it stands again.
void PrintSettingsWindow::refuseSize(QSize before, bool custom)
{
    m_prompter.showTimedBox(QStringLiteral("信息："), notEvenOneCard(windowValues()), 0,
                            BoxStyle::OkOnly | BoxStyle::IconWarning);
    m_photoWidth->setText(before.isEmpty() ? QString() : TypedNumber::tenthsText(before.width()));
    m_photoHeight->setText(before.isEmpty() ? QString() : TypedNumber::tenthsText(before.height()));
    showPhotoSize(custom);
}

ExactGrid PrintSettingsWindow::chosenGrid() const
{
    // The card the size makes for the first caption, as "准备打印" will lay it out.
    CardTemplateEditor::PreviewInput input = cardPreviewInput();
    const DefaultCard card = m_card->defaultCard(input);
    input.settings.photoArea = card.card.photoArea;
    input.settings.textArea = card.card.textArea;
    return exactGrid(input.settings);
}

bool PrintSettingsWindow::showChosenGrid()
{
    if (!m_photoSize || m_photoSize->currentIndex() <= 0)
        return true;
    const ExactGrid grid = chosenGrid();
    if (!grid.fits())
        return false;
    m_rows->setText(QString::number(grid.rows));
    m_columns->setText(QString::number(grid.columns));
    return true;
}

bool PrintSettingsWindow::photoSizeFits()
{
    if (m_photoSize->currentIndex() <= 0)
        return true;
    const QSize size = typedPhotoSize();
    if (size.width() <= 0 || size.height() <= 0) {
        m_prompter.showTimedBox(QStringLiteral("信息："), QStringLiteral("请填写照片的宽和高（毫米）。"), 0,
                                BoxStyle::OkOnly | BoxStyle::IconWarning);
        (size.width() <= 0 ? m_photoWidth : m_photoHeight)->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (chosenGrid().fits())
        return true;
    m_prompter.showTimedBox(QStringLiteral("信息："), notEvenOneCard(windowValues()), 0,
                            BoxStyle::OkOnly | BoxStyle::IconWarning);
    m_photoSize->setFocus(Qt::OtherFocusReason);
    return false;
}

QStringList PrintSettingsWindow::printerListItems()
{
    // Last, our own item: PDF files instead of paper, also where no printer is installed.
    return PrinterCatalog::printerNames() << PdfFilePrinterName;
}

void PrintSettingsWindow::runCreationSteps()
{
    // The areas' hints are there from the card editor's creation (step 1).
    const QStringList printers = printerListItems();
    m_printers->addItems(printers);
    const QString defaultPrinter = PrinterCatalog::defaultPrinterName();
    m_paperList->addItems(PrinterCatalog::paperNames(defaultPrinter));

    PrintSettings &s = m_state.settings;
    s.systemDefaultPrinter = defaultPrinter;
    s.confirmed = 0;
    s.repairFonts();

    if (m_state.templateApplied) {
        fillFromRecord();
        m_customPaper->setChecked(true);
        m_state.cardTemplate = {s.photoArea, s.textArea};
    }

    // The printer chosen before, else the system's default.
    int printer = s.printerName.isEmpty() ? -1 : firstBeginningWith(printers, s.printerName);
    if (printer < 0)
        printer = firstBeginningWith(printers, s.systemDefaultPrinter);
    m_printers->setCurrentIndex(printer);

    // A4 when the printer knows it; selecting it here does not change the size boxes.
    QStringList papers;
    for (int i = 0; i < m_paperList->count(); ++i)
        papers << m_paperList->item(i)->text();
    const int a4 = firstBeginningWith(papers, QStringLiteral("A4"));
    if (!papers.isEmpty()) {
        m_paperList->setCurrentRow(a4 >= 0 ? a4 : 0);
        m_paperList->scrollToItem(m_paperList->currentItem(), QAbstractItemView::PositionAtCenter);
    }
    connect(m_paperList, &QListWidget::currentRowChanged, this, &PrintSettingsWindow::paperChosen);
    connect(m_paperList, &QListWidget::itemClicked, this, &PrintSettingsWindow::paperChosen);

    m_toImageFiles->setChecked(s.intoImageFiles());
    m_cutMarks->setChecked(m_state.templateApplied && s.withCutMarks());
    showPhotoSize();
}

// The record into the controls; the sliders keep their initial state, and so do the copies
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

// Everything the boxes and lists hold, over a copy of the live settings (fonts, template).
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
    if (m_photoSize->currentIndex() <= 0)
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

void PrintSettingsWindow::paperChosen()
{
    QListWidgetItem *item = m_paperList->currentItem();
    if (!item)
        return;
    const PrinterCatalog::PaperForm form = PrinterCatalog::paperForm(m_state.settings.systemDefaultPrinter,
                                                                     item->text())
                                               .value_or(PrinterCatalog::PaperForm{});
    PrintSettings &s = m_state.settings;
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
    if (m_state.previewRunning)
        return;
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
    showChosenGrid(); // the caption strip under a photo of a size grows with its font
}

bool PrintSettingsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_preview && event->type() == QEvent::MouseButtonDblClick) {
        openLargePreview();
        return true;
    }
    if (userLeftBox(event)) {
        if (watched == m_marginTop)
            m_prompter.showTimedBox(QStringLiteral("修正上边距"),
                                    QStringLiteral("部分打印机偏离上端约3毫米左右，因此要减小一下上边距"),
                                    0, BoxStyle::OkOnly | BoxStyle::IconWarning);
        else if (watched == m_marginLeft)
            m_prompter.showTimedBox(QStringLiteral("修正左边距"),
                                    QStringLiteral("部分打印机偏离左端约9毫米左右，因此要减小一下左边距"),
                                    0, BoxStyle::OkOnly | BoxStyle::IconWarning);
        else if (watched == m_photoWidth || watched == m_photoHeight)
            customSizeLeft();
        else if (watched == m_rows || watched == m_columns) {
            QSlider *bar = watched == m_rows ? m_rowSlider : m_columnSlider;
            const QSignalBlocker quiet(bar); // the count box keeps what was typed
            const qint64 position = qint64(TypedNumber::readInt(static_cast<QLineEdit *>(watched)->text())) * 4;
            bar->setValue(int(std::clamp<qint64>(position, bar->minimum(), bar->maximum())));
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The single-card preview shows the current job's first card with the choices of the moment.
CardTemplateEditor::PreviewInput PrintSettingsWindow::cardPreviewInput() const
{
    const PrintJob &job = m_state.currentJob;
    return {windowValues(), job.paths.value(0), job.captions.value(0)};
}

void PrintSettingsWindow::layOutCard()
{
    const CardTemplateEditor::PreviewInput input = cardPreviewInput();
    if (m_state.templateApplied)
        m_card->showCardPreview(input);
    else
        m_card->layOutDefaultCard(input);
}

void PrintSettingsWindow::confirm()
{
    if (!m_state.previewRunning && !(boxesWithinBounds() && photoSizeFits()))
        return;
    layOutCard();
    if (m_state.previewRunning)
        return;
    m_state.templateApplied = true;
    readSettingsFromWindow();
    if (m_jobSettings)
        m_jobSettings->settingsWindowClosed(); // from now on, what the user confirmed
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
    if (m_state.previewRunning)
        return;
    QPointer<PrintSettingsWindow> self(this);
    if (m_progress.window()) {
        m_progress.close();
        QCoreApplication::processEvents();
    }
    m_state.templateApplied = false;
    if (m_jobSettings)
        m_jobSettings->settingsWindowClosed();
    if (self)
        QDialog::done(QDialog::Rejected);
}

void PrintSettingsWindow::reject()
{
    if (m_state.previewRunning)
        return; // the preview is drawing on this window
    m_state.settings.confirmed = 0;
    QDialog::reject();
}

void PrintSettingsWindow::showFullPagePreview()
{
    if (m_state.previewRunning || !boxesWithinBounds() || !photoSizeFits())
        return;
    m_state.previewRunning = true;
    const PrintSettings before = m_state.settings;
    layOutCard();
    m_state.templateApplied = true;
    readSettingsFromWindow();
    m_previewPage = QImage();
    m_preview->clear();

    QPointer<PrintSettingsWindow> self(this);
    AppState &state = m_state;
    const PrintSettings drawn = state.settings;
    const PrintJob job = state.currentJob;
    const CardTemplate card = state.cardTemplate;
    const bool landscape = drawn.landscape();
    PreviewProgressObserver progress(state, m_progress, this, [self, landscape](const QImage &canvas) {
        if (self)
            self->showPreviewPage(landscape ? canvas.transformed(QTransform().rotate(90)) : canvas);
    });
    const PreviewPage page = renderPreviewPage(drawn, job, card, &progress, 1.0, m_previewCache);
    // A filled-in area stays, unless a card layout made meanwhile has replaced the template.
    if (state.cardTemplate == card)
        state.cardTemplate = page.cardTemplate;
    if (self) {
        m_previewSettings = drawn;
        m_previewJob = job;
        m_previewTemplate = page.cardTemplate;
        showPreviewPage(page.page);
    }
    state.settings = before;
    state.previewRunning = false;
}

void PrintSettingsWindow::setPreviewCache(PreviewCache *cache)
{
    m_previewCache = cache;
    m_card->setPreviewCache(cache);
}

void PrintSettingsWindow::showPreviewPage(const QImage &page)
{
    m_previewPage = page;
    QImage shown = page;
    // A page larger than the canvas (beyond 240 × 340 mm) is shrunk to fit it.
    if (shown.width() > m_preview->width() - 2 || shown.height() > m_preview->height() - 2)
        shown = shown.scaled(m_preview->size() - QSize(2, 2), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_preview->setPixmap(QPixmap::fromImage(shown));
}

// The first page again, large, drawn anew for the screen it is shown on.
void PrintSettingsWindow::openLargePreview()
{
    if (m_previewPage.isNull() || m_state.previewRunning)
        return;
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const double pixelsPerMillimetre = LargePreviewDialog::pixelsPerMillimetre(m_previewPage.size(), screen);

    m_state.previewRunning = true;
    QPointer<PrintSettingsWindow> self(this);
    AppState &state = m_state;
    PreviewProgressObserver progress(state, m_progress, this);
    const PreviewPage large = renderPreviewPage(m_previewSettings, m_previewJob, m_previewTemplate,
                                                &progress, pixelsPerMillimetre, m_previewCache);
    state.previewRunning = false;
    if (!self)
        return;
    if (m_largePreview)
        m_largePreview->close();
    m_largePreview = new LargePreviewDialog(large.page, screen ? screen->devicePixelRatio() : 1.0, this);
    m_largePreview->show();
}

PrintSettings PrintSettingsWindow::openPrintSettings(AppState &state, Prompter &prompter,
                                                     FontChooser &fonts,
                                                     ProgressWindowController &progress,
                                                     const std::optional<PrintJob> &job,
                                                     QWidget *parent, PreviewCache *cache,
                                                     JobSettings *jobSettings)
{
    if (job)
        state.currentJob = *job;
    {
        PrintSettingsWindow window(state, prompter, fonts, progress, parent, jobSettings);
        window.setPreviewCache(cache);
        window.exec();
    }
    return state.settings;
}
