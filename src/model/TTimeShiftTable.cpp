#include "model/TTimeShiftTable.h"

#include "base/TextCompare.h"

#include <algorithm>
#include <cstdio>

namespace {

// Whether camera is the name TFileInfo::CameraName() gives make and model, without building it.
bool NamesCamera(std::string_view camera, std::string_view make, std::string_view model)
{
    if (make.empty() || model.empty())
        return SameTextBlind(camera, make.empty() ? model : make);
    return camera.size() == make.size() + 1 + model.size() && camera[make.size()] == ' '
        && SameTextBlind(camera.substr(0, make.size()), make) && SameTextBlind(camera.substr(make.size() + 1), model);
}

// Reads minDigits to maxDigits digits at pos into value, moving pos past them.
bool Number(std::string_view text, std::size_t &pos, int minDigits, int maxDigits, std::int64_t &value)
{
    int digits = 0;
    value = 0;
    while (digits < maxDigits && pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    return digits >= minDigits;
}

} // namespace

void TTimeShiftTable::SetForCamera(std::string_view camera, std::int64_t seconds)
{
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
    const auto blank = [&text](std::size_t pos) { return pos < text.size() && text[pos] == ' '; };
    std::size_t pos = 0;
    while (blank(pos))
        ++pos;
    std::int64_t sign = 1;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        sign = text[pos++] == '-' ? -1 : 1;
    // Days come first when the first number is followed by blanks.
    std::int64_t days = 0, hours = 0, minutes = 0, secs = 0;
    if (!Number(text, pos, 1, 5, hours))
        return false;
    if (blank(pos)) {
        days = hours;
        while (blank(pos))
            ++pos;
        if (!Number(text, pos, 1, 2, hours))
            return false;
    }
    if (pos >= text.size() || text[pos++] != ':' || !Number(text, pos, 2, 2, minutes))
        return false;
    if (pos < text.size() && text[pos] == ':' && !Number(text, ++pos, 2, 2, secs))
        return false;
    while (blank(pos))
        ++pos;
    if (pos != text.size() || hours > 23 || minutes > 59 || secs > 59)
        return false;
    seconds = sign * (((days * 24 + hours) * 60 + minutes) * 60 + secs);
    return true;
}

std::string TTimeShiftTable::Format(std::int64_t seconds)
{
    const char sign = seconds < 0 ? '-' : '+';
    std::uint64_t rest = seconds < 0 ? 0 - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
    const unsigned long long days = rest / 86400;
    rest %= 86400;
    char text[48];
    if (days > 0)
        std::snprintf(text, sizeof text, "%c%llu %02u:%02u:%02u", sign, days, unsigned(rest / 3600),
                      unsigned(rest / 60 % 60), unsigned(rest % 60));
    else
        std::snprintf(text, sizeof text, "%c%02u:%02u:%02u", sign, unsigned(rest / 3600), unsigned(rest / 60 % 60),
                      unsigned(rest % 60));
    return text;
}
