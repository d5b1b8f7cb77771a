// SPDX-License-Identifier: GPL-3.0-or-later
// The progress dialog, the status window and the subfolder question.
#include "ui/TProgressForm.h"
#include "ui/TSelectOptionForm.h"
#include "ui/TWaitingForm.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Answers the subfolder question once it is open: the test never waits on a person.
void AnswerQuestion(const std::function<void(TSelectOptionForm &)> &answer)
{
    // The helper returns at once, and the zero timer fires only when an event loop next runs,
    // which here is the one inside the modal question. So it must be called before
    // AskIncludeSubdirs(), which returns only after an answer. The answer is copied into the
    // timer's lambda because the caller's temporary is gone by then. The timer fires once and
    // stops at the first visible question.
    QTimer::singleShot(0, [answer] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TSelectOptionForm *>(window); form && form->isVisible())
                return answer(*form);
    });
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table of rows for
// the slot of the same name. The class has no fields and no init(), so the tests share nothing and
// can run alone or in another order.
class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void progressStartsWithComposedTexts()
    {
        TProgressForm form(nullptr);
        QCOMPARE(form.size(), QSize(381, 130));
        QVERIFY(form.windowTitle().isEmpty());
        QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(form.windowFlags() & Qt::WindowSystemMenuHint));
        QCOMPARE(form.lbMsg->text(), QStringLiteral("请稍候......"));
        QCOMPARE(form.lbTotal->text(), QStringLiteral("0"));
        QCOMPARE(form.lbCurrent->text(), QStringLiteral("0"));
        QVERIFY(form.btnCancel->isHidden());
        QCOMPARE(form.btnCancel->geometry(), QRect(285, 87, 75, 25));
    }

    void progressKeepsTheMessageWhenTheNewOneIsBlank_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << QString() << QStringLiteral("正在改名");
        QTest::newRow("blanks") << QStringLiteral("   ") << QStringLiteral("正在改名");
        // U+001F is no space to QString::trimmed(), so a blank check built on that alone would
        // take this text for a message and show it.
        QTest::newRow("control characters") << QStringLiteral("\t\r\n \x1f") << QStringLiteral("正在改名");
        QTest::newRow("text between blanks, kept whole") << QStringLiteral("  复制  ") << QStringLiteral("  复制  ");
    }

    // The first report puts up a message at 1 of 10 and the second sends the row's text at 4 of
    // 10. A blank text leaves the old message standing, but the bar and both counts move on to 4
    // and 10 all the same.
    void progressKeepsTheMessageWhenTheNewOneIsBlank()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        TProgressForm form(nullptr);
        form.ShowProgress(QStringLiteral("正在改名"), 10, 1, nullptr);
        form.ShowProgress(message, 10, 4, nullptr);
        QCOMPARE(form.lbMsg->text(), shown);
        QCOMPARE(form.ProgressBar1->maximum(), 10);
        QCOMPARE(form.ProgressBar1->value(), 4);
        QCOMPARE(form.lbTotal->text(), QStringLiteral("10"));
        QCOMPARE(form.lbCurrent->text(), QStringLiteral("4"));
        QVERIFY(form.isVisible());
    }

    // Each report decides afresh whether there is a cancel button. The positions stay below the
    // total of 10, since a report of 10 would hide the dialog and the button would then count as
    // not visible.
    void progressCancelButtonShownExactlyWithACallback()
    {
        TProgressForm form(nullptr);
        form.ShowProgress(QStringLiteral("a"), 10, 1, nullptr);
        QVERIFY(form.btnCancel->isHidden());
        form.ShowProgress(QStringLiteral("a"), 10, 2, [] {});
        QVERIFY(form.btnCancel->isVisible());
        form.ShowProgress(QStringLiteral("a"), 10, 3, nullptr);
        QVERIFY(form.btnCancel->isHidden());

        // Esc presses the cancel button only while it is shown.
        QTest::keyClick(&form, Qt::Key_Escape);
        // A plain QDialog rejects itself on Esc and would be gone here; without a callback the
        // dialog has to stay up.
        QVERIFY(form.isVisible());
    }

    void progressHidesWhenPositionReachesTotal_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("5 of 5") << 5 << 5 << true;
        QTest::newRow("0 of 0") << 0 << 0 << true;
        QTest::newRow("4 of 5") << 5 << 4 << false;
        // Only an exact match hides the dialog: 7 of 5 leaves it open.
        QTest::newRow("past the total") << 5 << 7 << false;
    }

    void progressHidesWhenPositionReachesTotal()
    {
        QFETCH(int, total);
        QFETCH(int, position);
        QFETCH(bool, hidden);
        TProgressForm form(nullptr);
        form.ShowProgress(QStringLiteral("a"), total, position, nullptr);
        QCOMPARE(form.isHidden(), hidden);
        QCOMPARE(form.lbCurrent->text(), QString::number(position));
        // The label shows the position as reported, while the bar stops at its maximum: 7 of 5
        // gives the label "7" and the bar 5.
        QCOMPARE(form.ProgressBar1->value(), std::min(position, total));
    }

    void progressCancelHidesBeforeCallingBack()
    {
        TProgressForm form(nullptr);
        int calls = 0;
        // Starts as true, so that the check below passes only if the callback ran and found the
        // dialog already hidden.
        bool visibleDuringCallback = true;
        form.ShowProgress(QStringLiteral("a"), 10, 1, [&] {
            ++calls;
            visibleDuringCallback = form.isVisible();
        });
        QTest::keyClick(&form, Qt::Key_Escape);
        QCOMPARE(calls, 1);
        QVERIFY(!visibleDuringCallback);
        QVERIFY(form.isHidden());

        // The callback stays set for the next report, which shows the dialog again.
        form.ShowProgress(QString(), 10, 2, [&] { ++calls; });
        QVERIFY(form.isVisible());
        form.btnCancel->click();
        // The second report brought its own callback, which counts into the same variable: one
        // call from Esc and one from the click make 2.
        QCOMPARE(calls, 2);
    }

    void statusWindowWritesWithoutShowing()
    {
        TWaitingForm form(nullptr);
        QCOMPARE(form.size(), QSize(513, 129));
        QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(form.lblCaption->text(), QStringLiteral("正在获取文件夹文件列表，请稍候......"));
        QCOMPARE(form.lblContent->text(), QStringLiteral("找到符合文件数量："));
        // Unlike ShowProgress(), ShowStatus() only writes the texts; whoever wants the window on
        // screen calls show().
        form.ShowStatus(QStringLiteral("正在分析文件信息，请稍候..."), QStringLiteral("/a.jpg---->完成"), nullptr);
        QVERIFY(form.isHidden());
        QCOMPARE(form.lblContent->text(), QStringLiteral("/a.jpg---->完成"));
        // isHidden() asks about the button's own state. isVisible() would be false here whatever
        // that state is, because the window around the button is not shown.
        QVERIFY(!form.btnCancel->isHidden());
    }

    void statusWindowCancel_data()
    {
        QTest::addColumn<bool>("withCallback");
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("no callback ever set") << false << false;
        QTest::newRow("callback, button") << true << false;
        QTest::newRow("callback, Esc") << true << true;
    }

    // In the row without a callback ShowStatus() is never called, so the cancel button is pressed
    // on a window as constructed: it must still hide the window, and call nothing.
    void statusWindowCancel()
    {
        QFETCH(bool, withCallback);
        QFETCH(bool, byEscape);
        TWaitingForm form(nullptr);
        int calls = 0;
        bool visibleDuringCallback = true;
        if (withCallback)
            form.ShowStatus(QStringLiteral("a"), QStringLiteral("b"), [&] {
                ++calls;
                visibleDuringCallback = form.isVisible();
            });
        form.show();
        if (byEscape)
            QTest::keyClick(&form, Qt::Key_Escape);
        else
            form.btnCancel->click();
        QVERIFY(form.isHidden());
        QCOMPARE(calls, withCallback ? 1 : 0);
        // Without a callback the flag keeps its initial true, so it can be checked only where a
        // callback ran.
        if (withCallback)
            QVERIFY(!visibleDuringCallback);
    }

    // The title bar has no minimise or maximise button, and a close button exactly where there
    // is something to cancel; closing then is the cancel button's press.
    void titleBarCloseIsTheCancelButton_data()
    {
        QTest::addColumn<bool>("status");
        QTest::addColumn<bool>("withCallback");
        QTest::newRow("progress with nothing to cancel") << false << false;
        QTest::newRow("progress of a run") << false << true;
        QTest::newRow("status window") << true << true;
    }

    void titleBarCloseIsTheCancelButton()
    {
        QFETCH(bool, status);
        QFETCH(bool, withCallback);
        int calls = 0;
        // An empty callback stands for nothing to cancel.
        const TCancelCallback cancel = withCallback ? TCancelCallback([&] { ++calls; }) : TCancelCallback();
        std::unique_ptr<QDialog> form;
        if (status) {
            auto waiting = std::make_unique<TWaitingForm>(nullptr);
            waiting->ShowStatus(QStringLiteral("a"), QStringLiteral("b"), cancel);
            waiting->show();
            form = std::move(waiting);
        } else {
            auto progress = std::make_unique<TProgressForm>(nullptr);
            progress->ShowProgress(QStringLiteral("a"), 10, 1, cancel);
            // No show() is needed in this branch: a report of 1 of 10 shows the progress dialog by
            // itself.
            form = std::move(progress);
        }
        QVERIFY(form->isVisible());
        const Qt::WindowFlags flags = form->windowFlags();
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        // The masked flags are turned into a bool because QCOMPARE needs both sides to be of one
        // type.
        QCOMPARE(bool(flags & Qt::WindowCloseButtonHint), withCallback);

        form->close();

        // With nothing to cancel, close() is refused and the dialog stays visible; otherwise it
        // hides and the callback runs once.
        QCOMPARE(form->isHidden(), withCallback);
        QCOMPARE(calls, withCallback ? 1 : 0);
    }

    void statusAnimationLoopsThroughItsFrames()
    {
        TWaitingForm form(nullptr);
        QCOMPARE(form.Animate1Frame(), 1);
        // From frame 1, 28 steps lead to frame 29, the last one; the next step wraps to 1.
        for (int i = 0; i < 28; ++i)
            form.Animate1Step();
        QCOMPARE(form.Animate1Frame(), 29);
        const QImage last = form.Animate1->pixmap().toImage();
        form.Animate1Step();
        QCOMPARE(form.Animate1Frame(), 1);
        // The counter could wrap while the picture stood still, so the images are compared as
        // well.
        QVERIFY(form.Animate1->pixmap().toImage() != last);
    }

    // The first question is answered with subfolders, the second with Return alone. The second
    // must open on "without" again, so the earlier choice is not carried over.
    void questionOpensFreshWithoutSubfoldersEachTime()
    {
        bool firstOpenedWithout = false;
        AnswerQuestion([&](TSelectOptionForm &form) {
            firstOpenedWithout = form.RadioButton2->isChecked() && !form.RadioButton1->isChecked();
            form.RadioButton1->click();
            form.btnOK->click();
        });
        bool include = false;
        QCOMPARE(TSelectOptionForm::AskIncludeSubdirs(include), TSelectOptionForm::mrOk);
        QVERIFY(firstOpenedWithout);
        QVERIFY(include);

        bool secondOpenedWithout = false;
        AnswerQuestion([&](TSelectOptionForm &form) {
            secondOpenedWithout = form.RadioButton2->isChecked();
            QTest::keyClick(&form, Qt::Key_Return);
        });
        QCOMPARE(TSelectOptionForm::AskIncludeSubdirs(include), TSelectOptionForm::mrOk);
        QVERIFY(secondOpenedWithout);
        // It was still true from the first question, so false proves that the second one wrote its
        // own answer.
        QVERIFY(!include);
    }

    // Enter on the option the keyboard is on answers with it, whatever the platform theme
    // lets Enter do to a button.
    void enterOnAnOptionAnswersTheQuestion()
    {
        // Space selects the focused option and Enter then accepts the dialog. The keys go to the
        // option itself, not to the form, because the option's own handling of Enter is under
        // test.
        AnswerQuestion([&](TSelectOptionForm &form) {
            form.RadioButton1->setFocus();
            QTest::keyClick(form.RadioButton1, Qt::Key_Space);
            QTest::keyClick(form.RadioButton1, Qt::Key_Enter);
        });
        bool include = false;
        QCOMPARE(TSelectOptionForm::AskIncludeSubdirs(include), TSelectOptionForm::mrOk);
        QVERIFY(include);
    }

    void questionCancelledByEscOrCloseBoxReportsTheSelection_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<bool>("pickSubdirs");
        QTest::newRow("close box, 包含 picked") << true << true;
        QTest::newRow("close box, untouched") << true << false;
        QTest::newRow("Esc, 包含 picked") << false << true;
        QTest::newRow("取消 button") << false << false;
    }

    void questionCancelledByEscOrCloseBoxReportsTheSelection()
    {
        QFETCH(bool, closeBox);
        QFETCH(bool, pickSubdirs);
        AnswerQuestion([&](TSelectOptionForm &form) {
            if (pickSubdirs)
                form.RadioButton1->click();
            // Two flags cover four ways out: the close box comes first, then Esc where subfolders
            // were picked, and the cancel button for what remains.
            if (closeBox)
                form.close();
            else if (pickSubdirs)
                QTest::keyClick(&form, Qt::Key_Escape);
            else
                form.btnCancel->click();
        });
        // Starts as the opposite of the expected value, so a cancelled question that left it alone
        // would fail. With subfolders picked it goes in as false and must come back true, although
        // the result is mrCancel.
        bool include = !pickSubdirs;
        QCOMPARE(TSelectOptionForm::AskIncludeSubdirs(include), TSelectOptionForm::mrCancel);
        QCOMPARE(include, pickSubdirs);
    }

    void questionIsComposedAsAskedFor()
    {
        TSelectOptionForm form(nullptr);
        QCOMPARE(form.windowTitle(), QStringLiteral("添加文件选项"));
        QCOMPARE(form.size(), QSize(322, 97));
        // The default button is what a bare Return presses, as the second question in
        // questionOpensFreshWithoutSubfoldersEachTime() relies on.
        QVERIFY(form.btnOK->isDefault());
        QCOMPARE(form.btnOK->geometry(), QRect(160, 64, 75, 25));
        QCOMPARE(form.btnCancel->geometry(), QRect(240, 64, 75, 25));
    }
};

// Supplies main() with the QApplication that widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(DialogsTest)
#include "Dialogs_test.moc"
