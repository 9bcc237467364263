/*
 * Checks that decodeText turns raw file bytes into UTF-8 and reports the encoding it found, and
 * that encodeText with that encoding gives back exactly the input bytes. One table of byte strings
 * runs through detection, decoding and re-encoding. Separate tests cover a fallback code page for
 * text that is not UTF-8, a forced encoding, NFC composition, encoding that stops at a character a
 * code page lacks, and the names the option parser accepts.
 */
#include "text/Encoding.h"

#include <gtest/gtest.h>

#include <string>

using namespace versilla::text;

namespace {

// One file form: its raw bytes, the UTF-8 that decodeText must produce, and the displayName it
// must report.
struct FileCase {
    const char* label;
    std::string bytes;
    std::string utf8;      // what the text reads as
    std::string encoding;  // displayName() of the detected encoding
};

// "Mädchen" in every form a text file comes in.
const FileCase kFiles[] = {
    {"utf8", "M\xC3\xA4" "dchen\r\n", "M\xC3\xA4" "dchen\r\n", "UTF-8"},
    {"utf8 bom", "\xEF\xBB\xBFM\xC3\xA4" "dchen", "M\xC3\xA4" "dchen", "UTF-8 (BOM)"},
    {"utf16le bom", std::string("\xFF\xFEM\0\xE4\0d\0", 8), "M\xC3\xA4" "d", "UTF-16LE"},
    {"utf16be bom", std::string("\xFE\xFF\0M\0\xE4\0d", 8), "M\xC3\xA4" "d", "UTF-16BE"},
    {"utf16le surrogate pair", std::string("\xFF\xFE\x3D\xD8\xB5\xDE", 6), "\xF0\x9F\x9A\xB5", "UTF-16LE"},
    {"cp1252 not utf8", "M\xE4" "dchen \x80\r\n", "M\xC3\xA4" "dchen \xE2\x82\xAC\r\n", "Windows-1252"},
    {"cp1252 marks", "Hal\xA4 \xB6 a\xB7" "b", "Hal\xC2\xA4 \xC2\xB6 a\xC2\xB7" "b", "Windows-1252"},
    {"ascii", "Hallo Welt\r\n", "Hallo Welt\r\n", "UTF-8"},
    {"cyrillic utf8", "\xD0\x9B\xD1\x8E\xD0\xB4\xD0\xB8", "\xD0\x9B\xD1\x8E\xD0\xB4\xD0\xB8", "UTF-8"},
};

class TextFileEncoding : public ::testing::TestWithParam<FileCase> {};

// The UTF-16 rows are built with an explicit length because their zero bytes would otherwise end
// the literal. Comparing back.bytes with c.bytes means the reported encoding must keep the BOM,
// and the cp1252 rows must shrink back to one byte per character.
TEST_P(TextFileEncoding, DetectsAndRoundTripsByteForByte) {
    const FileCase& c = GetParam();
    const DecodedText d = decodeText(c.bytes);
    EXPECT_EQ(d.utf8, c.utf8);
    EXPECT_EQ(d.encoding.displayName(), c.encoding);
    const EncodedText back = encodeText(d.utf8, d.encoding);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.bytes, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, TextFileEncoding, ::testing::ValuesIn(kFiles),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so "utf8
                             // bom" becomes utf8_bom; the cast keeps std::isalnum away from
                             // negative char values.
                             std::string name = info.param.label;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(TextEncoding, FallbackCodePageReadsWhatIsNotUtf8) {
    // "Люди" in Windows-1251 is not valid UTF-8.
    const std::string cp1251 = "\xCB\xFE\xE4\xE8";
    // The second argument forces no encoding; the third is the 8-bit page used when the bytes are
    // not valid UTF-8.
    const DecodedText d = decodeText(cp1251, std::nullopt, TextEncoding::eightBit("CP1251"));
    EXPECT_EQ(d.utf8, "\xD0\x9B\xD1\x8E\xD0\xB4\xD0\xB8");
    EXPECT_EQ(d.encoding.displayName(), "Windows-1251");
    EXPECT_EQ(encodeText(d.utf8, d.encoding).bytes, cp1251);
    // Without the option it is Windows-1252 mojibake, as every other 8-bit text.
    EXPECT_EQ(decodeText(cp1251).utf8, "\xC3\x8B\xC3\xBE\xC3\xA4\xC3\xA8");
}

TEST(TextEncoding, ForcedEncodingWins) {
    const std::string utf8 = "M\xC3\xA4";
    // Forcing Windows-1252 reads the two UTF-8 bytes of the letter as two characters, so three
    // input bytes become five.
    const DecodedText d = decodeText(utf8, TextEncoding::windows1252());
    EXPECT_EQ(d.utf8, "M\xC3\x83\xC2\xA4");
    // A forced UTF-8 still records that the input began with a BOM.
    EXPECT_EQ(decodeText("\xEF\xBB\xBFx", TextEncoding::utf8()).encoding.bom, true);
}

TEST(TextEncoding, InputIsComposed) {
    // "ö" typed as o + combining diaeresis is one letter.
    EXPECT_EQ(decodeText("o\xCC\x88").utf8, "\xC3\xB6");
    EXPECT_EQ(toNfc("o\xCC\x88"), "\xC3\xB6");
}

TEST(TextEncoding, EncodingStopsAtACharacterTheCodePageLacks) {
    const EncodedText r = encodeText("ab\xD0\x9B", TextEncoding::windows1252());
    EXPECT_FALSE(r.ok);
    // offendingAt is a byte offset into the UTF-8 input: "ab" takes bytes 0 and 1, so the two-byte
    // character starts at 2.
    EXPECT_EQ(r.offending, U'\u041B');
    EXPECT_EQ(r.offendingAt, 2u);
    EXPECT_TRUE(encodeText("ab\xD0\x9B", TextEncoding::eightBit("CP1251")).ok);
    EXPECT_FALSE(encodeText("a\xFF", TextEncoding::utf8()).ok);
}

TEST(TextEncoding, OptionNames) {
    // "auto" is accepted as a name but yields no encoding.
    EXPECT_FALSE(encodingFromName("auto").has_value());
    EXPECT_TRUE(knownEncodingName("auto"));
    EXPECT_EQ(encodingFromName("utf-8")->kind, TextEncoding::Kind::Utf8);
    EXPECT_EQ(encodingFromName("cp1250")->displayName(), "Windows-1250");
    EXPECT_EQ(encodingFromName("Windows-1251")->displayName(), "Windows-1251");
    EXPECT_EQ(encodingFromName("koi8-r")->displayName(), "KOI8-R");
    EXPECT_EQ(encodingFromName("iso-8859-2")->displayName(), "ISO-8859-2");
    EXPECT_FALSE(knownEncodingName("no-such-page"));
    EXPECT_FALSE(knownEncodingName("utf-32"));  // not a file encoding we write
}

} // namespace
