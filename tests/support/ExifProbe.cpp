// SPDX-License-Identifier: GPL-3.0-or-later

#include "ExifProbe.h"

#include "TempFolder.h"

// Gives tests two steps for checking the reader: run it on bytes held in memory, then turn the
// resulting state into named strings that can be compared or printed as a whole.
bool ReadExifFromBytes(TExif &exif, const std::string &bytes)
{
    // The folder has to outlive the read, since the file goes away with it; the object must
    // therefore stay a named local.
    TempFolder folder;
    return exif.ReadFromFile(folder.Write("photo.jpg", bytes));
}

// A field added to TExif has to be added here as well, or comparisons of two states will not
// notice a difference in it.
std::vector<std::pair<std::string, std::string>> ExifFields(const TExif &exif)
{
    // std::to_string prints a bool as 0 or 1 and a floating-point value with six decimals, so
    // differences below that precision don't show.
    const auto number = [](auto value) { return std::to_string(value); };
    // The word keeps an absent value apart from a zero one, which prints as 0.000000; an exposure
    // of 1/160 prints as 0.006250.
    const auto optional = [](const std::optional<double> &value) { return value ? std::to_string(*value) : "none"; };
    return {
        {"ImageDescription", exif.ImageDescription},
        {"Make", exif.Make},
        {"Model", exif.Model},
        {"Orientation", number(exif.Orientation)},
        {"OrientationText", exif.OrientationText},
        {"Copyright", exif.Copyright},
        {"ExifSegmentFound", number(exif.ExifSegmentFound)},
        {"DateTime", exif.DateTime},
        {"DateTimeOriginal", exif.DateTimeOriginal},
        {"DateTimeDigitized", exif.DateTimeDigitized},
        {"UserComment", exif.UserComment},
        {"ExposureTimeText", exif.ExposureTimeText},
        {"FNumberText", exif.FNumberText},
        {"ShutterSpeedValueText", exif.ShutterSpeedValueText},
        {"ApertureValueText", exif.ApertureValueText},
        {"MaxApertureValueText", exif.MaxApertureValueText},
        {"ExposureProgram", number(exif.ExposureProgram)},
        {"ExposureProgramText", exif.ExposureProgramText},
        {"PixelXDimension", number(exif.PixelXDimension)},
        {"PixelYDimension", number(exif.PixelYDimension)},
        {"XResolution", number(exif.XResolution)},
        {"YResolution", number(exif.YResolution)},
        {"MeteringMode", number(exif.MeteringMode)},
        {"MeteringModeText", exif.MeteringModeText},
        {"LightSource", number(exif.LightSource)},
        {"LightSourceText", exif.LightSourceText},
        {"Flash", number(exif.Flash)},
        {"FlashText", exif.FlashText},
        {"ISOSpeedRatings", number(exif.ISOSpeedRatings)},
        {"Software", exif.Software},
        {"Artist", exif.Artist},
        {"CompressedBitsPerPixelText", exif.CompressedBitsPerPixelText},
        {"ExposureTime", optional(exif.ExposureTime)},
        {"FNumber", optional(exif.FNumber)},
        {"ShutterSpeedValue", optional(exif.ShutterSpeedValue)},
        {"ApertureValue", optional(exif.ApertureValue)},
        {"ExifIFDPointer", number(exif.ExifIFDPointer)},
        {"BigEndian", number(exif.BigEndian)},
    };
}
