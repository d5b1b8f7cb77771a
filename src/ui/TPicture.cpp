// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TPicture.h"

#include <QCoreApplication>

#include "base/PhotoExtensions.h"
#include "base/TextCompare.h"
#include "exif/TExif.h"
#include "platform/CodecModule.h"
#include "platform/JpegDecoder.h"
#include "ui/Pictures.h"
#include "ui/TMetafile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTransform>

#include <algorithm>
#include <string_view>

namespace {

// Hands the decoder's buffer over to a QImage without copying it.
QImage ImageFromDecoded(TDecodedImage &decoded)
{
    // The vector moves to the heap because the pixels must outlive this call. The QImage and its
    // shared copies use it in place, and the cleanup function deletes it when the last of them
    // goes.
    auto *pixels = new std::vector<std::uint8_t>(std::move(decoded.Rgb));
    // The line length is given because the decoder's rows are packed, while QImage would assume
    // rows padded to four bytes: 101 pixels take 303 bytes, not 304.
    return QImage(
        pixels->data(), decoded.DecodedWidth, decoded.DecodedHeight, decoded.DecodedWidth * 3, QImage::Format_RGB888,
        [](void *buffer) { delete static_cast<std::vector<std::uint8_t> *>(buffer); }, pixels);
}

bool ReadWithQt(const std::string &path, const char *format, QImage &image)
{
    QImageReader reader(QFile::decodeName(QByteArray::fromStdString(path)), format);
    // The caller's format, taken from the extension, picks the reader.
    reader.setDecideFormatFromContent(false);
    return reader.read(&image);
}

// A RAW photo shows its largest embedded JPEG that decodes (a preview strip can hold data
// that libjpeg does not take, such as lossless JPEG). HEIF and AVIF go to libheif; a RAW
// without a usable preview is not one, and libheif would only say it lacks HEIF's boxes.
bool DecodePhoto(const std::string &path, std::string_view ext, TDecodedImage &image, QString &error, QSize target,
                 const TDecodeCancelled &cancelled)
{
    // Takes the decoders' own messages, which are dropped in favour of the translated texts below.
    std::string ignored;
    const std::vector<std::string> &heif = ExtensionsOf(TExtensionFamily::efHeif);
    // This branch returns in every case, so a HEIF file that fails is not searched for RAW
    // previews.
    if (std::any_of(heif.begin(), heif.end(), [ext](const std::string &known) { return SameTextBlind(ext, known); })) {
        std::string message;
        const TCodecEntries *codecs = LoadCodecModule(message);
        if (!codecs) {
            error =
                QCoreApplication::translate("TPicture", "无法载入解码模块 (%1)").arg(QString::fromStdString(message));
            return false;
        }
        if (codecs->DecodeHeif(path, image, ignored, target.width(), target.height()))
            return true;
        error = QCoreApplication::translate("TPicture", "HEIF 文件已损坏，或使用了无法解码的编码");
        return false;
    }
    TExif reader;
    const std::vector<TByteRange> previews = reader.FindPreviews(path);
    // Tried in the order FindPreviews gives them; the first that decodes wins. A cancelled decode
    // fails like a damaged one, so the error then says nothing about the file; TPreviewPanel
    // discards such a result by its click number.
    for (const TByteRange &preview : previews) {
        if (DecodeEmbeddedJpeg(path, preview.Start, image, ignored, target.width(), target.height(), cancelled))
            return true;
    }
    error = previews.empty() ? QCoreApplication::translate("TPicture", "RAW 文件中没有内嵌的预览图")
                             : QCoreApplication::translate("TPicture", "RAW 文件内嵌的预览图无法解码");
    return false;
}

// A film symbol in the frame's shape where the size is known, else a 16:9 one.
QImage FilmPicture(const TVideoFacts &facts)
{
    // Only the proportions count, as the shape is then fitted into 320 by 320: 16:9 gives 320 by
    // 180, and an upright 1080 by 1920 video gives 180 by 320.
    const QSize shape = facts.Width > 0 && facts.Height > 0 ? QSize(facts.Width, facts.Height) : QSize(16, 9);
    return FilmSymbol(shape.scaled(QSize(320, 320), Qt::KeepAspectRatio));
}

} // namespace

