// SPDX-License-Identifier: GPL-3.0-or-later

#include "model/TFileInfoList.h"
#include "model/TNameTemplate.h"

#include <gtest/gtest.h>

#include <cctype>

#include <memory>
#include <string>
#include <vector>

namespace {

// ---- The language: fields, modifiers, defaults, cleaning -------------------------------

struct TApplyCase {
    // Becomes part of the test's name, so it must be unique in its table and hold just letters,
    // digits and underscores.
    const char *Name;
    const char *Template;
    const char *Expected; // folders and stem
};

// Holds no state; it exists to give the rows of ApplyCases to the test.
class NameTemplateApply : public testing::TestWithParam<TApplyCase> {};

TEST_P(NameTemplateApply, GivesEachFieldItsValue)
{
    TNameTemplate parsed;
    // Parse reports a problem instead of throwing, and fills the second argument when the template
    // is good.
    const TTemplateProblem problem = TNameTemplate::Parse(GetParam().Template, parsed);
    ASSERT_TRUE(problem.Ok()) << problem.Field << " at " << problem.Position;
    // Month, day and time are single digits and the milliseconds are 42, so the DateFields row
    // shows the padding: "09", "01", "04" and "042".
    const TDateTimeParts date = {2008, 9, 1, 4, 5, 9, 42};
    TTemplateValues values;
    // The values hold a pointer to the date, so the date must live until Apply has run.
    values.Date = &date;
    values.Name = "IMG_0001";
    values.Folder = "DCIM";
    values.Make = "Canon";
    // The colon and angle brackets are not allowed in names; {model} has to give "EOS 5D_ Mark
    // _IV_".
    values.Model = "EOS 5D: Mark <IV>";
    // The lens is the empty value of the set: the rows use it for defaults, for a field that
    // vanishes and for a folder that is dropped.
    values.Lens = "";
    values.Iso = "200";
    values.Counter = 7;
    // Filled beforehand to show that Apply replaces the string and does not append to it.
    std::string out = "left over from the photo before";
    const std::size_t stem = parsed.Apply(values, out);
    EXPECT_EQ(out, GetParam().Expected);
    // The returned value is where the file name begins in the result: 8 for "2008/09/IMG_0001",
    // and 0 when there is no folder.
    EXPECT_EQ(stem, out.rfind('/') == std::string::npos ? 0 : out.rfind('/') + 1);
}

// In LiteralBraces a doubled brace stands for one literal brace: "{{{name}}}" reads as "{{", then
// "{name}", then "}}". An empty folder goes together with its slash, so the result does not start
// with one.
const TApplyCase ApplyCases[] = {
    {"DateFields", "{YYYY}{YY}{MM}{DD}_{hh}{mm}{ss}.{ms}", "2008080901_040509.042"},
    {"FileFields", "{folder}-{name}", "DCIM-IMG_0001"},
    {"CameraFields", "{make} {iso}", "Canon 200"},
    {"UnsafeCharactersOfAValueBecomeUnderscores", "{model}", "EOS 5D_ Mark _IV_"},
    {"Lower", "{make|lower}", "canon"},
    {"Upper", "{name|upper}{make|upper}", "IMG_0001CANON"},
    {"DefaultForAnEmptyValue", "{lens,no lens}", "no lens"},
    {"DefaultUnusedForAValue", "{make,unknown}", "Canon"},
    {"EmptyValueWithoutDefaultIsLeftOut", "a{lens}b", "ab"},
    {"Counter", "{counter}", "7"},
    {"PaddedCounter", "{counter:4}", "0007"},
    {"LiteralBraces", "{{{name}}}", "{IMG_0001}"},
    {"CjkLiteral", "照片_{name}", "照片_IMG_0001"},
    {"Folders", "{YYYY}/{MM}/{name}", "2008/09/IMG_0001"},
    {"AnEmptyFolderIsLeftOut", "{lens}/{make}/{name}", "Canon/IMG_0001"},
};

// The prefix is left empty, so the tests are listed under the fixture's name alone.
INSTANTIATE_TEST_SUITE_P(, NameTemplateApply, testing::ValuesIn(ApplyCases),
                         [](const testing::TestParamInfo<TApplyCase> &info) { return std::string(info.param.Name); });

// A template that must be refused, with the whole report expected for it: the kind of error, the
// place and the offending text.
struct TRefusalCase {
    const char *Name;
    const char *Template;
    TTemplateError Error;
    std::size_t Position; // in characters, from 1
    // Not always a field name: it can also be the unknown modifier, the single bad character, ".."
    // or nothing at all for an empty template.
    const char *Field;
};

class NameTemplateRefusal : public testing::TestWithParam<TRefusalCase> {};

TEST_P(NameTemplateRefusal, NamesTheFieldAndWhereItStands)
{
    // Starts from a good template, so the last check can tell whether a failed Parse touched it.
    TNameTemplate parsed = TNameTemplate::FromDatePattern("YYYY");
    const TTemplateProblem problem = TNameTemplate::Parse(GetParam().Template, parsed);
    EXPECT_EQ(problem.Error, GetParam().Error);
    EXPECT_EQ(problem.Position, GetParam().Position);
    EXPECT_EQ(problem.Field, GetParam().Field);
    EXPECT_EQ(parsed.Text(), "{YYYY}") << "a refused template leaves the one before";
}

// The position is that of the opening brace for an unknown field or a bad width, but of the text
// itself for a modifier or an unsafe character: in "{name|title}" it is 7, the t of "title". An
// empty folder is reported where it would start, so the trailing slash of "{YYYY}/" gives 8, one
// past the end. Field names are case-sensitive: "{yyyy}" is unknown. Its brace is character 3
// after two CJK characters, although it is byte 7 in UTF-8.
const TRefusalCase RefusalCases[] = {
    {"Empty", "", TTemplateError::teEmpty, 1, ""},
    {"UnknownField", "{YYYY}-{nme}", TTemplateError::teUnknownField, 8, "nme"},
    {"PositionCountsCharactersNotBytes", "照片{yyyy}", TTemplateError::teUnknownField, 3, "yyyy"},
    {"UnclosedBrace", "{YYYY}{name", TTemplateError::teUnclosedBrace, 7, "name"},
    {"BraceInsideAField", "{na{me}", TTemplateError::teUnclosedBrace, 1, "na"},
    {"StrayClosingBrace", "name}", TTemplateError::teStrayBrace, 5, "}"},
    {"UnknownModifier", "{name|title}", TTemplateError::teUnknownModifier, 7, "title"},
    {"WidthOnAnotherField", "{name:3}", TTemplateError::teBadWidth, 1, "name"},
    {"WidthNotADigit", "{counter:x}", TTemplateError::teBadWidth, 1, "counter"},
    {"ColonInALiteral", "{hh}:{mm}", TTemplateError::teUnsafeText, 5, ":"},
    {"UnsafeDefault", "{lens,a*b}", TTemplateError::teUnsafeText, 8, "*"},
    {"SlashInADefault", "{lens,a/b}", TTemplateError::teUnsafeText, 8, "/"},
    {"LeadingSlash", "/{name}", TTemplateError::teEmptyFolder, 1, "/"},
    {"DoubledSlash", "{YYYY}//{name}", TTemplateError::teEmptyFolder, 8, "/"},
    {"TrailingSlash", "{YYYY}/", TTemplateError::teEmptyFolder, 8, "/"},
    {"ParentFolder", "../{name}", TTemplateError::teUnsafeText, 1, ".."},
};

INSTANTIATE_TEST_SUITE_P(, NameTemplateRefusal, testing::ValuesIn(RefusalCases),
                         [](const testing::TestParamInfo<TRefusalCase> &info) { return std::string(info.param.Name); });

// ---- The presets name as the date patterns did ------------------------------------------

// The mixed set: repeats within a second and across folders, a video, a group named by its
// RAW's date, undated photos with and without a file date, a date in a file name, a photo
// that already bears its name. Listed in shooting order, then by name.
TDateTime At(int y, int mo, int d, int h, int mi, int s)
{
    // Stays 0 if the parts make no valid date, and MixedRecord takes 0 for "no date". A mistyped
    // date would thus give an undated record, not an error.
    TDateTime value = 0;
    TryEncodeDateTime({y, mo, d, h, mi, s, 0}, value);
    return value;
}

// Builds a record by hand, without reading a file. The folder ends in a slash and the extension
// starts with its dot.
std::unique_ptr<TFileInfo> MixedRecord(const char *dir, const char *base, const char *ext, TDateTime shot,
                                       TDateTime fileDate, TMediaKind kind = TMediaKind::mkPhoto)
{
    auto r = std::make_unique<TFileInfo>();
    r->IsValid = true;
    r->Status = TFileStatus::fsPending;
    r->Dir = dir;
    r->BaseName = base;
    r->Ext = ext;
    r->Kind = kind;
    // A date of 0 switches the flag off, so callers pass 0 for a record without that date.
    r->HasExifDate = shot != 0;
    r->ExifDate = shot;
    r->HasFileDate = fileDate != 0;
    r->FileDate = fileDate;
    return r;
}

// The order matters: PresetCases lists the expected names in the order the records are added here.
std::vector<std::unique_ptr<TFileInfo>> MixedSet()
{
    // Four records share this second, one of them in /b/. They show where the numbers (0002) to
    // (0004) are given and where a separate folder makes them needless.
    const TDateTime shot = At(2008, 9, 11, 14, 5, 9);
    // Fifteen minutes later but in the same hour, so it gets a name of its own under HHMMSS and
    // becomes (0005) under HH.
    const TDateTime later = At(2008, 9, 11, 14, 20, 0);
    const TDateTime file = At(2010, 5, 5, 10, 10, 10);
    std::vector<std::unique_ptr<TFileInfo>> set;
    set.push_back(MixedRecord("/a/", "20080911.140509", ".jpg", shot, file));
    set.push_back(MixedRecord("/a/", "IMG_0001", ".jpg", shot, file));
    set.push_back(MixedRecord("/a/", "IMG_0002", ".jpg", shot, file));
    set.push_back(MixedRecord("/b/", "IMG_0002", ".JPG", shot, file));
    set.push_back(MixedRecord("/a/", "IMG_0003", ".jpg", later, file));
    set.push_back(MixedRecord("/a/", "MVI_0004", ".mov", At(2008, 9, 12, 8, 0, 0), file, TMediaKind::mkVideo));
    // The group has no shooting date of its own, which forces the name to come from a companion.
    auto group = MixedRecord("/a/", "IMG_0005", ".jpg", 0, file);
    group->Companions.push_back({"IMG_0005.jpg", ".jpg", {}, nullptr});
    // The one companion with a record behind it. Its date, 2009-01-01 00:07:03, gives the group
    // ABC20090101.000703 under every choice for undated photos.
    group->Companions.push_back(
        {"IMG_0005.CR2",
         ".CR2",
         {},
         std::shared_ptr<TFileInfo>(MixedRecord("/a/", "IMG_0005", ".CR2", At(2009, 1, 1, 0, 7, 3), file))});
    group->Companions.push_back({"IMG_0005.xmp", ".xmp", {}, nullptr});
    // The list holds unique pointers, so the group must be moved in, and not used afterwards.
    set.push_back(std::move(group));
    // Undated, with the same base name in two folders: when names are kept, the second becomes
    // DSC_scan(0002).
    set.push_back(MixedRecord("/a/", "DSC_scan", ".jpg", 0, file));
    set.push_back(MixedRecord("/b/", "DSC_scan", ".jpg", 0, file));
    // The date in the name and the file date differ on purpose: ncFileName gives 20110203.040506
    // and ncFileDate gives 20120101.000002.
    set.push_back(MixedRecord("/a/", "IMG_20110203_040506", ".jpg", 0, At(2012, 1, 1, 0, 0, 2)));
    // With neither date nor a date in its name, it stays nodate.jpg under each date pattern,
    // whatever the choice.
    set.push_back(MixedRecord("/a/", "nodate", ".jpg", 0, 0));
    return set;
}

// One combination of settings and the names it must give to the whole mixed set. Without a folder
// pattern, repeats are numbered across the list, whatever their folder or extension: the .JPG in
// /b/ becomes (0004). With one, the numbers count within each target folder, so the same photo
// needs none.
struct TPresetCase {
    const char *DatePattern;
    // Empty means that no folders are made.
    const char *FolderPattern;
    TNoExifChoice Choice;
    // One string for all records works because none of the names contains a space.
    const char *Names; // NewNameInFolder of each record, space-separated
};

// The names the date patterns gave before they became templates, written down from that code.
const TPresetCase PresetCases[] = {
    {"YYYYMMDD.HHMMSS", "", TNoExifChoice::ncKeepName,
     "ABC20080911.140509.jpg ABC20080911.140509(0002).jpg ABC20080911.140509(0003).jpg ABC20080911.140509(0004).JPG "
     "ABC20080911.142000.jpg ABC20080912.080000.mov ABC20090101.000703.jpg DSC_scan.jpg DSC_scan(0002).jpg "
     "IMG_20110203_040506.jpg nodate.jpg"},
    {"YYYYMMDD.HHMMSS", "", TNoExifChoice::ncFileDate,
     "ABC20080911.140509.jpg ABC20080911.140509(0002).jpg ABC20080911.140509(0003).jpg ABC20080911.140509(0004).JPG "
     "ABC20080911.142000.jpg ABC20080912.080000.mov ABC20090101.000703.jpg ABC20100505.101010.jpg "
     "ABC20100505.101010(0002).jpg ABC20120101.000002.jpg nodate.jpg"},
    {"YYYYMMDD.HHMMSS", "", TNoExifChoice::ncFileName,
     "ABC20080911.140509.jpg ABC20080911.140509(0002).jpg ABC20080911.140509(0003).jpg ABC20080911.140509(0004).JPG "
     "ABC20080911.142000.jpg ABC20080912.080000.mov ABC20090101.000703.jpg ABC20100505.101010.jpg "
     "ABC20100505.101010(0002).jpg ABC20110203.040506.jpg nodate.jpg"},
    {"YYYYMMDD_HHMMSS", "", TNoExifChoice::ncKeepName,
     "ABC20080911_140509.jpg ABC20080911_140509(0002).jpg ABC20080911_140509(0003).jpg ABC20080911_140509(0004).JPG "
     "ABC20080911_142000.jpg ABC20080912_080000.mov ABC20090101_000703.jpg DSC_scan.jpg DSC_scan(0002).jpg "
     "IMG_20110203_040506.jpg nodate.jpg"},
    {"YYYYMMDD_HHMMSS", "", TNoExifChoice::ncFileDate,
     "ABC20080911_140509.jpg ABC20080911_140509(0002).jpg ABC20080911_140509(0003).jpg ABC20080911_140509(0004).JPG "
     "ABC20080911_142000.jpg ABC20080912_080000.mov ABC20090101_000703.jpg ABC20100505_101010.jpg "
     "ABC20100505_101010(0002).jpg ABC20120101_000002.jpg nodate.jpg"},
    {"YYYYMMDD_HHMMSS", "", TNoExifChoice::ncFileName,
     "ABC20080911_140509.jpg ABC20080911_140509(0002).jpg ABC20080911_140509(0003).jpg ABC20080911_140509(0004).JPG "
     "ABC20080911_142000.jpg ABC20080912_080000.mov ABC20090101_000703.jpg ABC20100505_101010.jpg "
     "ABC20100505_101010(0002).jpg ABC20110203_040506.jpg nodate.jpg"},
    {"YYYYMMDD_HH", "", TNoExifChoice::ncKeepName,
     "ABC20080911_14.jpg ABC20080911_14(0002).jpg ABC20080911_14(0003).jpg ABC20080911_14(0004).JPG "
     "ABC20080911_14(0005).jpg ABC20080912_08.mov ABC20090101_00.jpg DSC_scan.jpg DSC_scan(0002).jpg "
     "IMG_20110203_040506.jpg nodate.jpg"},
    {"YYYYMMDD_HH", "", TNoExifChoice::ncFileDate,
     "ABC20080911_14.jpg ABC20080911_14(0002).jpg ABC20080911_14(0003).jpg ABC20080911_14(0004).JPG "
     "ABC20080911_14(0005).jpg ABC20080912_08.mov ABC20090101_00.jpg ABC20100505_10.jpg ABC20100505_10(0002).jpg "
     "ABC20120101_00.jpg nodate.jpg"},
    {"YYYYMMDD_HH", "", TNoExifChoice::ncFileName,
     "ABC20080911_14.jpg ABC20080911_14(0002).jpg ABC20080911_14(0003).jpg ABC20080911_14(0004).JPG "
     "ABC20080911_14(0005).jpg ABC20080912_08.mov ABC20090101_00.jpg ABC20100505_10.jpg ABC20100505_10(0002).jpg "
     "ABC20110203_04.jpg nodate.jpg"},
    {"YYYYMMDD.HH", "", TNoExifChoice::ncKeepName,
     "ABC20080911.14.jpg ABC20080911.14(0002).jpg ABC20080911.14(0003).jpg ABC20080911.14(0004).JPG "
     "ABC20080911.14(0005).jpg ABC20080912.08.mov ABC20090101.00.jpg DSC_scan.jpg DSC_scan(0002).jpg "
     "IMG_20110203_040506.jpg nodate.jpg"},
    {"YYYYMMDD.HH", "", TNoExifChoice::ncFileDate,
     "ABC20080911.14.jpg ABC20080911.14(0002).jpg ABC20080911.14(0003).jpg ABC20080911.14(0004).JPG "
     "ABC20080911.14(0005).jpg ABC20080912.08.mov ABC20090101.00.jpg ABC20100505.10.jpg ABC20100505.10(0002).jpg "
     "ABC20120101.00.jpg nodate.jpg"},
    {"YYYYMMDD.HH", "", TNoExifChoice::ncFileName,
     "ABC20080911.14.jpg ABC20080911.14(0002).jpg ABC20080911.14(0003).jpg ABC20080911.14(0004).JPG "
     "ABC20080911.14(0005).jpg ABC20080912.08.mov ABC20090101.00.jpg ABC20100505.10.jpg ABC20100505.10(0002).jpg "
     "ABC20110203.04.jpg nodate.jpg"},
    {"YYYYMMDD", "", TNoExifChoice::ncKeepName,
     "ABC20080911.jpg ABC20080911(0002).jpg ABC20080911(0003).jpg ABC20080911(0004).JPG ABC20080911(0005).jpg "
     "ABC20080912.mov ABC20090101.jpg DSC_scan.jpg DSC_scan(0002).jpg IMG_20110203_040506.jpg nodate.jpg"},
    {"YYYYMMDD", "", TNoExifChoice::ncFileDate,
     "ABC20080911.jpg ABC20080911(0002).jpg ABC20080911(0003).jpg ABC20080911(0004).JPG ABC20080911(0005).jpg "
     "ABC20080912.mov ABC20090101.jpg ABC20100505.jpg ABC20100505(0002).jpg ABC20120101.jpg nodate.jpg"},
    {"YYYYMMDD", "", TNoExifChoice::ncFileName,
     "ABC20080911.jpg ABC20080911(0002).jpg ABC20080911(0003).jpg ABC20080911(0004).JPG ABC20080911(0005).jpg "
     "ABC20080912.mov ABC20090101.jpg ABC20100505.jpg ABC20100505(0002).jpg ABC20110203.jpg nodate.jpg"},
    {"YYYYMM", "", TNoExifChoice::ncKeepName,
     "ABC200809.jpg ABC200809(0002).jpg ABC200809(0003).jpg ABC200809(0004).JPG ABC200809(0005).jpg "
     "ABC200809(0006).mov ABC200901.jpg DSC_scan.jpg DSC_scan(0002).jpg IMG_20110203_040506.jpg nodate.jpg"},
    {"YYYYMM", "", TNoExifChoice::ncFileDate,
     "ABC200809.jpg ABC200809(0002).jpg ABC200809(0003).jpg ABC200809(0004).JPG ABC200809(0005).jpg "
     "ABC200809(0006).mov ABC200901.jpg ABC201005.jpg ABC201005(0002).jpg ABC201201.jpg nodate.jpg"},
    {"YYYYMM", "", TNoExifChoice::ncFileName,
     "ABC200809.jpg ABC200809(0002).jpg ABC200809(0003).jpg ABC200809(0004).JPG ABC200809(0005).jpg "
     "ABC200809(0006).mov ABC200901.jpg ABC201005.jpg ABC201005(0002).jpg ABC201102.jpg nodate.jpg"},
    {"YYYY", "", TNoExifChoice::ncKeepName,
     "ABC2008.jpg ABC2008(0002).jpg ABC2008(0003).jpg ABC2008(0004).JPG ABC2008(0005).jpg ABC2008(0006).mov "
     "ABC2009.jpg DSC_scan.jpg DSC_scan(0002).jpg IMG_20110203_040506.jpg nodate.jpg"},
    {"YYYY", "", TNoExifChoice::ncFileDate,
     "ABC2008.jpg ABC2008(0002).jpg ABC2008(0003).jpg ABC2008(0004).JPG ABC2008(0005).jpg ABC2008(0006).mov "
     "ABC2009.jpg ABC2010.jpg ABC2010(0002).jpg ABC2012.jpg nodate.jpg"},
    {"YYYY", "", TNoExifChoice::ncFileName,
     "ABC2008.jpg ABC2008(0002).jpg ABC2008(0003).jpg ABC2008(0004).JPG ABC2008(0005).jpg ABC2008(0006).mov "
     "ABC2009.jpg ABC2010.jpg ABC2010(0002).jpg ABC2011.jpg nodate.jpg"},
    {"", "", TNoExifChoice::ncKeepName,
     "照片.jpg 照片(0002).jpg 照片(0003).jpg 照片(0004).JPG 照片(0005).jpg 照片(0006).mov 照片(0007).jpg "
     "照片(0008).jpg 照片(0009).jpg 照片(0010).jpg 照片(0011).jpg"},
    {"", "", TNoExifChoice::ncFileDate,
     "照片.jpg 照片(0002).jpg 照片(0003).jpg 照片(0004).JPG 照片(0005).jpg 照片(0006).mov 照片(0007).jpg "
     "照片(0008).jpg 照片(0009).jpg 照片(0010).jpg 照片(0011).jpg"},
    {"", "", TNoExifChoice::ncFileName,
     "照片.jpg 照片(0002).jpg 照片(0003).jpg 照片(0004).JPG 照片(0005).jpg 照片(0006).mov 照片(0007).jpg "
     "照片(0008).jpg 照片(0009).jpg 照片(0010).jpg 照片(0011).jpg"},
    {"YYYYMMDD.HHMMSS", "YYYY/MM", TNoExifChoice::ncFileDate,
     "2008/09/ABC20080911.140509.jpg 2008/09/ABC20080911.140509(0002).jpg 2008/09/ABC20080911.140509(0003).jpg "
     "2008/09/ABC20080911.140509.JPG 2008/09/ABC20080911.142000.jpg 2008/09/ABC20080912.080000.mov "
     "2009/01/ABC20090101.000703.jpg 2010/05/ABC20100505.101010.jpg 2010/05/ABC20100505.101010.jpg "
     "2012/01/ABC20120101.000002.jpg nodate.jpg"},
    {"YYYYMMDD.HHMMSS", "YYYY/MM/DD", TNoExifChoice::ncFileDate,
     "2008/09/11/ABC20080911.140509.jpg 2008/09/11/ABC20080911.140509(0002).jpg "
     "2008/09/11/ABC20080911.140509(0003).jpg 2008/09/11/ABC20080911.140509.JPG 2008/09/11/ABC20080911.142000.jpg "
     "2008/09/12/ABC20080912.080000.mov 2009/01/01/ABC20090101.000703.jpg 2010/05/05/ABC20100505.101010.jpg "
     "2010/05/05/ABC20100505.101010.jpg 2012/01/01/ABC20120101.000002.jpg nodate.jpg"},
    {"YYYYMMDD.HHMMSS", "YYYY/YYYY-MM-DD", TNoExifChoice::ncFileDate,
     "2008/2008-09-11/ABC20080911.140509.jpg 2008/2008-09-11/ABC20080911.140509(0002).jpg "
     "2008/2008-09-11/ABC20080911.140509(0003).jpg 2008/2008-09-11/ABC20080911.140509.JPG "
     "2008/2008-09-11/ABC20080911.142000.jpg 2008/2008-09-12/ABC20080912.080000.mov "
     "2009/2009-01-01/ABC20090101.000703.jpg 2010/2010-05-05/ABC20100505.101010.jpg "
     "2010/2010-05-05/ABC20100505.101010.jpg 2012/2012-01-01/ABC20120101.000002.jpg nodate.jpg"},
    {"YYYYMMDD.HHMMSS", "YYYY-MM", TNoExifChoice::ncFileDate,
     "2008-09/ABC20080911.140509.jpg 2008-09/ABC20080911.140509(0002).jpg 2008-09/ABC20080911.140509(0003).jpg "
     "2008-09/ABC20080911.140509.JPG 2008-09/ABC20080911.142000.jpg 2008-09/ABC20080912.080000.mov "
     "2009-01/ABC20090101.000703.jpg 2010-05/ABC20100505.101010.jpg 2010-05/ABC20100505.101010.jpg "
     "2012-01/ABC20120101.000002.jpg nodate.jpg"},
    {"YYYYMMDD.HHMMSS", "YYYY/MM-DD", TNoExifChoice::ncFileDate,
     "2008/09-11/ABC20080911.140509.jpg 2008/09-11/ABC20080911.140509(0002).jpg "
     "2008/09-11/ABC20080911.140509(0003).jpg 2008/09-11/ABC20080911.140509.JPG 2008/09-11/ABC20080911.142000.jpg "
     "2008/09-12/ABC20080912.080000.mov 2009/01-01/ABC20090101.000703.jpg 2010/05-05/ABC20100505.101010.jpg "
     "2010/05-05/ABC20100505.101010.jpg 2012/01-01/ABC20120101.000002.jpg nodate.jpg"},
    {"", "YYYY/MM", TNoExifChoice::ncFileDate,
     "2008/09/照片.jpg 2008/09/照片(0002).jpg 2008/09/照片(0003).jpg 2008/09/照片.JPG 2008/09/照片(0004).jpg "
     "2008/09/照片(0005).mov 2009/01/照片.jpg 2010/05/照片.jpg 2010/05/照片.jpg 2012/01/照片.jpg 照片.jpg"},
};

class PresetNames : public testing::TestWithParam<TPresetCase> {};

TEST_P(PresetNames, AreTheNamesTheDatePatternGave)
{
    const TPresetCase &preset = GetParam();
    TFileInfoList list;
    // An empty pattern puts no date in the name, so the prefix alone names each record.
    list.SetDatePattern(preset.DatePattern);
    // The test on the first character asks whether the pattern is empty. The CJK prefix also shows
    // that numbering works after text that is not ASCII.
    list.SetPrefix(*preset.DatePattern ? "ABC" : "照片");
    list.SetNoExifChoice(preset.Choice);
    TFolderPattern folders;
    // An empty pattern is not parsed; the default-made object goes to the list as it is.
    if (*preset.FolderPattern) {
        ASSERT_TRUE(TFolderPattern::Parse(preset.FolderPattern, folders));
    }
    list.SetFolderPattern(folders);
    // Each record is moved into the list. The vector returned by MixedSet lives until the loop
    // ends, so the references stay valid.
    for (auto &record : MixedSet())
        list.AddRecord(std::move(record));
    // Names depend on the other records, so they are worked out once all are added and all
    // settings are made.
    list.RebuildNames();
    std::string names;
    // Joins the names with one space between them, in the format of the Names column.
    for (int i = 0; i < list.Count(); ++i)
        names += (i ? " " : "") + list.Item(i)->NewNameInFolder();
    EXPECT_EQ(names, preset.Names);
}

INSTANTIATE_TEST_SUITE_P(, PresetNames, testing::ValuesIn(PresetCases),
                         [](const testing::TestParamInfo<TPresetCase> &info) {
                             // The index keeps the names unique: three rows share each date
                             // pattern and differ just in the choice, and "YYYYMMDD.HHMMSS" and
                             // "YYYYMMDD_HHMMSS" come out alike below.
                             std::string name = std::to_string(info.index) + "_";
                             // GoogleTest accepts no dots, slashes or dashes in a test name. The
                             // cast is needed because isalnum is undefined for negative char
                             // values.
                             for (const char c : std::string(info.param.DatePattern) + info.param.FolderPattern)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(PresetTemplates, AreTheLanguageWrittenOut)
{
    // MM occurs twice in the pattern with two meanings: before the hours it is the month, {MM},
    // and after them the minutes, {mm}.
    EXPECT_EQ(TNameTemplate::FromDatePattern("YYYYMMDD.HHMMSS").Text(), "{YYYY}{MM}{DD}.{hh}{mm}{ss}");
    EXPECT_EQ(TNameTemplate::FromDatePattern("YYYYMMDD_HH").Text(), "{YYYY}{MM}{DD}_{hh}");
    EXPECT_EQ(TNameTemplate::FromDatePattern("YYYY/YYYY-MM-DD").Text(), "{YYYY}/{YYYY}-{MM}-{DD}");
    // No pattern gives an empty template and not a refusal, although Parse refuses an empty text.
    EXPECT_TRUE(TNameTemplate::FromDatePattern("").IsEmpty());
}

// ---- Templates in the work list ---------------------------------------------------------

std::unique_ptr<TFileInfo> Shot(const char *base, TDateTime date, int milliSecond, const char *dir = "/p/")
{
    // The file date is left at 0, so the shooting date is the one date such a record has.
    auto r = MixedRecord(dir, base, ".jpg", date, 0);
    // Milliseconds are kept beside the date, because At encodes whole seconds.
    r->SubSecond = static_cast<std::uint16_t>(milliSecond);
    r->Make = "Canon";
    return r;
}

// Gives the names in list order, not in the order in which the counter ran; the tests below rely
// on that difference.
std::vector<std::string> NewNames(const TFileInfoList &list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i)
        names.push_back(list.Item(i)->NewNameInFolder());
    return names;
}

// For templates that must be good. It uses EXPECT because ASSERT cannot be used in a function that
// returns a value, so after a failure the caller goes on with what Parse left.
TNameTemplate Template(const char *text)
{
    TNameTemplate parsed;
    EXPECT_TRUE(TNameTemplate::Parse(text, parsed).Ok()) << text;
    return parsed;
}

TEST(TemplateList, CountsABurstInTheOrderItWasShotThenByName)
{
    // Shared by three of the four shots, so only the milliseconds and then the name can put them
    // in order.
    const TDateTime second = At(2020, 5, 1, 10, 0, 0);
    TFileInfoList list;
    list.SetDatePattern("YYYYMMDD_HHMMSS");
    // Listed against their order: names and sub-seconds disagree.
    list.AddRecord(Shot("A", second, 900));
    list.AddRecord(Shot("C", second, 100));
    list.AddRecord(Shot("B", second, 100));
    list.AddRecord(Shot("D", At(2020, 5, 1, 9, 59, 59), 999));
    list.RebuildNames();
    // B and C share 100 ms, so the name decides: B comes first and gets no number, C becomes
    // (0002), and A at 900 ms becomes (0003). D is alone in its second and needs no number.
    EXPECT_EQ(NewNames(list), (std::vector<std::string>{"20200501_100000(0003).jpg", "20200501_100000(0002).jpg",
                                                        "20200501_100000.jpg", "20200501_095959.jpg"}));

    // The same list gets a template in place of the date pattern. {counter} runs over the whole
    // list in shooting order: D is 1, B 2, C 3 and A 4. As the counter already makes the names
    // differ, no number in brackets is added.
    list.SetTemplate(Template("{counter:3}_{hh}{mm}{ss}.{ms}"));
    list.RebuildNames();
    EXPECT_EQ(NewNames(list), (std::vector<std::string>{"004_100000.900.jpg", "003_100000.100.jpg",
                                                        "002_100000.100.jpg", "001_095959.999.jpg"}));
}

TEST(TemplateList, NamesWithPrefixFoldersAndFieldsAndKeepsUndatedNamesOnlyForDateFields)
{
    TFileInfoList list;
    // The prefix belongs to the file name: with folders in the template it comes after the last
    // slash, as in "canon/2020/P_DCIM_IMG_1.jpg".
    list.SetPrefix("P_");
    list.AddRecord(Shot("IMG_1", At(2020, 5, 1, 10, 0, 0), 0, "/card/DCIM/"));
    // No date of either kind and no make, so it tests both the rule for undated records and the
    // default "none".
    list.AddRecord(MixedRecord("/card/DCIM/", "scan", ".jpg", 0, 0));

    // The template holds a date field, so the undated record keeps its name, without prefix or
    // folders, and the default for its make is not used.
    list.SetTemplate(Template("{make|lower,none}/{YYYY}/{folder}_{name}"));
    list.RebuildNames();
    EXPECT_EQ(NewNames(list), (std::vector<std::string>{"canon/2020/P_DCIM_IMG_1.jpg", "scan.jpg"}));
    // Folders are made below the one the record lies in, so the target starts with /card/DCIM/.
    EXPECT_EQ(list.TargetFolder(*list.Item(0)), "/card/DCIM/canon/2020/");

    // Without a date field the missing date no longer matters: the undated record is named like
    // the other, and its empty make becomes the folder "none".
    list.SetTemplate(Template("{make,none}/{name}"));
    list.RebuildNames();
    EXPECT_EQ(NewNames(list), (std::vector<std::string>{"Canon/P_IMG_1.jpg", "none/P_scan.jpg"}));
}

// Keeping a name that already fits means that naming a second time does not shuffle files that
// were named before.
TEST(TemplateList, ARecordAlreadyBearingItsNameKeepsItAndTheOthersCountAroundIt)
{
    const TDateTime second = At(2020, 5, 1, 10, 0, 0);
    TFileInfoList list;
    // All three records have the same make and second, so the template gives each of them the stem
    // "Canon_100000".
    list.SetTemplate(Template("{make}_{hh}{mm}{ss}"));
    list.AddRecord(Shot("IMG_9", second, 0));
    // The number in brackets is part of what counts as already bearing the name, so this record
    // keeps (0002) although it was not the second to be added.
    list.AddRecord(Shot("Canon_100000(0002)", second, 0));
    list.AddRecord(Shot("Canon_100000", second, 0));
    list.RebuildNames();
    // IMG_9 is first in the list and first by no other rule than its place there, yet the plain
    // name and (0002) are taken, so it gets the next free number, (0003).
    EXPECT_EQ(NewNames(list),
              (std::vector<std::string>{"Canon_100000(0003).jpg", "Canon_100000(0002).jpg", "Canon_100000.jpg"}));
}

} // namespace
