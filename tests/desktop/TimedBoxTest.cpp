#include "common/TestRegistry.h"

#include "desktop/TimedBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs `act` on the message box once it is shown.
void whenBoxShows(std::function<void(QMessageBox *)> act)
{
    QTimer::singleShot(50, [act] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        act(box);
    });
}

} // namespace

class TimedBoxTest : public QObject {
    Q_OBJECT
private slots:
    void runsOutOfTime()
    {
        QString caption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        whenBoxShows([&](QMessageBox *box) {
            caption = box->windowTitle();
            icon = box->icon();
            buttons = int(box->buttons().size());
        });
        const int result = showTimedBox(QStringLiteral("提示2秒后默认继续工作。"),
                                         QStringLiteral("将要进行新的打印作业，要继续吗？"), 300,
                                         BoxStyle::OkCancel | BoxStyle::IconQuestion);
        QCOMPARE(result, TimedBoxResult::TimedOut);
        QCOMPARE(caption, QStringLiteral("提示2秒后默认继续工作。"));
        QCOMPARE(icon, QMessageBox::Question);
        QCOMPARE(buttons, 2);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void answeredBeforeTheTime_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("pressed"); // QMessageBox::StandardButton, or 0 for Escape
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << 33 << int(QMessageBox::Ok) << 1;
        QTest::newRow("Cancel") << 33 << int(QMessageBox::Cancel) << 2;
        QTest::newRow("Escape means Cancel") << 33 << 0 << 2;
        QTest::newRow("Escape on a notice means OK") << 64 << 0 << 1;
        QTest::newRow("Yes") << 4 << int(QMessageBox::Yes) << 6;
        QTest::newRow("No") << 4 << int(QMessageBox::No) << 7;
    }
    void answeredBeforeTheTime()
    {
        QFETCH(int, style);
        QFETCH(int, pressed);
        QFETCH(int, result);
        whenBoxShows([pressed](QMessageBox *box) {
            if (pressed)
                box->button(QMessageBox::StandardButton(pressed))->click();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        QCOMPARE(showTimedBox(QStringLiteral("标题"), QStringLiteral("内容"), 10000, style), result);
    }

    void plainStyleIsOneOkButton()
    {
        QString okText;
        QMessageBox::Icon icon = QMessageBox::Warning;
        whenBoxShows([&](QMessageBox *box) {
            okText = box->button(QMessageBox::Ok)->text();
            icon = box->icon();
            QCOMPARE(box->buttons().size(), 1);
            box->button(QMessageBox::Ok)->click();
        });
        QCOMPARE(showTimedBox(QStringLiteral("a"), QStringLiteral("b"), 10000), 1);
        QCOMPARE(okText, QStringLiteral("确定"));
        QCOMPARE(icon, QMessageBox::NoIcon);
    }
};

QUILLMERE_TEST(TimedBoxTest)
#include "TimedBoxTest.moc"
