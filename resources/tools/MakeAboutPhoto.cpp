// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the About box's photograph, 160 x 214: an evening sky over two mountain ranges and
// a lake with the sun's reflection. Built and run by resources/make-about-photo.sh.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

// Paints the scene back to front on one image, each layer covering part of the last, so the order
// of the drawing calls decides what is seen. The result goes to the path in the first argument, or
// to about.jpg, and the exit code is 1 when saving fails.
int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    QImage photo(160, 214, QImage::Format_RGB32);
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // The fill covers every pixel, which matters because a new QImage starts uninitialised; below
    // y = 170 the last colour continues.
    QLinearGradient sky(0, 0, 0, 170);
    sky.setColorAt(0, QColor(0x2b, 0x4f, 0x8c));
    sky.setColorAt(0.6, QColor(0xc9, 0x86, 0x8a));
    sky.setColorAt(1, QColor(0xf3, 0xa6, 0x5a));
    painter.fillRect(photo.rect(), sky);

    // The glow fades to zero alpha at radius 40, the ellipse's own radius, so no rim shows.
    QRadialGradient glow(112, 122, 40);
    glow.setColorAt(0, QColor(255, 242, 196, 220));
    glow.setColorAt(1, QColor(255, 242, 196, 0));
    painter.setBrush(glow);
    painter.drawEllipse(QPointF(112, 122), 40, 40);
    painter.setBrush(QColor(0xff, 0xf2, 0xc4));
    painter.drawEllipse(QPointF(112, 122), 13, 13);

    painter.setBrush(QColor(0x5a, 0x4a, 0x6e));
    painter.drawPolygon(QPolygonF(
        {{0, 150}, {28, 104}, {52, 128}, {80, 92}, {108, 132}, {130, 112}, {160, 140}, {160, 214}, {0, 214}}));
    painter.setBrush(QColor(0x33, 0x30, 0x4a));
    painter.drawPolygon(QPolygonF(
        {{0, 170}, {22, 146}, {46, 162}, {70, 138}, {98, 166}, {124, 150}, {160, 172}, {160, 214}, {0, 214}}));

    // The shore at 176 lies below the front ridge's lowest point, 172, so no sky shows between
    // them.
    QLinearGradient lake(0, 176, 0, 214);
    lake.setColorAt(0, QColor(0x4a, 0x6a, 0x8c));
    lake.setColorAt(1, QColor(0x1c, 0x2c, 0x44));
    painter.fillRect(QRectF(0, 176, 160, 38), lake);
    painter.setBrush(QColor(0xf6, 0xd9, 0xa0));
    for (int i = 0; i < 6; ++i) {
        // Bars narrow downwards, centred under the sun at x = 112: 20 wide at y = 180, 5 wide at y
        // = 205.
        const double half = 10 - i * 1.5;
        painter.drawRect(QRectF(112 - half, 180 + i * 5, 2 * half, 1.2));
    }

    painter.setBrush(QColor(0x1f, 0x2a, 0x2a));
    painter.drawPolygon(QPolygonF({{4, 178}, {12, 146}, {20, 178}}));
    painter.drawPolygon(QPolygonF({{16, 178}, {23, 156}, {30, 178}}));
    painter.end();
    return photo.save(argc > 1 ? argv[1] : "about.jpg", "JPG", 90) ? 0 : 1;
}
