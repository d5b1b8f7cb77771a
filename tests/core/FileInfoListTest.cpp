// SPDX-License-Identifier: GPL-3.0-or-later

#include "model/TFileInfoList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <string>
#include <vector>

namespace {

// Fails the running test if the parts are no valid date, and then returns 0. The last part passed
// is 0, so dates made here have no fraction of a second.
TDateTime At(int y, int mo, int d, int h, int mi, int s)
{
    TDateTime value = 0;
    EXPECT_TRUE(TryEncodeDateTime({y, mo, d, h, mi, s, 0}, value));
    return value;
}

// The shooting date that Record gives to dated records. Expected names all through the tests are
// derived from it: "20080911.140509" with the full pattern and "2008" with "YYYY", so changing it
// means changing them.
const TDateTime Shot = At(2008, 9, 11, 14, 5, 9);

// Builds a valid record whose two dates differ on purpose: the file date is 2010-01-02 03:04:06
// and the shooting date is Shot, so a name shows which of them it was made from. The caller gets
// sole ownership and hands it on to AddRecord; tests reach the record afterwards through
// List.Item.
std::unique_ptr<TFileInfo> Record(const std::string &baseName, bool dated = true, const std::string &ext = ".jpg",
                                  TFileStatus status = TFileStatus::fsPending)
{
    auto r = std::make_unique<TFileInfo>();
    r->IsValid = true;
    r->Status = status;
    r->Dir = "/photos/";
    r->BaseName = baseName;
    r->Ext = ext;
    r->FileDate = At(2010, 1, 2, 3, 4, 6);
    r->HasFileDate = true;
    r->HasExifDate = dated;
    // Flag and date are set together, so an undated record carries no leftover shooting date.
    r->ExifDate = dated ? Shot : 0;
    return r;
}

// Records every notification with what the record held at that moment.
struct RecordingObserver : IFileListObserver {
    // Keeps a plain pointer to the log without owning it, so the log has to outlive the observer.
    explicit RecordingObserver(std::string tag, std::vector<std::string> *log) : Tag(std::move(tag)), Log(log) {}
    // Writes one line such as "1:added:A->2008": the tag, the change, the name on disk and the
    // planned name. The texts are copied during the call because a removed record need not exist
    // after it.
    void ItemChanged(TFileInfo *record, TListChange change) override
    {
        // Indexed by the numeric value of TListChange, so the order of these words must follow the
        // enum, and a further enumerator needs a word here.
        static const char *names[] = {"added", "renamed", "removed"};
        Log->push_back(Tag + ":" + names[static_cast<int>(change)] + ":" + record->BaseName + "->"
                       + record->NewBaseName);
    }
    std::string Tag;
    // Shared by both observers of the fixture; with a log each, the order in which they are told
    // could not be checked.
    std::vector<std::string> *Log;
};

// The order of the members matters. They are destroyed from the last to the first: the
// registrations in Told go while the list and the observers still exist, then the list, then the
// observers, and the log they point to last of all.
class FileInfoList : public testing::Test {
protected:
    // Planned names with their extensions, in list order, so that one comparison checks the whole
    // list and a failure shows all its names.
    std::vector<std::string> NewNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < List.Count(); ++i)
            names.push_back(List.Item(i)->NewFileName());
        return names;
    }

    // Holds on to the registration that AddObserver returns, so it lasts until the fixture is
    // destroyed. A test that does not call this leaves the log empty.
    void Follow(RecordingObserver &observer) { Told.push_back(List.AddObserver(&observer)); }

    std::vector<std::string> Log;
    RecordingObserver First{"1", &Log};
    RecordingObserver Second{"2", &Log};
    TFileInfoList List;
    std::vector<TObserverRegistration> Told;
};

} // namespace

TEST_F(FileInfoList, NumbersCollisionsInListOrder)
{
    List.SetDatePattern("YYYYMMDD.HHMMSS");
    // Records 2, 5 and 7 are dated and share one second, with undated ones between them. The
    // counter therefore has to run over the list and not just over neighbours.
    for (int i = 0; i < 8; ++i)
        List.AddRecord(Record("P" + std::to_string(i), i == 2 || i == 5 || i == 7));
    List.RebuildNames();
    EXPECT_EQ(List.Item(2)->NewBaseName, "20080911.140509");
    EXPECT_EQ(List.Item(5)->NewBaseName, "20080911.140509(0002)");
    EXPECT_EQ(List.Item(7)->NewBaseName, "20080911.140509(0003)");
    // Undated records keep their names, which are all different.
    EXPECT_EQ(List.Item(0)->NewBaseName, "P0");
}

// The two names differ in case alone and still count as one name, as they would on a file system
// that ignores case. The second keeps its own lower-case spelling and just gains the counter.
TEST_F(FileInfoList, CountsNamesWithoutRegardToCase)
{
    List.SetDatePattern("YYYY");
    List.AddRecord(Record("IMG_1", false));
    List.AddRecord(Record("img_1", false));
    List.RebuildNames();
    EXPECT_EQ(NewNames(), (std::vector<std::string>{"IMG_1.jpg", "img_1(0002).jpg"}));
}

