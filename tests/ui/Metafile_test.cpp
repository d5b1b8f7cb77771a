// SPDX-License-Identifier: GPL-3.0-or-later
// The metafile renderer: both kinds drawn at the size their headers give, and damaged files
// reported as errors, never a crash.
#include "ui/TMetafile.h"
#include "ui/TPicture.h"

#include "TempFolder.h"

#include <QTest>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Little-endian byte builder for the fixtures.
struct TBytes {
    std::string Data;

    TBytes &U16(std::uint32_t value)
    {
        Data += static_cast<char>(value & 0xFF);
        Data += static_cast<char>((value >> 8) & 0xFF);
        return *this;
    }
    TBytes &U32(std::uint32_t value) { return U16(value & 0xFFFF).U16(value >> 16); }
    // A 16-bit record: its size in words, its function, its parameters.
    TBytes &Wmf(std::uint16_t function, std::initializer_list<std::uint16_t> words)
    {
        U32(static_cast<std::uint32_t>(3 + words.size())).U16(function);
        for (std::uint16_t word : words)
            U16(word);
        return *this;
    }
    // A 32-bit record: type, size in bytes, parameters.
    TBytes &Emf(std::uint32_t type, std::initializer_list<std::uint32_t> values)
    {
        U32(type).U32(static_cast<std::uint32_t>(8 + 4 * values.size()));
        for (std::uint32_t value : values)
            U32(value);
        return *this;
    }
};

TBytes WmfHeader(bool placeable, std::int16_t right, std::int16_t bottom)
{
    TBytes bytes;
    if (placeable) {
        bytes.U32(0x9AC6CDD7)
            .U16(0)
            .U16(0)
            .U16(0)
            .U16(static_cast<std::uint16_t>(right))
            .U16(static_cast<std::uint16_t>(bottom))
            .U16(96)
            .U32(0)
            .U16(0);
    }
    return bytes.U16(1).U16(9).U16(0x0300).U32(0).U16(2).U32(0).U16(0);
}

// 100 x 50 at 96 dpi: the left half filled red with no outline.
std::string RedLeftHalfWmf()
{
    TBytes bytes = WmfHeader(true, 100, 50);
    bytes
        .Wmf(0x02FC, {0, 0x00FF, 0x0000, 0}) // solid red brush -> slot 0
        .Wmf(0x012D, {0})
        .Wmf(0x02FA, {5, 0, 0, 0, 0}) // null pen -> slot 1
        .Wmf(0x012D, {1})
        .Wmf(0x041B, {50, 50, 0, 0}) // rectangle: bottom, right, top, left
        .Wmf(0x0000, {});
    return bytes.Data;
}

// Reference device 1000 x 1000 pixels on 100 x 100 mm: the frame of 10 x 5 mm is 100 x 50
// pixels. The right half is filled green through a 16-bit polygon.
std::string GreenRightHalfEmf()
{
    TBytes bytes;
    bytes.U32(1)
        .U32(88)
        .U32(0)
        .U32(0)
        .U32(99)
        .U32(49) // bounds
        .U32(0)
        .U32(0)
        .U32(1000)
        .U32(500) // frame, 0.01 mm
        .U32(0x464D4520)
        .U32(0x10000)
        .U32(0)
        .U32(0) // signature, version, bytes, records
        .U16(2)
        .U16(0)
        .U32(0)
        .U32(0)
        .U32(0) // handles, reserved, description, palette
        .U32(1000)
        .U32(1000)
        .U32(100)
        .U32(100); // device pixels, millimetres
    bytes
        .Emf(39, {1, 0, 0x0000FF00, 0}) // brush 1: solid green
        .Emf(37, {1})
        .Emf(37, {0x80000008}); // stock null pen
    bytes.U32(86)
        .U32(28 + 4 * 4)
        .U32(50)
        .U32(0)
        .U32(100)
        .U32(50)
        .U32(4)
        .U16(50)
        .U16(0)
        .U16(100)
        .U16(0)
        .U16(100)
        .U16(50)
        .U16(50)
        .U16(50);
    bytes.Emf(14, {0, 0, 20});
    return bytes.Data;
}

