#include "common/TestRegistry.h"
#include "desktop/adapters/DialogPrompter.h"
#include "desktop/adapters/FontDialogChooser.h"
#include "desktop/adapters/QtTranslations.h"
#include "readers/workbook/Workbook.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>

#include <algorithm>
#include <functional>

namespace {

// Once the modal dialog of type D is open, hands it to `answer`; the dialog must be closed there.
template <typename D>
void whenOpen(std::function<void(D *)> answer)
{
    QTimer::singleShot(0, [answer] {
        if (auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget()))
            answer(dialog);
    });
}

QPushButton *acceptButton(QDialog *dialog)
{
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    for (QAbstractButton *button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return qobject_cast<QPushButton *>(button);
    return nullptr;
}

// What a dialog says: its labels and its buttons' texts.
QStringList textsOf(QDialog *dialog)
{
    QStringList texts;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        texts << label->text();
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
        texts << button->text();
    return texts;
}

bool isChinese(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

// Makes `documents` the user's documents folder (through the XDG settings of a configuration
// folder of the test's own) and starts the program in `startedIn`, both restored when it goes.
struct DocumentsFolder {
    DocumentsFolder(const QString &config, const QString &documents, const QString &startedIn)
        : configHome(qgetenv("XDG_CONFIG_HOME"))
        , before(QDir::currentPath())
    {
        QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
        set = dirs.open(QIODevice::WriteOnly)
            && dirs.write(QStringLiteral("XDG_DOCUMENTS_DIR=\"%1\"\n").arg(documents).toUtf8()) > 0;
        dirs.close();
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        QDir::setCurrent(startedIn);
    }
    ~DocumentsFolder()
    {
        QDir::setCurrent(before);
        if (configHome.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configHome);
    }
    DocumentsFolder(const DocumentsFolder &) = delete;
    DocumentsFolder &operator=(const DocumentsFolder &) = delete;

    const QByteArray configHome;
    const QString before;
    bool set = false;
};

} // namespace

// The standard dialogs as the program opens them: the real font dialog and folder chooser,
// answered through a timer once they are open.
class StandardDialogsTest : public QObject {
    Q_OBJECT
private slots:
    // The dialog lists installed families, not the Chinese face names: it opens on the family
    // that prints the face, and OK without a change gives back the name it was handed.
    void fontDialogOpensOnThePrintedFace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("printed");
        QTest::newRow("宋体") << QStringLiteral("宋体") << QStringLiteral("Noto Serif CJK SC");
        QTest::newRow("楷体") << QStringLiteral("楷体") << QStringLiteral("AR PL UKai CN");
        QTest::newRow("黑体") << QStringLiteral("黑体") << QStringLiteral("Noto Sans CJK SC");
        QTest::newRow("a family") << QStringLiteral("AR PL UKai CN") << QStringLiteral("AR PL UKai CN");
        QTest::newRow("no name: 宋体") << QString() << QStringLiteral("Noto Serif CJK SC");
    }
    void fontDialogOpensOnThePrintedFace()
    {
        QFETCH(QString, name);
        QFETCH(QString, printed);
        QString shown;
        int shownSize = 0;
        whenOpen<QFontDialog>([&](QFontDialog *dialog) {
            shown = dialog->currentFont().family();
            shownSize = dialog->currentFont().pointSize();
            QTest::mouseClick(acceptButton(dialog), Qt::LeftButton);
        });
        FontDialogChooser chooser;
        FontSpec current;
        current.name = name;
        current.size = 11;
        const std::optional<FontSpec> chosen = chooser.chooseFont(current);
        QCOMPARE(shown, printed);
        QCOMPARE(shownSize, 11);
        QVERIFY(chosen);
        QCOMPARE(chosen->name, name);
        QCOMPARE(chosen->size, 11);
        QCOMPARE(QList<int>({chosen->bold, chosen->italic, chosen->strikeOut, chosen->underline}),
                 QList<int>({0, 0, 0, 0}));
    }

    // A font chosen bold, italic, underlined and struck out before (in a family that has no bold
    // style of its own): OK without a change keeps every flag as it was.
    void fontDialogKeepsTheStyle()
    {
        bool shownAsBefore = false;
        whenOpen<QFontDialog>([&](QFontDialog *dialog) {
            const QFont shown = dialog->currentFont();
            shownAsBefore = shown.underline() && shown.strikeOut();
            QTest::mouseClick(acceptButton(dialog), Qt::LeftButton);
        });
        FontSpec current;
        current.name = QStringLiteral("楷体");
        current.size = 12;
        current.bold = current.italic = current.underline = current.strikeOut = 1;
        const std::optional<FontSpec> chosen = FontDialogChooser().chooseFont(current);
        QVERIFY(shownAsBefore);
        QVERIFY(chosen);
        QCOMPARE(*chosen, current);
    }

    // Another face chosen in the dialog is taken as the dialog names it; Cancel gives nothing.
    void fontDialogChoiceAndCancel()
    {
        whenOpen<QFontDialog>([](QFontDialog *dialog) {
            QFont font(QStringLiteral("AR PL UKai CN"), 14);
            font.setUnderline(true);
            dialog->setCurrentFont(font);
            QTest::mouseClick(acceptButton(dialog), Qt::LeftButton);
        });
        FontDialogChooser chooser;
        const std::optional<FontSpec> chosen = chooser.chooseFont(FontSpec{});
        QVERIFY(chosen);
        QCOMPARE(chosen->name, QStringLiteral("AR PL UKai CN"));
        QCOMPARE(chosen->size, 14);
        QCOMPARE(chosen->underline, 1);

        whenOpen<QFontDialog>([](QFontDialog *dialog) { dialog->reject(); });
        QVERIFY(!chooser.chooseFont(FontSpec{}));
    }

    // With Qt's own translations installed, as the program does at start-up, the font dialog and
    // the folder chooser speak Chinese: every label and button that says something.
    void standardDialogsSpeakChinese()
    {
        QTranslator *translator = installQtTranslations(*QCoreApplication::instance());
        QVERIFY(translator);
        const auto uninstall = qScopeGuard([translator] { delete translator; });
        QStringList fontTexts;
        whenOpen<QFontDialog>([&](QFontDialog *dialog) {
            fontTexts = textsOf(dialog);
            dialog->reject();
        });
        FontDialogChooser().chooseFont(FontSpec{});
        QStringList folderTexts;
        whenOpen<QFileDialog>([&](QFileDialog *dialog) {
            folderTexts = textsOf(dialog);
            dialog->reject();
        });
        DialogPrompter().chooseFolder(QStringLiteral("请选择要保存的文件夹"));

        for (const QStringList &texts : {fontTexts, folderTexts}) {
            QVERIFY(texts.size() > 3);
            for (const QString &text : texts)
                if (text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}"))))
                    QVERIFY2(isChinese(text), qPrintable(text));
        }
    }

    // The folder chooser opens in the user's documents folder, then in the folder chosen last;
    // never in the folder the program was started from.
    void folderChooserOpensInDocumentsThenTheLastChoice()
    {
        QTemporaryDir dir;
        const QString documents = dir.filePath(QStringLiteral("文档"));
        const QString elsewhere = dir.filePath(QStringLiteral("别处"));
        const QString chosenFolder = dir.filePath(QStringLiteral("照片/输出"));
        for (const QString &folder : {documents, elsewhere, chosenFolder})
            QVERIFY(QDir().mkpath(folder));
        const DocumentsFolder home(dir.path(), documents, elsewhere);
        QVERIFY(home.set);

        DialogPrompter prompter;
        QStringList openedIn;
        QString title;
        whenOpen<QFileDialog>([&](QFileDialog *dialog) {
            openedIn << dialog->directory().absolutePath();
            title = dialog->windowTitle();
            dialog->setDirectory(chosenFolder); // the user walks there and takes it
            QTest::mouseClick(acceptButton(dialog), Qt::LeftButton);
        });
        QCOMPARE(prompter.chooseFolder(QStringLiteral("请选择要保存的文件夹")), chosenFolder);
        QCOMPARE(title, QStringLiteral("请选择要保存的文件夹"));

        whenOpen<QFileDialog>([&](QFileDialog *dialog) {
            openedIn << dialog->directory().absolutePath();
            dialog->reject();
        });
        QCOMPARE(prompter.chooseFolder(QStringLiteral("x")), QString());
        QCOMPARE(openedIn, (QStringList{documents, chosenFolder}));
    }

    // The file chooser of "打开表格文件…" opens in the documents folder as the folder chooser does,
    // never in the folder the program was started from, then in the folder of the file opened
    // last; its filter is shown once, and its list says in Chinese what each file is and when it
    // changed ("Folder" and English dates, before).
    void fileChooserOpensInDocumentsInChinese()
    {
        QTranslator *translator = installQtTranslations(*QCoreApplication::instance());
        QVERIFY(translator);
        const auto uninstall = qScopeGuard([translator] { delete translator; });
        QTemporaryDir dir;
        const QString documents = dir.filePath(QStringLiteral("文档"));
        const QString elsewhere = dir.filePath(QStringLiteral("别处"));
        for (const QString &folder : {documents + QStringLiteral("/一班"), elsewhere})
            QVERIFY(QDir().mkpath(folder));
        const QString book = documents + QStringLiteral("/名单.xlsx");
        QFile file(book);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const DocumentsFolder home(dir.path(), documents, elsewhere);
        QVERIFY(home.set);

        DialogPrompter prompter;
        QStringList openedIn;
        QStringList filters;
        QStringList listed; // what the list says of each entry: name, kind, day
        whenOpen<QFileDialog>([&](QFileDialog *dialog) {
            openedIn << dialog->directory().absolutePath();
            for (QComboBox *box : dialog->findChildren<QComboBox *>(QStringLiteral("fileTypeCombo")))
                for (int i = 0; i < box->count(); ++i)
                    filters << box->itemText(i);
            auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            QAbstractItemModel *model = view ? view->model() : nullptr;
            QTRY_VERIFY(model && model->rowCount(view->rootIndex()) == 2);
            for (int column = 0; column < model->columnCount(view->rootIndex()); ++column)
                listed << model->headerData(column, Qt::Horizontal).toString();
            for (int row = 0; row < 2; ++row)
                for (int column : {0, 2, 3})
                    listed << model->index(row, column, view->rootIndex()).data().toString();
            // The user types the name, as into any file chooser, and takes it.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            name->setText(QFileInfo(book).fileName());
            QTest::mouseClick(acceptButton(dialog), Qt::LeftButton);
        });
        QCOMPARE(prompter.chooseFileToOpen(QStringLiteral("打开表格文件"), Workbook::fileFilter()), book);
        QCOMPARE(filters, QStringList{QStringLiteral("表格文件（*.xlsx *.xlsm *.ods *.xls *.csv *.tsv）")});
        QCOMPARE(listed.size(), 4 + 6);
        QCOMPARE(listed.mid(4, 2), (QStringList{QStringLiteral("一班"), QStringLiteral("文件夹")}));
        QCOMPARE(listed.mid(7, 2), (QStringList{QStringLiteral("名单.xlsx"), QStringLiteral("XLSX 文件")}));
        for (const QString &text : listed)
            QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}"))) || text.contains(u'.')
                         || isChinese(text),
                     qPrintable(text));

        whenOpen<QFileDialog>([&](QFileDialog *dialog) {
            openedIn << dialog->directory().absolutePath();
            dialog->reject();
        });
        QCOMPARE(prompter.chooseFileToOpen(QStringLiteral("x"), QStringLiteral("文本文件（*.txt） (*.txt)")),
                 QString());
        QString named;
        whenOpen<QFileDialog>([&](QFileDialog *dialog) {
            named = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            dialog->reject();
        });
        prompter.chooseFileToSave(QStringLiteral("保存作业"), QStringLiteral("作业文件（*.qmjob） (*.qmjob)"),
                                  QStringLiteral("qmjob"), book);
        QCOMPARE(named, QStringLiteral("名单.xlsx")); // a save chooser opened on a file names it
        QCOMPARE(openedIn, (QStringList{documents, documents}));
    }
};

QUILLMERE_TEST(StandardDialogsTest)
#include "StandardDialogsTest.moc"
