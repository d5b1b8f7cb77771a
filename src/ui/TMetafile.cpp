// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TMetafile.h"

#include <QCoreApplication>

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace {

// Larger pictures are refused rather than allocated: a damaged header may claim any size.
constexpr long long MaxSide = 16384;
// At four bytes per pixel this caps an image at 256 MiB, so a picture 16384 wide may be at most
// 4096 high even though MaxSide alone would allow more.
constexpr long long MaxPixels = 64LL * 1024 * 1024;
// Used for placeable files only, to turn their units per inch into pixels.
constexpr double ScreenDpi = 96.0;

// One record (or header) of the file. Every read is checked against the record's own bytes;
// a value that lies outside them reads as 0, so a damaged record draws nonsense at worst.
class TRecord {
public:
    // Keeps a view, not a copy, so the file's buffer must outlive the record.
    explicit TRecord(std::string_view bytes) : Bytes(bytes) {}

    std::size_t Size() const { return Bytes.size(); }
    bool Has(std::size_t offset, std::size_t count) const
    {
        // The offset is tested first and then subtracted, because offset + count could wrap around
        // for a huge count and pass the test.
        return offset <= Bytes.size() && count <= Bytes.size() - offset;
    }
    std::uint32_t U32(std::size_t offset) const
    {
        if (!Has(offset, 4))
            return 0;
        // Assembles the value low byte first, whatever the host's byte order and the alignment of
        // the data. Byte returns an unsigned 32-bit value, so the shift by 24 cannot overflow a
        // signed int.
        return Byte(offset) | Byte(offset + 1) << 8 | Byte(offset + 2) << 16 | Byte(offset + 3) << 24;
    }
    std::int32_t I32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
    std::uint16_t U16(std::size_t offset) const
    {
        return Has(offset, 2) ? static_cast<std::uint16_t>(Byte(offset) | Byte(offset + 1) << 8) : 0;
    }
    std::int16_t I16(std::size_t offset) const { return static_cast<std::int16_t>(U16(offset)); }
    // How many items of itemSize bytes starting at offset lie inside the record, at most count.
    std::size_t Fit(std::size_t offset, std::uint64_t count, std::size_t itemSize) const
    {
        // Also keeps the subtraction below from wrapping when offset lies past the end.
        if (offset >= Bytes.size())
            return 0;
        // The division drops a partial last item: in a 22-byte record with offset 8 and itemSize
        // 4, room is 3, so a claimed count of 5 comes back as 3.
        const std::uint64_t room = (Bytes.size() - offset) / itemSize;
        return static_cast<std::size_t>(count < room ? count : room);
    }

private:
    // Unchecked, so callers test Has first. The cast to unsigned char keeps bytes above 0x7F from
    // being sign-extended into the higher bits.
    std::uint32_t Byte(std::size_t offset) const { return static_cast<unsigned char>(Bytes[offset]); }
    std::string_view Bytes;
};

// Red is in the lowest byte, then green, then blue; the top byte is ignored. 0x000000FF is
// therefore pure red.
QColor ColorRef(std::uint32_t value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// A pen of width 0 draws one pixel whatever the mapping, as in GDI.
QPen MakePen(std::uint32_t style, double width, QColor colour)
{
    // Indexed by the GDI pen style, so the order matters. The last entry, PS_INSIDEFRAME, is drawn
    // as a plain solid line.
    static const Qt::PenStyle Styles[] = {Qt::SolidLine,      Qt::DashLine, Qt::DotLine,  Qt::DashDotLine,
                                          Qt::DashDotDotLine, Qt::NoPen,    Qt::SolidLine};
    // The low four bits hold the dash style; the cap, join and type bits of an extended pen are
    // dropped here.
    const std::uint32_t kind = style & 0x0F;
    // A negative width from the file becomes 0, and a style beyond the table falls back to solid.
    QPen pen(colour, width > 0 ? width : 0, kind < 7 ? Styles[kind] : Qt::SolidLine);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// The hatch index counts only for style 2. Every style other than 1 and 2 gives a solid brush of
// the colour, as does a hatch index outside the table.
QBrush MakeBrush(std::uint32_t style, QColor colour, std::uint32_t hatch)
{
    static const Qt::BrushStyle Hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                             Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    if (style == 1) // BS_NULL
        return Qt::NoBrush;
    if (style == 2) // BS_HATCHED
        return QBrush(colour, hatch < 6 ? Hatches[hatch] : Qt::SolidPattern);
    return QBrush(colour);
}

// Kind tells which of the two values is meaningful. Other stands for an object that is not drawn
// but may still hold a place in the object table; selecting it changes nothing.
struct TObject {
    enum { Pen, Brush, Other } Kind = Other;
    QPen PenValue;
    QBrush BrushValue;
};

// The part of a device context that the played records change; SaveDC keeps a copy.
struct TDc {
    // These defaults apply until the file selects objects of its own: a one-pixel black outline
    // and a white fill.
    QPen Pen = QPen(Qt::black, 0);
    QBrush Brush = QBrush(Qt::white);
    Qt::FillRule Fill = Qt::OddEvenFill;
    QPointF Position;
    // The map mode and the two viewport members are used by the enhanced format only; the 16-bit
    // player works with the window origin and extent alone.
    std::uint32_t MapMode = 1; // MM_TEXT
    QPointF WindowOrg;
    QSizeF WindowExt = QSizeF(1, 1);
    QPointF ViewportOrg;
    QSizeF ViewportExt = QSizeF(1, 1);
};

// The drawing both kinds of metafile share, on a painter whose transform maps the records'
// logical units onto the image.
class TPlayer {
public:
    // The painter stays active on the image for the player's whole life, so the image must outlive
    // the player and must not be replaced meanwhile.
    explicit TPlayer(QImage &image) : Painter(&image) { Painter.setRenderHint(QPainter::Antialiasing); }

    // Records write here directly. A new pen, brush or mapping reaches the painter only with the
    // next Apply, which both players call before each record they play.
    TDc Dc;
    std::vector<TDc> Saved;

    // Copies the state into the painter. The fill rule is not part of it, since Polygons reads
    // that from Dc itself.
    void Apply(const QTransform &toImage)
    {
        Painter.setTransform(toImage);
        Painter.setPen(Dc.Pen);
        Painter.setBrush(Dc.Brush);
    }
    void Rectangle(double left, double top, double right, double bottom)
    {
        // The corners may come in either order, and normalized swaps them so that width and height
        // are not negative.
        Painter.drawRect(QRectF(QPointF(left, top), QPointF(right, bottom)).normalized());
    }
    void Ellipse(double left, double top, double right, double bottom)
    {
        Painter.drawEllipse(QRectF(QPointF(left, top), QPointF(right, bottom)).normalized());
    }
    void RoundRect(double left, double top, double right, double bottom, double width, double height)
    {
        // The file gives the full width and height of the corner ellipse while Qt wants radii, so
        // a 20 by 10 corner becomes 10 and 5.
        Painter.drawRoundedRect(QRectF(QPointF(left, top), QPointF(right, bottom)).normalized(), width / 2, height / 2,
                                Qt::AbsoluteSize);
    }
    void Polygons(const std::vector<QPolygonF> &polygons)
    {
        // All polygons go into one path so that the fill rule works across them: under the
        // odd-even rule a square inside another leaves a hole, which separate draws would fill.
        QPainterPath path;
        path.setFillRule(Dc.Fill);
        for (const QPolygonF &polygon : polygons) {
            path.addPolygon(polygon);
            // Draws the edge from the last point back to the first, which addPolygon does not add
            // itself.
            path.closeSubpath();
        }
        Painter.drawPath(path);
    }
    // Leaves the current position alone, unlike LineTo.
    void Polyline(const QPolygonF &points) { Painter.drawPolyline(points); }
    void LineTo(QPointF to)
    {
        // The position must be updated after the draw, as it is the start of this line; repeated
        // calls then form a connected chain.
        Painter.drawLine(Dc.Position, to);
        Dc.Position = to;
    }
    // Bezier segments of three points each, after a start point or from the current position.
    void Bezier(const QPolygonF &points, bool fromCurrent)
    {
        if (points.isEmpty())
            return;
        QPainterPath path(fromCurrent ? Dc.Position : points[0]);
        // Only whole segments are used. With a start point, 8 points give segments from points 1
        // to 3 and 4 to 6, and point 7 is dropped.
        for (qsizetype i = fromCurrent ? 0 : 1; i + 2 < points.size(); i += 3)
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
        // Strokes only: drawPath would also fill the area under the curve with the current brush.
        Painter.strokePath(path, Dc.Pen);
        if (fromCurrent)
            Dc.Position = path.currentPosition();
    }
    void Select(const TObject &object)
    {
        // Copies the value into Dc, so deleting the object later does not affect what is selected.
        if (object.Kind == TObject::Pen)
            Dc.Pen = object.PenValue;
        else if (object.Kind == TObject::Brush)
            Dc.Brush = object.BrushValue;
    }
    void SaveDc() { Saved.push_back(Dc); }
    // A negative count goes back that many saved states; a positive one names a state.
    void RestoreDc(int which)
    {
        // Signed, so that a negative count reaching below the first saved state gives a negative
        // target and is rejected.
        const long long depth = static_cast<long long>(Saved.size());
        // Turns both forms into an index into Saved. With three saved states, -1 gives 2, the
        // newest, and 1 gives 0, the oldest; -4 and 4 are out of range and ignored.
        const long long target = which < 0 ? depth + which : static_cast<long long>(which) - 1;
        if (which == 0 || target < 0 || target >= depth)
            return;
        Dc = Saved[static_cast<std::size_t>(target)];
        // Drops the restored state along with all saved after it, so the copy above has to come
        // first.
        Saved.resize(static_cast<std::size_t>(target));
    }

private:
    QPainter Painter;
};

// Creates the canvas for both formats. On failure it sets error and returns false, and the
// renderers stop before any record is played.
bool MakeImage(double width, double height, QImage &image, QString &error)
{
    // Extents may be negative where the picture is mirrored; only their magnitude decides the
    // image size.
    const long long w = std::llround(std::fabs(width));
    const long long h = std::llround(std::fabs(height));
    // The sides are checked before the product, so w * h cannot overflow. A size below half a
    // pixel rounds to 0 and is refused too.
    if (w <= 0 || h <= 0 || w > MaxSide || h > MaxSide || w * h > MaxPixels) {
        error = QCoreApplication::translate("TMetafile", "图元文件的尺寸无效 (%1 x %2)").arg(w).arg(h);
        return false;
    }
    image = QImage(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
    // QImage reports a failed allocation by being null rather than by throwing.
    if (image.isNull()) {
        error = QCoreApplication::translate("TMetafile", "图元文件太大，无法显示");
        return false;
    }
    // A new QImage has undefined contents; whatever no record draws on stays transparent.
    image.fill(Qt::transparent);
    return true;
}

// ---- Windows metafile (16-bit records) ----

constexpr std::uint32_t PlaceableKey = 0x9AC6CDD7;

// Works in three passes over the file: split it into records, find the picture size, then play the
// records. The size must be known first because the image and the scale of every record depend on
// it.
bool RenderWmf(std::string_view bytes, QImage &image, QString &error)
{
    const TRecord file(bytes);
    std::size_t position = 0;
    bool placeable = file.U32(0) == PlaceableKey && file.Has(0, 22);
    QRectF frame; // logical units
    double inch = 0;
    if (placeable) {
        // Left, top, right and bottom as stored; right may be less than left, which gives a
        // negative width and a mirrored picture.
        frame = QRectF(QPointF(file.I16(6), file.I16(8)), QPointF(file.I16(10), file.I16(12)));
        inch = file.U16(14);
        position = 22;
    }
    const std::uint16_t type = file.U16(position);
    // The standard header is 18 bytes and states its own length as 9 words. In a placeable file it
    // follows the 22-byte header, so position is already 22 here.
    if (!file.Has(position, 18) || (type != 1 && type != 2) || file.U16(position + 2) != 9) {
        error = QCoreApplication::translate("TMetafile", "不是有效的图元文件");
        return false;
    }
    position += 18;

    // Split into records first: a record that runs past the end makes the file unreadable.
    std::vector<TRecord> records;
    while (file.Has(position, 6)) {
        // Sizes are counted in 16-bit words, so 5 means 10 bytes. The 64-bit type keeps the
        // doubling from wrapping.
        const std::uint64_t size = std::uint64_t{file.U32(position)} * 2;
        // A size below the 6 bytes of size and function is refused; a size of 0 would otherwise
        // never move position forward.
        if (size < 6 || size > bytes.size() - position) {
            error = QCoreApplication::translate("TMetafile", "图元文件的记录已损坏");
            return false;
        }
        const TRecord record(bytes.substr(position, static_cast<std::size_t>(size)));
        // Function 0 ends the metafile and anything after it is ignored. A file that simply stops
        // without this record is accepted as well.
        if (record.U16(4) == 0x0000)
            break;
        records.push_back(record);
        position += static_cast<std::size_t>(size);
    }

    QSizeF size;
    if (placeable) {
        // The value is a divisor below, so 0 must be refused.
        if (inch <= 0) {
            error = QCoreApplication::translate("TMetafile", "不是有效的图元文件");
            return false;
        }
        // Logical units to inches to pixels: a frame 2880 units wide at 1440 units per inch is 2
        // inches, or 192 pixels.
        size = QSizeF(frame.width() * ScreenDpi / inch, frame.height() * ScreenDpi / inch);
    } else {
        // Without the placeable header the first window set by the records is the picture.
        bool haveOrigin = false;
        // The search ends at the first extent, so an origin counts only if it comes before that.
        // One logical unit then becomes one pixel. If no extent is found, the size stays 0 and
        // MakeImage refuses it.
        for (const TRecord &record : records) {
            if (record.U16(4) == 0x020B && !haveOrigin) {
                frame.moveTopLeft(QPointF(record.I16(8), record.I16(6)));
                haveOrigin = true;
            } else if (record.U16(4) == 0x020C) {
                frame.setSize(QSizeF(record.I16(8), record.I16(6)));
                break;
            }
        }
        size = QSizeF(std::fabs(frame.width()), std::fabs(frame.height()));
    }
    if (!MakeImage(size.width(), size.height(), image, error))
        return false;

    TPlayer player(image);
    // Starting with the frame as window makes it fill the image even if no record sets a window.
    // The extent keeps its sign, so a mirrored frame is drawn mirrored.
    player.Dc.WindowOrg = frame.topLeft();
    player.Dc.WindowExt = frame.size();
    std::vector<TObject> objects;
    // Runs parallel to objects: used[i] says whether slot i is taken. Both must grow together.
    std::vector<bool> used;
    // Puts the object into the lowest free slot, because the records refer to objects by slot
    // number and never state it on creation. With slots 0 to 2 taken and 1 deleted, the next
    // object becomes 1; any other choice would make later selections pick the wrong object.
    const auto create = [&](const TObject &object) {
        std::size_t slot = 0;
        while (slot < used.size() && used[slot])
            ++slot;
        if (slot == used.size()) {
            used.push_back(false);
            objects.emplace_back();
        }
        used[slot] = true;
        objects[slot] = object;
    };
    // Points in arrays are stored x first, unlike the single coordinates in the parameters of
    // other records.
    const auto point = [](const TRecord &record, std::size_t offset) {
        return QPointF(record.I16(offset), record.I16(offset + 2));
    };
    const auto points = [&](const TRecord &record, std::size_t offset, std::uint64_t count) {
        QPolygonF polygon;
        // The count comes from the file; Fit limits it to the points really inside the record.
        const std::size_t n = record.Fit(offset, count, 4);
        for (std::size_t i = 0; i < n; ++i)
            polygon << point(record, offset + 4 * i);
        return polygon;
    };

    for (const TRecord &r : records) {
        const QSizeF ext = player.Dc.WindowExt;
        // Moves the window origin to 0, then stretches the extent over the whole image; Qt applies
        // the left factor first. With origin 100, extent 200 and an image 400 wide, x = 150
        // becomes 50 * 2 = 100. A zero extent uses scale 1 to avoid dividing by zero.
        player.Apply(QTransform::fromTranslate(-player.Dc.WindowOrg.x(), -player.Dc.WindowOrg.y())
                     * QTransform::fromScale(ext.width() != 0 ? image.width() / ext.width() : 1,
                                             ext.height() != 0 ? image.height() / ext.height() : 1));
        // Parameters follow the 6 bytes of size and function; GDI stores coordinates y first.
        switch (r.U16(4)) {
        case 0x0106: // SETPOLYFILLMODE
            player.Dc.Fill = r.U16(6) == 2 ? Qt::WindingFill : Qt::OddEvenFill;
            break;
        case 0x020B: // SETWINDOWORG
            player.Dc.WindowOrg = QPointF(r.I16(8), r.I16(6));
            break;
        case 0x020C: // SETWINDOWEXT
            player.Dc.WindowExt = QSizeF(r.I16(8), r.I16(6));
            break;
        case 0x0214: // MOVETO
            player.Dc.Position = QPointF(r.I16(8), r.I16(6));
            break;
        case 0x0213: // LINETO
            player.LineTo(QPointF(r.I16(8), r.I16(6)));
            break;
        case 0x041B: // RECTANGLE: bottom, right, top, left
            // The parameters are stored in reverse, so the offsets run downwards to give left,
            // top, right, bottom.
            player.Rectangle(r.I16(12), r.I16(10), r.I16(8), r.I16(6));
            break;
        case 0x0418: // ELLIPSE
            player.Ellipse(r.I16(12), r.I16(10), r.I16(8), r.I16(6));
            break;
        case 0x061C: // ROUNDRECT: corner height, corner width, bottom, right, top, left
            player.RoundRect(r.I16(16), r.I16(14), r.I16(12), r.I16(10), r.I16(8), r.I16(6));
            break;
        case 0x0324: // POLYGON
            player.Polygons({points(r, 8, r.U16(6))});
            break;
        case 0x0325: // POLYLINE
            player.Polyline(points(r, 8, r.U16(6)));
            break;
        case 0x0538: { // POLYPOLYGON: count, the point count of each, then all points
            // Limited to the counts that lie inside the record, which also keeps the offset
            // computed below within reach.
            const std::size_t count = r.Fit(8, r.U16(6), 2);
            std::vector<QPolygonF> polygons;
            // The points begin right after the counts: with two polygons at 8 + 2 * 2 = 12.
            std::size_t offset = 8 + 2 * count;
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint16_t n = r.U16(8 + 2 * i);
                polygons.push_back(points(r, offset, n));
                // Advances by the claimed count, not by the points read. Once a count overshoots
                // the record, the following polygons come out empty.
                offset += 4u * n;
            }
            player.Polygons(polygons);
            break;
        }
        case 0x02FA: { // CREATEPENINDIRECT: style, width (x, y), colour
            // Only the x part of the width is used; the y part at offset 10 is skipped, which puts
            // the colour at 12.
            TObject pen{TObject::Pen, MakePen(r.U16(6), r.I16(8), ColorRef(r.U32(12))), {}};
            create(pen);
            break;
        }
        case 0x02FC: { // CREATEBRUSHINDIRECT: style, colour, hatch
            TObject brush{TObject::Brush, {}, MakeBrush(r.U16(6), ColorRef(r.U32(8)), r.U16(12))};
            create(brush);
            break;
        }
        case 0x02FB: // CREATEFONTINDIRECT
        case 0x00F7: // CREATEPALETTE
        case 0x06FF: // CREATEREGION
        case 0x0142: // DIBCREATEPATTERNBRUSH
        case 0x01F9: // CREATEPATTERNBRUSH
            // Not drawn, but each takes a slot of the object table.
            create(TObject{});
            break;
        case 0x012D: // SELECTOBJECT
            // A deleted slot keeps its old object, so used has to be checked as well as the range.
            if (r.U16(6) < objects.size() && used[r.U16(6)])
                player.Select(objects[r.U16(6)]);
            break;
        case 0x01F0: // DELETEOBJECT
            // Only frees the slot for create; a pen or brush already selected lives on as a copy
            // in the player's Dc.
            if (r.U16(6) < used.size())
                used[r.U16(6)] = false;
            break;
        case 0x001E: // SAVEDC
            player.SaveDc();
            break;
        case 0x0127: // RESTOREDC
            player.RestoreDc(r.I16(6));
            break;
        // Functions without a case are passed over, so the rest of the picture still plays.
        default:
            break;
        }
    }
    return true;
}

// ---- Enhanced metafile (32-bit records) ----

constexpr std::uint32_t EmfSignature = 0x464D4520; // " EMF"
// Set in a handle that names a predefined object instead of one created by the file.
constexpr std::uint32_t StockObject = 0x80000000;

// Maps a stock index to its object: 0 to 4 are brushes from white to black, 5 is the empty brush,
// 6 and 7 are the white and black pens, 8 is the empty pen. Other indices give an object of kind
// Other, which Select ignores.
TObject Stock(std::uint32_t index)
{
    static const int Greys[] = {255, 192, 128, 64, 0};
    if (index < 5)
        return {TObject::Brush, {}, QBrush(QColor(Greys[index], Greys[index], Greys[index]))};
    if (index == 5)
        return {TObject::Brush, {}, QBrush(Qt::NoBrush)};
    if (index == 6 || index == 7)
        return {TObject::Pen, QPen(index == 6 ? Qt::white : Qt::black, 0), {}};
    if (index == 8)
        return {TObject::Pen, QPen(Qt::NoPen), {}};
    return {};
}

// Sizes the image from the header, then checks and plays the records in a single pass. Damage
// found midway returns false with part of the picture already drawn into image.
bool RenderEmf(std::string_view bytes, QImage &image, QString &error)
{
    // A file shorter than the header reads as zeros in the missing fields, which leads to the
    // fallback below.
    const TRecord header(bytes.substr(0, std::min<std::size_t>(bytes.size(), 88)));
    const QRectF bounds(QPointF(header.I32(8), header.I32(12)), QPointF(header.I32(16), header.I32(20)));
    const QRectF frame(QPointF(header.I32(24), header.I32(28)), QPointF(header.I32(32), header.I32(36)));
    const double deviceWidth = header.I32(72), deviceHeight = header.I32(76);
    const double millimetresWidth = header.I32(80), millimetresHeight = header.I32(84);

    // The frame is in hundredths of a millimetre; the reference device's size in pixels and
    // millimetres turns it into the device pixels the records are drawn in.
    QPointF origin = bounds.topLeft();
    // The bounds include their last pixel, hence the 1: from 0 to 99 is 100 pixels. This size
    // serves when the frame or the device size is unusable.
    QSizeF size(bounds.width() + 1, bounds.height() + 1);
    if (deviceWidth > 0 && deviceHeight > 0 && millimetresWidth > 0 && millimetresHeight > 0 && frame.width() > 0
        && frame.height() > 0) {
        // Example: a device 1920 pixels and 480 mm wide has 1920 / 48000 = 0.04 pixels per unit,
        // so a frame 10000 units wide gives 400 pixels, and a left edge at 500 puts the origin at
        // 20.
        const double perX = deviceWidth / (millimetresWidth * 100), perY = deviceHeight / (millimetresHeight * 100);
        origin = QPointF(frame.left() * perX, frame.top() * perY);
        size = QSizeF(frame.width() * perX, frame.height() * perY);
    }
    if (!MakeImage(size.width(), size.height(), image, error))
        return false;

    TPlayer player(image);
    // Here the records name their handles themselves. A map takes any 32-bit value without
    // allocating a table up to it.
    std::map<std::uint32_t, TObject> objects;
    const auto point32 = [](const TRecord &record, std::size_t offset) {
        return QPointF(record.I32(offset), record.I32(offset + 4));
    };
    const auto point16 = [](const TRecord &record, std::size_t offset) {
        return QPointF(record.I16(offset), record.I16(offset + 2));
    };
    // Points from offset on, 8 bytes each (32-bit) or 4 (16-bit).
    const auto points = [&](const TRecord &record, std::size_t offset, std::uint64_t count, bool small) {
        QPolygonF polygon;
        const std::size_t step = small ? 4 : 8;
        const std::size_t n = record.Fit(offset, count, step);
        for (std::size_t i = 0; i < n; ++i)
            polygon << (small ? point16(record, offset + step * i) : point32(record, offset + step * i));
        return polygon;
    };
    // POLYPOLYGON and POLYPOLYLINE: bounds, number of parts, number of points, the counts.
    const auto parts = [&](const TRecord &record, bool small) {
        // The array of counts starts at 32 and the points follow it directly, so three parts put
        // the first point at 44.
        const std::size_t count = record.Fit(32, record.U32(24), 4);
        std::vector<QPolygonF> polygons;
        std::size_t offset = 32 + 4 * count;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t n = record.U32(32 + 4 * i);
            polygons.push_back(points(record, offset, n, small));
            // Computed in 64 bits and capped at the file size. A capped step already lands past
            // the record's end, so the remaining parts come out empty instead of reading from a
            // wrapped offset.
            offset +=
                static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t{n} * (small ? 4 : 8), bytes.size()));
        }
        return polygons;
    };

    std::size_t position = 0;
    bool first = true;
    while (position < bytes.size()) {
        const TRecord head(bytes.substr(position, 8));
        const std::uint32_t type = head.U32(0);
        const std::uint32_t length = head.U32(4);
        // Has comes first because a cut-off head reads as zeros. A length under 8 would stall or
        // misalign the loop, and the first record must be the header with its signature at offset
        // 40.
        if (!head.Has(0, 8) || length < 8 || length % 4 != 0 || length > bytes.size() - position
            || (first && (type != 1 || TRecord(bytes.substr(position, length)).U32(40) != EmfSignature))) {
            error = first ? QCoreApplication::translate("TMetafile", "不是有效的图元文件")
                          : QCoreApplication::translate("TMetafile", "图元文件的记录已损坏");
            return false;
        }
        first = false;
        const TRecord r(bytes.substr(position, length));
        position += length;
        if (type == 14) // EOF
            break;

        const TDc &dc = player.Dc;
        // The mapping goes: subtract the window origin, scale, add the viewport origin, subtract
        // the picture's origin. With extents 1000 and 500, viewport origin 20 and picture origin
        // 10, x = 200 becomes 100 + 20 - 10 = 110.
        QTransform toDevice = QTransform::fromTranslate(-dc.WindowOrg.x(), -dc.WindowOrg.y());
        // Modes 7 and 8, isotropic and anisotropic, are the ones in which the extents apply. The
        // zero test guards the divisions.
        if ((dc.MapMode == 7 || dc.MapMode == 8) && dc.WindowExt.width() != 0 && dc.WindowExt.height() != 0)
            toDevice *= QTransform::fromScale(dc.ViewportExt.width() / dc.WindowExt.width(),
                                              dc.ViewportExt.height() / dc.WindowExt.height());
        toDevice *= QTransform::fromTranslate(dc.ViewportOrg.x() - origin.x(), dc.ViewportOrg.y() - origin.y());
        player.Apply(toDevice);

        switch (type) {
        // Types 85 to 91 repeat 2 to 8 with 16-bit points, so each pair shares a case and the type
        // picks the point size.
        case 2: // POLYBEZIER
        case 85:
            player.Bezier(points(r, 28, r.U32(24), type == 85), false);
            break;
        case 5: // POLYBEZIERTO
        case 88:
            player.Bezier(points(r, 28, r.U32(24), type == 88), true);
            break;
        case 3: // POLYGON
        case 86:
            player.Polygons({points(r, 28, r.U32(24), type == 86)});
            break;
        case 4: // POLYLINE
        case 87:
            player.Polyline(points(r, 28, r.U32(24), type == 87));
            break;
        case 6: // POLYLINETO
        case 89:
            // Going through LineTo starts the chain at the current position and leaves the
            // position at the last point.
            for (const QPointF &to : points(r, 28, r.U32(24), type == 89))
                player.LineTo(to);
            break;
        case 7: // POLYPOLYLINE
        case 90:
            for (const QPolygonF &line : parts(r, type == 90))
                player.Polyline(line);
            break;
        case 8: // POLYPOLYGON
        case 91:
            player.Polygons(parts(r, type == 91));
            break;
        case 9: // SETWINDOWEXTEX
            player.Dc.WindowExt = QSizeF(r.I32(8), r.I32(12));
            break;
        case 10: // SETWINDOWORGEX
            player.Dc.WindowOrg = point32(r, 8);
            break;
        case 11: // SETVIEWPORTEXTEX
            player.Dc.ViewportExt = QSizeF(r.I32(8), r.I32(12));
            break;
        case 12: // SETVIEWPORTORGEX
            player.Dc.ViewportOrg = point32(r, 8);
            break;
        case 17: // SETMAPMODE
            player.Dc.MapMode = r.U32(8);
            break;
        case 19: // SETPOLYFILLMODE
            player.Dc.Fill = r.U32(8) == 2 ? Qt::WindingFill : Qt::OddEvenFill;
            break;
        case 27: // MOVETOEX
            player.Dc.Position = point32(r, 8);
            break;
        case 54: // LINETO
            player.LineTo(point32(r, 8));
            break;
        case 33: // SAVEDC
            player.SaveDc();
            break;
        case 34: // RESTOREDC
            player.RestoreDc(r.I32(8));
            break;
        case 37: { // SELECTOBJECT
            const std::uint32_t handle = r.U32(8);
            // The stock bit is tested first, as such handles are never looked up in the map. An
            // unknown handle leaves the selection as it is.
            if (handle & StockObject)
                player.Select(Stock(handle & ~StockObject));
            else if (const auto it = objects.find(handle); it != objects.end())
                player.Select(it->second);
            break;
        }
        case 40: // DELETEOBJECT
            objects.erase(r.U32(8));
            break;
        case 38: // CREATEPEN: handle, style, width (x, y), colour
            // Reusing a handle replaces its object. The y part of the width at offset 20 is
            // skipped.
            objects[r.U32(8)] = {TObject::Pen, MakePen(r.U32(12), r.I32(16), ColorRef(r.U32(24))), {}};
            break;
        case 95: // EXTCREATEPEN: handle, bitmap offsets and sizes, style, width, brush, colour
            objects[r.U32(8)] = {TObject::Pen, MakePen(r.U32(28), r.U32(32), ColorRef(r.U32(40))), {}};
            break;
        case 39: // CREATEBRUSHINDIRECT: handle, style, colour, hatch
            objects[r.U32(8)] = {TObject::Brush, {}, MakeBrush(r.U32(12), ColorRef(r.U32(16)), r.U32(20))};
            break;
        case 42: // ELLIPSE: box left, top, right, bottom
            // Boxes are stored left, top, right, bottom here, the reverse of the 16-bit records.
            player.Ellipse(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
            break;
        case 43: // RECTANGLE
            player.Rectangle(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
            break;
        case 44: // ROUNDRECT: box, corner size
            player.RoundRect(r.I32(8), r.I32(12), r.I32(16), r.I32(20), r.I32(24), r.I32(28));
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace

// Picks the format by content: a first record of type 1 with the signature at offset 40 is
// enhanced, anything else goes to RenderWmf, whose header check rejects unknown data, including
// empty input.
bool RenderMetafile(std::string_view bytes, QImage &image, QString &error)
{
    const TRecord start(bytes.substr(0, std::min<std::size_t>(bytes.size(), 44)));
    QImage rendered;
    const bool ok = start.U32(0) == 1 && start.U32(40) == EmfSignature ? RenderEmf(bytes, rendered, error)
                                                                       : RenderWmf(bytes, rendered, error);
    // Rendering goes to a separate image, so the caller's image keeps its contents on failure.
    if (ok)
        image = std::move(rendered);
    return ok;
}

bool RenderMetafileFile(const std::string &path, QImage &image, QString &error)
{
    // The path is taken as bytes in the system's file name encoding, which decodeName turns into a
    // QString.
    QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.fileName() + QStringLiteral(": ") + file.errorString();
        return false;
    }
    // Must stay alive during the call below, since the view and all records made from it point
    // into this buffer.
    const QByteArray bytes = file.readAll();
    return RenderMetafile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), image, error);
}
