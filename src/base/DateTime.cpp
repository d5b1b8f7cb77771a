// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/DateTime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace {

constexpr std::int64_t MSecsPerDay = 24LL * 60 * 60 * 1000;

// Days from 1 January of year 1 to 30 December 1899, the zero of TDateTime.
constexpr std::int64_t DateDelta = 693594;

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Day number counted from 1 January of year 1 (day 1).
std::int64_t DayNumber(int year, int month, int day)
{
    std::int64_t y = year - 1;
    std::int64_t n = y * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month; ++m)
        n += DaysInMonth(year, m);
    return n + day;
}

void AppendNumber(std::string &out, int value, int width)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    out += buffer;
}

// Milliseconds on one line from the zero day, the inverse of FromLinear. The record's form
// keeps the time of day as a fraction counted forward from midnight also before the zero
// day, where the whole part is negative: the two parts are taken apart before any sum.
std::int64_t ToLinear(TDateTime value)
{
    const double whole = std::trunc(value);
    const std::int64_t ms = std::llround(std::fabs(value - whole) * MSecsPerDay);
    return static_cast<std::int64_t>(whole) * MSecsPerDay + ms;
}

TDateTime FromLinear(std::int64_t linear)
{
    std::int64_t days = linear / MSecsPerDay;
    std::int64_t ms = linear % MSecsPerDay;
    if (ms < 0) {
        ms += MSecsPerDay;
        --days;
    }
    const double fraction = static_cast<double>(ms) / MSecsPerDay;
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

bool IsValidDateTime(const TDateTimeParts &p)
{
    return p.Year >= 1 && p.Year <= 9999 && p.Month >= 1 && p.Month <= 12 && p.Day >= 1
           && p.Day <= DaysInMonth(p.Year, p.Month) && p.Hour >= 0 && p.Hour < 24 && p.Minute >= 0 && p.Minute < 60
           && p.Second >= 0 && p.Second < 60 && p.MilliSecond >= 0 && p.MilliSecond < 1000;
}

bool TryEncodeDateTime(const TDateTimeParts &p, TDateTime &value)
{
    if (!IsValidDateTime(p))
        return false;
    const double days = static_cast<double>(DayNumber(p.Year, p.Month, p.Day) - DateDelta);
    const std::int64_t ms = ((p.Hour * 60LL + p.Minute) * 60 + p.Second) * 1000 + p.MilliSecond;
    const double fraction = static_cast<double>(ms) / MSecsPerDay;
    // Before the zero day the fraction still counts forward from midnight, as the sign of
    // the whole value only tells the day.
    value = days >= 0 ? days + fraction : days - fraction;
    return true;
}

TDateTimeParts DecodeDateTime(TDateTime value)
{
    double whole = std::trunc(value);
    std::int64_t ms = std::llround(std::fabs(value - whole) * MSecsPerDay);
    if (ms >= MSecsPerDay) {
        ms -= MSecsPerDay;
        whole += value >= 0 ? 1 : -1;
    }
    std::int64_t day = static_cast<std::int64_t>(whole) + DateDelta; // 1 = 1 January of year 1

    TDateTimeParts p;
    // Whole 400-, 100-, 4- and 1-year cycles, counted from day 0.
    std::int64_t d = day - 1;
    std::int64_t y400 = d / 146097;
    d %= 146097;
    std::int64_t y100 = d / 36524;
    if (y100 == 4)
        y100 = 3;
    d -= y100 * 36524;
    std::int64_t y4 = d / 1461;
    d %= 1461;
    std::int64_t y1 = d / 365;
    if (y1 == 4)
        y1 = 3;
    d -= y1 * 365;
    p.Year = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    p.Month = 1;
    while (d >= DaysInMonth(p.Year, p.Month)) {
        d -= DaysInMonth(p.Year, p.Month);
        ++p.Month;
    }
    p.Day = static_cast<int>(d + 1);
    p.MilliSecond = static_cast<int>(ms % 1000);
    ms /= 1000;
    p.Second = static_cast<int>(ms % 60);
    ms /= 60;
    p.Minute = static_cast<int>(ms % 60);
    p.Hour = static_cast<int>(ms / 60);
    return p;
}

TDateTime ShiftDateTime(TDateTime value, std::int64_t seconds)
{
    return FromLinear(ToLinear(value) + seconds * 1000);
}

std::int64_t SecondsBetween(TDateTime from, TDateTime to)
{
    const std::int64_t ms = ToLinear(to) - ToLinear(from);
    return ms >= 0 ? (ms + 500) / 1000 : -((-ms + 500) / 1000);
}

TDateTime CurrentDateTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    TDateTime value = 0;
    TryEncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                       std::min(local.tm_sec, 59), 0},
                      value);
    return value;
}

bool TryLocalDateTime(std::int64_t unixMilliseconds, TDateTime &value)
{
    // Whole seconds rounded down, so that a moment before 1970 keeps its millisecond part
    // positive.
    const std::int64_t milliSecond = (unixMilliseconds % 1000 + 1000) % 1000;
    const std::int64_t seconds = (unixMilliseconds - milliSecond) / 1000;
    const auto moment = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (static_cast<std::int64_t>(moment) != seconds || localtime_r(&moment, &local) == nullptr)
        return false;
    // A leap second (60) is shown as the last second of its minute.
    return TryEncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                              std::min(local.tm_sec, 59), static_cast<int>(milliSecond)},
                             value);
}

std::string FormatDateTime(std::string_view pattern, TDateTime value)
{
    const TDateTimeParts p = DecodeDateTime(value);
    std::string out;
    char lastField = 0;
    for (std::size_t i = 0; i < pattern.size();) {
        const char letter = UpperAscii(pattern[i]);
        std::size_t run = 1;
        while (i + run < pattern.size() && UpperAscii(pattern[i + run]) == letter)
            ++run;
        switch (letter) {
        case 'Y':
            if (run <= 2)
                AppendNumber(out, p.Year % 100, 2);
            else
                AppendNumber(out, p.Year, 4);
            break;
        case 'M':
            AppendNumber(out, lastField == 'H' ? p.Minute : p.Month, 2);
            break;
        case 'D':
            AppendNumber(out, p.Day, 2);
            break;
        case 'H':
            AppendNumber(out, p.Hour, 2);
            break;
        case 'S':
            AppendNumber(out, p.Second, 2);
            break;
        default:
            out.append(pattern.substr(i, run));
            i += run;
            continue;
        }
        lastField = letter;
        i += run;
    }
    return out;
}

const std::vector<std::string> &DatePatterns()
{
    static const std::vector<std::string> patterns = {
        "YYYYMMDD.HHMMSS", "YYYYMMDD_HHMMSS", "YYYYMMDD_HH", "YYYYMMDD.HH", "YYYYMMDD", "YYYYMM", "YYYY"};
    return patterns;
}
