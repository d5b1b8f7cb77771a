// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Pictures.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <QtMath>

#include <functional>

namespace {

using TDraw = std::function<void(QPainter &)>;

// Every picture is drawn in a 16-unit square; painting it at 16 and 32 pixels keeps it sharp
// on screens that scale the interface.
QPixmap Paint(int pixels, const TDraw &draw)
{
    QPixmap pixmap(pixels, pixels);
    // A new pixmap's contents are undefined, so it must be cleared before the shapes are laid on
    // it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here the drawing functions work in units, pen widths included: at 32 pixels the factor
    // is 2, and a 2.6-unit pen covers 5.2 pixels.
    painter.scale(pixels / 16.0, pixels / 16.0);
    draw(painter);
    return pixmap;
}

// Runs the same drawing twice, once for each size, so draw must give the same result on every
// call. QIcon then picks the pixmap that suits the size asked for.
QIcon Picture(const TDraw &draw)
{
    QIcon icon;
    icon.addPixmap(Paint(16, draw));
    icon.addPixmap(Paint(32, draw));
    return icon;
}

// Strokes the cross twice: the 4.2-unit dark pen first, then the 2.6-unit bright one, which leaves
// a rim of 0.8 units on each side. The round caps reach 2.1 units past the end points, to 1.4 and
// 14.6, still inside the square.
void DrawCross(QPainter &p)
{
    p.setPen(QPen(QColor(120, 0, 0), 4.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    p.setPen(QPen(QColor(230, 30, 30), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
}

// One path instead of two lines lets the round join shape the bend. drawPath also fills with the
// current brush, so this relies on the painter still having its default of none.
void DrawTick(QPainter &p)
{
    QPainterPath tick;
    tick.moveTo(2.5, 8.5);
    tick.lineTo(6.5, 12.5);
    tick.lineTo(13.5, 3.5);
    p.setPen(QPen(QColor(0, 90, 0), 4.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    p.setPen(QPen(QColor(40, 190, 40), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
}

// The top right corner is cut off by 3 units. The fixed offsets do not scale with r, so a smaller
// rectangle gets fewer text lines, not finer ones.
void DrawPage(QPainter &p, const QRectF &r)
{
    QPainterPath page;
    page.moveTo(r.left(), r.top());
    page.lineTo(r.right() - 3, r.top());
    page.lineTo(r.right(), r.top() + 3);
    page.lineTo(r.right(), r.bottom());
    page.lineTo(r.left(), r.bottom());
    page.closeSubpath();
    p.setPen(QPen(QColor(90, 90, 110), 1));
    p.setBrush(QColor(252, 252, 255));
    p.drawPath(page);
    p.setPen(QPen(QColor(150, 170, 210), 1));
    // For a page from 1.5 to 14.5 the lines fall at 5.5, 8, 10.5 and 13; the limit keeps them off
    // the bottom edge.
    for (qreal y = r.top() + 4; y < r.bottom() - 1; y += 2.5)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

// The back's tab takes the left 40% of the width and slopes down 2 units by the middle. The
// heights are fixed offsets from the top, so r must be taller than 5.5 units for the front to have
// any height.
void DrawFolder(QPainter &p, const QRectF &r)
{
    QPainterPath folder;
    folder.moveTo(r.left(), r.top() + 2);
    folder.lineTo(r.left() + r.width() * 0.4, r.top() + 2);
    folder.lineTo(r.left() + r.width() * 0.5, r.top() + 4);
    folder.lineTo(r.right(), r.top() + 4);
    folder.lineTo(r.right(), r.bottom());
    folder.lineTo(r.left(), r.bottom());
    folder.closeSubpath();
    p.setPen(QPen(QColor(150, 105, 10), 1));
    p.setBrush(QColor(250, 205, 80));
    p.drawPath(folder);
    p.setBrush(QColor(255, 225, 120));
    // The front starts 1.5 units below the back's upper edge, which leaves a strip of the darker
    // back in sight.
    p.drawRect(QRectF(r.left(), r.top() + 5.5, r.width(), r.height() - 5.5));
}

// The disc reaches 4.2 units from the centre, so a centre at 11.5 ends at 15.7, just inside the
// square.
void DrawPlus(QPainter &p, const QPointF &centre)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 120, 20));
    p.drawEllipse(centre, 4.2, 4.2);
    p.setPen(QPen(Qt::white, 1.6));
    p.drawLine(centre + QPointF(-2.4, 0), centre + QPointF(2.4, 0));
    p.drawLine(centre + QPointF(0, -2.4), centre + QPointF(0, 2.4));
}

// All measures follow from radius, so the same drawing serves the small icon and the animation.
// The handle comes first, so that the lens covers its inner end; the lens is partly transparent
// and lets what lies beneath show through.
void DrawMagnifier(QPainter &p, const QPointF &centre, qreal radius)
{
    p.setPen(QPen(QColor(110, 70, 30), radius * 0.55, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(radius * 0.7, radius * 0.7), centre + QPointF(radius * 1.9, radius * 1.9));
    p.setPen(QPen(QColor(60, 60, 70), radius * 0.3));
    p.setBrush(QColor(190, 225, 255, 200));
    p.drawEllipse(centre, radius, radius);
}

void DrawRefresh(QPainter &p)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(30, 90, 190), 2.0, Qt::SolidLine, Qt::FlatCap));
    const QRectF ring(3, 3, 10, 10);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // arcs run from 30 to 180 and from 210 to 360 degrees, so they end at (3, 8) and (13, 8),
    // where the heads sit.
    p.drawArc(ring, 30 * 16, 150 * 16);
    p.drawArc(ring, 210 * 16, 150 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 190));
    // Arrow heads at the end of each arc, pointing along the turn.
    p.drawPolygon(QPolygonF({QPointF(0.5, 8), QPointF(5.5, 8), QPointF(3, 11)}));
    p.drawPolygon(QPolygonF({QPointF(10.5, 8), QPointF(15.5, 8), QPointF(13, 5)}));
}

void DrawRun(QPainter &p)
{
    p.setPen(QPen(QColor(0, 90, 0), 1));
    p.setBrush(QColor(50, 170, 60));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The corners' mean x is (6 + 12 + 6) / 3 = 8, which centres the triangle's weight on the
    // disc.
    p.drawPolygon(QPolygonF({QPointF(6, 4.5), QPointF(12, 8), QPointF(6, 11.5)}));
}

// Also painted as the badge in AboutButtonPicture, so a change here shows in both. It sets its own
// pens and brushes and depends only on the painter's transform.
void DrawAbout(QPainter &p)
{
    p.setPen(QPen(QColor(20, 60, 140), 1));
    p.setBrush(QColor(50, 110, 210));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 4.8), 1.3, 1.3);
    p.drawRoundedRect(QRectF(6.8, 7, 2.4, 6), 0.8, 0.8);
}

void DrawExit(QPainter &p)
{
    // A door standing open, with an arrow leaving through it.
    p.setPen(QPen(QColor(90, 50, 20), 1));
    p.setBrush(QColor(150, 95, 45));
    p.drawRect(QRectF(1.5, 1.5, 8, 13));
    p.setBrush(QColor(200, 140, 70));
    // The leaf shares the frame's left edge as its hinge; its free edge hangs down to 15.5, a unit
    // below the frame, which makes it seem to swing forward.
    p.drawPolygon(QPolygonF({QPointF(1.5, 1.5), QPointF(5.5, 3.5), QPointF(5.5, 15.5), QPointF(1.5, 14.5)}));
    p.setPen(QPen(QColor(200, 30, 30), 2.0, Qt::SolidLine, Qt::RoundCap));
    // The shaft stops at 13.5, short of the tip at 15.8, so its round cap stays hidden under the
    // head.
    p.drawLine(QPointF(8, 8), QPointF(13.5, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 30, 30));
    p.drawPolygon(QPolygonF({QPointF(12, 4.5), QPointF(15.8, 8), QPointF(12, 11.5)}));
}

void DrawClock(QPainter &p)
{
    p.setPen(QPen(QColor(40, 60, 110), 1.2));
    p.setBrush(QColor(250, 250, 240));
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    p.setPen(QPen(QColor(40, 40, 40), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(8, 3.8));
    p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
}

} // namespace

QList<QIcon> BuildImageList()
{
    // Starts with null icons and fills them by index, so the order of the lines below is free. An
    // index added to the enum without a line here would stay a null icon.
    QList<QIcon> pictures(piPictureCount);
    pictures[piRedCross] = Picture(DrawCross);
    pictures[piDocument] = Picture([](QPainter &p) { DrawPage(p, QRectF(3.5, 1.5, 9, 13)); });
    pictures[piFolder] = Picture([](QPainter &p) { DrawFolder(p, QRectF(1.5, 2.5, 13, 11)); });
    pictures[piAddFolder] = Picture([](QPainter &p) {
        // The folder is smaller and further up and left than the plain one, to make room for the
        // plus, which must be painted last.
        DrawFolder(p, QRectF(0.5, 1.5, 12, 10));
        DrawPlus(p, QPointF(11.5, 11.5));
    });
    pictures[piMagnifier] = Picture([](QPainter &p) { DrawMagnifier(p, QPointF(6.5, 6.5), 4.5); });
    pictures[piRefresh] = Picture(DrawRefresh);
    pictures[piAddFile] = Picture([](QPainter &p) {
        DrawPage(p, QRectF(1.5, 0.5, 9, 12));
        DrawPlus(p, QPointF(11.5, 11.5));
    });
    pictures[piRun] = Picture(DrawRun);
    pictures[piGreenTick] = Picture(DrawTick);
    pictures[piAbout] = Picture(DrawAbout);
    pictures[piExit] = Picture(DrawExit);
    pictures[piClock] = Picture(DrawClock);
    return pictures;
}

QPixmap AboutButtonPicture()
{
    // A photo with the information mark over its corner: what the program is about.
    return Paint(32, [](QPainter &p) {
        p.setPen(QPen(QColor(70, 70, 80), 0.6));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(0.5, 2.5, 12, 9));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 190, 250));
        p.drawRect(QRectF(1.5, 3.5, 10, 7));
        p.setBrush(QColor(60, 150, 60));
        p.drawPolygon(
            QPolygonF({QPointF(1.5, 10.5), QPointF(5, 6), QPointF(8, 9), QPointF(9.5, 7.5), QPointF(11.5, 10.5)}));
        p.setBrush(QColor(255, 220, 60));
        p.drawEllipse(QPointF(9.5, 5.2), 1.1, 1.1);
        // Translating before scaling keeps the offset in full units: the badge's centre lands at
        // 6.5 + 0.6 * 8 = 11.3. In the other order the offset itself would shrink to 3.9.
        p.translate(6.5, 6.5);
        p.scale(0.6, 0.6);
        DrawAbout(p);
    });
}

