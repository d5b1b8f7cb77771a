// SPDX-License-Identifier: GPL-3.0-or-later

#include "model/TTimeShiftTable.h"

#include "base/TTextScanner.h"
#include "base/TextCompare.h"

#include <algorithm>
#include <cstdio>

namespace {

// Whether camera is the name TFileInfo::CameraName() gives make and model, without building it.
bool NamesCamera(std::string_view camera, std::string_view make, std::string_view model)
{
    // With one part missing the name is the other part alone, with no space; with both missing
    // only an empty camera matches.
    if (make.empty() || model.empty())
        return SameTextBlind(camera, make.empty() ? model : make);
    // The size check comes first and keeps the index and both cuts inside camera. For "Make" and
    // "Model" it asks for 4 + 1 + 5 = 10 characters with the space at index 4.
    return camera.size() == make.size() + 1 + model.size() && camera[make.size()] == ' '
           && SameTextBlind(camera.substr(0, make.size()), make)
           && SameTextBlind(camera.substr(make.size() + 1), model);
}

} // namespace

void TTimeShiftTable::SetForCamera(std::string_view camera, std::int64_t seconds)
{
    // Searching with the same case-blind comparison as the look-ups keeps one entry per camera. A
    // replaced shift keeps the spelling the camera was first entered with.
    const auto own = std::find_if(Cameras.begin(), Cameras.end(),
                                  [camera](const auto &entry) { return SameTextBlind(entry.first, camera); });
    if (own != Cameras.end())
        own->second = seconds;
    else
        Cameras.emplace_back(camera, seconds);
}

std::optional<std::int64_t> TTimeShiftTable::OwnShift(std::string_view camera) const
{
    for (const auto &[name, seconds] : Cameras)
        if (SameTextBlind(name, camera))
            return seconds;
    return std::nullopt;
}

std::int64_t TTimeShiftTable::For(const TFileInfo &record) const
{
    for (const auto &[name, seconds] : Cameras)
        if (NamesCamera(name, record.Make, record.CameraModel))
            return seconds;
    return AllCameras;
}

bool TTimeShiftTable::TryParse(std::string_view text, std::int64_t &seconds)
{
    TTextScanner scan(text);
    scan.SkipSpaces();
    const bool backward = scan.Take('-');
    if (!backward)
        scan.Take('+');
    // Days come first when the first number is followed by spaces.
    int days = 0, hours = 0, minutes = 0, secs = 0;
    // Five digits are let through because this number may turn out to be days. "100:00" therefore
    // passes here and is refused by the hour limit below.
    if (!scan.Number(1, 5, hours))
        return false;
    if (scan.SkipSpaces()) {
        days = hours;
        if (!scan.Number(1, 2, hours))
            return false;
    }
    if (!scan.Take(':') || !scan.Number(2, 2, minutes))
        return false;
    if (scan.Take(':') && !scan.Number(2, 2, secs))
        return false;
    scan.SkipSpaces();
    if (!scan.AtEnd() || hours > 23 || minutes > 59 || secs > 59)
        return false;
    // The first factor is 64 bits wide, so the whole sum is: 99999 days are 8,639,913,600 seconds,
    // too many for 32 bits. "-1 02:00" gives 26 hours, so 93600, stored as -93600.
    const std::int64_t total = ((std::int64_t{days} * 24 + hours) * 60 + minutes) * 60 + secs;
    seconds = backward ? -total : total;
    return true;
}

std::string TTimeShiftTable::Format(std::int64_t seconds)
{
    const char sign = seconds < 0 ? '-' : '+';
    // The sign is dropped in unsigned arithmetic, since negating the lowest 64-bit value as a
    // signed number would overflow.
    std::uint64_t rest = seconds < 0 ? 0 - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
    const unsigned long long days = rest / 86400;
    rest %= 86400;
    char text[48];
    // For -93600 the division leaves 1 day and 7200 seconds, written "-1 02:00:00". Below one day
    // the day part is left out.
    if (days > 0)
        std::snprintf(text, sizeof text, "%c%llu %02u:%02u:%02u", sign, days, unsigned(rest / 3600),
                      unsigned(rest / 60 % 60), unsigned(rest % 60));
    else
        std::snprintf(text, sizeof text, "%c%02u:%02u:%02u", sign, unsigned(rest / 3600), unsigned(rest / 60 % 60),
                      unsigned(rest % 60));
    return text;
}