QColor At(const QImage &image, int x, int y)
{
    return QColor::fromRgba(image.pixel(x, y));
}

} // namespace

class TMetafileTest : public QObject {
    Q_OBJECT

private slots:
    void PlaceableWmfIsDrawnAtItsSize();
    void WmfWithoutPlaceableHeaderTakesItsWindow();
    void EmfIsDrawnInItsFrame();
    void PictureLoadsMetafilesByExtension();
    void DamagedFilesGiveErrors();
};

void TMetafileTest::PlaceableWmfIsDrawnAtItsSize()
{
    QImage image;
    QString error;
    QVERIFY2(RenderMetafile(RedLeftHalfWmf(), image, error), qPrintable(error));
    QCOMPARE(image.size(), QSize(100, 50));
    QCOMPARE(At(image, 25, 25), QColor(Qt::red));
    QCOMPARE(At(image, 75, 25).alpha(), 0);
}

void TMetafileTest::WmfWithoutPlaceableHeaderTakesItsWindow()
{
    TBytes bytes = WmfHeader(false, 0, 0);
    bytes
        .Wmf(0x020B, {0, 0})                 // window origin y, x
        .Wmf(0x020C, {20, 40})               // window extent y, x
        .Wmf(0x02FC, {0, 0x0000, 0x00FF, 0}) // blue
        .Wmf(0x012D, {0})
        .Wmf(0x0418, {20, 40, 0, 0})
        .Wmf(0x0000, {});
    QImage image;
    QString error;
    QVERIFY2(RenderMetafile(bytes.Data, image, error), qPrintable(error));
    QCOMPARE(image.size(), QSize(40, 20));
    QCOMPARE(At(image, 20, 10), QColor(Qt::blue));
    QCOMPARE(At(image, 0, 0).alpha(), 0);
}

void TMetafileTest::EmfIsDrawnInItsFrame()
{
    QImage image;
    QString error;
    QVERIFY2(RenderMetafile(GreenRightHalfEmf(), image, error), qPrintable(error));
    QCOMPARE(image.size(), QSize(100, 50));
    QCOMPARE(At(image, 75, 25), QColor(Qt::green));
    QCOMPARE(At(image, 25, 25).alpha(), 0);
}

void TMetafileTest::PictureLoadsMetafilesByExtension()
{
    TempFolder folder;
    TPicture picture;
    QString error;
    QVERIFY2(picture.LoadFromFile(folder.Write("chart.WMF", RedLeftHalfWmf()), error), qPrintable(error));
    QCOMPARE(QSize(picture.Width(), picture.Height()), QSize(100, 50));
    QVERIFY2(picture.LoadFromFile(folder.Write("chart.emf", GreenRightHalfEmf()), error), qPrintable(error));
    QCOMPARE(At(picture.Image(), 75, 25), QColor(Qt::green));
}

void TMetafileTest::DamagedFilesGiveErrors()
{
    // Every cut of both files, and every byte of them set to 0xFF or 0x80: a clear outcome
    // each time, never a crash.
    for (const std::string &whole : {RedLeftHalfWmf(), GreenRightHalfEmf()}) {
        std::vector<std::string> damaged;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            damaged.push_back(whole.substr(0, i));
            for (char value : {'\xFF', '\x80'}) {
                std::string changed = whole;
                changed[i] = value;
                damaged.push_back(changed);
            }
        }
        for (const std::string &bytes : damaged) {
            QImage image;
            QString error;
            const bool ok = RenderMetafile(bytes, image, error);
            QVERIFY(ok || !error.isEmpty());
            QVERIFY(!ok || !image.isNull());
        }
    }
    // A header that claims a picture far too large is refused, not allocated.
    TBytes huge = WmfHeader(true, 32767, 32767);
    std::string bytes = huge.Data;
    bytes[14] = 1; // one unit per inch: 32767 inches wide
    bytes[15] = 0;
    QImage image;
    QString error;
    QVERIFY(!RenderMetafile(bytes, image, error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!RenderMetafile("plain text, no metafile", image, error));
}

QTEST_MAIN(TMetafileTest)
#include "Metafile_test.moc"