// Each picture follows from the frame number and size alone, so frames can be asked for in any
// order. Width and height scale separately: a control that is not 8 to 5 stretches the scene.
QPixmap SearchAnimationFrame(int frame, const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The picture is composed on an 80 x 50 stage and scaled to the control.
    p.scale(size.width() / 80.0, size.height() / 50.0);

    // Folder and sheet each have their own transform; restoring brings back the plain stage
    // coordinates for what follows.
    p.save();
    p.translate(10, 12);
    p.scale(2.2, 2.2);
    DrawFolder(p, QRectF(0.5, 0.5, 14, 11));
    p.restore();

    // A sheet rises out of the folder and sinks back while the magnifier circles over it.
    const int span = SearchAnimationLastFrame - SearchAnimationFirstFrame + 1;
    // Phase runs from 0 up to, but not including, 1: frame 1 gives 0 and frame 29 gives 28/29, so
    // the return to frame 1 is an even step. A frame below the first would make the remainder
    // negative.
    const qreal phase = qreal((frame - SearchAnimationFirstFrame) % span) / span;
    // Half a sine wave per loop: 0 at the start, nearly 6 units at frame 15, then down again.
    const qreal rise = 6 * qSin(phase * M_PI);
    p.save();
    p.translate(17, 12 - rise);
    p.scale(1.3, 1.0);
    DrawPage(p, QRectF(0.5, 0.5, 12, 14));
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 225, 120));
    // Paints the folder's front again over the sheet, so that the sheet seems to stand inside. The
    // numbers repeat the folder's transform, x = 10 + 0.5 * 2.2 = 11.1 and width 14 * 2.2 = 30.8,
    // and must change with it.
    p.drawRect(QRectF(11.1, 25, 30.8, 12.2));

    const qreal angle = phase * 2 * M_PI;
    // One full turn per loop, clockwise because y grows downwards, starting at (65, 22).
    const QPointF centre(54 + 11 * qCos(angle), 22 + 8 * qSin(angle));
    DrawMagnifier(p, centre, 7.5);
    return pixmap;
}

