// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/TOutputText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how names and bytes are written out: as JSON strings, as shell-quoted terminal text and
// as Base64. One table drives IsValidUtf8, JsonString and TerminalText together, so a row pins
// three answers about the same bytes. ShownName is then held against TerminalText: the two must
// agree when a name could break a line or act on the terminal, and ShownName must hand other names
// back unchanged.
struct TNameCase {
    const char *Name;
    std::string Bytes;
    bool Utf8;
    std::string Json;
    std::string Terminal; // as GNU ls --quoting-style=shell-escape shows it in a UTF-8 locale
};

// GoogleTest finds this by the argument's type and prints the row's name in a failure instead of a
// dump of the struct.
void PrintTo(const TNameCase &name, std::ostream *out)
{
    *out << name.Name;
}

using namespace std::string_literals;

// In JSON an invalid sequence becomes one or more U+FFFD: one for the truncated pair, two for the
// overlong pair, three for the surrogate. Literals such as "a\x7f" "b" are split because a hex
// escape would otherwise take the b as another digit, and the Nul row needs the s suffix to keep
// the bytes after the zero.
const TNameCase NameCases[] = {
    {"Plain", "IMG_0001.jpg", true, "\"IMG_0001.jpg\"", "IMG_0001.jpg"},
    {"Empty", "", true, "\"\"", "''"},
    {"Chinese", "照片.jpg", true, "\"照片.jpg\"", "照片.jpg"},
    {"SafePunctuation", "a%+,-.:@_]{}~#", true, "\"a%+,-.:@_]{}~#\"", "a%+,-.:@_]{}~#"},
    {"Space", "a b.jpg", true, "\"a b.jpg\"", "'a b.jpg'"},
    {"LeadingHash", "#a", true, "\"#a\"", "'#a'"},
    {"LeadingTilde", "~a", true, "\"~a\"", "'~a'"},
    {"ShellCharacters", "a$b&c", true, "\"a$b&c\"", "'a$b&c'"},
    {"QuoteAndBackslash", "a\"b\\c", true, "\"a\\\"b\\\\c\"", "'a\"b\\c'"},
    {"SingleQuoteAlone", "it's", true, "\"it's\"", "\"it's\""},
    {"SingleQuoteWithDollar", "it's $x", true, "\"it's $x\"", "'it'\\''s $x'"},
    {"Newline", "a\nb", true, "\"a\\u000ab\"", "'a'$'\\n''b'"},
    {"LeadingNewline", "\nb", true, "\"\\u000ab\"", "''$'\\n''b'"},
    {"TrailingNewline", "a\n", true, "\"a\\u000a\"", "'a'$'\\n'"},
    {"RunOfControls", "a\n\tb", true, "\"a\\u000a\\u0009b\"", "'a'$'\\n\\t''b'"},
    {"EscapeSequence", "a\x1b[31m", true, "\"a\\u001b[31m\"", "'a'$'\\033''[31m'"},
    {"Delete",
     "a\x7f"
     "b",
     true, "\"a\\u007fb\"", "'a'$'\\177''b'"},
    {"NewlineThenQuote", "a\n'b", true, "\"a\\u000a'b\"", "'a'$'\\n'\\''b'"},
    {"C1Control", "\xc2\x9b", true, "\"\\u009b\"", "''$'\\302\\233'"},
    {"InvalidByte",
     "a\xff"
     "b",
     false,
     "\"a\xEF\xBF\xBD"
     "b\"",
     "'a'$'\\377''b'"},
    {"TruncatedSequence", "\xe7\x85", false, "\"\xEF\xBF\xBD\"", "''$'\\347\\205'"},
    {"Overlong", "\xc0\xaf", false, "\"\xEF\xBF\xBD\xEF\xBF\xBD\"", "''$'\\300\\257'"},
    {"Surrogate", "\xed\xa0\x80", false, "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"", "''$'\\355\\240\\200'"},
    {"AboveUnicode", "\xf4\x90\x80\x80", false, "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"",
     "''$'\\364\\220\\200\\200'"},
    {"FourByteCharacter", "\xf0\x9f\x93\xb7", true, "\"\xf0\x9f\x93\xb7\"", "\xf0\x9f\x93\xb7"},
    {"Nul", "a\0b"s, true, "\"a\\u0000b\"", "'a'$'\\000''b'"},
};

class OutputTextOfAName : public testing::TestWithParam<TNameCase> {};

TEST_P(OutputTextOfAName, IsValidJsonAndSafeOnATerminal)
{
    EXPECT_EQ(IsValidUtf8(GetParam().Bytes), GetParam().Utf8);
    EXPECT_EQ(JsonString(GetParam().Bytes), GetParam().Json);
    // Holds for the rows with invalid input too, since their bad bytes are replaced.
    EXPECT_TRUE(IsValidUtf8(JsonString(GetParam().Bytes)));
    EXPECT_EQ(TerminalText(GetParam().Bytes), GetParam().Terminal);
}

INSTANTIATE_TEST_SUITE_P(, OutputTextOfAName, testing::ValuesIn(NameCases),
                         [](const auto &info) { return std::string(info.param.Name); });

TEST(OutputTextShownName, QuotesOnlyWhatCouldBreakTheLineOrActOnTheTerminal)
{
    // Spaces and parentheses pass here, though TerminalText quotes a name for a space alone.
    EXPECT_EQ(ShownName("a b(0002).jpg"), "a b(0002).jpg");
    EXPECT_EQ(ShownName("照片 1.jpg"), "照片 1.jpg");
    EXPECT_EQ(ShownName("a\nb"), "'a'$'\\n''b'");
    EXPECT_EQ(ShownName("a\x1b[31m"), "'a'$'\\033''[31m'");
    EXPECT_EQ(ShownName("a\xff"
                        "b"),
              "'a'$'\\377''b'");
}

// A name is looked at eight bytes at a time: a byte that must be quoted is found at every
// place of a word, and the printable bytes at either end of ASCII pass.
TEST(OutputTextShownName, FindsAByteToQuoteAtEveryPlaceOfALongName)
{
    for (const char odd : {'\x1f', '\x7f', '\n', '\x80', '\x00'})
        for (std::size_t at = 0; at < 20; ++at) {
            // Twenty bytes make two whole words and a tail of four, so the odd byte visits both.
            std::string name(20, 'a');
            name[at] = odd;
            EXPECT_EQ(ShownName(name), TerminalText(name)) << int(odd) << " at " << at;
            EXPECT_NE(ShownName(name), name) << int(odd) << " at " << at;
        }
    // Space (0x20) and tilde (0x7e) are the first and last printable ASCII characters.
    for (const char edge : {' ', '~'}) {
        const std::string name = std::string(9, edge) + "x.jpg" + std::string(9, edge);
        EXPECT_EQ(ShownName(name), name);
    }
}

TEST(OutputTextBase64, EncodesEveryTailLength)
{
    EXPECT_EQ(Base64(""), "");
    EXPECT_EQ(Base64("f"), "Zg==");
    EXPECT_EQ(Base64("fo"), "Zm8=");
    EXPECT_EQ(Base64("foo"), "Zm9v");
    EXPECT_EQ(Base64("foob"), "Zm9vYg==");
    // Four bytes whose encoding holds both / and +, and whose high bytes must be taken as
    // unsigned.
    EXPECT_EQ(Base64("a\xff\xfe\n"), "Yf/+Cg==");
}

} // namespace
