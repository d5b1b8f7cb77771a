// SPDX-License-Identifier: GPL-3.0-or-later
// Painting once per frame: a widget changed once per file, with the events handled between two
// files as a run does, is drawn about once per frame, and its last state always.
#include "ui/TPaintPacer.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QtTest>

namespace {

// A label that counts its paints and remembers the text it last drew.
class TCountingLabel : public QLabel {
public:
    int Paints = 0;
    QString Drawn;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++Paints;
        Drawn = text();
        QLabel::paintEvent(event);
    }
};

} // namespace

class PaintPacerTest : public QObject {
    Q_OBJECT

private slots:
    void drawsASeriesOncePerFrameAndItsLastStateAlways()
    {
        TCountingLabel label;
        label.resize(200, 30);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        TPaintPacer pacer(&label);
        const int before = label.Paints;

        QElapsedTimer series;
        series.start();
        constexpr int Files = 2000;
        for (int i = 1; i <= Files; ++i) {
            pacer.Changed();
            label.setText(QString::number(i));
            QCoreApplication::processEvents();
        }
        const qint64 elapsed = series.elapsed();
        // A frame at the start, one per frame after, one more for the frame under way.
        QVERIFY2(label.Paints - before <= elapsed / TPaintPacer::FrameMs + 2,
                 qPrintable(QStringLiteral("%1 paints in %2 ms").arg(label.Paints - before).arg(elapsed)));

        // Nothing more changes: the held frame ends by itself and draws the last file.
        QTRY_COMPARE_WITH_TIMEOUT(label.Drawn, QString::number(Files), 5000);
        QVERIFY(label.updatesEnabled());
    }

    void flushLetsTheWidgetPaintAtOnce()
    {
        QLabel label;
        int fitted = 0;
        TPaintPacer pacer(&label, [&fitted] { ++fitted; });
        // A change within the frame of the one before is held; a busy machine may need a few
        // tries to make two changes within one frame.
        QTRY_VERIFY_WITH_TIMEOUT(!pacer.Changed(), 5000);
        QVERIFY(!label.updatesEnabled());
        pacer.Flush();
        QVERIFY(label.updatesEnabled());
        QCOMPARE(fitted, 1);
        pacer.Flush(); // nothing held: nothing to do
        QCOMPARE(fitted, 1);
    }
};

QTEST_MAIN(PaintPacerTest)
#include "PaintPacer_test.moc"
