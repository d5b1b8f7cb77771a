// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/TFolderPattern.h"

// Checks a date-folder pattern in one pass from left to right, and makes a date's folder path by
// handing the kept text to the date formatter. Parse keeps only text that passed, so Folder
// formats it without a second check.
bool TFolderPattern::Parse(std::string_view text, TFolderPattern &pattern)
{
    bool fieldInFolder = false;
    for (std::size_t i = 0; i < text.size();) {
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("YYYY")) {
            fieldInFolder = true;
            i += 4;
        } else if (rest.starts_with("MM") || rest.starts_with("DD")) {
            fieldInFolder = true;
            i += 2;
        } else if (rest[0] == '-') {
            ++i;
        } else if (rest[0] == '/' && fieldInFolder) {
            // The next folder needs a field of its own: in "YYYY//MM" the second "/" finds the
            // flag cleared and is refused.
            fieldInFolder = false;
            ++i;
        } else {
            return false;
        }
    }
    // Catches an empty text, a trailing "/" and a last folder of dashes alone.
    if (!fieldInFolder)
        return false;
    pattern.Text = text;
    return true;
}

const std::vector<TFolderPattern> &TFolderPattern::Layouts()
{
    static const std::vector<TFolderPattern> layouts = [] {
        std::vector<TFolderPattern> result;
        for (const char *text : {"YYYY/MM", "YYYY/MM/DD", "YYYY/YYYY-MM-DD", "YYYY-MM", "YYYY/MM-DD"}) {
            TFolderPattern pattern;
            Parse(text, pattern);
            result.push_back(pattern);
        }
        return result;
    }();
    return layouts;
}

std::string TFolderPattern::Folder(TDateTime date) const
{
    // The fields are the date pattern's Y, M and D runs; without an H run before it, M is
    // the month.
    return IsNone() ? std::string() : FormatDateTime(Text, date) + '/';
}