TEST_F(FileInfoList, PassesOverDoneRecordsAndKeepsTheirNames)
{
    List.SetDatePattern("YYYY");
    List.AddRecord(Record("2008", true, ".jpg", TFileStatus::fsDone));
    // Set by hand, standing for the name a finished rename gave. RebuildNames must leave it as it
    // is.
    List.Item(0)->NewBaseName = "2008";
    List.AddRecord(Record("A"));
    List.AddRecord(Record("B", true, ".jpg", TFileStatus::fsFailed));
    List.RebuildNames();
    // The finished record does not reserve its name: A is given "2008" as well, and the failed B,
    // which is named again, becomes the second of that name.
    EXPECT_EQ(NewNames(), (std::vector<std::string>{"2008.jpg", "2008.jpg", "2008(0002).jpg"}));
}

TEST_F(FileInfoList, WithoutPatternNamesEveryRecordAfterThePrefixAlone)
{
    List.SetPrefix("照片");
    List.AddRecord(Record("A", true));
    List.AddRecord(Record("B", false, ".JPG"));
    List.AddRecord(Record("C", true));
    // Appended records are numbered as they come; a rebuild numbers them by shooting time,
    // the photo without a date last.
    EXPECT_EQ(List.Item(1)->NewBaseName, "照片(0002)");
    List.RebuildNames();
    EXPECT_EQ(NewNames(), (std::vector<std::string>{"照片.jpg", "照片(0003).JPG", "照片(0002).jpg"}));
}

TEST_F(FileInfoList, UndatedRecordsKeepTheirNameOrTakeTheFileDate)
{
    List.SetDatePattern("YYYYMMDD_HHMMSS");
    List.SetPrefix("ABC");
    List.AddRecord(Record("IMG_0001", false));
    // Differs from the first record in folder and extension. Neither keeps the names apart: the
    // counter compares base names over the whole list, so this record gets 0002.
    auto other = Record("IMG_0001", false, ".JPG");
    other->Dir = "/elsewhere/";
    List.AddRecord(std::move(other));
    List.RebuildNames();
    EXPECT_EQ(NewNames(), (std::vector<std::string>{"IMG_0001.jpg", "IMG_0001(0002).JPG"}));

    // With the file date as the source the prefix applies as well, giving "ABC20100102_030406".
    // Before this, the undated records kept their own names without the prefix.
    List.SetNoExifChoice(TNoExifChoice::ncFileDate);
    List.RebuildNames();
    EXPECT_EQ(NewNames(), (std::vector<std::string>{"ABC20100102_030406.jpg", "ABC20100102_030406(0002).JPG"}));
}

TEST_F(FileInfoList, CounterHasAtLeastFourDigits)
{
    List.SetPrefix("x");
    // All 10000 records have the same date and name, so they are numbered in list order: index 1
    // gets 2, index 9 gets 10 and index 9999 gets 10000. Four digits are a minimum width, not a
    // limit.
    for (int i = 0; i < 10000; ++i)
        List.AddRecord(Record("r"));
    List.RebuildNames();
    EXPECT_EQ(List.Item(1)->NewBaseName, "x(0002)");
    EXPECT_EQ(List.Item(9)->NewBaseName, "x(0010)");
    EXPECT_EQ(List.Item(9999)->NewBaseName, "x(10000)");
}

TEST_F(FileInfoList, EmptyNameGivesTheExtensionAloneThenNumbers)
{
    // Neither a pattern nor a prefix is set, so the base name is empty. That is treated like other
    // names: the first record keeps it bare and the second is numbered.
    List.AddRecord(Record("A"));
    List.AddRecord(Record("B"));
    List.RebuildNames();
    EXPECT_EQ(NewNames(), (std::vector<std::string>{".jpg", "(0002).jpg"}));
}

TEST_F(FileInfoList, TellsObserversInRegistrationOrderAfterEachChange)
{
    Follow(First);
    Follow(Second);
    List.SetDatePattern("YYYY");
    List.AddRecord(Record("A"));
    // A finished record is named after itself when it is added, hence "B->B", and the rebuild does
    // not report it.
    List.AddRecord(Record("B", false, ".jpg", TFileStatus::fsDone));
    List.RebuildNames();
    // The rebuild reports A as renamed although it has the same name as before, so an observer
    // must not take the message for proof of a changed name.
    EXPECT_EQ(Log, (std::vector<std::string>{"1:added:A->2008", "2:added:A->2008", "1:added:B->B", "2:added:B->B",
                                             "1:renamed:A->2008", "2:renamed:A->2008"}));
}

