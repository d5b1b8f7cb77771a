// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include "platform/JpegDecoder.h"
#include "platform/VideoDecoder.h"

#include <optional>
#include <string>

// The preview's picture: loaded from a file by its extension, it keeps the picture's full
// size and its pixels. A JPEG may be decoded as a reduced copy no smaller than a given target
// (libjpeg's DCT scaling); Width and Height still give the full size. A failed load leaves
// the picture as it was.
class TPicture {
public:
    // ".jpg" and ".jpeg" through libjpeg, the RAW photos by their largest embedded JPEG,
    // HEIF and AVIF through libheif, ".bmp" and ".ico" through Qt's readers, ".wmf" and
    // ".emf" through the metafile renderer, a video by its first frame through FFmpeg (one
    // that cannot be decoded shows a film symbol and still succeeds); any other extension
    // fails with an error naming it.
    // Extensions are compared without regard to ASCII case. A JPEG decode stops, failing, once
    // cancelled says true.
    bool LoadFromFile(const std::string &path, QString &error, QSize target = QSize(),
                      const TDecodeCancelled &cancelled = {});

    // A stand-in while the picture itself decodes: a JPEG photo's EXIF thumbnail, cut to the
    // photo's proportions (cameras pad a 3:2 photo's 4:3 thumbnail with black bars), with the
    // photo's full size from its header as Width and Height; for a video, the film symbol.
    // False, leaving the picture as it was, for a file that is neither, carries no thumbnail
    // or whose thumbnail or header does not decode.
    bool LoadThumbnail(const std::string &path, QSize target);

    int Width() const { return FullWidth; }
    int Height() const { return FullHeight; }
    // The decoded pixels: the full picture, or a reduced copy of the same picture.
    const QImage &Image() const { return Pixels; }

    // For a video, the facts of its picture stream (empty where it could not be read); none
    // for a picture.
    const std::optional<TVideoFacts> &Video() const { return VideoFacts; }

    // The file the picture was loaded from.
    const std::string &SourcePath() const { return Source; }
    // True when a reduced copy holds fewer pixels than a display of the given size shows.
    bool NeedsFinerDecode(QSize shown) const;
    // The copy held is taken as final: a finer decode failed, and a vanished file is not to be
    // read again at every resize.
    void KeepAsFinal() { Reduced = false; }

private:
    QImage Pixels;
    int FullWidth = 0;
    int FullHeight = 0;
    std::string Source;
    bool Reduced = false;
    std::optional<TVideoFacts> VideoFacts;
};
