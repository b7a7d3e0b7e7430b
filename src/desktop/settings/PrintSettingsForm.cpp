// The settings window's form: its groups of controls, each at its place and under its name, in
// the order they are made (which is the order Tab goes through them). The boxes and lists that
// show a number of the settings table are registered as fields (PrintSettingsFields.cpp).
#include "core/AppState.h"
#include "core/SettingsTable.h"
#include "desktop/settings/CardTemplateEditor.h"
#include "desktop/settings/PhotoSizeChooser.h"
#include "desktop/settings/PrintSettingsWindow.h"
#include "desktop/widgets/ControlPlacing.h"
#include "desktop/widgets/GroupFrame.h"
#include "desktop/widgets/StackedTextButton.h"
#include "desktop/widgets/TightLabel.h"
#include "output/files/ImageFormats.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

using namespace ControlPlacing;

namespace {

// Makes a list with its items and first choice in place. The items go in before the index is set,
// since an empty list has no entry to select.
QComboBox *dropDown(QWidget *parent, const char16_t *name, const QStringList &items, int selected, int x,
                    int y, int width, int height)
{
    auto *list = place(new QComboBox(parent), name, x, y, width, height);
    list->addItems(items);
    list->setCurrentIndex(selected);
    return list;
}

// Makes a slider for rows or columns. Its position is four times the count, so the start at 20
// stands for 5 and the end at 61 for 15.
QSlider *slider(QWidget *parent, const char16_t *name, int x, int y, int width, int height)
{
    auto *bar = place(new QSlider(Qt::Horizontal, parent), name, x, y, width, height);
    bar->setRange(1, 61);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setValue(20);
    return bar;
}

} // namespace

// Makes a box for one number of the settings record and registers it as a field. That entry is how
// fillFromRecord, windowValues and boxesWithinBounds find the box, so one made with edit alone is
// neither filled nor checked by them.
QLineEdit *PrintSettingsWindow::settingBox(QWidget *group, const char16_t *name, int PrintSettings::*member,
                                           int x, int y, int width, int height, bool keptAtInitial)
{
    const Setting &setting = SettingsTable::of(member);
    QLineEdit *box = edit(group, name, u"", x, y, width, height);
    box->setText(setting.shown(setting.initial));
    // The field keeps a pointer to the setting, so the table's entry must live as long as the
    // window. The box is set and the list is null, which is how the readers tell the two kinds of
    // field apart.
    m_fields.push_back({&setting, box, nullptr, keptAtInitial});
    return box;
}

// Makes a list for one number of the settings record, where an item's index plus the setting's
// minimum is the value. For a range of 1 to 3 with initial value 2, index 1 is selected, and
// windowValues turns it back into 2.
QComboBox *PrintSettingsWindow::settingList(QWidget *group, const char16_t *name, const QStringList &items,
                                            int PrintSettings::*member, int x, int y, int width, int height,
                                            bool keptAtInitial)
{
    const Setting &setting = SettingsTable::of(member);
    // The items must cover the range one for one, or an index would stand for a wrong or
    // impossible value. The check is compiled out where Qt's assertions are off, so a changed
    // range needs its list changed too.
    Q_ASSERT(items.size() == setting.maximum - setting.minimum + 1);
    QComboBox *list = dropDown(group, name, items, setting.initial - setting.minimum, x, y, width, height);
    m_fields.push_back({&setting, nullptr, list, keptAtInitial});
    return list;
}