TEST_F(FileInfoList, RemovedRecordIsReadableDuringNotificationAndClearAllGoesFromTheLast)
{
    Follow(First);
    List.AddRecord(Record("A", false));
    List.AddRecord(Record("B", false));
    List.AddRecord(Record("C", false));
    List.AddRecord(Record("D", false));

    // The result is the position the record had. The others close up, so C moves to index 1, but
    // their planned names stay until the next rebuild: D is still "(0004)" in the log below.
    EXPECT_EQ(List.RemoveRecord(List.Item(1)), 1);
    EXPECT_EQ(List.Count(), 3);
    EXPECT_EQ(List.Item(1)->BaseName, "C");

    // Not owned by the list. Passing it must change nothing and give -1.
    TFileInfo stranger;
    EXPECT_EQ(List.RemoveRecord(&stranger), -1);

    // Drops the messages of the four additions and the single removal, leaving just those of
    // ClearAll.
    Log.clear();
    List.ClearAll();
    EXPECT_EQ(List.Count(), 0);
    // Going from the last record to the first keeps the remaining positions valid while observers
    // are told.
    EXPECT_EQ(Log, (std::vector<std::string>{"1:removed:D->(0004)", "1:removed:C->(0003)", "1:removed:A->"}));
}

TEST_F(FileInfoList, RemoveRecordsTellsEachInTheGivenOrderAndKeepsTheRestInOrder)
{
    Follow(First);
    for (const char *name : {"A", "B", "C", "D", "E"})
        List.AddRecord(Record(name, false));
    TFileInfo stranger;
    stranger.BaseName = "stranger";
    // Both pointers are taken before anything is removed, since positions shift afterwards. D
    // comes before B in the call, against list order, to show that the given order decides the
    // order of the messages.
    TFileInfo *d = List.Item(3);
    TFileInfo *b = List.Item(1);

    Log.clear();
    // A record given twice and one never listed are passed over.
    EXPECT_EQ(List.RemoveRecords({d, &stranger, b, d}), 2);
    EXPECT_EQ(Log, (std::vector<std::string>{"1:removed:D->(0004)", "1:removed:B->(0002)"}));
    ASSERT_EQ(List.Count(), 3);
    EXPECT_EQ(List.Item(0)->BaseName, "A");
    EXPECT_EQ(List.Item(1)->BaseName, "C");
    EXPECT_EQ(List.Item(2)->BaseName, "E");
    // An empty request is allowed and removes nothing.
    EXPECT_EQ(List.RemoveRecords({}), 0);
}

namespace {

// A dated record from a given camera. Record has already set HasExifDate and the shooting date
// Shot; here just the date itself is replaced, so the flag still agrees with it.
std::unique_ptr<TFileInfo> Photo(const std::string &baseName, const std::string &make, const std::string &model,
                                 TDateTime shot)
{
    auto r = Record(baseName);
    r->Make = make;
    r->CameraModel = model;
    r->ExifDate = shot;
    return r;
}

} // namespace

// Two cameras in one list: the second's clock was an hour behind. Its shift moves its photo
// onto the first camera's second, and the counters follow at once.
TEST_F(FileInfoList, ShiftsEachCameraByItsOwnAndNumbersTheNamesAgain)
{
    List.SetDatePattern("YYYYMMDD.HHMMSS");
    List.AddRecord(Photo("A1", "Canon", "Canon EOS 5D", Shot));
    // Recorded an hour before A1. Until a shift is set the two names differ and need no counter.
    List.AddRecord(Photo("B1", "NIKON CORPORATION", "NIKON D750", At(2008, 9, 11, 13, 5, 9)));
    List.AddRecord(Photo("A2", "Canon", "Canon EOS 5D", At(2008, 9, 11, 23, 30, 0)));
    List.AddRecord(Record("scan", false));
    List.RebuildNames();
    EXPECT_EQ(NewNames(), (std::vector<std::string>{"20080911.140509.jpg", "20080911.130509.jpg", "20080911.233000.jpg",
                                                    "scan.jpg"}));

    TTimeShiftTable shifts;
    // The key is make, space and model. It is written in lower case while the record has capitals,
    // so the lookup must ignore case. The shift is in seconds: 13:05:09 plus 3600 is 14:05:09, the
    // second of A1, and the later record in the list takes 0002.
    shifts.SetForCamera("nikon corporation nikon d750", 3600);
    List.SetTimeShifts(shifts);
    List.RebuildNames();
    EXPECT_EQ(NewNames(), (std::vector<std::string>{"20080911.140509.jpg", "20080911.140509(0002).jpg",
                                                    "20080911.233000.jpg", "scan.jpg"}));

    // A shift for all cameras moves the Canon's late photo past midnight; the Nikon keeps its
    // own shift, and the collision is gone.
    shifts.SetForAll(45 * 60);
    // The list is given the table again after each change to it. With 45 minutes, or 2700 seconds,
    // 14:05:09 becomes 14:50:09 and 23:30:00 becomes 00:15:00 of the next day.
    List.SetTimeShifts(shifts);
    List.RebuildNames();
    EXPECT_EQ(NewNames(), (std::vector<std::string>{"20080911.145009.jpg", "20080911.140509.jpg", "20080912.001500.jpg",
                                                    "scan.jpg"}));
    // The camera's own shift replaces the general one and is not added to it: 3600, not 3600 +
    // 2700.
    EXPECT_EQ(List.DateOf(*List.Item(1)).Shift, 3600);
    EXPECT_EQ(List.DateOf(*List.Item(2)).Shift, 45 * 60);
    // The records keep the dates their cameras recorded.
    EXPECT_EQ(List.Item(2)->ExifDate, At(2008, 9, 11, 23, 30, 0));
}

