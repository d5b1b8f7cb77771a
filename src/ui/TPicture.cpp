// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/TPicture.h"

#include "base/TextCompare.h"
#include "platform/JpegDecoder.h"
#include "ui/TMetafile.h"

#include <QFile>
#include <QImageReader>

#include <string_view>

namespace {

// The extension with its ".", taken after the last "/" so that a dot in a folder name is not
// mistaken for one; empty when the name has none.
std::string_view ExtensionOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    return path.substr(dot);
}

// Hands the decoder's buffer over to a QImage without copying it.
QImage ImageFromJpeg(TJpegImage &jpeg)
{
    auto *pixels = new std::vector<std::uint8_t>(std::move(jpeg.Rgb));
    return QImage(
        pixels->data(), jpeg.DecodedWidth, jpeg.DecodedHeight, jpeg.DecodedWidth * 3, QImage::Format_RGB888,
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

} // namespace

bool TPicture::LoadFromFile(const std::string &path, QString &error, QSize target)
{
    const std::string_view ext = ExtensionOf(path);
    QImage image;
    int width = 0;
    int height = 0;
    bool reduced = false;
    if (SameTextBlind(ext, ".jpg") || SameTextBlind(ext, ".jpeg")) {
        TJpegImage jpeg;
        std::string message;
        if (!DecodeJpegFile(path, jpeg, message, target.width(), target.height())) {
            error = QString::fromStdString(message);
            return false;
        }
        width = jpeg.Width;
        height = jpeg.Height;
        reduced = jpeg.DecodedWidth != jpeg.Width || jpeg.DecodedHeight != jpeg.Height;
        image = ImageFromJpeg(jpeg);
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
        error = QStringLiteral("未知的图片文件扩展名 (%1)").arg(QString::fromStdString(std::string(ext)));
        return false;
    }
    Pixels = std::move(image);
    FullWidth = width;
    FullHeight = height;
    Source = path;
    Reduced = reduced;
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