// Builds the paper list and the boxes of a paper's width and height. buildPhotoSizeGroup connects
// to these boxes, so this has to run before it.
void PrintSettingsWindow::buildPaperGroup()
{
    auto *group = place(new GroupFrame(QStringLiteral("纸张设置"), this), u"分组框_纸张", 8, 6, 136, 210);
    m_paperList = place(new QListWidget(group), u"列表框_纸张", 8, 11, 120, 135);
    m_customPaper = place(new QCheckBox(QStringLiteral("自定义纸张类型"), group), u"选择框_自定义纸张", 8,
                          146, 112, 24);
    // One label holds both captions and units, with gaps where the boxes lie. It is made before
    // them because a later sibling is stacked on top; made after, it would cover them.
    place(new TightLabel(shown(u"宽:      毫米\r\n\r\n高:      毫米"), group), u"标签_宽高", 8, 166, 88, 41);
    m_paperWidth = settingBox(group, u"编辑框_宽度", &PrintSettings::paperWidth, 26, 163, 35, 20);
    m_paperHeight = settingBox(group, u"编辑框_高度", &PrintSettings::paperHeight, 26, 185, 36, 20);
    namedAfter(m_paperList, QStringLiteral("纸张"));
    namedAfter(m_paperWidth, QStringLiteral("纸张宽（毫米）"));
    namedAfter(m_paperHeight, QStringLiteral("纸张高（毫米）"));
    // Connected after settingBox has put in the initial text, so building the form doesn't tick
    // the custom paper box. The signal also comes from setText, so a later change made by the
    // program ticks it as well as typing does.
    connect(m_paperWidth, &QLineEdit::textChanged, this, [this] { m_customPaper->setChecked(true); });
    connect(m_paperHeight, &QLineEdit::textChanged, this, [this] { m_customPaper->setChecked(true); });
}

