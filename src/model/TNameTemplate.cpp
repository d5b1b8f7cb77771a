// SPDX-License-Identifier: GPL-3.0-or-later

#include "model/TNameTemplate.h"

#include <algorithm>

namespace {

// What no name may hold, whatever system reads the card later: the separators, the
// characters Windows forbids and control characters.
bool IsUnsafe(char c)
{
    // Without the cast a signed char would make the bytes of a UTF-8 letter negative, thus below
    // 0x20, and every accented or Chinese character would count as unsafe.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
}

// Characters from 1 up to the byte at offset: UTF-8 continuation bytes do not count.
std::size_t CharacterAt(std::string_view text, std::size_t offset)
{
    // In "é}" the brace is at byte offset 2, but only the first byte of "é" counts, so the result
    // is 1 + 1 = 2.
    return 1
           + static_cast<std::size_t>(
               std::count_if(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset),
                             [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The width is a minimum, never a limit: 7 with width 3 gives "007", 1234 with width 3 stays
// "1234", and width 0 pads nothing.
void AppendDigits(std::string &out, unsigned value, int width)
{
    // Written from the end of a buffer and appended at once: a name gets several numbers.
    char digits[16];
    int n = 0;
    // The test comes after the first digit so that the value 0 still writes "0".
    do {
        digits[sizeof digits - 1 - n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && n < 16);
    if (width > n)
        out.append(static_cast<std::size_t>(width - n), '0');
    out.append(digits + sizeof digits - n, static_cast<std::size_t>(n));
}

bool IsDateField(TTemplateField field)
{
    // Relies on the order of TTemplateField: the date fields come first and tfMilliSecond is the
    // last of them. A new field placed before it would count as a date field.
    return field <= TTemplateField::tfMilliSecond;
}

} // namespace

const std::vector<TNameTemplate::TFieldName> &TNameTemplate::Fields()
{
    // Built on the first call and kept, so the returned reference stays valid. Parse compares
    // these names with regard to case, which is what tells "MM" (month) from "mm" (minute).
    static const std::vector<TFieldName> fields = {
        {TTemplateField::tfYear, "YYYY"},      {TTemplateField::tfYear2, "YY"},
        {TTemplateField::tfMonth, "MM"},       {TTemplateField::tfDay, "DD"},
        {TTemplateField::tfHour, "hh"},        {TTemplateField::tfMinute, "mm"},
        {TTemplateField::tfSecond, "ss"},      {TTemplateField::tfMilliSecond, "ms"},
        {TTemplateField::tfName, "name"},      {TTemplateField::tfFolder, "folder"},
        {TTemplateField::tfMake, "make"},      {TTemplateField::tfModel, "model"},
        {TTemplateField::tfLens, "lens"},      {TTemplateField::tfIso, "iso"},
        {TTemplateField::tfCounter, "counter"}};
    return fields;
}

TTemplateProblem TNameTemplate::Parse(std::string_view text, TNameTemplate &result)
{
    // Callers pass byte offsets; the conversion to a character position happens only here.
    const auto problem = [text](TTemplateError error, std::size_t offset, std::string_view field) {
        return TTemplateProblem{error, CharacterAt(text, offset), std::string(field)};
    };
    if (text.empty())
        return problem(TTemplateError::teEmpty, 0, {});
    // Everything is collected in a local and moved into result at the very end, so each early
    // return leaves result untouched.
    TNameTemplate parsed;
    parsed.Source = text;
    std::size_t segmentStart = 0; // where the folder or stem being read began
    bool segmentHasField = false;
    // Neighbouring literal characters join into one part, slashes included; Apply splits that text
    // at the slashes again.
    const auto literal = [&parsed](char c) {
        if (parsed.Parts.empty() || parsed.Parts.back().IsField)
            parsed.Parts.emplace_back();
        parsed.Parts.back().Text += c;
    };
    // A folder made only of literal dots would leave the folder or stay in it.
    const auto checkSegment = [&](std::size_t end) {
        // The segment is the template's own text, not a result. In "a//b" the second slash finds
        // an empty segment and is reported at position 3. Dots that come from a value cannot be
        // seen here; Apply deals with them.
        const std::string_view segment = text.substr(segmentStart, end - segmentStart);
        if (segment.empty())
            return problem(TTemplateError::teEmptyFolder, end, "/");
        if (!segmentHasField && (segment == "." || segment == ".."))
            return problem(TTemplateError::teUnsafeText, segmentStart, segment);
        return TTemplateProblem{};
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The brace that closes a field never gets here, because the field branch moves i onto it
        // and the loop steps past.
        if (c == '}') {
            if (i + 1 < text.size() && text[i + 1] == '}') {
                literal('}');
                ++i;
                continue;
            }
            return problem(TTemplateError::teStrayBrace, i, "}");
        }
        // Must come before the IsUnsafe test, which would refuse the slash as a character.
        if (c == '/') {
            if (TTemplateProblem bad = checkSegment(i); !bad.Ok())
                return bad;
            literal('/');
            parsed.Folders = true;
            segmentStart = i + 1;
            segmentHasField = false;
            continue;
        }
        if (c != '{') {
            if (IsUnsafe(c))
                return problem(TTemplateError::teUnsafeText, i, std::string_view(&text[i], 1));
            literal(c);
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '{') {
            literal('{');
            ++i;
            continue;
        }
        // Either brace ends the search: in "{YYYY{MM}" the second "{" shows that the first was
        // never closed, and "YYYY" is reported. For the same reason a default cannot hold a brace,
        // not even a doubled one.
        const std::size_t close = text.find_first_of("{}", i + 1);
        if (close == std::string_view::npos || text[close] == '{')
            return problem(TTemplateError::teUnclosedBrace, i,
                           text.substr(i + 1, close == std::string_view::npos ? close : close - i - 1));
        const std::string_view inside = text.substr(i + 1, close - i - 1);
        TPart part;
        part.IsField = true;
        // The first comma ends the field's head; later commas belong to the default. A modifier
        // written after it, as in "{name,x|lower}", is read as default text and refused because of
        // its "|".
        const std::size_t comma = inside.find(',');
        std::string_view head = inside.substr(0, comma);
        if (comma != std::string_view::npos) {
            part.HasDefault = true;
            part.Text = inside.substr(comma + 1);
            // A slash is refused here too, so a default cannot make a folder. For "{iso,a/b}" the
            // offset is 0 + 1 + 3 + 1 + 1 = 6, shown as position 7.
            for (std::size_t k = 0; k < part.Text.size(); ++k)
                if (IsUnsafe(part.Text[k]))
                    return problem(TTemplateError::teUnsafeText, i + 1 + comma + 1 + k, part.Text.substr(k, 1));
        }
        std::size_t bar = head.find('|');
        // npos is the largest value, so min gives whichever of "|" and ":" comes first, or the
        // whole head when both are absent.
        std::string_view name = head.substr(0, std::min(bar, head.find(':')));
        const auto known = std::find_if(Fields().begin(), Fields().end(),
                                        [name](const TFieldName &field) { return name == field.Name; });
        if (known == Fields().end())
            return problem(TTemplateError::teUnknownField, i, name);
        part.Field = known->Field;
        // In "counter:3|upper" the name is 7 long and the bar is at 9, so the width text is 9 - 7
        // - 1 = 1 character, "3".
        if (name.size() < head.size() && head[name.size()] == ':') {
            const std::string_view width =
                head.substr(name.size() + 1, bar == std::string_view::npos ? bar : bar - name.size() - 1);
            // One digit from 1 to 9 is accepted, so "{counter:0}" and "{counter:12}" are refused;
            // Width 0 therefore means that no width was given.
            if (part.Field != TTemplateField::tfCounter || width.size() != 1 || width[0] < '1' || width[0] > '9')
                return problem(TTemplateError::teBadWidth, i, name);
            part.Width = width[0] - '0';
        }
        // Modifiers are read from left to right and the last one wins. An empty one, as in
        // "{name|}", is refused as unknown.
        while (bar != std::string_view::npos) {
            const std::size_t next = head.find('|', bar + 1);
            const std::string_view modifier =
                head.substr(bar + 1, next == std::string_view::npos ? next : next - bar - 1);
            if (modifier == "lower")
                part.Case = TCase::Lower;
            else if (modifier == "upper")
                part.Case = TCase::Upper;
            else
                return problem(TTemplateError::teUnknownModifier, i + 1 + bar + 1, modifier);
            bar = next;
        }
        parsed.DateFields = parsed.DateFields || IsDateField(part.Field);
        parsed.Counter = parsed.Counter || part.Field == TTemplateField::tfCounter;
        parsed.Parts.push_back(std::move(part));
        segmentHasField = true;
        // Continues after the closing brace, since the loop adds one.
        i = close;
    }
    // The last segment has no slash behind it to trigger the check. "{YYYY}/" ends in an empty one
    // and is refused at position 8, just past the text.
    if (parsed.Folders)
        if (TTemplateProblem bad = checkSegment(text.size()); !bad.Ok())
            return bad;
    result = std::move(parsed);
    return {};
}

TNameTemplate TNameTemplate::FromDatePattern(std::string_view datePattern)
{
    // The same reading as FormatDateTime's: each run of one letter is a field, an M run after
    // an H run is the minute, every other character stands for itself.
    const auto convert = [](std::string_view pattern, std::string &out) {
        // Only fields change this, so the separator in "HH-MM" does not stop MM from being the
        // minute. In "HHSSMM" the field before is S, and MM is the month.
        char lastField = 0;
        for (std::size_t i = 0; i < pattern.size();) {
            // Letters are matched without regard to case, so "yyyy" and "YYYY" read the same.
            const auto upper = [](char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); };
            const char letter = upper(pattern[i]);
            std::size_t run = 1;
            while (i + run < pattern.size() && upper(pattern[i + run]) == letter)
                ++run;
            const char *field = nullptr;
            switch (letter) {
            case 'Y':
                field = run <= 2 ? "{YY}" : "{YYYY}";
                break;
            case 'M':
                field = lastField == 'H' ? "{mm}" : "{MM}";
                break;
            case 'D':
                field = "{DD}";
                break;
            case 'H':
                field = "{hh}";
                break;
            case 'S':
                field = "{ss}";
                break;
            default:
                // Copies the pattern's own characters, as letter has been raised to upper case,
                // and doubles braces so that Parse takes them as literals.
                for (const char c : pattern.substr(i, run))
                    out.append(c == '{' || c == '}' ? 2 : 1, c);
                i += run;
                continue;
            }
            out += field;
            lastField = letter;
            i += run;
        }
    };
    std::string text;
    convert(datePattern, text);
    TNameTemplate result;
    // When Parse refuses the converted text, for example because of a ":", the result stays the
    // empty template.
    if (!text.empty())
        Parse(text, result);
    return result;
}

void TNameTemplate::AppendValue(const TPart &part, const TTemplateValues &values, std::string &out)
{
    // Marks where this value begins: the cleaning below must not touch the folders already
    // written.
    const std::size_t start = out.size();
    const TDateTimeParts *date = values.Date;
    switch (part.Field) {
    case TTemplateField::tfName:
        out += values.Name;
        break;
    case TTemplateField::tfFolder:
        out += values.Folder;
        break;
    case TTemplateField::tfMake:
        out += values.Make;
        break;
    case TTemplateField::tfModel:
        out += values.Model;
        break;
    case TTemplateField::tfLens:
        out += values.Lens;
        break;
    case TTemplateField::tfIso:
        out += values.Iso;
        break;
    // A negative counter is written as 0; cast directly, it would become a huge number.
    case TTemplateField::tfCounter:
        // Digits need no cleaning and have no letter case.
        AppendDigits(out, static_cast<unsigned>(std::max(values.Counter, 0)), part.Width);
        return;
    default: // the date fields, in their order in TTemplateField
        if (date) {
            // Both arrays are indexed by the field's enum value and must keep its order. For 2005,
            // tfYear2 is index 1: 2005 % 100 = 5 with width 2 gives "05".
            const int numbers[] = {date->Year, date->Year % 100, date->Month,  date->Day,
                                   date->Hour, date->Minute,     date->Second, date->MilliSecond};
            const int widths[] = {4, 2, 2, 2, 2, 2, 2, 3};
            const auto k = static_cast<std::size_t>(part.Field);
            AppendDigits(out, static_cast<unsigned>(numbers[k]), widths[k]);
            return;
        }
        break;
    }
    // The default goes in as written, without the letter case change: "{make|lower,None}" gives
    // "None" for an empty make. Without a default, Text is empty and nothing is added.
    if (out.size() == start) {
        out += part.Text; // the default, checked when parsed
        return;
    }
    // Works byte by byte: "AC/DC" becomes "AC_DC", while the bytes of non-ASCII letters match no
    // test and stay as they are.
    for (std::size_t k = start; k < out.size(); ++k) {
        char &c = out[k];
        if (IsUnsafe(c))
            c = '_';
        else if (part.Case == TCase::Lower && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        else if (part.Case == TCase::Upper && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    }
}

std::size_t TNameTemplate::Apply(const TTemplateValues &values, std::string &out) const
{
    out.clear();
    std::size_t segment = 0; // where the folder or stem being written began
    for (const TPart &part : Parts) {
        if (part.IsField) {
            AppendValue(part, values, out);
            continue;
        }
        // The text between slashes goes in at once.
        const std::string_view text = part.Text;
        // For "{YYYY}/{MM}" the slash part finds "2024" in out, adds "/" and sets segment to 5;
        // "05" then follows and 5 is returned.
        for (std::size_t from = 0; from < text.size();) {
            const std::size_t slash = std::min(text.find('/', from), text.size());
            out.append(text, from, slash - from);
            from = slash + 1;
            // No slash is left, so the text just added belongs to a segment that a later part may
            // continue.
            if (slash == text.size())
                break;
            // A folder whose fields were all empty is left out; one a value made "." or ".."
            // would not be a folder of its own.
            const std::string_view name = std::string_view(out).substr(segment);
            // The slash is dropped with the empty folder, so out never starts with a slash or
            // holds two in a row.
            if (name.empty())
                continue;
            // Overwrites in place, so ".." becomes "__" and the length stays the same.
            if (name == "." || name == "..")
                std::fill(out.begin() + static_cast<std::ptrdiff_t>(segment), out.end(), '_');
            out += '/';
            segment = out.size();
        }
    }
    return segment;
}
