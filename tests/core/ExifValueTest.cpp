// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding of single values: texts, numbers, rationals, the shutter-speed rule and the code
// tables. Every row runs in both byte orders.
#include "ExifProbe.h"
#include "JpegBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

namespace {

using ByteOrder = JpegBuilder::ByteOrder;

// One row of the table: Add puts a single entry into a fresh builder, the bytes built from it are
// read into a TExif, and Field turns the member under test into text to compare with Expected.
// Texts, integers and optional numbers all end as std::string, so one table and one test body
// serve them all. A row holds steps rather than finished bytes, which lets the same row run once
// per byte order.
struct ValueCase {
    // Becomes part of the generated test name, so it must be unique in the table and use just
    // letters, digits and underscores; GoogleTest stops at registration on a duplicate or another
    // character.
    const char *Name;
    std::function<void(JpegBuilder &)> Add;
    std::function<std::string(const TExif &)> Field;
    std::string Expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ValueCase. A std::function has no readable printed form; without this overload a failing row
// would be shown as raw bytes instead of its name.
void PrintTo(const ValueCase &row, std::ostream *out)
{
    *out << row.Name;
}

// Delays the call: a row is built before there is a builder, and the entry is written when the
// test calls Add. The table uses it for tags such as Make, Orientation and XResolution, and Exif
// for the exposure, dimension and comment tags.
std::function<void(JpegBuilder &)> Ifd0(std::uint16_t tag, TiffValue value)
{
    // Captured by copy because both parameters are gone by the time the row runs. The lambda is
    // not mutable, so the stored value stays the same for the second byte order.
    return [tag, value](JpegBuilder &builder) { builder.Ifd0(tag, value); };
}

// Counterpart of Ifd0 for entries of the Exif directory. A new row has to choose between the two
// by the directory its tag belongs in, since the entry goes where the helper puts it.
std::function<void(JpegBuilder &)> Exif(std::uint16_t tag, TiffValue value)
{
    return [tag, value](JpegBuilder &builder) { builder.Exif(tag, value); };
}

// Reads one member as text. The member pointer is a template argument, so Get<&TExif::Flash> is an
// ordinary function without state that fits Field. It covers strings and integers; an
// optional<double> has no std::to_string overload and would not compile here, which is why Number
// exists.
template <auto Member> std::string Get(const TExif &exif)
{
    const auto &value = exif.*Member;
    // decay_t strips the const and the reference; without it the comparison would be false for a
    // string member too. The branch must be constexpr because std::to_string(value) does not
    // compile for a string. An integer narrower than int is promoted first, so an 8-bit 25 comes
    // out as "25" and not as a character.
    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>)
        return value;
    else
        return std::to_string(value);
}

// Gives "none" for a missing value, so a row can tell no number from a zero. A value that is there
// has six decimals: 1/8 gives "0.125000" and -3/2 gives "-1.500000", which avoids comparing
// doubles bit for bit.
template <auto Member> std::string Number(const TExif &exif)
{
    const std::optional<double> &value = exif.*Member;
    // Two ways lead to "none" in the table: the tag is absent, as when FNumber is written and
    // ApertureValue is read, or the denominator is 0, as in 5/0.
    return value ? std::to_string(*value) : "none";
}

// Both halves are 32-bit unsigned, so 4294967295 fits. Nothing is reduced or checked here, and
// rows rely on that to pass 10/1, 5/0 and 16667/1000000 as they stand.
TiffValue Rational(std::uint32_t numerator, std::uint32_t denominator)
{
    return TiffValue::Rational(numerator, denominator);
}

// Signed partner of Rational. The tag and not this type decides the sign on reading: -1/1 in
// ApertureValue is expected as 4294967295.0, while the unsigned 4294967294/1 in ShutterSpeedValue
// has the bits of -2 and gives "4 seconds".
TiffValue SRational(std::int32_t numerator, std::int32_t denominator)
{
    return TiffValue::SRational(numerator, denominator);
}

// Worked values behind some rows: ISO 70000 - 65536 = 4464; flash 281 = 256 + 25; shutter 5/2 is
// 2.5, rounds to 2 and gives 1/4, while -3/2 rounds to -2 and gives 2^2 = 4 seconds. Powers up to
// 63 are written out in digits, from 64 on as 2^n. Texts with zero bytes inside are built with an
// explicit length, since std::string would otherwise stop at the first zero: "ASCII", three zeros
// and "Hello" make 13.
const ValueCase kCases[] = {
    // Decimal form: two decimals rounded half up after 18 significant digits, one trailing zero dropped.
    {"Aperture28Over10", Exif(ExifTag::ApertureValue, Rational(28, 10)), Get<&TExif::ApertureValueText>, "2.8"},
    {"Aperture4Over1", Exif(ExifTag::ApertureValue, Rational(4, 1)), Get<&TExif::ApertureValueText>, "4.0"},
    {"Aperture297Over100", Exif(ExifTag::ApertureValue, Rational(297, 100)), Get<&TExif::ApertureValueText>, "2.97"},
    {"Aperture17Over8RoundsHalfUp", Exif(ExifTag::ApertureValue, Rational(17, 8)), Get<&TExif::ApertureValueText>,
     "2.13"},
    {"Aperture1Over200RoundsHalfUp", Exif(ExifTag::ApertureValue, Rational(1, 200)), Get<&TExif::ApertureValueText>,
     "0.01"},
    {"Aperture2Over3", Exif(ExifTag::ApertureValue, Rational(2, 3)), Get<&TExif::ApertureValueText>, "0.67"},
    {"Aperture9999Over1000CarriesIntoUnits", Exif(ExifTag::ApertureValue, Rational(9999, 1000)),
     Get<&TExif::ApertureValueText>, "10.0"},
    {"Aperture0Over1", Exif(ExifTag::ApertureValue, Rational(0, 1)), Get<&TExif::ApertureValueText>, "0.0"},
    {"Aperture3Over0IsEmpty", Exif(ExifTag::ApertureValue, Rational(3, 0)), Get<&TExif::ApertureValueText>, ""},
    {"ApertureLargestNumerator", Exif(ExifTag::ApertureValue, Rational(4294967295u, 1)), Get<&TExif::ApertureValueText>,
     "4294967295.0"},
    {"ApertureSmallestQuotient", Exif(ExifTag::ApertureValue, Rational(1, 4294967295u)), Get<&TExif::ApertureValueText>,
     "0.0"},
    {"ApertureSignedTypeReadUnsigned", Exif(ExifTag::ApertureValue, SRational(-1, 1)), Get<&TExif::ApertureValueText>,
     "4294967295.0"},
    {"FNumber", Exif(ExifTag::FNumber, Rational(56, 10)), Get<&TExif::FNumberText>, "5.6"},
    {"MaxApertureValue", Exif(ExifTag::MaxApertureValue, Rational(30, 10)), Get<&TExif::MaxApertureValueText>, "3.0"},
    {"CompressedBitsPerPixel", Exif(ExifTag::CompressedBitsPerPixel, Rational(5, 1)),
     Get<&TExif::CompressedBitsPerPixelText>, "5.0"},

    // Fraction form.
    {"ExposureTime1Over60", Exif(ExifTag::ExposureTime, Rational(1, 60)), Get<&TExif::ExposureTimeText>,
     "1/60 seconds"},
    {"ExposureTime10Over1", Exif(ExifTag::ExposureTime, Rational(10, 1)), Get<&TExif::ExposureTimeText>,
     "10/1 seconds"},
    {"ExposureTime5Over0", Exif(ExifTag::ExposureTime, Rational(5, 0)), Get<&TExif::ExposureTimeText>, "5/0 seconds"},
    // Regression: a denominator of 1000000 used to give "0 seconds" whatever the numerator.
    {"ExposureTimeMicrosecondsKeepTheirFraction", Exif(ExifTag::ExposureTime, Rational(16667, 1000000)),
     Get<&TExif::ExposureTimeText>, "16667/1000000 seconds"},

    // Shutter speed: 1 / 2^round-half-even(v).
    {"Shutter6", Exif(ExifTag::ShutterSpeedValue, SRational(6, 1)), Get<&TExif::ShutterSpeedValueText>, "1/64 seconds"},
    {"Shutter6643856Over1000000", Exif(ExifTag::ShutterSpeedValue, SRational(6643856, 1000000)),
     Get<&TExif::ShutterSpeedValueText>, "1/128 seconds"},
    {"Shutter5Over2HalvesToEven", Exif(ExifTag::ShutterSpeedValue, SRational(5, 2)), Get<&TExif::ShutterSpeedValueText>,
     "1/4 seconds"},
    {"Shutter7Over2HalvesToEven", Exif(ExifTag::ShutterSpeedValue, SRational(7, 2)), Get<&TExif::ShutterSpeedValueText>,
     "1/16 seconds"},
    {"Shutter0", Exif(ExifTag::ShutterSpeedValue, SRational(0, 1)), Get<&TExif::ShutterSpeedValueText>, "1/1 seconds"},
    {"ShutterZeroDenominator", Exif(ExifTag::ShutterSpeedValue, SRational(5, 0)), Get<&TExif::ShutterSpeedValueText>,
     "1/1 seconds"},
    {"Shutter63WritesEveryDigit", Exif(ExifTag::ShutterSpeedValue, SRational(63, 1)),
     Get<&TExif::ShutterSpeedValueText>, "1/9223372036854775808 seconds"},
    // Regression, found by fuzzing: every digit of 2^16383 took milliseconds to write, so a
    // file of a few hundred such entries stalled the reader for seconds.
    {"Shutter64WritesThePower", Exif(ExifTag::ShutterSpeedValue, SRational(64, 1)), Get<&TExif::ShutterSpeedValueText>,
     "1/2^64 seconds"},
    {"Shutter16383IsTheLargestPower", Exif(ExifTag::ShutterSpeedValue, SRational(16383, 1)),
     Get<&TExif::ShutterSpeedValueText>, "1/2^16383 seconds"},
    {"Shutter16384Overflows", Exif(ExifTag::ShutterSpeedValue, SRational(16384, 1)), Get<&TExif::ShutterSpeedValueText>,
     ""},
    {"Shutter65535", Exif(ExifTag::ShutterSpeedValue, SRational(65535, 1)), Get<&TExif::ShutterSpeedValueText>,
     "1 seconds"},
    {"Shutter65534Overflows", Exif(ExifTag::ShutterSpeedValue, SRational(65534, 1)), Get<&TExif::ShutterSpeedValueText>,
     ""},
    // Regression: the value is signed; it used to be read unsigned, so -2 gave "1 seconds".
    {"ShutterMinus2IsFourSeconds", Exif(ExifTag::ShutterSpeedValue, SRational(-2, 1)),
     Get<&TExif::ShutterSpeedValueText>, "4 seconds"},
    {"ShutterMinus3Over2HalvesToEven", Exif(ExifTag::ShutterSpeedValue, SRational(-3, 2)),
     Get<&TExif::ShutterSpeedValueText>, "4 seconds"},
    {"ShutterMinusHalfIsOneSecond", Exif(ExifTag::ShutterSpeedValue, SRational(-1, 2)),
     Get<&TExif::ShutterSpeedValueText>, "1/1 seconds"},
    {"ShutterNegativeStoredAsUnsignedType", Exif(ExifTag::ShutterSpeedValue, Rational(4294967294u, 1)),
     Get<&TExif::ShutterSpeedValueText>, "4 seconds"},
    {"ShutterMinus64WritesThePower", Exif(ExifTag::ShutterSpeedValue, SRational(-64, 1)),
     Get<&TExif::ShutterSpeedValueText>, "2^64 seconds"},
    {"ShutterMinus16384Overflows", Exif(ExifTag::ShutterSpeedValue, SRational(-16384, 1)),
     Get<&TExif::ShutterSpeedValueText>, ""},

    // The same values as numbers.
    {"FNumberAsNumber", Exif(ExifTag::FNumber, Rational(71, 10)), Number<&TExif::FNumber>, "7.100000"},
    {"ExposureTimeAsNumber", Exif(ExifTag::ExposureTime, Rational(1, 8)), Number<&TExif::ExposureTime>, "0.125000"},
    {"ExposureTimeZeroDenominatorHasNoNumber", Exif(ExifTag::ExposureTime, Rational(5, 0)),
     Number<&TExif::ExposureTime>, "none"},
    {"ApertureValueAsNumber", Exif(ExifTag::ApertureValue, Rational(563, 100)), Number<&TExif::ApertureValue>,
     "5.630000"},
    {"ShutterSpeedValueIsSigned", Exif(ExifTag::ShutterSpeedValue, SRational(-3, 2)), Number<&TExif::ShutterSpeedValue>,
     "-1.500000"},
    {"ShutterSpeedValueBothHalvesSigned", Exif(ExifTag::ShutterSpeedValue, SRational(15, -2)),
     Number<&TExif::ShutterSpeedValue>, "-7.500000"},
    {"AbsentValueHasNoNumber", Exif(ExifTag::FNumber, Rational(71, 10)), Number<&TExif::ApertureValue>, "none"},

    // Whole numbers.
    {"IsoShort", Exif(ExifTag::ISOSpeedRatings, TiffValue::Short(400)), Get<&TExif::ISOSpeedRatings>, "400"},
    {"IsoLongKeepsLow16Bits", Exif(ExifTag::ISOSpeedRatings, TiffValue::Long(70000)), Get<&TExif::ISOSpeedRatings>,
     "4464"},
    // Regression: SHORT values used to be cut to their low byte, so 640 read 128.
    {"PixelXDimensionShortKeeps16Bits", Exif(ExifTag::PixelXDimension, TiffValue::Short(640)),
     Get<&TExif::PixelXDimension>, "640"},
    {"PixelYDimensionLong", Exif(ExifTag::PixelYDimension, TiffValue::Long(100000)), Get<&TExif::PixelYDimension>,
     "100000"},
    {"PixelXDimensionByte", Exif(ExifTag::PixelXDimension, TiffValue::Byte(200)), Get<&TExif::PixelXDimension>, "200"},
    {"XResolutionIsTheNumerator", Ifd0(ExifTag::XResolution, Rational(300, 2)), Get<&TExif::XResolution>, "300"},
    {"YResolutionIsTheNumerator", Ifd0(ExifTag::YResolution, Rational(72, 1)), Get<&TExif::YResolution>, "72"},

    // Code tables.
    {"Orientation6", Ifd0(ExifTag::Orientation, TiffValue::Short(6)), Get<&TExif::OrientationText>, "Rotated 90 right"},
    {"Orientation1", Ifd0(ExifTag::Orientation, TiffValue::Short(1)), Get<&TExif::OrientationText>, "Normal"},
    {"Orientation8", Ifd0(ExifTag::Orientation, TiffValue::Short(8)), Get<&TExif::OrientationText>, "Rotated 90 left"},
    {"Orientation0", Ifd0(ExifTag::Orientation, TiffValue::Short(0)), Get<&TExif::OrientationText>, "Unknown"},
    {"Orientation9", Ifd0(ExifTag::Orientation, TiffValue::Short(9)), Get<&TExif::OrientationText>, "Unknown"},
    {"OrientationCodeShort6", Ifd0(ExifTag::Orientation, TiffValue::Short(6)), Get<&TExif::Orientation>, "6"},
    {"OrientationTextFollowsLowByte", Ifd0(ExifTag::Orientation, TiffValue::Long(0x106)), Get<&TExif::OrientationText>,
     "Rotated 90 right"},
    {"ExposureProgram0", Exif(ExifTag::ExposureProgram, TiffValue::Short(0)), Get<&TExif::ExposureProgramText>,
     "Unknown"},
    {"ExposureProgram1", Exif(ExifTag::ExposureProgram, TiffValue::Short(1)), Get<&TExif::ExposureProgramText>,
     "Manual Control"},
    {"ExposureProgram8", Exif(ExifTag::ExposureProgram, TiffValue::Short(8)), Get<&TExif::ExposureProgramText>,
     "Landscape Mode"},
    {"ExposureProgram9", Exif(ExifTag::ExposureProgram, TiffValue::Short(9)), Get<&TExif::ExposureProgramText>,
     "Unknown"},
    {"MeteringMode7", Exif(ExifTag::MeteringMode, TiffValue::Short(7)), Get<&TExif::MeteringModeText>, "Other"},
    {"MeteringMode255", Exif(ExifTag::MeteringMode, TiffValue::Short(255)), Get<&TExif::MeteringModeText>, "Unknown"},
    {"MeteringMode2", Exif(ExifTag::MeteringMode, TiffValue::Short(2)), Get<&TExif::MeteringModeText>,
     "Center Weighted Average"},
    {"LightSource2", Exif(ExifTag::LightSource, TiffValue::Short(2)), Get<&TExif::LightSourceText>, "Flourescent"},
    {"LightSource4", Exif(ExifTag::LightSource, TiffValue::Short(4)), Get<&TExif::LightSourceText>, "Unknown"},
    {"LightSource22", Exif(ExifTag::LightSource, TiffValue::Short(22)), Get<&TExif::LightSourceText>, "D75"},
    {"LightSource255", Exif(ExifTag::LightSource, TiffValue::Short(255)), Get<&TExif::LightSourceText>, "Other"},
    {"Flash25", Exif(ExifTag::Flash, TiffValue::Short(25)), Get<&TExif::FlashText>, "Flash (Auto)"},
    {"Flash9", Exif(ExifTag::Flash, TiffValue::Short(9)), Get<&TExif::FlashText>, "No Flash"},
    {"Flash16", Exif(ExifTag::Flash, TiffValue::Short(16)), Get<&TExif::FlashText>, "No Flash"},
    {"Flash7", Exif(ExifTag::Flash, TiffValue::Short(7)), Get<&TExif::FlashText>, "Flash Strobe"},
    // With all 16 bits kept, a code above 255 keeps its low byte but takes the "any other" text.
    {"FlashShort281KeepsLowByte", Exif(ExifTag::Flash, TiffValue::Short(281)), Get<&TExif::Flash>, "25"},
    {"FlashShort281HasTheOtherText", Exif(ExifTag::Flash, TiffValue::Short(281)), Get<&TExif::FlashText>, "No Flash"},
    {"LightSourceShort511HasTheOtherText", Exif(ExifTag::LightSource, TiffValue::Short(511)),
     Get<&TExif::LightSourceText>, "Unknown"},

    // Texts.
    {"TextOfThreeCharactersInTheValueField", Ifd0(ExifTag::Software, TiffValue::Ascii("abc")), Get<&TExif::Software>,
     "abc"},
    {"TextOfFourBytesAtItsOffset", Ifd0(ExifTag::Software, TiffValue::Ascii("abcd")), Get<&TExif::Software>, "abcd"},
    {"EmptyTextOfCountOne", Ifd0(ExifTag::Software, TiffValue::Ascii("")), Get<&TExif::Software>, ""},
    {"TextOfCountZeroIsEmpty", Ifd0(ExifTag::Software, TiffValue::AsciiBytes("abc", 0)), Get<&TExif::Software>, ""},
    // A count with no room for a terminating zero is legal: every counted byte belongs to the text.
    {"TextOfCountTwoWithoutZeroReadsBothBytes", Ifd0(ExifTag::Software, TiffValue::AsciiBytes("ab", 2)),
     Get<&TExif::Software>, "ab"},
    {"TextOfFourBytesWithoutZeroInTheValueField", Ifd0(ExifTag::Software, TiffValue::AsciiBytes("abcd", 4)),
     Get<&TExif::Software>, "abcd"},
    {"TextWithoutZeroStopsAtItsCount", Ifd0(ExifTag::Make, TiffValue::AsciiBytes("NIKON CORPORATION", 10)),
     Get<&TExif::Make>, "NIKON CORP"},
    // Regression: a 19-byte shooting date lost its last digit, and the photo was named after the wrong second.
    {"DateTimeOriginalOf19BytesKeepsItsLastDigit",
     Exif(ExifTag::DateTimeOriginal, TiffValue::AsciiBytes("2005:08:13 09:47:23", 19)), Get<&TExif::DateTimeOriginal>,
     "2005:08:13 09:47:23"},
    {"TrailingSpacesAndControlsCut", Ifd0(ExifTag::Model, TiffValue::Ascii("Canon EOS 40D  \t\r\n")),
     Get<&TExif::Model>, "Canon EOS 40D"},
    {"ZeroByteInsideEndsText", Ifd0(ExifTag::Artist, TiffValue::AsciiBytes(std::string("ab\0cdef\0", 8), 8)),
     Get<&TExif::Artist>, "ab"},
    {"LeadingSpacesKept", Ifd0(ExifTag::Copyright, TiffValue::Ascii("  (c) me")), Get<&TExif::Copyright>, "  (c) me"},
    {"Utf8BytesKept", Ifd0(ExifTag::ImageDescription, TiffValue::Ascii("\xE9\xBB\x84\xE5\xB1\xB1 trip")),
     Get<&TExif::ImageDescription>, "\xE9\xBB\x84\xE5\xB1\xB1 trip"},
    {"DateTime", Ifd0(ExifTag::DateTime, TiffValue::Ascii("2008:09:12 10:00:00")), Get<&TExif::DateTime>,
     "2008:09:12 10:00:00"},
    {"DateTimeDigitized", Exif(ExifTag::DateTimeDigitized, TiffValue::Ascii("2008:09:11 14:05:10")),
     Get<&TExif::DateTimeDigitized>, "2008:09:11 14:05:10"},
    {"UserCommentGivesItsCharacterCodeName",
     Exif(ExifTag::UserComment, TiffValue::Undefined(std::string("ASCII\0\0\0Hello", 13))), Get<&TExif::UserComment>,
     "ASCII"},
    {"UserCommentWithZeroPrefixIsEmpty",
     Exif(ExifTag::UserComment, TiffValue::Undefined(std::string("\0\0\0\0\0\0\0\0Hello", 13))),
     Get<&TExif::UserComment>, ""},
    {"LongTextStopsAt65535Bytes", Exif(ExifTag::UserComment, TiffValue::Undefined(std::string(70000, 'x'))),
     [](const TExif &e) { return std::to_string(e.UserComment.size()); }, "65535"},
};

class ExifValue : public ::testing::TestWithParam<std::tuple<ValueCase, ByteOrder>> {};

// Goes the full way from built bytes to a decoded field, so a row also checks that the Exif
// segment is found, not just that its value is decoded.
TEST_P(ExifValue, DecodesToItsField)
{
    const auto &[row, order] = GetParam();
    JpegBuilder builder(order);
    row.Add(builder);
    // A new TExif for each run: a field left over from another row could decide the result of one
    // that expects an absent value.
    TExif exif;
    // ASSERT ends the test here, since the fields mean nothing if the read failed.
    ASSERT_TRUE(ReadExifFromBytes(exif, builder.Bytes()));
    // Needed for the rows that expect an empty text: an untouched std::string is empty too, so
    // without this check Aperture3Over0IsEmpty would pass even if the segment had been overlooked.
    EXPECT_TRUE(exif.ExifSegmentFound);
    EXPECT_EQ(row.Field(exif), row.Expected);
}

// Combine crosses the table with the two orders, so a new row in kCases gives two tests with no
// further registration.
INSTANTIATE_TEST_SUITE_P(Rows, ExifValue,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(ByteOrder::Little, ByteOrder::Big)),
                         [](const ::testing::TestParamInfo<ExifValue::ParamType> &info) {
                             // Each row occurs twice, so the order has to be part of the name to
                             // keep names unique, as in Aperture4Over1_LittleEndian and
                             // Aperture4Over1_BigEndian.
                             return std::string(std::get<0>(info.param).Name)
                                    + (std::get<1>(info.param) == ByteOrder::Big ? "_BigEndian" : "_LittleEndian");
                         });

} // namespace