// Builds the margins, the header and footer distances, their alignments and the font buttons. The
// margin boxes must exist before buildPhotoSizeGroup, which watches them.
void PrintSettingsWindow::buildPageGroup()
{
    auto *group = place(new GroupFrame(QStringLiteral("页面设置"), this), u"分组框_页面设置", 152, 3, 168,
                        213);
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
    // One label names the six boxes, a line each.
    namedAfter(m_marginTop, QStringLiteral("上边距（毫米）"));
    namedAfter(m_marginBottom, QStringLiteral("下边距（毫米）"));
    namedAfter(m_marginLeft, QStringLiteral("左边距（毫米）"));
    namedAfter(m_marginRight, QStringLiteral("右边距（毫米）"));
    namedAfter(m_headerOffset, QStringLiteral("页眉距顶端（毫米）"));
    namedAfter(m_footerOffset, QStringLiteral("页脚距底端（毫米）"));
    // These two boxes stand 19 pixels apart on the label's 12-pixel lines: each line goes beside
    // its own box instead of both running together.
    labels->levelWith(8, m_headerOffset);
    labels->levelWith(9, m_footerOffset);
    // The top and left margin boxes send their events through the window's own eventFilter; the
    // other boxes of this group don't.
    m_marginTop->installEventFilter(this);
    m_marginLeft->installEventFilter(this);

    // Both lists share this order, left, centre, right, and the index is what gets stored. The
    // caption list in buildFitGroup starts with centre, so the two sets of items can't be
    // exchanged.
    const QStringList alignments{QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")};
    connect(button(group, u"按钮_页眉字体", u"页眉字体", 7, 144, 65, 24), &QPushButton::clicked, this,
            [this] { chooseFont(&PrintSettings::headerFont); });
    m_headerAlign = settingList(group, u"组合框_页眉对齐", alignments, &PrintSettings::headerAlign, 75, 146,
                                48, 20);
    connect(button(group, u"按钮_页脚字体", u"页脚字体", 7, 174, 65, 24), &QPushButton::clicked, this,
            [this] { chooseFont(&PrintSettings::footerFont); });
    m_footerAlign = settingList(group, u"组合框_页脚对齐", alignments, &PrintSettings::footerAlign, 75, 174,
                                48, 20);
    namedAfter(m_headerAlign, QStringLiteral("页眉对齐"));
    namedAfter(m_footerAlign, QStringLiteral("页脚对齐"));
    auto *bodyFont = place(new StackedTextButton(shown(u"正\r\n文\r\n字\r\n体"), group), u"按钮_字体", 128,
                           141, 32, 56);
    connect(bodyFont, &QPushButton::clicked, this, [this] { chooseFont(&PrintSettings::bodyFont); });

    // The alignments are written into the record as soon as a choice is made.
    connect(m_headerAlign, &QComboBox::activated, this,
            [this](int index) { m_state.settings.headerAlign = index; });
    // The bare index is stored here, while windowValues adds the setting's minimum to it. The two
    // agree as long as that minimum is zero, and the same goes for the header.
    connect(m_footerAlign, &QComboBox::activated, this,
            [this](int index) { m_state.settings.footerAlign = index; });
}

// Builds the fit mode, the rows and columns with their sliders, the spacings and the caption
// alignment. The photo size chooser later takes over the rows and columns, so this group has to be
// built before it.
void PrintSettingsWindow::buildFitGroup()
{
    auto *group = place(new GroupFrame(QStringLiteral("照片打印方式"), this), u"分组框_照片打印方式", 4, 220,
                        316, 168);
    place(new TightLabel(shown(u"每页有：      行\r\n\r\n每页有：      列\r\n\r\n"
                               u"图片行间距：      单位（0.1毫米）\r\n\r\n"
                               u"图片列间距：      单位（0.1毫米）\r\n\r\n说明文本对齐方式："),
                         group),
          u"标签_每页多少行", 2, 44, 206, 112);
    // The digit at the front of an item is its index. A new mode belongs at the end, with the
    // setting's maximum raised, or the numbers already stored would change their meaning.
    m_fitMode = settingList(group, u"组合框_照片打印方式",
                            {QStringLiteral("0：按比例缩放且居中（照片区）"),
                             QStringLiteral("1：布满打印区域"),
                             QStringLiteral("2：按原始值打印且居中（照片区）"),
                             QStringLiteral("3：按比例缩放且不居中"),
                             QStringLiteral("4：按原始值打印且不居中"),
                             QStringLiteral("5：按比例裁剪布满照片区"),
                             QStringLiteral("6：自动旋转后按比例缩放且居中")},
                            &PrintSettings::fitMode, 8, 15, 244, 20);
    m_rows = settingBox(group, u"编辑框_行数", &PrintSettings::rows, 49, 39, 31, 20);
    m_rowSlider = slider(group, u"滑块条_行", 98, 39, 178, 15);
    m_columns = settingBox(group, u"编辑框_列数", &PrintSettings::columns, 48, 63, 31, 20);
    m_columnSlider = slider(group, u"滑块条_列", 98, 65, 178, 15);
    m_rowSpacing = settingBox(group, u"编辑框_行间距", &PrintSettings::rowSpacing, 77, 88, 31, 20);
    m_columnSpacing = settingBox(group, u"编辑框_列间距", &PrintSettings::columnSpacing, 77, 112, 31, 20);
    // Centre comes first here, so 0 means centred and 1 left, unlike the header and footer
    // alignments.
    m_captionAlign = settingList(group, u"组合框_正文对齐方式",
                                 {QStringLiteral("0：居中对齐"), QStringLiteral("1：左对齐"),
                                  QStringLiteral("2：右对齐")},
                                 &PrintSettings::captionAlign, 111, 136, 91, 20);
    connect(button(group, u"按钮_预览打印", u"整页预览", 208, 96, 60, 20), &QPushButton::clicked, this,
            &PrintSettingsWindow::showFullPagePreview);
    namedAfter(m_fitMode, QStringLiteral("照片打印方式"));
    namedAfter(m_rows, QStringLiteral("每页行数"));
    namedAfter(m_rowSlider, QStringLiteral("每页行数"));
    namedAfter(m_columns, QStringLiteral("每页列数"));
    namedAfter(m_columnSlider, QStringLiteral("每页列数"));
    namedAfter(m_rowSpacing, QStringLiteral("图片行间距（0.1毫米）"));
    namedAfter(m_columnSpacing, QStringLiteral("图片列间距（0.1毫米）"));
    namedAfter(m_captionAlign, QStringLiteral("说明文本对齐方式"));

    // Four slider steps make one row or column.
    m_rows->installEventFilter(this);
    m_columns->installEventFilter(this);
    // The division drops the remainder: positions 20 to 23 all write 5, and 24 writes 6. The
    // slider got its starting value before this connection, so the initial count in the box isn't
    // overwritten. Nothing here moves the slider when the box is typed in.
    connect(m_rowSlider, &QSlider::valueChanged, this,
            [this](int position) { m_rows->setText(QString::number(position / 4)); });
    connect(m_columnSlider, &QSlider::valueChanged, this,
            [this](int position) { m_columns->setText(QString::number(position / 4)); });
}

// Builds the four size boxes of a single card and hands them to the card editor. They are made
// with edit and not settingBox, so they aren't fields; the editor must already exist when this
// runs.
void PrintSettingsWindow::buildCardGroup()
{
    auto *group = place(new GroupFrame(QString(), this), u"分组框1", 757, 16, 83, 184);
    const struct {
        const char16_t *label;
        const char16_t *name;
    } boxes[] = {{u"图片宽：", u"编辑框_图片宽"},
                 {u"图片高：", u"编辑框_图片高"},
                 {u"文字区宽：", u"编辑框_文字区宽"},
                 {u"文字区高：", u"编辑框_文字区高"}};
    QLineEdit *edits[4];
    for (int k = 0; k < 4; ++k) {
        auto *label = new QLabel(QString::fromUtf16(boxes[k].label), group);
        // Each label and box pair stands 42 pixels below the one before: for k = 2 the label is at
        // 96 and its box at 113.
        label->setGeometry(8, 12 + k * 42, 70, 16);
        edits[k] = edit(group, boxes[k].name, u"", 8, 29 + k * 42, 66, 20);
        namedAfter(edits[k], label->text().chopped(1), label); // the label without its colon
    }
    // The order is picture width, picture height, text width, text height, as in the table above.
    // All four have the same type, so a swap would compile without complaint.
    m_card->setSizeBoxes(edits[0], edits[1], edits[2], edits[3]);
}

// Builds the orientation, the output choices, the printer list and the buttons that preview,
// confirm or cancel.
void PrintSettingsWindow::buildPrintGroup()
{
    auto *group = place(new GroupFrame(QString(), this), u"分组框_打印设置", 582, 216, 258, 176);
    m_portrait = place(new QRadioButton(QStringLiteral("纵向打印↑"), group), u"单选框_纵向打印", 5, 17, 88,
                       16);
    m_landscape = place(new QRadioButton(QStringLiteral("横向打印→"), group), u"单选框_横向打印", 85, 16, 80,
                        16);
    // One of the two buttons is checked from the start. windowValues looks at this one alone and
    // takes its being unchecked as landscape.
    m_portrait->setChecked(true);
    // A check box isn't a field of the table, so windowValues reads it separately as 1 or 0.
    m_toImageFiles = place(new QCheckBox(QStringLiteral("打印成图片"), group), u"选择框_打印到图片文件", 7,
                           41, 83, 16);
    // The copies and the image format start at their initial values at every opening.
    m_imageFormat = settingList(group, u"组合框_图片格式", ImageFormats::labels(),
                                &PrintSettings::imageFormat, 93, 38, 72, 20, true);
    m_optimisation = settingList(group, u"组合框_图片优化比率",
                                 {QStringLiteral("图片不优化"), QStringLiteral("优化到50K"),
                                  QStringLiteral("优化到100K"), QStringLiteral("优化到150K"),
                                  QStringLiteral("优化到200K"), QStringLiteral("优化到250K")},
                                 &PrintSettings::optimisation, 167, 36, 80, 20);
    // This button lays out the default card, while the next one shows the card preview. Both
    // collect the window's input at the click, so they see what the controls hold then.
    connect(button(group, u"按钮_默认单个预览", u"默认单张预览", 31, 67, 86, 20), &QPushButton::clicked, this,
            [this] { m_card->layOutDefaultCard(cardPreviewInput()); });
    connect(button(group, u"按钮_单个预览", u"单张预览", 149, 67, 58, 20), &QPushButton::clicked, this,
            [this] { m_card->showCardPreview(cardPreviewInput()); });
    // Left empty here. windowValues takes the current text as the printer's name, so the items
    // must be the plain names.
    m_printers = place(new QComboBox(group), u"组合框_打印机列表", 8, 110, 150, 20);
    auto *copies = place(new QLabel(QStringLiteral("打印     份"), group), u"标签_打印份数", 174, 114, 80,
                         16);
    // The last argument makes fillFromRecord pass this box by unless the settings are a job
    // file's. The box lies in the gap of the label made just before it.
    m_copies = settingBox(group, u"编辑框_打印份数", &PrintSettings::copies, 198, 113, 24, 16, true);
    namedAfter(m_copies, QStringLiteral("打印份数"), copies);
    namedAfter(m_imageFormat, QStringLiteral("图片格式"));
    namedAfter(m_optimisation, QStringLiteral("图片优化比率"));
    namedAfter(m_printers, QStringLiteral("打印机"));
    connect(button(group, u"按钮_打印预览", u"整页预览", 13, 142, 60, 24), &QPushButton::clicked, this,
            &PrintSettingsWindow::showFullPagePreview);
    connect(button(group, u"按钮_确定", u"准备打印", 87, 142, 60, 24), &QPushButton::clicked, this,
            &PrintSettingsWindow::confirm);
    connect(button(group, u"按钮_取消", u"取消打印", 162, 142, 60, 24), &QPushButton::clicked, this,
            &PrintSettingsWindow::cancel);
}

// Builds the photo size group under the page preview, beside the fit group whose rows and columns
// a photo size takes over.
void PrintSettingsWindow::buildPhotoSizeGroup()
{
    auto *group = place(new GroupFrame(QStringLiteral("照片尺寸"), this), u"分组框_照片尺寸", 325, 366, 253,
                        58);
    // Made without registering a field, because the choice isn't stored: showTypedSize works it
    // out from the width and height boxes, which are registered.
    m_photoSize = dropDown(group, u"组合框_照片尺寸", PhotoSizeChooser::listItems(), 0, 6, 13, 104, 20);
    m_photoWidth = settingBox(group, u"编辑框_照片宽", &PrintSettings::photoWidth, 114, 13, 40, 20);
    place(new QLabel(QStringLiteral("×"), group), u"标签_照片尺寸乘", 157, 15, 10, 16);
    m_photoHeight = settingBox(group, u"编辑框_照片高", &PrintSettings::photoHeight, 168, 13, 40, 20);
    place(new QLabel(QStringLiteral("毫米"), group), u"标签_照片尺寸毫米", 212, 15, 30, 16);
    m_cutMarks = place(new QCheckBox(QStringLiteral("裁切线"), group), u"选择框_裁切线", 6, 37, 64, 16);
    auto *copiesEach = place(new QLabel(QStringLiteral("每张打印份数："), group), u"标签_每张打印份数", 84,
                             37, 90, 16);
    m_copiesEach = settingBox(group, u"编辑框_每张打印份数", &PrintSettings::copiesEach, 172, 35, 30, 18);
    namedAfter(m_photoSize, QStringLiteral("照片尺寸"));
    namedAfter(m_photoWidth, QStringLiteral("照片宽（毫米）"));
    namedAfter(m_photoHeight, QStringLiteral("照片高（毫米）"));
    namedAfter(m_copiesEach, QStringLiteral("每张打印份数"), copiesEach);
    m_copiesEach->setToolTip(
        QStringLiteral("清单有“份数”一栏时，按该栏打印；该栏空着或不是张数的行，按这里的份数打印。"));
    m_photoSize->setToolTip(QStringLiteral("选一个尺寸，照片就按这个尺寸印出，每页的行数和列数自动算出。"));
    m_cutMarks->setToolTip(QStringLiteral("在页边距和间距里印出卡片边上的裁切线。"));

    // The controls are matched to the chooser's struct by position, and several share a type, so
    // their order must follow the declaration. Their pointers are copied now, which is why the fit
    // group must be built already. The window is the parent and deletes the chooser.
    m_photoSizes = new PhotoSizeChooser(
        {m_photoSize, m_photoWidth, m_photoHeight, m_rows, m_columns, m_rowSlider, m_columnSlider}, *m_card,
        [this] { return cardPreviewInput(); }, m_prompter, this);
    // These are what a page's grid for the size depends on.
    for (QLineEdit *box : {m_paperWidth, m_paperHeight, m_marginTop, m_marginBottom, m_marginLeft,
                           m_marginRight, m_rowSpacing, m_columnSpacing})
        connect(box, &QLineEdit::textChanged, this, [this] { m_photoSizes->showGrid(); });
    // The two orientation buttons share a parent and exclude each other, so this one toggles on a
    // change in either direction and the landscape button needs no connection. Like the boxes
    // above, it has to exist before this group is built.
    connect(m_portrait, &QRadioButton::toggled, this, [this] { m_photoSizes->showGrid(); });
}
