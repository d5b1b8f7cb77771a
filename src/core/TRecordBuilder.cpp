// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/TRecordBuilder.h"

#include "exif/TExif.h"
#include "exif/TMovieReader.h"
#include "base/PhotoExtensions.h"
#include "base/LastByte.h"
#include "base/TextCompare.h"
#include "platform/FileDate.h"
#include "platform/FileOps.h"
#include "core/ExifDateTime.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string_view>

namespace {

enum class TExtensionClass { Photo, Video, OtherPicture, Unsupported };

TExtensionClass Classify(std::string_view ext)
{
    const auto any = [ext](std::initializer_list<std::string_view> list) {
        return std::any_of(list.begin(), list.end(),
                           [ext](std::string_view known) { return SameTextBlind(ext, known); });
    };
    if (const std::optional<TMediaKind> media = MediaKindOf(ext))
        return *media == TMediaKind::mkVideo ? TExtensionClass::Video : TExtensionClass::Photo;
    if (any({".tee", ".bmp", ".ico", ".emf", ".wmf"}))
        return TExtensionClass::OtherPicture;
    return TExtensionClass::Unsupported;
}

// value with the given number of decimals, whatever the C locale says a decimal point is.
std::string FixedText(double value, int decimals)
{
    char text[400]; // the digits of the largest double and its decimals
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, end.ptr);
}

// The lens opening as an f-number, "F7.1": FNumber when the photo has one, otherwise from the
// APEX aperture value (f = 2^(Av/2)), which a camera writes rounded and exiftool does not show
// in its place; empty when neither gives one.
std::string ApertureText(const TExif &exif)
{
    double f = 0;
    if (exif.FNumber && *exif.FNumber > 0)
        f = *exif.FNumber;
    else if (exif.ApertureValue)
        f = std::exp2(*exif.ApertureValue / 2);
    if (!(f > 0) || !std::isfinite(f))
        return {};
    return "F" + FixedText(f, 1);
}

// How long the shutter was open, as photographers and exiftool write it: "1/166 seconds" up to
// a quarter second (the reciprocal rounded half up), "0.5 seconds" and "2 seconds" beyond.
// ExposureTime when the photo has one, otherwise 2^-v from the APEX shutter speed, not rounded
// to a power of two first; empty when neither gives a time.
std::string ShutterText(const TExif &exif)
{
    double seconds = 0;
    if (exif.ExposureTime && *exif.ExposureTime > 0)
        seconds = *exif.ExposureTime;
    else if (exif.ShutterSpeedValue)
        seconds = std::exp2(-*exif.ShutterSpeedValue);
    if (!(seconds > 0) || !std::isfinite(seconds) || !std::isfinite(1 / seconds))
        return {};
    if (seconds <= 0.25)
        return "1/" + FixedText(std::floor(1 / seconds + 0.5), 0) + " seconds";
    std::string text = FixedText(seconds, 1);
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
        text.resize(text.size() - 2);
    return text + " seconds";
}

} // namespace

TRecordBuilder::TRecordBuilder()
    : ExifReader(std::make_unique<TExif>()), MovieReader(std::make_unique<TMovieReader>()),
      FileOps(std::make_unique<TFileOps>())
{
}

TRecordBuilder::~TRecordBuilder() = default;