bool TPicture::LoadFromFile(const std::string &path, QString &error, QSize target, const TDecodeCancelled &cancelled)
{
    const std::string_view ext = ExtensionOf(path);
    // Checked before any decoder runs, so that a missing file is not reported as a damaged one.
    if (!QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).isReadable()) {
        error = QCoreApplication::translate("TPicture", "文件不存在或无法读取");
        return false;
    }
    // The result is gathered in locals, and the members are set only at the end, past every
    // failing return.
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
        // Without the codec module the video is one that cannot be decoded: the film symbol.
        const TCodecEntries *codecs = LoadCodecModule(ignored);
        if (codecs && codecs->DecodeVideo(path, frame, facts, ignored, target.width(), target.height())) {
            // Compared before the rotation below, while both sizes still describe the frame as it
            // was decoded.
            reduced = frame.DecodedWidth != frame.Width || frame.DecodedHeight != frame.Height;
            image = ImageFromDecoded(frame);
            if (facts.Rotation != 0)
                image = image.transformed(QTransform().rotate(facts.Rotation));
            width = facts.Width;
            height = facts.Height;
        } else {
            // The symbol's own size serves as the full size and reduced stays false, so no finer
            // decode is asked for.
            image = FilmPicture(facts);
            width = image.width();
            height = image.height();
        }
        // Set even when decoding failed, so Video() holding a value does not mean that its size is
        // known; readers check Width first.
        video = facts;
    } else if (jpegFile || (IsPhotoExtension(ext) && !SameTextBlind(ext, ".jpe"))) {
        // ".jpe" is kept out of this branch and ends in the unknown extension error below.
        TDecodedImage photo;
        std::string ignored;
        if (jpegFile && !DecodeJpegFile(path, photo, ignored, target.width(), target.height(), cancelled)) {
            error = QCoreApplication::translate("TPicture", "JPEG 文件已损坏，无法解码");
            return false;
        }
        if (!jpegFile && !DecodePhoto(path, ext, photo, error, target, cancelled))
            return false;
        // The full size comes from the decoder, not from the image: a photo of 6000 by 4000
        // decoded to 1500 by 1000 keeps 6000 by 4000 here and counts as reduced.
        width = photo.Width;
        height = photo.Height;
        reduced = photo.DecodedWidth != photo.Width || photo.DecodedHeight != photo.Height;
        image = ImageFromDecoded(photo);
    } else if (SameTextBlind(ext, ".bmp") || SameTextBlind(ext, ".ico")) {
        if (!ReadWithQt(path, SameTextBlind(ext, ".bmp") ? "bmp" : "ico", image)) {
            error = QCoreApplication::translate("TPicture", "图片文件已损坏，无法解码");
            return false;
        }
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
    // Nothing can fail from here on. Each member is replaced, so facts left from an earlier video
    // are cleared when a picture follows it.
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
    // The order matters: front() needs a non-empty list, and the divisions below need a width and
    // height above zero.
    if (previews.empty() || !ReadJpegSize(path, width, height, message) || width <= 0 || height <= 0
        || !DecodeEmbeddedJpeg(path, previews.front().Start, thumbnail, message, target.width(), target.height())
        || thumbnail.DecodedWidth <= 0 || thumbnail.DecodedHeight <= 0)
        return false;
    QImage image = ImageFromDecoded(thumbnail);
    // The proportions are compared by cross products, which avoids fractions; 64 bits hold any
    // product of two ints.
    const qint64 wide = qint64(image.width()) * height;
    const qint64 tall = qint64(image.height()) * width;
    // The added height allows one thumbnail pixel of rounding before anything is cut. An upright
    // 120 by 160 thumbnail of a 4000 by 6000 photo gives 720000 against 640000 + 6000, so its
    // sides are cut.
    if (wide > tall + height) {
        const int cut = int((qint64(image.height()) * width + height / 2) / height);
        image = image.copy((image.width() - cut) / 2, 0, cut, image.height());
    } else if (tall > wide + width) {
        // Half the divisor is added to round to the nearest pixel. A 160 by 120 thumbnail of a
        // 6000 by 4000 photo gives (640000 + 3000) / 6000 = 107 rows, taken from row 6 on, which
        // drops the bars above and below.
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
    // One side being too small is enough: a reduced copy of 1500 by 1000 shown at 1600 by 900
    // needs a finer decode. A full picture never does, however far it is stretched.
    return Reduced && (shown.width() > Pixels.width() || shown.height() > Pixels.height());
}
