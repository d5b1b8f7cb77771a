// SPDX-License-Identifier: GPL-3.0-or-later

#include "model/FileNameDate.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

// A form as a template: Y M D h m s f stand for one digit of the year, month, day, hour,
// minute, second and millisecond; every other character must stand in the name as it is.
struct TNameForm {
    std::string_view Template;
    bool DateOnly;
};

constexpr std::array<TNameForm, 7> Forms{{
    {"YYYYMMDD_hhmmssfff", false},
    {"YYYYMMDD_hhmmss", false},
    {"YYYYMMDD-hhmmss", false},
    {"YYYY-MM-DD-hh-mm-ss", false},
    {"YYYY-MM-DD hh.mm.ss", false},
    {"YYYY-MM-DD at hh.mm.ss", false},
    {"-YYYYMMDD-WA", true},
}};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Matches the form at position at of name and fills the parts it names.
bool MatchAt(std::string_view name, std::size_t at, std::string_view form, TDateTimeParts &parts)
{
    if (name.size() - at < form.size())
        return false;
    parts = {};
    for (std::size_t i = 0; i < form.size(); ++i) {
        const char c = name[at + i];
        int *field = nullptr;
        switch (form[i]) {
        case 'Y':
            field = &parts.Year;
            break;
        case 'M':
            field = &parts.Month;
            break;
        case 'D':
            field = &parts.Day;
            break;
        case 'h':
            field = &parts.Hour;
            break;
        case 'm':
            field = &parts.Minute;
            break;
        case 's':
            field = &parts.Second;
            break;
        case 'f':
            field = &parts.MilliSecond;
            break;
        default:
            if (c != form[i])
                return false;
            continue;
        }
        if (!IsDigit(c))
            return false;
        *field = *field * 10 + (c - '0');
    }
    return true;
}

bool IsPlaceholder(char c)
{
    return std::string_view("YMDhmsf").find(c) != std::string_view::npos;
}

// A digit right before or after a form's digits would make them another number:
// "120190102_030405" is no date of 2019, "IMG_20190102_0304051" no time of 03:04:05.
bool StandsAlone(std::string_view name, std::size_t at, std::string_view form)
{
    const std::size_t end = at + form.size();
    return (!IsPlaceholder(form.front()) || at == 0 || !IsDigit(name[at - 1]))
           && (!IsPlaceholder(form.back()) || end == name.size() || !IsDigit(name[end]));
}

// WeChat names a picture it saves after the moment of saving, "mmexport" and the milliseconds
// since 1970 UTC: thirteen digits from September 2001 to 2286.
bool MatchExportMoment(std::string_view name, std::size_t at, TDateTime &value)
{
    constexpr std::string_view kPrefix = "mmexport";
    constexpr std::size_t kDigits = 13;
    if (name.substr(at, kPrefix.size()) != kPrefix || name.size() - at - kPrefix.size() < kDigits)
        return false;
    const std::size_t end = at + kPrefix.size() + kDigits;
    std::int64_t milliseconds = 0;
    for (std::size_t i = at + kPrefix.size(); i < end; ++i) {
        if (!IsDigit(name[i]))
            return false;
        milliseconds = milliseconds * 10 + (name[i] - '0');
    }
    return (end == name.size() || !IsDigit(name[end])) && TryLocalDateTime(milliseconds, value);
}

} // namespace

bool TryParseFileNameDate(std::string_view name, TDateTime &value, bool &dateOnly)
{
    for (std::size_t at = 0; at < name.size(); ++at) {
        for (const TNameForm &form : Forms) {
            TDateTimeParts parts;
            if (!MatchAt(name, at, form.Template, parts) || !StandsAlone(name, at, form.Template))
                continue;
            if (TryEncodeDateTime(parts, value)) {
                dateOnly = form.DateOnly;
                return true;
            }
        }
        if (MatchExportMoment(name, at, value)) {
            dateOnly = false;
            return true;
        }
    }
    return false;
}