int TRecordBuilder::Build(const std::string &path, std::unique_ptr<TFileInfo> &record)
{
    const std::size_t slash = LastByte(path, '/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = LastByte(path, '.');
    const std::size_t extStart = dot == std::string::npos || dot < nameStart ? path.size() : dot;
    const std::string_view ext = std::string_view(path).substr(extStart);
    const TExtensionClass kind = Classify(ext);
    if (kind == TExtensionClass::Unsupported)
        return 0;

    auto info = std::make_unique<TFileInfo>();
    info->IsValid = true;
    info->Status = TFileStatus::fsPending;
    info->Dir = path.substr(0, nameStart);
    info->BaseName = path.substr(nameStart, extStart - nameStart);
    info->Ext = std::string(ext);
    // A file that vanished since it was queued is not listed. One whose date an MS-DOS date
    // cannot hold is listed without a file date, which only a name after the file date needs:
    // the run fails such a name rather than make up a date.
    // The file itself, as a rename would find it (a run moves only this file), and its date.
    // A photo or video is opened once, without following a link: the descriptor gives both
    // and the reader reads that very file. A link, or a file that cannot be opened so, is
    // looked at by its path and read through it.
    std::time_t modified = 0;
    const int handle =
        kind == TExtensionClass::OtherPicture ? -1 : FileOps->OpenIdentified(path, info->Identity, modified);
    // The open follows no link: ELOOP says the path is one.
    info->IsLink = handle < 0 && errno == ELOOP;
    if (handle < 0 && FileOps->Identify(path, info->Identity, &modified) != 0)
        return -1;
    info->HasExifDate = false;
    // The file date names only a record without a shooting date; the window shows it for
    // every record.
    const auto take = [&](int outcome) {
        if (ShownTexts || !info->HasExifDate)
            info->HasFileDate = TryDosFileDate(modified, info->FileDate);
        record = std::move(info);
        return outcome;
    };

    if (kind == TExtensionClass::OtherPicture)
        return take(0);
    if (kind == TExtensionClass::Video) {
        info->Kind = TMediaKind::mkVideo;
        if (handle >= 0 && HeadHashes)
            info->HeadHash = TFileOps::HeadHash(handle);
        if (!(handle >= 0 ? MovieReader->ReadFromDescriptor(handle) : MovieReader->ReadFromFile(path)))
            return -1;
        TakeMovieData(*info);
        return take(1);
    }
    // A photo's head hash comes from the read that brings in its EXIF data: one read per photo.
    if (!(handle >= 0 ? ExifReader->ReadFromDescriptor(handle, HeadHashes ? &info->HeadHash : nullptr)
                      : ExifReader->ReadFromFile(path)))
        return -1;
    TakeExifData(*info);
    return take(1);
}

void TRecordBuilder::TakeExifData(TFileInfo &info) const
{
    const TExif &exif = *ExifReader;
    TDateTime shot = 0;
    if (!exif.ExifSegmentFound || exif.DateTimeOriginal.empty() || !TryParseExifDateTime(exif.DateTimeOriginal, shot))
        return;
    info.ExifDate = shot;
    if (ShownTexts)
        info.OriginalDate = exif.DateTimeOriginal;
    // A sub-second tag belongs to its own date: those of the other two dates count only
    // where that date is the shooting date.
    if (!exif.SubSecTimeOriginal.empty())
        info.SubSecond = static_cast<std::uint16_t>(SubSecondMilliseconds(exif.SubSecTimeOriginal));
    else if (!exif.SubSecTime.empty() && exif.DateTime == exif.DateTimeOriginal)
        info.SubSecond = static_cast<std::uint16_t>(SubSecondMilliseconds(exif.SubSecTime));
    else if (!exif.SubSecTimeDigitized.empty() && exif.DateTimeDigitized == exif.DateTimeOriginal)
        info.SubSecond = static_cast<std::uint16_t>(SubSecondMilliseconds(exif.SubSecTimeDigitized));
    info.Lens = exif.LensModel;
    info.ISO = std::to_string(exif.ISOSpeedRatings);
    info.Make = exif.Make;
    info.CameraModel = exif.Model;
    info.Flash = exif.Flash;
    info.HasExifDate = true;
    if (!ShownTexts)
        return;
    info.Aperture = ApertureText(exif);
    info.DigitizedDate = exif.DateTimeDigitized;
    info.Software = exif.Software;
    info.ExposureTime = exif.ExposureTimeText;
    info.ShutterSpeed = ShutterText(exif);
}

// A zone-bearing date is the camera's own clock, as a photo shot beside the video shows it;
// the movie header's time is UTC and only becomes a wall-clock time through this computer's
// zone, so it comes last.
void TRecordBuilder::TakeMovieData(TFileInfo &info) const
{
    const TMovieReader &movie = *MovieReader;
    TDateTime shot = 0;
    if (TryParseZonedDate(movie.CreationDate, shot)) {
        info.DateOrigin = TShotDateOrigin::soMovieKeys;
        info.OriginalDate = movie.CreationDate;
    } else if (TryParseZonedDate(movie.UserDataDate, shot)) {
        info.DateOrigin = TShotDateOrigin::soMovieUserData;
        info.OriginalDate = movie.UserDataDate;
    } else if (TryParseZonedDate(movie.UserDataDateAtom, shot)) {
        info.DateOrigin = TShotDateOrigin::soMovieUserData;
        info.OriginalDate = movie.UserDataDateAtom;
    } else if (TryMovieTimeToLocal(movie.HeaderTime, shot)) {
        info.DateOrigin = TShotDateOrigin::soMovieHeader;
        info.OriginalDate = FormatDateTime("YYYY:MM:DD HH:MM:SS", shot);
    } else {
        return;
    }
    info.ExifDate = shot;
    info.Make = movie.Make;
    info.CameraModel = movie.Model;
    info.HasExifDate = true;
}
