// SPDX-License-Identifier: GPL-3.0-or-later
// The window's focus rules on a small window of their own: the control the keyboard was on gets
// it back once a lock that disabled it ends.
#include "ui/TListFocus.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

class ListFocusTest : public QObject {
    Q_OBJECT

private slots:
    void theKeyboardReturnsToTheControlALockDisabled()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *option = new QLineEdit(&window);
        auto *next = new QLineEdit(&window);
        layout->addWidget(option);
        layout->addWidget(next);
        const TListFocus focus(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        option->setFocus();
        QVERIFY(option->hasFocus());

        const QPointer<QWidget> focused = focus.Remember();
        option->setEnabled(false);
        QVERIFY(next->hasFocus());
        option->setEnabled(true);
        focus.Restore(focused);

        QVERIFY(option->hasFocus());
    }
};

QTEST_MAIN(ListFocusTest)
#include "ListFocus_test.moc"