TEST_F(FileInfoList, ListsTheCamerasOfDatedPhotosWithTheirCounts)
{
    List.AddRecord(Photo("A1", "Canon", "Canon EOS 5D", Shot));
    List.AddRecord(Photo("P1", "", "", Shot));
    List.AddRecord(Photo("A2", "CANON", "CANON EOS 5D", Shot));
    List.AddRecord(Record("scan", false));
    List.AddRecord(Photo("B1", "Apple", "iPhone 8", Shot));
    List.AddRecord(Photo("A3", "Canon", "Canon EOS 5D", Shot));

    // The six records give three cameras. The two spellings of the Canon are counted together
    // under the first one seen, the photo without make and model is listed under an empty name,
    // and the undated scan is left out.
    const std::vector<TFileInfoList::TCameraCount> cameras = List.Cameras();
    ASSERT_EQ(cameras.size(), 3u);
    EXPECT_EQ(cameras[0].Camera, "Canon Canon EOS 5D");
    EXPECT_EQ(cameras[0].Count, 3);
    EXPECT_EQ(cameras[1].Camera, "");
    EXPECT_EQ(cameras[1].Count, 1);
    EXPECT_EQ(cameras[2].Camera, "Apple iPhone 8");
    EXPECT_EQ(cameras[2].Count, 1);
}

// Which date names a record, and from where, for each choice for photos without a shooting
// date.
struct DateOfCase {
    const char *Name;
    const char *BaseName;
    bool Dated; // with the shooting date Shot
    // Matters for undated records alone; ExifBeatsTheName sets it to ncFileName and still expects
    // the shooting date.
    TNoExifChoice Choice;
    TDateSource Source;
    // Rows give six parts, down to the second; the part after them is left at its default.
    TDateTimeParts Date; // for a source other than none
    // True when the source gives a day without a time. The time is then midnight, and this flag is
    // what tells it from a photo really dated at midnight.
    bool DateOnly;
    const char *NewName;
};

// Does not build on the FileInfoList fixture: the test makes a list of its own, since it needs
// neither observers nor a log.
class FileInfoListDateOf : public testing::TestWithParam<DateOfCase> {};

TEST_P(FileInfoListDateOf, AnswersWhichDateFromWhere)
{
    const DateOfCase &c = GetParam();
    TFileInfoList list;
    // Pattern and choice are set before the record is added, because the name is made on adding
    // and this test does not call RebuildNames.
    list.SetDatePattern("YYYYMMDD_HHMMSS");
    list.SetNoExifChoice(c.Choice);
    list.AddRecord(Record(c.BaseName, c.Dated));

    const TNameDate date = list.DateOf(*list.Item(0));

    EXPECT_EQ(date.Source, c.Source);
    // A record without a date has nothing to decode, so the row's empty parts are not compared.
    if (c.Source != TDateSource::dsNone) {
        EXPECT_EQ(DecodeDateTime(date.Date), c.Date);
    }
    // Together these checks pin the rest of the answer: with no shift table set the shift is 0,
    // and the dates in the rows are old enough not to be suspicious.
    EXPECT_EQ(date.DateOnly, c.DateOnly);
    EXPECT_EQ(date.Shift, 0);
    EXPECT_FALSE(date.Suspicious);
    EXPECT_EQ(list.Item(0)->NewBaseName, c.NewName);
}