// Outside any namespace: the macro declares the resource initialiser of the global namespace.
static void InitWindowResources()
{
    // The resources live in a static library; without this call the linker may drop them.
    Q_INIT_RESOURCE(window);
}

QIcon ProgramIcon()
{
    InitWindowResources();
    QIcon icon;
    // Each size becomes part of a resource name, such as quillmark-16.png, so the list and the
    // resource files must agree.
    for (const int size : ProgramIconSizes)
        icon.addFile(QStringLiteral(":/icons/quillmark-%1.png").arg(size), QSize(size, size));
    return icon;
}

QImage FilmSymbol(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    // The format has no alpha, so the ground is a solid grey; the sprocket holes use the same grey
    // to look punched through.
    image.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A strip of three frames across the middle, sized by the shorter side.
    const qreal unit = std::min(size.width(), size.height()) / 8.0;
    // The strip is 6 by 4 units, centred: for 320 x 240 the unit is 30 and the strip is 180 x 120
    // at (70, 60).
    const QRectF strip(size.width() / 2.0 - 3 * unit, size.height() / 2.0 - 2 * unit, 6 * unit, 4 * unit);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x40, 0x40, 0x40));
    painter.drawRoundedRect(strip, unit / 4, unit / 4);
    painter.setBrush(QColor(0xF0, 0xF0, 0xF0));
    for (int i = 0; i < 6; ++i) {
        // The 0.3 offset centres a hole of 0.4 in its unit.
        const qreal x = strip.left() + (i + 0.3) * unit;
        painter.drawRect(QRectF(x, strip.top() + unit * 0.2, unit * 0.4, unit * 0.4));
        painter.drawRect(QRectF(x, strip.bottom() - unit * 0.6, unit * 0.4, unit * 0.4));
    }
    painter.setBrush(QColor(0x90, 0xB0, 0xD0));
    // Each frame takes 2 units, 1.6 of them painted, and leaves a band of 1 unit above and below
    // for the holes.
    for (int i = 0; i < 3; ++i)
        painter.drawRect(QRectF(strip.left() + (i * 2 + 0.2) * unit, strip.top() + unit, unit * 1.6, unit * 2));
    return image;
}

