// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/ExifDateTime.h"

#include "base/TTextScanner.h"

#include <ctime>
#include <limits>

namespace {

// The form nearly every camera writes, "YYYY:MM:DD HH:MM:SS", read at its fixed places: the
// parts the scan below would find, at a fraction of its work per photo. False for any other
// form, which the scan reads.
bool TryFixedForm(std::string_view text, TDateTimeParts &parts)
{
    // "d" stands for any digit; every other character must match exactly.
    constexpr std::string_view kForm = "dddd:dd:dd dd:dd:dd";
    if (text.size() != kForm.size())
        return false;
    for (std::size_t i = 0; i < kForm.size(); ++i)
        if (kForm[i] == 'd' ? text[i] < '0' || text[i] > '9' : text[i] != kForm[i])
            return false;
    // Digits were checked above, so none is tested again: for "2024" the value runs 2, 20, 202,
    // 2024.
    const auto number = [text](std::size_t at, std::size_t digits) {
        int value = 0;
        for (std::size_t i = at; i < at + digits; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    parts.Year = number(0, 4);
    parts.Month = number(5, 2);
    parts.Day = number(8, 2);
    parts.Hour = number(11, 2);
    parts.Minute = number(14, 2);
    parts.Second = number(17, 2);
    return true;
}

} // namespace

bool TryParseExifDateTime(std::string_view text, TDateTime &value)
{
    TDateTimeParts parts;
    // A text in the fixed form is decided here, even when its date is impossible: the scan would
    // find the same parts.
    if (TryFixedForm(text, parts))
        return TryEncodeDateTime(parts, value);
    TTextScanner scan(text);
    scan.SkipSpaces();
    if (!scan.Number(4, 4, parts.Year) || !scan.Take(':') || !scan.Number(1, 2, parts.Month) || !scan.Take(':')
        || !scan.Number(1, 2, parts.Day))
        return false;
    // Spaces followed by nothing are just trailing, and the date stands alone. Text that follows
    // the day without a space skips this block and fails the end check below.
    if (scan.SkipSpaces() && !scan.AtEnd()) {
        if (!scan.Number(1, 2, parts.Hour) || !scan.Take(':') || !scan.Number(1, 2, parts.Minute))
            return false;
        // Seconds may be absent, but a colon after the minutes demands them.
        if (scan.Take(':') && !scan.Number(1, 2, parts.Second))
            return false;
        scan.SkipSpaces();
    }
    if (!scan.AtEnd())
        return false;
    return TryEncodeDateTime(parts, value);
}

bool TryParseZonedDate(std::string_view text, TDateTime &value)
{
    TTextScanner scan(text);
    TDateTimeParts parts;
    if (!scan.Number(4, 4, parts.Year) || !scan.Take('-') || !scan.Number(2, 2, parts.Month) || !scan.Take('-')
        || !scan.Number(2, 2, parts.Day) || !scan.Take('T') || !scan.Number(2, 2, parts.Hour) || !scan.Take(':')
        || !scan.Number(2, 2, parts.Minute) || !scan.Take(':') || !scan.Number(2, 2, parts.Second))
        return false;
    // Read only to check its form; the value is dropped.
    int fraction = 0;
    if (scan.Take('.') && !scan.Number(1, 9, fraction))
        return false;
    int hours = 0, minutes = 0;
    if (!(scan.Take('+') || scan.Take('-')) || !scan.Number(2, 2, hours))
        return false;
    scan.Take(':');
    // The offset is checked for range and then left out of the result: "21:05:09+0200" stays
    // 21:05:09.
    if (!scan.Number(2, 2, minutes) || !scan.AtEnd() || hours > 23 || minutes > 59)
        return false;
    return TryEncodeDateTime(parts, value);
}

bool TryMovieTimeToLocal(std::uint64_t seconds, TDateTime &value)
{
    // Seconds from 1904-01-01 to 1970-01-01.
    constexpr std::uint64_t kUnixEpoch = 2082844800;
    // The lower bound must be tested before the subtraction, which is unsigned and would wrap to a
    // huge number. The upper bound leaves room for the multiplication by 1000 below.
    if (seconds == 0 || seconds == kUnixEpoch || seconds < kUnixEpoch
        || seconds - kUnixEpoch > std::uint64_t(std::numeric_limits<std::time_t>::max() / 1000))
        return false;
    // The time is passed on in milliseconds: 2082844801 becomes 1000.
    return TryLocalDateTime(std::int64_t(seconds - kUnixEpoch) * 1000, value);
}

int SubSecondMilliseconds(std::string_view text)
{
    // Some cameras pad the tag with spaces in front.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    int value = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const bool digit = i < text.size() && text[i] >= '0' && text[i] <= '9';
        if (!digit && i == 0)
            return 0;
        // A missing digit counts as zero, so "5" runs 5, 50, 500.
        value = value * 10 + (digit ? text[i] - '0' : 0);
        // Emptying the text ends the number at the first other character: "1a2" gives 100, not
        // 102.
        if (!digit)
            text = {};
    }
    return value;
}
