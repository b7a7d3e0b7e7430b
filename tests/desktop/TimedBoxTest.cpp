/*
 * Checks what a timed message box shows and returns when its time runs out, a button is clicked or
 * Escape is pressed. showTimedBox returns only once the box is done, so each test first sets a
 * timer through whenBoxShows, and that timer reads or answers the box while the call waits.
 * Results and the flag are compared after the call.
 */
#include "desktop/widgets/TimedBox.h"

#include "common/TestRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Runs `act` on the message box once it is shown. The flag it returns tells the test whether
// there was a box to act on: a QVERIFY in the timer's function would only leave that function.
std::shared_ptr<bool> whenBoxShows(std::function<void(QMessageBox *)> act)
{
    auto acted = std::make_shared<bool>(false);
    // Set this before calling showTimedBox, with a limit there longer than these 50 ms: at 300 the
    // box is still open when it is read. The lambda holds its own shared pointer, so the flag
    // lives as long as either side needs it.
    QTimer::singleShot(50, [act, acted] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        *acted = true;
        act(box);
    });
    return acted;
}

} // namespace

class TimedBoxTest : public QObject {
    Q_OBJECT
private slots:
    void runsOutOfTime()
    {
        QString caption;
        // Starts on a value other than the expected one, so the comparison passes only if the
        // timer's function has read the box.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        const auto shown = whenBoxShows([&](QMessageBox *box) {
            caption = box->windowTitle();
            icon = box->icon();
            buttons = int(box->buttons().size());
        });
        const int result = showTimedBox(QStringLiteral("提示2秒后默认继续工作。"),
                                        QStringLiteral("将要进行新的打印作业，要继续吗？"), 300,
                                        BoxStyle::OkCancel | BoxStyle::IconQuestion);
        QCOMPARE(result, TimedBoxResult::TimedOut);
        QVERIFY(*shown);
        QCOMPARE(caption, QStringLiteral("提示2秒后默认继续工作。"));
        QCOMPARE(icon, QMessageBox::Question);
        QCOMPARE(buttons, 2);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void answeredBeforeTheTime_data()
    {
        QTest::addColumn<int>("style");
        // A row may name only a button that its style puts on the box, since button() returns null
        // for others.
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
        const auto shown = whenBoxShows([pressed](QMessageBox *box) {
            if (pressed)
                box->button(QMessageBox::StandardButton(pressed))->click();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        // The 10-second limit is far beyond the 50 ms of the timer, so the result comes from the
        // click or key, not from the time.
        QCOMPARE(showTimedBox(QStringLiteral("标题"), QStringLiteral("内容"), 10000, style), result);
        QVERIFY(*shown);
    }

    void plainStyleIsOneOkButton()
    {
        QString okText;
        // Warning here because NoIcon is the expected answer.
        QMessageBox::Icon icon = QMessageBox::Warning;
        qsizetype buttons = 0;
        const auto shown = whenBoxShows([&](QMessageBox *box) {
            okText = box->button(QMessageBox::Ok)->text();
            icon = box->icon();
            buttons = box->buttons().size();
            box->button(QMessageBox::Ok)->click();
        });
        QCOMPARE(showTimedBox(QStringLiteral("a"), QStringLiteral("b"), 10000), 1);
        QVERIFY(*shown);
        QCOMPARE(buttons, 1);
        QCOMPARE(okText, QStringLiteral("确定"));
        QCOMPARE(icon, QMessageBox::NoIcon);
    }
};

QUILLMERE_TEST(TimedBoxTest)
#include "TimedBoxTest.moc"