// The file name choice falls back in steps: a date read from the name, and if there is none or it
// is impossible, such as 30 February, the file date. ncFileDate skips the name even when it holds
// a good date, and ncKeepName gives dsNone and leaves the name unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, FileInfoListDateOf,
                         testing::Values(DateOfCase{"ExifBeatsTheName",
                                                    "IMG_20190102_030405",
                                                    true,
                                                    TNoExifChoice::ncFileName,
                                                    TDateSource::dsExif,
                                                    {2008, 9, 11, 14, 5, 9},
                                                    false,
                                                    "20080911_140509"},
                                         DateOfCase{"NameBeatsTheFileDate",
                                                    "IMG_20190102_030405",
                                                    false,
                                                    TNoExifChoice::ncFileName,
                                                    TDateSource::dsFileName,
                                                    {2019, 1, 2, 3, 4, 5},
                                                    false,
                                                    "20190102_030405"},
                                         DateOfCase{"MessengerNameGivesMidnight",
                                                    "IMG-20190102-WA0003",
                                                    false,
                                                    TNoExifChoice::ncFileName,
                                                    TDateSource::dsFileName,
                                                    {2019, 1, 2, 0, 0, 0},
                                                    true,
                                                    "20190102_000000"},
                                         DateOfCase{"NoDateInTheNameTakesTheFileDate",
                                                    "DSC_0001",
                                                    false,
                                                    TNoExifChoice::ncFileName,
                                                    TDateSource::dsFileDate,
                                                    {2010, 1, 2, 3, 4, 6},
                                                    false,
                                                    "20100102_030406"},
                                         DateOfCase{"ImpossibleNameDateTakesTheFileDate",
                                                    "IMG_20190230_030405",
                                                    false,
                                                    TNoExifChoice::ncFileName,
                                                    TDateSource::dsFileDate,
                                                    {2010, 1, 2, 3, 4, 6},
                                                    false,
                                                    "20100102_030406"},
                                         DateOfCase{"FileDateChoiceReadsNoName",
                                                    "IMG_20190102_030405",
                                                    false,
                                                    TNoExifChoice::ncFileDate,
                                                    TDateSource::dsFileDate,
                                                    {2010, 1, 2, 3, 4, 6},
                                                    false,
                                                    "20100102_030406"},
                                         DateOfCase{"KeepChoiceHasNoDate",
                                                    "IMG_20190102_030405",
                                                    false,
                                                    TNoExifChoice::ncKeepName,
                                                    TDateSource::dsNone,
                                                    {},
                                                    false,
                                                    "IMG_20190102_030405"}),
                         [](const testing::TestParamInfo<DateOfCase> &info) { return std::string(info.param.Name); });

// A shooting date before 1990 or more than a day ahead of now still names the photo, and is
// marked suspicious; the check is on the date after the camera's shift.
TEST_F(FileInfoList, MarksShootingDatesOutsideTheirTimeSuspicious)
{
    // Read once, so that "now" and "ahead" are measured from the same moment.
    const TDateTime now = CurrentDateTime();
    List.SetDatePattern("YYYY");
    List.AddRecord(Photo("early", "", "", At(1989, 12, 31, 23, 59, 59)));
    List.AddRecord(Photo("first", "", "", At(1990, 1, 1, 0, 0, 0)));
    List.AddRecord(Photo("now", "", "", now));
    // Two days ahead lies well past the one-day allowance, so the time the test itself takes
    // cannot change the result.
    List.AddRecord(Photo("ahead", "", "", ShiftDateTime(now, 2 * 86400)));
    List.AddRecord(Photo("reset", "Old", "Cam", At(1980, 1, 1, 0, 0, 0)));
    // Asks DateOf afresh on each call, so the same lambda serves before and after the shifts are
    // set.
    const auto suspicious = [this] {
        std::vector<bool> marks;
        for (int i = 0; i < List.Count(); ++i)
            marks.push_back(List.DateOf(*List.Item(i)).Suspicious);
        return marks;
    };
    // "early" and "first" are one second apart on either side of the start of 1990, which shows
    // that the limit itself is accepted.
    EXPECT_EQ(suspicious(), (std::vector<bool>{true, false, false, true, true}));
    EXPECT_EQ(List.Item(0)->NewBaseName, "1989");

    TTimeShiftTable shifts;
    // The exact distance from the recorded date to the intended one, in seconds; added to
    // 1980-01-01 it gives 2015-06-01. Make and model are both needed for the key, so the other
    // photos, which have neither, are not shifted.
    shifts.SetForCamera("Old Cam", SecondsBetween(At(1980, 1, 1, 0, 0, 0), At(2015, 6, 1, 0, 0, 0)));
    List.SetTimeShifts(shifts);
    List.RebuildNames();
    // Just the last mark changes, as its shifted date now lies in range. The others keep their
    // marks because no shift applies to them.
    EXPECT_EQ(suspicious(), (std::vector<bool>{true, false, false, true, false}));
    EXPECT_EQ(List.Item(4)->NewBaseName, "2015");
}

