// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TPicture.h"

#include <QCoreApplication>

#include "base/PhotoExtensions.h"
#include "base/TextCompare.h"
#include "exif/TExif.h"
#include "platform/HeifDecoder.h"
#include "platform/JpegDecoder.h"
#include "ui/Pictures.h"
#include "ui/TMetafile.h"

#include <QFile>
#include <QImageReader>
#include <QTransform>

#include <string_view>

namespace {

// Hands the decoder's buffer over to a QImage without copying it.
QImage ImageFromDecoded(TDecodedImage &decoded)
{
    auto *pixels = new std::vector<std::uint8_t>(std::move(decoded.Rgb));
    return QImage(
        pixels->data(), decoded.DecodedWidth, decoded.DecodedHeight, decoded.DecodedWidth * 3, QImage::Format_RGB888,
        [](void *buffer) { delete static_cast<std::vector<std::uint8_t> *>(buffer); }, pixels);
}

bool ReadWithQt(const std::string &path, const char *format, QImage &image, QString &error)
{
    QImageReader reader(QFile::decodeName(QByteArray::fromStdString(path)), format);
    reader.setDecideFormatFromContent(false);
    if (!reader.read(&image)) {
        error = reader.errorString();
        return false;
    }
    return true;
}

// A RAW photo shows its largest embedded JPEG that decodes (a preview strip can hold data
// that libjpeg does not take, such as lossless JPEG); a photo without one is decoded as HEIF
// or AVIF, whose own message then tells why it cannot be shown.
bool DecodePhoto(const std::string &path, TDecodedImage &image, std::string &error, QSize target)
{
    TExif reader;
    const std::vector<TByteRange> previews = reader.FindPreviews(path);
    if (previews.empty())
        return DecodeHeifFile(path, image, error, target.width(), target.height());
    for (const TByteRange &preview : previews) {
        if (DecodeEmbeddedJpeg(path, preview.Start, image, error, target.width(), target.height()))
            return true;
    }
    return false;
}

// A film symbol in the frame's shape where the size is known, else a 16:9 one.
QImage FilmPicture(const TVideoFacts &facts)
{
    const QSize shape = facts.Width > 0 && facts.Height > 0 ? QSize(facts.Width, facts.Height) : QSize(16, 9);
    return FilmSymbol(shape.scaled(QSize(320, 320), Qt::KeepAspectRatio));
}

} // namespace

bool TPicture::LoadFromFile(const std::string &path, QString &error, QSize target)
{
    const std::string_view ext = ExtensionOf(path);
    QImage image;
    int width = 0;
    int height = 0;
    bool reduced = false;
    const bool jpegFile = SameTextBlind(ext, ".jpg") || SameTextBlind(ext, ".jpeg");
    std::optional<TVideoFacts> video;
    if (MediaKindOf(ext) == TMediaKind::mkVideo) {
        TDecodedImage frame;
        TVideoFacts facts;
        std::string ignored;
        if (DecodeVideoPoster(path, frame, facts, ignored, target.width(), target.height())) {
            reduced = frame.DecodedWidth != frame.Width || frame.DecodedHeight != frame.Height;
            image = ImageFromDecoded(frame);
            if (facts.Rotation != 0)
                image = image.transformed(QTransform().rotate(facts.Rotation));
            width = facts.Width;
            height = facts.Height;
        } else {
            image = FilmPicture(facts);
            width = image.width();
            height = image.height();
        }
        video = facts;
    } else if (jpegFile || (IsPhotoExtension(ext) && !SameTextBlind(ext, ".jpe"))) {
        TDecodedImage photo;
        std::string message;
        const bool decoded = jpegFile ? DecodeJpegFile(path, photo, message, target.width(), target.height())
                                      : DecodePhoto(path, photo, message, target);
        if (!decoded) {
            error = QString::fromStdString(message);
            return false;
        }
        width = photo.Width;
        height = photo.Height;
        reduced = photo.DecodedWidth != photo.Width || photo.DecodedHeight != photo.Height;
        image = ImageFromDecoded(photo);
    } else if (SameTextBlind(ext, ".bmp") || SameTextBlind(ext, ".ico")) {
        if (!ReadWithQt(path, SameTextBlind(ext, ".bmp") ? "bmp" : "ico", image, error))
            return false;
        width = image.width();
        height = image.height();
    } else if (SameTextBlind(ext, ".wmf") || SameTextBlind(ext, ".emf")) {
        if (!RenderMetafileFile(path, image, error))
            return false;
        width = image.width();
        height = image.height();
    } else {
        error = QCoreApplication::translate("TPicture", "未知的图片文件扩展名 (%1)")
                    .arg(QString::fromStdString(std::string(ext)));
        return false;
    }
    Pixels = std::move(image);
    FullWidth = width;
    FullHeight = height;
    Source = path;
    Reduced = reduced;
    VideoFacts = video;
    return true;
}

bool TPicture::LoadThumbnail(const std::string &path, QSize target)
{
    const std::string_view ext = ExtensionOf(path);
    if (MediaKindOf(ext) == TMediaKind::mkVideo) {
        // Opening a video and decoding its first frame can take FFmpeg far longer than a
        // click should: the film symbol stands in until the poster is ready.
        Pixels = FilmPicture({});
        FullWidth = Pixels.width();
        FullHeight = Pixels.height();
        Source = path;
        Reduced = false;
        VideoFacts.reset();
        return true;
    }
    if (!SameTextBlind(ext, ".jpg") && !SameTextBlind(ext, ".jpeg"))
        return false;
    TExif reader;
    const std::vector<TByteRange> previews = reader.FindPreviews(path);
    int width = 0;
    int height = 0;
    std::string message;
    TDecodedImage thumbnail;
    if (previews.empty() || !ReadJpegSize(path, width, height, message) || width <= 0 || height <= 0
        || !DecodeEmbeddedJpeg(path, previews.front().Start, thumbnail, message, target.width(), target.height())
        || thumbnail.DecodedWidth <= 0 || thumbnail.DecodedHeight <= 0)
        return false;
    QImage image = ImageFromDecoded(thumbnail);
    const qint64 wide = qint64(image.width()) * height;
    const qint64 tall = qint64(image.height()) * width;
    if (wide > tall + height) {
        const int cut = int((qint64(image.height()) * width + height / 2) / height);
        image = image.copy((image.width() - cut) / 2, 0, cut, image.height());
    } else if (tall > wide + width) {
        const int cut = int((qint64(image.width()) * height + width / 2) / width);
        image = image.copy(0, (image.height() - cut) / 2, image.width(), cut);
    }
    Pixels = std::move(image);
    FullWidth = width;
    FullHeight = height;
    Source = path;
    Reduced = false;
    VideoFacts.reset();
    return true;
}

bool TPicture::NeedsFinerDecode(QSize shown) const
{
    return Reduced && (shown.width() > Pixels.width() || shown.height() > Pixels.height());
}

void TPicture::Refine(QSize target)
{
    QString ignored;
    if (!LoadFromFile(std::string(Source), ignored, target))
        Reduced = false;
}
