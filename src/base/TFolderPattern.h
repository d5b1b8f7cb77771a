// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "base/DateTime.h"

#include <string>
#include <string_view>
#include <vector>

// The date folders a photo goes into, as a pattern such as "YYYY/MM": the fields YYYY, MM
// and DD, joined by "-" and "/", where every "/" starts a folder inside the one before. A
// pattern names folders under the folder the photo is in, or under the folder it is copied
// into, so it can hold no empty folder name (no leading, trailing or doubled "/") and no
// folder without a date field (no "." or ".." can come of it). The empty pattern is the
// default: no date folders.
class TFolderPattern {
public:
    TFolderPattern() = default;

    // Takes a pattern as written (fields in capitals); false, leaving pattern alone, for
    // anything but the fields, "-" and "/" in the shape above.
    static bool Parse(std::string_view text, TFolderPattern &pattern);
    // The layouts the window offers, in its order.
    static const std::vector<TFolderPattern> &Layouts();

    bool IsNone() const { return Text.empty(); }
    const std::string &Pattern() const { return Text; }
    // The folder path of a date, ending in "/": "2019/07/" for "YYYY/MM"; empty for none.
    std::string Folder(TDateTime date) const;

    bool operator==(const TFolderPattern &) const = default;

private:
    std::string Text;
};