namespace {

// One list of records and the base names it must end with. The same Expected is compared three
// times: after appending, after a whole rebuild and after a rebuild in parts.
struct NamingCase {
    const char *Name;
    const char *Prefix;
    // The defaults let a row give just a name, as in {"IMG_1"}. A row adds false for an undated
    // record, or a folder where the same name occurs twice.
    struct Listed {
        const char *BaseName;
        bool Dated = true; // shot at 2008-09-11 14:05:09, 20080911.140509 with the pattern
        const char *Dir = "/photos/";
    };
    std::vector<Listed> Records; // in list order
    // Matched to Records by position, without the extension.
    std::vector<std::string> Expected;
};

// Lets GoogleTest print the row's name in a failure instead of the bytes of the struct.
void PrintTo(const NamingCase &row, std::ostream *out)
{
    *out << row.Name;
}

// How one row works out, ANameKeptTakesItBackFromTheCounter: IMG_1 takes the plain name and IMG_2
// takes 0002. Then the record already bearing the plain name arrives and keeps it, so IMG_1 has to
// move, 0002 is in use by then, and the expected end is 0002 for IMG_1, 0003 for IMG_2 and 0004
// for IMG_3. A name is kept only in the counter's own spelling, which has no blank before the
// bracket, four digits and no 0001.
const NamingCase kNamingCases[] = {
    {"ThreePhotosOfOneSecondAreNumberedInListOrder",
     "",
     {{"IMG_1"}, {"IMG_2"}, {"IMG_3"}},
     {"20080911.140509", "20080911.140509(0002)", "20080911.140509(0003)"}},
    // A folder renamed once, listed again: its order puts "(0002)" before the plain name.
    {"RenamedPhotosKeepTheirNames",
     "",
     {{"20080911.140509(0002)"}, {"20080911.140509"}, {"20080911.140509(0003)"}},
     {"20080911.140509(0002)", "20080911.140509", "20080911.140509(0003)"}},
    {"CountersSkipTheNamesKept",
     "",
     {{"IMG_1"}, {"20080911.140509(0002)"}, {"IMG_2"}},
     {"20080911.140509", "20080911.140509(0002)", "20080911.140509(0003)"}},
    // The counter had given the plain name away when the photo bearing it came.
    {"ANameKeptTakesItBackFromTheCounter",
     "",
     {{"IMG_1"}, {"IMG_2"}, {"20080911.140509"}, {"IMG_3"}},
     {"20080911.140509(0002)", "20080911.140509(0003)", "20080911.140509", "20080911.140509(0004)"}},
    {"ANameIsKeptOnceAcrossFolders",
     "",
     {{"20080911.140509", true, "/a/"}, {"20080911.140509", true, "/b/"}},
     {"20080911.140509", "20080911.140509(0002)"}},
    {"OnlyTheCountersOwnSpellingIsKept",
     "",
     // Listed by name, the order the counter follows within a second.
     {{"20080911.140509 (0002)"}, {"20080911.140509(0001)"}, {"20080911.140509(0002)x"}, {"20080911.140509(2)"}},
     {"20080911.140509", "20080911.140509(0002)", "20080911.140509(0003)", "20080911.140509(0004)"}},
    {"ANameOfAnotherSecondIsNotKept", "", {{"20080911.140510"}}, {"20080911.140509"}},
    {"ANameWithoutTheNewPrefixIsNotKept",
     "ABC",
     {{"20080911.140509"}, {"ABC20080911.140509(0002)"}},
     {"ABC20080911.140509", "ABC20080911.140509(0002)"}},
    {"ThePrefixIsComparedLetterForLetter", "ABC", {{"abc20080911.140509"}}, {"ABC20080911.140509"}},
    {"UndatedNamesAreKeptAndSkipped",
     "",
     {{"IMG_0001(0002)", false}, {"IMG_0001", false, "/a/"}, {"IMG_0001", false, "/b/"}},
     {"IMG_0001(0002)", "IMG_0001", "IMG_0001(0003)"}},
    // The counter of one name reached the name that another, undated record keeps as its own.
    {"AnUndatedNameKeptTakesItBackFromAnotherNamesCounter",
     "",
     {{"IMG_0001", false, "/a/"}, {"IMG_0001", false, "/b/"}, {"IMG_0001(0002)", false, "/c/"}},
     {"IMG_0001", "IMG_0001(0003)", "IMG_0001(0002)"}},
};

// Adds the parameter through WithParamInterface because FileInfoList already derives from
// testing::Test; TestWithParam would bring in a second Test base.
class FileInfoListNaming : public FileInfoList, public testing::WithParamInterface<NamingCase> {
protected:
    std::vector<std::string> NewBaseNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < List.Count(); ++i)
            names.push_back(List.Item(i)->NewBaseName);
        return names;
    }
};

} // namespace

// The names a record gets as it is appended are the ones a rebuild of the whole list gives,
// at once or in parts:
// a photo already bearing one of the names its date gives it keeps that name, and the
// counters of the others go round the names so kept.
TEST_P(FileInfoListNaming, GivesOnAppendTheNamesARebuildGives)
{
    const NamingCase &row = GetParam();
    // Both must be set before the first AddRecord, since the comparison that follows looks at
    // names made on adding.
    List.SetDatePattern("YYYYMMDD.HHMMSS");
    List.SetPrefix(row.Prefix);
    for (const NamingCase::Listed &listed : row.Records) {
        auto record = Record(listed.BaseName, listed.Dated);
        // Replaced before the record joins the list, so that two records can share a base name in
        // different folders.
        record->Dir = listed.Dir;
        List.AddRecord(std::move(record));
    }
    EXPECT_EQ(NewBaseNames(), row.Expected) << "as appended";
    List.RebuildNames();
    EXPECT_EQ(NewBaseNames(), row.Expected) << "after a rebuild";
    // A step at a time, as the window makes a run's plan between its events: a part names
    // one record at most.
    TFileInfoList::TRebuild rebuild;
    List.StartRebuild(rebuild);
    // Starts at 1 because the last call, the one that returns true, ends the loop without being
    // counted in it.
    int parts = 1;
    while (!List.ContinueRebuild(rebuild, 1))
        ++parts;
    // With a part size of 1 there must be at least as many parts as records; fewer would mean that
    // a part had named several at once.
    EXPECT_GE(parts, static_cast<int>(row.Records.size()));
    EXPECT_EQ(NewBaseNames(), row.Expected) << "after a rebuild in parts";
}

