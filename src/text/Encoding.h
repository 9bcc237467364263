#pragma once
// Text encodings at the edges: lyric text files and lyric bytes come in UTF-8,
// UTF-16 or an 8-bit code page and are held as UTF-8 (NFC) inside.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace versilla::text {

/// How a text is (or is to be) stored as bytes.
struct TextEncoding {
    enum class Kind { Utf8, Utf16LE, Utf16BE, EightBit };
    Kind kind = Kind::Utf8;
    bool bom = false;      ///< a byte-order mark leads the bytes (UTF-16 always has one)
    std::string codePage;  ///< 8-bit only: "CP1252", "CP1250", "KOI8-R", "ISO-8859-2" ...

    static TextEncoding utf8() { return {}; }
    static TextEncoding eightBit(std::string page) { return {Kind::EightBit, false, std::move(page)}; }
    static TextEncoding windows1252() { return eightBit("CP1252"); }

    /// "UTF-8", "UTF-8 (BOM)", "UTF-16LE", "UTF-16BE", "Windows-1251", "KOI8-R" ...
    std::string displayName() const;
    bool operator==(const TextEncoding&) const = default;
};

/// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or
/// values past U+10FFFF). Never fails.
bool isValidUtf8(std::string_view bytes);

/// True when every byte is below 0x80. Never fails.
bool isAscii(std::string_view bytes);

/// The encoding an option value names: "utf-8"/"utf8", "utf-16le", "utf-16be",
/// "cp1252"/"windows-1252", "cp125N", "koi8-r", "koi8-u", "iso-8859-N" (any
/// case). nullopt for "auto" and for names the system cannot convert (check
/// with knownEncodingName()).
std::optional<TextEncoding> encodingFromName(std::string_view name);

/// True for "auto" and every name encodingFromName() accepts. Never fails.
bool knownEncodingName(std::string_view name);

/// `bytes` in the 8-bit code page `codePage` as UTF-8. A byte the code page
/// leaves undefined becomes the code point of the same value, so nothing is
/// lost. An unknown code page is read as Windows-1252.
std::string eightBitToUtf8(std::string_view bytes, std::string_view codePage);

/// `utf8` in Unicode normalisation form C (composed: "o" + U+0308 becomes "ö").
/// Text that is not valid UTF-8 is returned unchanged.
std::string toNfc(std::string_view utf8);

/// What decoding a text file gives.
struct DecodedText {
    std::string utf8;       ///< the text, NFC, without a byte-order mark
    TextEncoding encoding;  ///< what the bytes were read as (saving writes it again)
};

/// Decodes the bytes of a text file. With `forced`, they are read in that
/// encoding (a leading byte-order mark of it is dropped and remembered).
/// Otherwise: a byte-order mark (UTF-8, UTF-16 LE/BE) decides, else valid UTF-8
/// is UTF-8, else the 8-bit `fallback` (Windows-1252 unless the options say
/// otherwise). Malformed UTF-16 or UTF-8 under a forced encoding keeps its bad
/// units as U+FFFD. Never fails.
DecodedText decodeText(std::string_view bytes, const std::optional<TextEncoding>& forced = std::nullopt,
                       const TextEncoding& fallback = TextEncoding::windows1252());

/// What encoding a text gives.
struct EncodedText {
    std::string bytes;           ///< the bytes (up to the problem when !ok)
    bool ok = true;              ///< false: invalid UTF-8 or a character the encoding cannot hold
    char32_t offending = 0;      ///< that character (0 for invalid UTF-8)
    std::size_t offendingAt = 0; ///< its byte offset in the UTF-8 input
};

/// `utf8` in `encoding`, with its byte-order mark when `encoding.bom`. Stops at
/// the first malformed sequence or character the encoding cannot hold.
EncodedText encodeText(std::string_view utf8, const TextEncoding& encoding);

/// The next code point of `utf8` at `pos` (advanced past it); nullopt for a
/// malformed sequence (pos then advanced by one byte).
std::optional<char32_t> nextCodePoint(std::string_view utf8, std::size_t& pos);

/// Appends `cp` as UTF-8.
void appendUtf8(std::string& out, char32_t cp);

} // namespace versilla::text
