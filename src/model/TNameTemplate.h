// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "base/DateTime.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The values a template can name, one per field.
enum class TTemplateField : std::uint8_t {
    tfYear = 0,    // {YYYY}
    tfYear2,       // {YY}
    tfMonth,       // {MM}
    tfDay,         // {DD}
    tfHour,        // {hh}
    tfMinute,      // {mm}
    tfSecond,      // {ss}
    tfMilliSecond, // {ms}
    tfName,        // {name}: the file's current name without its extension
    tfFolder,      // {folder}: the name of the folder the file is in
    tfMake,        // {make}
    tfModel,       // {model}
    tfLens,        // {lens}
    tfIso,         // {iso}
    tfCounter,     // {counter}, {counter:N}
};

// Why a template is refused; the front ends word it.
enum class TTemplateError : std::uint8_t {
    teNone = 0,
    teEmpty,           // no text at all
    teUnknownField,    // {nme}: Field holds "nme"
    teUnclosedBrace,   // "{YYYY": Field holds what follows the brace
    teStrayBrace,      // a "}" that closes nothing (write "}}" for one)
    teUnknownModifier, // {name|title}: Field holds "title"
    teBadWidth,        // {counter:x}, or a width on another field: Field holds the field
    teUnsafeText,      // a literal character no name may hold: Field holds it
    teEmptyFolder,     // a "/" at the start, at the end or doubled: no folder name
};

// A refused template: why, the field or text at fault and where it starts, counted in
// characters (not bytes) from 1, so a front end can point at it under the text.
struct TTemplateProblem {
    TTemplateError Error = TTemplateError::teNone;
    std::size_t Position = 0;
    std::string Field;

    bool Ok() const { return Error == TTemplateError::teNone; }
};

// One photo's values, gathered by the caller; texts are looked at, not copied.
struct TTemplateValues {
    const TDateTimeParts *Date = nullptr; // none: the date fields give nothing
    std::string_view Name;
    std::string_view Folder;
    std::string_view Make;
    std::string_view Model;
    std::string_view Lens;
    std::string_view Iso;
    int Counter = 0;
};

// A name template such as "{YYYY}/{YYYY}{MM}{DD}_{name|lower}": literal text and fields in
// braces, parsed once into a list of parts and applied per photo. A field may carry "|lower"
// or "|upper" and, last, ",TEXT" for an empty value; "{{" and "}}" are literal braces. A "/"
// in the literal text starts a folder inside the one before. Inside a value, "/", "\", the
// characters Windows forbids in names and control characters become "_", so a value never
// makes a folder or a name a card cannot hold; a folder that comes out empty is left out.
class TNameTemplate {
public:
    // The fields in the order the front ends offer them, with their names as written.
    struct TFieldName {
        TTemplateField Field;
        const char *Name;
    };
    static const std::vector<TFieldName> &Fields();

    // Parses text into result; on a refusal result is left alone.
    static TTemplateProblem Parse(std::string_view text, TNameTemplate &result);
    // The template of a date pattern ("YYYYMMDD.HHMMSS" gives "{YYYY}{MM}{DD}.{hh}{mm}{ss}",
    // the folder pattern "YYYY/MM" gives "{YYYY}/{MM}"): the presets. The empty pattern gives
    // the empty template, which names nothing but the prefix.
    static TNameTemplate FromDatePattern(std::string_view datePattern);

    const std::string &Text() const { return Source; }
    bool IsEmpty() const { return Parts.empty(); }
    // Holds a field of the date ({ms} included): a photo without a date keeps its name.
    bool HasDateFields() const { return DateFields; }
    bool HasFolders() const { return Folders; }
    bool UsesCounter() const { return Counter; }

    // Writes the folders (each ending in "/") and the stem for the values into out, which is
    // emptied first; out's memory is reused from photo to photo. Returns where the stem starts.
    std::size_t Apply(const TTemplateValues &values, std::string &out) const;

    bool operator==(const TNameTemplate &other) const { return Source == other.Source; }

private:
    enum class TCase : std::uint8_t { Keep, Lower, Upper };
    struct TPart {
        bool IsField = false;
        TTemplateField Field = TTemplateField::tfName;
        TCase Case = TCase::Keep;
        int Width = 0;    // {counter:N}
        std::string Text; // literal text, or the default of a field
        bool HasDefault = false;
    };
    // Appends the part's value to out, cleaned, or its default when the value is empty.
    static void AppendValue(const TPart &part, const TTemplateValues &values, std::string &out);

    std::vector<TPart> Parts;
    std::string Source;
    bool DateFields = false;
    bool Folders = false;
    bool Counter = false;
};
