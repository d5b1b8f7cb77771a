// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/FileDate.h"

#include <sys/stat.h>

// Turns a file's last-write time into a TDateTime: stat supplies the seconds, localtime_r splits
// them into local parts, and TryEncodeDateTime joins those once the year has passed the range
// check.
bool TryDosFileDate(std::time_t moment, TDateTime &value)
{
    std::tm local{};
    if (localtime_r(&moment, &local) == nullptr)
        return false;
    const int year = local.tm_year + 1900;
    if (year < 1980 || year > 2107)
        return false;
    TDateTimeParts parts;
    parts.Year = year;
    // The C library counts months from 0.
    parts.Month = local.tm_mon + 1;
    parts.Day = local.tm_mday;
    parts.Hour = local.tm_hour;
    parts.Minute = local.tm_min;
    // A leap second (60) has no MS-DOS form either; it folds onto 58 with the rest.
    parts.Second = (local.tm_sec > 59 ? 59 : local.tm_sec) / 2 * 2;
    return TryEncodeDateTime(parts, value);
}

bool TryGetFileDate(const std::string &path, TDateTime &value)
{
    struct stat info {};
    // Symbolic links are followed, so a link gives its target's date.
    return ::stat(path.c_str(), &info) == 0 && TryDosFileDate(info.st_mtim.tv_sec, value);
}
