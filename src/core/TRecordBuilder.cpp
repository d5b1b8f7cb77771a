// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/TRecordBuilder.h"

#include "exif/TExif.h"
#include "base/TextCompare.h"
#include "platform/FileDate.h"
#include "platform/FileOps.h"
#include "core/ExifDateTime.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace {

enum class TExtensionClass { Jpeg, OtherPicture, Unsupported };

TExtensionClass Classify(std::string_view ext)
{
    const auto any = [ext](std::initializer_list<std::string_view> list) {
        return std::any_of(list.begin(), list.end(),
                           [ext](std::string_view known) { return SameTextBlind(ext, known); });
    };
    if (any({".jpg", ".jpe", ".jpeg"}))
        return TExtensionClass::Jpeg;
    if (any({".tee", ".bmp", ".ico", ".emf", ".wmf"}))
        return TExtensionClass::OtherPicture;
    return TExtensionClass::Unsupported;
}

} // namespace

TRecordBuilder::TRecordBuilder() : ExifReader(std::make_unique<TExif>()) {}

TRecordBuilder::~TRecordBuilder() = default;

int TRecordBuilder::Build(const std::string &path, std::unique_ptr<TFileInfo> &record)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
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
    // A file that vanished since it was queued, or whose date an MS-DOS date cannot hold, is
    // not listed: a record with a made-up date could be renamed after it.
    if (!TryGetFileDate(path, info->FileDate))
        return -1;
    // The file itself, as a rename would find it: a run moves only this file.
    TFileOps fileOps;
    if (fileOps.Identify(path, info->Identity) != 0)
        return -1;
    info->HasExifDate = false;

    if (kind == TExtensionClass::OtherPicture) {
        record = std::move(info);
        return 0;
    }
    if (!ExifReader->ReadFromFile(path))
        return -1;
    TakeExifData(*info);
    record = std::move(info);
    return 1;
}

void TRecordBuilder::TakeExifData(TFileInfo &info) const
{
    const TExif &exif = *ExifReader;
    TDateTime shot = 0;
    if (!exif.ExifSegmentFound || exif.DateTimeOriginal.empty()
        || !TryParseExifDateTime(exif.DateTimeOriginal, shot))
        return;
    info.ExifDate = shot;
    info.OriginalDate = exif.DateTimeOriginal;
    info.ISO = std::to_string(exif.ISOSpeedRatings);
    info.Aperture = exif.ApertureValueText;
    info.Make = exif.Make;
    info.CameraModel = exif.Model;
    info.DigitizedDate = exif.DateTimeDigitized;
    info.Software = exif.Software;
    info.ExposureTime = exif.ExposureTimeText;
    info.ShutterSpeed = exif.ShutterSpeedValueText;
    info.Flash = exif.Flash;
    info.HasExifDate = true;
}