INSTANTIATE_TEST_SUITE_P(Rows, FileInfoListNaming, testing::ValuesIn(kNamingCases),
                         [](const testing::TestParamInfo<NamingCase> &info) { return std::string(info.param.Name); });

namespace {

// Many photos of one second, listed against the order they were shot in: their sub-seconds and
// names disagree with the list, and some names repeat in other folders.
class FileInfoListInParts : public FileInfoList {
protected:
    static constexpr int Photos = 300;

    // Needs an empty list, as the positions are counted from 0. No two of the 300 records agree in
    // both sub-second and name: names repeat after 50 records and sub-seconds after 7, so a pair
    // would first repeat after 350.
    void ListABurst()
    {
        List.SetDatePattern("YYYYMMDD.HHMMSS");
        for (int i = 0; i < Photos; ++i) {
            // Steps through the 50 names out of order: 0, 3, 6 and so on, since 53 leaves 3 when
            // divided by 50.
            auto record = Record("IMG_" + std::to_string(i * 53 % 50));
            record->Dir = "/card/" + std::to_string(i % 3) + "/";
            // Runs through 0, 200, 400, 600, 100, 300, 500 and starts again, so neighbours in the
            // list are not neighbours in shooting order. The largest value is 600, well within 16
            // bits.
            record->SubSecond = static_cast<std::uint16_t>(i * 37 % 7 * 100);
            List.AddRecord(std::move(record));
        }
    }

    // The counter each record gets: its place when sorted, stably, by sub-second and name.
    std::vector<std::string> NamesByShootingOrder()
    {
        // Positions are sorted rather than records, so the list stays untouched and each name can
        // be put back at the position of its record.
        std::vector<int> order(static_cast<std::size_t>(List.Count()));
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
        // Works out the expected order independently of the list's own merge sort. It must be
        // stable: where sub-second and name both agree, the earlier record in the list comes
        // first.
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
            const TFileInfo &first = *List.Item(a);
            const TFileInfo &second = *List.Item(b);
            if (first.SubSecond != second.SubSecond)
                return first.SubSecond < second.SubSecond;
            // A comparison by characters, so "IMG_10" comes before "IMG_2".
            return first.BaseName < second.BaseName;
        });
        std::vector<std::string> names(order.size());
        for (std::size_t place = 0; place < order.size(); ++place) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "(%04d)", static_cast<int>(place + 1));
            // The first in shooting order has the plain name and the next gets 0002, hence place +
            // 1. The date part is fixed, so this holds only while all records in the list were
            // shot at Shot.
            names[static_cast<std::size_t>(order[place])] = "20080911.140509" + std::string(place == 0 ? "" : suffix);
        }
        return names;
    }

    std::vector<std::string> NewBaseNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < List.Count(); ++i)
            names.push_back(List.Item(i)->NewBaseName);
        return names;
    }

    // Continues the rebuild a part of the given size at a time; the number of parts it took.
    int Finish(TFileInfoList::TRebuild &rebuild, std::size_t part)
    {
        int parts = 1;
        // The limit ends the loop if a rebuild does not finish, so the test fails on its checks
        // instead of hanging.
        while (!List.ContinueRebuild(rebuild, part) && parts < 1000000)
            ++parts;
        return parts;
    }
};

} // namespace

// The order the counters follow is found in parts too (a merge sort of the positions): parts of
// any size number a long burst as shot, as the whole rebuild does.
TEST_F(FileInfoListInParts, NumbersALongBurstAsShotWhateverTheParts)
{
    ListABurst();
    const std::vector<std::string> expected = NamesByShootingOrder();
    List.RebuildNames();
    EXPECT_EQ(NewBaseNames(), expected) << "at once";
    // A whole rebuild clears the mark that appending had set.
    EXPECT_FALSE(List.NumberedSinceRebuild());
    // From one step at a time up to 256, which is close to the 300 photos but still too small for
    // one part to do it all.
    for (const std::size_t part : {std::size_t{1}, std::size_t{7}, std::size_t{16}, std::size_t{256}}) {
        TFileInfoList::TRebuild rebuild;
        List.StartRebuild(rebuild);
        const int parts = Finish(rebuild, part);
        EXPECT_EQ(NewBaseNames(), expected) << "in parts of " << part;
        // No part sorts or names the whole list.
        EXPECT_GT(parts, Photos / static_cast<int>(part)) << "in parts of " << part;
    }
}

