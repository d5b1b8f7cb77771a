// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/ExifDateTime.h"

#include "base/TTextScanner.h"

bool TryParseExifDateTime(std::string_view text, TDateTime &value)
{
    TTextScanner scan(text);
    TDateTimeParts parts;
    scan.SkipSpaces();
    if (!scan.Number(4, 4, parts.Year) || !scan.Take(':') || !scan.Number(1, 2, parts.Month) || !scan.Take(':')
        || !scan.Number(1, 2, parts.Day))
        return false;
    if (scan.SkipSpaces() && !scan.AtEnd()) {
        if (!scan.Number(1, 2, parts.Hour) || !scan.Take(':') || !scan.Number(1, 2, parts.Minute))
            return false;
        if (scan.Take(':') && !scan.Number(1, 2, parts.Second))
            return false;
        scan.SkipSpaces();
    }
    if (!scan.AtEnd())
        return false;
    return TryEncodeDateTime(parts, value);
}
