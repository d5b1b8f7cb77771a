// SPDX-License-Identifier: GPL-3.0-or-later

#include "PlanCases.h"

namespace {

// Holds the plan cases as one constant table, each pairing photos and options with the steps
// expected of them, one step per photo and in the photos' order. The three constants only shorten
// the table's rows.
const TPlanOperation Rename = TPlanOperation::poRename;
const TPlanOperation Copy = TPlanOperation::poCopy;
const TPlanOperation Leave = TPlanOperation::poLeaveAlone;

} // namespace

// The table is built on the first call and lives until the program ends, so the cases may be kept
// by reference.
const std::vector<TPlanCase> &PlanCases()
{
    // The counter ignores the extension: IMG_0001.jpg and IMG_0002.JPG share a second, so the
    // latter becomes 20080911.140509(0002).JPG. A name already borne by a photo that is left alone
    // counts as taken too. With a pattern, a photo without a date keeps its name and gets no
    // prefix; without one, the prefix alone names it.
    static const std::vector<TPlanCase> cases = {
        {"InPlaceWithACounterForTheRepeatedSecond",
         {{"IMG_0001.jpg", "2008:09:11 14:05:09"},
          {"IMG_0002.JPG", "2008:09:11 14:05:09"},
          {"IMG_0003.jpg", "2009:01:01 00:07:03"}},
         "YYYYMMDD.HHMMSS",
         "",
         false,
         {{"card/IMG_0001.jpg", "card/20080911.140509.jpg", Rename},
          {"card/IMG_0002.JPG", "card/20080911.140509(0002).JPG", Rename},
          {"card/IMG_0003.jpg", "card/20090101.000703.jpg", Rename}}},
        {"CopyIntoTheSaveFolderWithAPrefix",
         {{"IMG_0001.jpg", "2008:09:11 14:05:09"}, {"scan.jpg", nullptr}},
         "YYYYMMDD",
         "trip-",
         true,
         {{"card/IMG_0001.jpg", "save/trip-20080911.jpg", Copy}, {"card/scan.jpg", "save/scan.jpg", Copy}}},
        {"LeavesAloneWhatAlreadyBearsItsName",
         {{"20080911.140509.JPG", "2008:09:11 14:05:09"}, {"scan.jpg", nullptr}, {"x.jpg", "2008:09:11 14:05:09"}},
         "YYYYMMDD.HHMMSS",
         "",
         false,
         {{"card/20080911.140509.JPG", "card/20080911.140509.JPG", Leave},
          {"card/scan.jpg", "card/scan.jpg", Leave},
          {"card/x.jpg", "card/20080911.140509(0002).jpg", Rename}}},
        {"APatternOfTheYearAloneCountsAcrossSeconds",
         {{"a.jpg", "2008:01:01 00:00:00"}, {"b.jpg", "2008:12:31 23:59:59"}, {"c.jpg", "2009:06:01 12:00:00"}},
         "YYYY",
         "",
         false,
         {{"card/a.jpg", "card/2008.jpg", Rename},
          {"card/b.jpg", "card/2008(0002).jpg", Rename},
          {"card/c.jpg", "card/2009.jpg", Rename}}},
        {"NoPatternNamesEveryPhotoAfterThePrefix",
         {{"a.jpg", "2008:01:01 00:00:00"}, {"b.jpg", nullptr}},
         "",
         "photo",
         false,
         {{"card/a.jpg", "card/photo.jpg", Rename}, {"card/b.jpg", "card/photo(0002).jpg", Rename}}},
    };
    return cases;
}