// Between two parts the window handles its events: the user may take rows out, the worker may
// list more photos, and a run or a naming option may start a rebuild of its own.
TEST_F(FileInfoListInParts, ARemovalBetweenTwoPartsStartsTheRebuildAfresh)
{
    ListABurst();
    TFileInfoList::TRebuild rebuild;
    List.StartRebuild(rebuild);
    // Forty parts of 16 bring the rebuild well under way. The ASSERT makes sure it has not
    // finished, since a removal after the end would test nothing.
    for (int i = 0; i < 40; ++i)
        ASSERT_FALSE(List.ContinueRebuild(rebuild, 16));
    List.RemoveRecord(List.Item(5));
    // The positions are those of the list after record 5 has gone. Both ways of removing are used,
    // one record and several, so each has to be noticed by the running rebuild.
    List.RemoveRecords({List.Item(0), List.Item(200)});
    Finish(rebuild, 16);
    // The expected names are worked out from the shortened list, so a number left over from the
    // removed records would show up as a gap.
    EXPECT_EQ(NewBaseNames(), NamesByShootingOrder());
    EXPECT_FALSE(List.NumberedSinceRebuild());
}

TEST_F(FileInfoListInParts, APhotoListedBetweenTwoPartsIsNamedLastAndCallsForAnotherRebuild)
{
    ListABurst();
    TFileInfoList::TRebuild rebuild;
    List.StartRebuild(rebuild);
    for (int i = 0; i < 40; ++i)
        ASSERT_FALSE(List.ContinueRebuild(rebuild, 16));
    // Dated at the same second as the burst and so competing for the same names, while the running
    // rebuild began without it.
    List.AddRecord(Record("IMG_0"));
    Finish(rebuild, 16);
    // Every name once, though the newcomer, numbered after the others, is out of its shooting
    // order: the list says so.
    std::vector<std::string> names = NewBaseNames();
    std::sort(names.begin(), names.end());
    // After sorting, equal names stand side by side, so finding no adjacent pair means that all
    // names differ.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    EXPECT_TRUE(List.NumberedSinceRebuild());
    List.RebuildNames();
    // The second rebuild puts the newcomer in its proper place and clears the mark.
    EXPECT_EQ(NewBaseNames(), NamesByShootingOrder());
    EXPECT_FALSE(List.NumberedSinceRebuild());
}

TEST_F(FileInfoListInParts, ARebuildStartedBetweenTwoPartsTakesOverTheNames)
{
    ListABurst();
    TFileInfoList::TRebuild rebuild;
    List.StartRebuild(rebuild);
    for (int i = 0; i < 40; ++i)
        ASSERT_FALSE(List.ContinueRebuild(rebuild, 16));
    // Runs from start to end while the earlier one is halfway, leaving that one's stored progress
    // out of date.
    List.RebuildNames();
    // Registered only now, so the log holds what the earlier rebuild does from here on and nothing
    // from the adding or the full rebuild.
    Follow(First);
    // True at the first call: a rebuild that has been replaced counts as finished, so a caller
    // looping until true ends without renaming anything.
    EXPECT_TRUE(List.ContinueRebuild(rebuild, 16));
    EXPECT_TRUE(Log.empty()) << "the earlier rebuild named no record";
    EXPECT_EQ(NewBaseNames(), NamesByShootingOrder());
}

TEST_F(FileInfoList, ARecordWhoseNameIsTakenBackIsToldOfItsNewName)
{
    List.SetDatePattern("YYYYMMDD.HHMMSS");
    Follow(First);
    List.AddRecord(Record("IMG_1"));
    List.AddRecord(Record("20080911.140509"));
    // The newcomer is announced first, already with its kept name, and the displaced record after
    // it. Between the two messages an observer still knows both records under the same planned
    // name.
    EXPECT_EQ(Log,
              (std::vector<std::string>{"1:added:IMG_1->20080911.140509", "1:added:20080911.140509->20080911.140509",
                                        "1:renamed:IMG_1->20080911.140509(0002)"}));
}

TEST_F(FileInfoList, AppendsAfterARemovalWithoutReachingTheRemovedRecord)
{
    List.SetDatePattern("YYYYMMDD.HHMMSS");
    List.AddRecord(Record("IMG_1"));
    List.AddRecord(Record("IMG_2"));
    // Takes out the holder of the plain name. IMG_2 keeps 0002, as a removal does not number the
    // rest again.
    List.RemoveRecord(List.Item(0));
    // This record claims the plain name by bearing it. Its former holder is gone, so there is no
    // record to move to another number, and 0002 stays with IMG_2.
    List.AddRecord(Record("20080911.140509"));
    EXPECT_EQ(NewNames(), (std::vector<std::string>{"20080911.140509(0002).jpg", "20080911.140509.jpg"}));
}