QPixmap NoPreviewSymbol(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal unit = side / 8.0;
    // A landscape frame with a hill and a sun, then a red stroke across it.
    const QRectF frame(unit, 1.5 * unit, 6 * unit, 5 * unit);
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), unit / 3));
    painter.setBrush(QColor(0xE8, 0xE8, 0xE8));
    painter.drawRect(frame);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x90, 0xB0, 0x90));
    // The hill is inset by a sixth of a unit, the half of the border's pen that lies inside the
    // frame, so it does not paint over the border.
    painter.drawPolygon(QPolygonF({QPointF(frame.left() + unit / 6, frame.bottom() - unit / 6),
                                   QPointF(frame.left() + 2.5 * unit, frame.top() + 2 * unit),
                                   QPointF(frame.right() - unit / 6, frame.bottom() - unit / 6)}));
    painter.setBrush(QColor(0xD0, 0xB0, 0x40));
    painter.drawEllipse(QPointF(frame.right() - 1.3 * unit, frame.top() + 1.3 * unit), 0.6 * unit, 0.6 * unit);
    painter.setPen(QPen(QColor(0xC0, 0x20, 0x20), unit * 0.6, Qt::SolidLine, Qt::RoundCap));
    // Drawn last to cross everything; the ends keep 0.7 units from the corners so that the round
    // caps, 0.3 units in radius, are not clipped.
    painter.drawLine(QPointF(0.7 * unit, 7.3 * unit), QPointF(7.3 * unit, 0.7 * unit));
    return pixmap;
}
