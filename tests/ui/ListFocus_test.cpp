// SPDX-License-Identifier: GPL-3.0-or-later
// The window's selection and focus rules on a small window of their own, laid out as the
// window's tab order runs: two commands, a list, and last the harmless-looking "关闭". A lock
// that disables the control with the keyboard hands it to the list, never on to "关闭", and
// gives it back after; the row after removed rows takes their place.
#include "ui/TListFocus.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <vector>

class ListFocusTest : public QObject {
    Q_OBJECT

private:
    struct TWindow {
        QWidget Window;
        QPushButton *Add = new QPushButton(QStringLiteral("添加目录"), &Window);
        QPushButton *Run = new QPushButton(QStringLiteral("开始"), &Window);
        QPushButton *Close = new QPushButton(QStringLiteral("关闭"), &Window);
        QListWidget *List = new QListWidget(&Window);
        TListFocus Focus{Window, *List};

        TWindow()
        {
            auto *column = new QVBoxLayout(&Window);
            for (QWidget *control : std::vector<QWidget *>{Add, Run, Close, List})
                column->addWidget(control);
            // The tab order of the window: the commands, "关闭", then the list.
            QWidget::setTabOrder(Add, Run);
            QWidget::setTabOrder(Run, Close);
            QWidget::setTabOrder(Close, List);
            List->addItems({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
        }

        void Lock(bool locked) const
        {
            Focus.ChangeEnabling([this, locked] {
                Add->setEnabled(!locked);
                Run->setEnabled(!locked);
            });
        }
    };

private slots:
    void aLockHandsTheKeyboardToTheListAndBackAfter()
    {
        TWindow w;
        w.Window.show();
        QVERIFY(QTest::qWaitForWindowActive(&w.Window));
        w.Add->setFocus();

        const QPointer<QWidget> focused = w.Focus.Remember();
        w.Lock(true);
        QVERIFY(w.List->hasFocus());
        QVERIFY(!w.Close->hasFocus());
        w.Lock(false);
        w.Focus.Restore(focused);

        QVERIFY(w.Add->hasFocus());
    }

    void aControlThatStaysOffLeavesTheKeyboardOnTheList()
    {
        TWindow w;
        w.Window.show();
        QVERIFY(QTest::qWaitForWindowActive(&w.Window));
        w.Run->setFocus();

        const QPointer<QWidget> focused = w.Focus.Remember();
        w.Lock(true);
        w.Add->setEnabled(true);
        w.Focus.Restore(focused);

        QVERIFY(w.List->hasFocus());
    }

    // The window's own focus widget is remembered, also while another window has the keyboard
    // (a message box after the lock).
    void theControlIsRememberedWhileAnotherWindowIsActive()
    {
        TWindow w;
        w.Window.show();
        QVERIFY(QTest::qWaitForWindowActive(&w.Window));
        w.Add->setFocus();
        QWidget box;
        box.show();
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));

        QCOMPARE(w.Focus.Remember().data(), w.Add);
        w.Lock(true);
        QCOMPARE(w.Window.focusWidget(), w.List);
    }

    void theRowAfterTheRemovedOnesTakesTheirPlace_data()
    {
        QTest::addColumn<std::vector<int>>("removed");
        QTest::addColumn<int>("rowsBefore");
        QTest::addColumn<int>("selected");

        QTest::newRow("one in the middle") << std::vector<int>{2} << 5 << 2;
        QTest::newRow("two apart") << std::vector<int>{1, 3} << 5 << 1;
        QTest::newRow("the first") << std::vector<int>{0} << 3 << 0;
        QTest::newRow("the last two") << std::vector<int>{3, 4} << 5 << 2;
        QTest::newRow("every row") << std::vector<int>{0, 1} << 2 << -1;
        QTest::newRow("none") << std::vector<int>{} << 2 << -1;
    }

    void theRowAfterTheRemovedOnesTakesTheirPlace()
    {
        QFETCH(std::vector<int>, removed);
        QFETCH(int, rowsBefore);
        QFETCH(int, selected);
        QCOMPARE(TListFocus::RowAfterRemoval(removed, rowsBefore), selected);
    }
};

QTEST_MAIN(ListFocusTest)
#include "ListFocus_test.moc"
