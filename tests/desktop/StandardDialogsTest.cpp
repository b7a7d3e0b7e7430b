#include "common/TestRegistry.h"

#include "desktop/FontDialogChooser.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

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

} // namespace

// The standard dialogs as the program opens them, answered through a timer once they are open.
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
        const std::optional<FontSpec> chosen = chooser.chooseFont(name, 11);
        QCOMPARE(shown, printed);
        QCOMPARE(shownSize, 11);
        QVERIFY(chosen);
        QCOMPARE(chosen->name, name);
        QCOMPARE(chosen->size, 11);
        QCOMPARE(QList<int>({chosen->bold, chosen->italic, chosen->strikeOut, chosen->underline}),
                 QList<int>({0, 0, 0, 0}));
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
        const std::optional<FontSpec> chosen = chooser.chooseFont(QStringLiteral("宋体"), 9);
        QVERIFY(chosen);
        QCOMPARE(chosen->name, QStringLiteral("AR PL UKai CN"));
        QCOMPARE(chosen->size, 14);
        QCOMPARE(chosen->underline, 1);

        whenOpen<QFontDialog>([](QFontDialog *dialog) { dialog->reject(); });
        QVERIFY(!chooser.chooseFont(QStringLiteral("宋体"), 9));
    }
};

QUILLMERE_TEST(StandardDialogsTest)
#include "StandardDialogsTest.moc"
