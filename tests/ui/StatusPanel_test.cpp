// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar's panels: a text wider than its panel is cut at a character with "…", the
// whole of it in the tooltip, and shown whole again once the panel has room.
#include "ui/TStatusPanel.h"

#include <QFontMetrics>
#include <QtTest>

class StatusPanelTest : public QObject {
    Q_OBJECT

private slots:
    void longTextIsElidedAtACharacterAndShownWholeWhenThereIsRoom()
    {
        const QString path =
            QStringLiteral("/照片/一个很长很长的文件夹名称用来测试状态栏/再来一层很长的子文件夹名称/IMG_0001.JPG");
        TStatusPanel panel;
        panel.setFixedWidth(320);
        panel.SetFullText(path);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        const QString shown = panel.text();
        QCOMPARE(panel.FullText(), path);
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY(panel.fontMetrics().horizontalAdvance(shown) <= panel.contentsRect().width());
        // What is shown is whole characters of the text: its start and its end.
        const QStringList parts = shown.split(QChar(0x2026));
        QCOMPARE(parts.size(), 2);
        QVERIFY(path.startsWith(parts[0]));
        QVERIFY(path.endsWith(parts[1]));
        QVERIFY(parts[1].endsWith(QStringLiteral("IMG_0001.JPG")));
        QCOMPARE(panel.toolTip(), path);

        panel.setFixedWidth(panel.fontMetrics().horizontalAdvance(path) + 40);
        QTRY_COMPARE(panel.text(), path);
        QCOMPARE(panel.toolTip(), QString());

        // A taller font: the panel asks for the room of its line.
        QFont large = panel.font();
        large.setPointSize(large.pointSize() * 2);
        panel.setFont(large);
        QVERIFY(panel.LineHeight() >= QFontMetrics(large).height());
    }
};

QTEST_MAIN(StatusPanelTest)
#include "StatusPanel_test.moc"
