/*
 * Converts text between raw bytes and UTF-8 for UTF-8 (with or without BOM), UTF-16 in either byte
 * order and single-byte code pages. decodeText picks the encoding, turns the bytes into UTF-8 and
 * composes the result to NFC. encodeText goes the other way and stops at the first character it
 * cannot write, reporting its byte offset in the UTF-8 input. Code pages other than Windows-1252
 * go through a 256-entry table built once per name with iconv and kept in a process-wide cache
 * guarded by a mutex; Windows-1252 uses the CodePage1252 helpers instead.
 */
#include "text/Encoding.h"

#include "text/CodePage1252.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

#include <iconv.h>
#include <utf8proc.h>

namespace versilla::text {

namespace {

// Written in place of anything that cannot be decoded: a malformed UTF-8 byte, an unpaired
// surrogate, or an odd trailing byte in UTF-16 input.
constexpr char32_t kReplacement = 0xFFFD;

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The comparison is in lower case, so "CP1252" (as encodingFromName produces it) and
// "Windows-1252" both match.
bool isCp1252(std::string_view codePage) {
    const std::string l = lower(codePage);
    return l == "cp1252" || l == "windows-1252";
}

// One 8-bit code page as a table of 256 code points, built once through the
// system's converter (0 where the code page has no character for the byte).
using ByteTable = std::array<char32_t, 256>;

// Each byte is converted on its own after an iconv state reset. A byte gets 0 when iconv rejects
// it or does not emit exactly one UTF-32 unit. Returns null when iconv cannot open the code page.
const ByteTable* tableFor(std::string_view codePage) {
    static std::mutex mutex;
    static std::map<std::string, std::optional<ByteTable>> cache;
    const std::lock_guard lock(mutex);
    const std::string key(codePage);
    auto it = cache.find(key);
    if (it == cache.end()) {
        std::optional<ByteTable> table;
        iconv_t cd = iconv_open("UTF-32LE", key.c_str());
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            table.emplace();
            for (int b = 0; b < 256; ++b) {
                char in = static_cast<char>(b);
                unsigned char out[8] = {};
                char* inPtr = &in;
                char* outPtr = reinterpret_cast<char*>(out);
                std::size_t inLeft = 1, outLeft = sizeof out;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
                // One code point writes 4 of the 8 output bytes, which leaves outLeft at 4; any
                // other value means the byte did not map to exactly one character.
                if (r == static_cast<std::size_t>(-1) || outLeft != 4)
                    (*table)[static_cast<std::size_t>(b)] = 0;
                else
                    (*table)[static_cast<std::size_t>(b)] =
                        static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24));
            }
            (*table)[0] = 0;
            iconv_close(cd);
        }
        // A failed iconv_open is cached as an empty optional, so later lookups of that name return
        // null without trying iconv again.
        it = cache.emplace(key, std::move(table)).first;
    }
    // The pointer stays valid after the lock is released because map entries are never erased and
    // map nodes do not move.
    return it->second ? &*it->second : nullptr;
}

// A high surrogate followed by a low one is combined; for example D83D DE00 gives 0x10000 + (0x3D
// << 10) + 0x200 = U+1F600.
std::string utf16ToUtf8(std::string_view bytes, bool littleEndian) {
    std::string out;
    out.reserve(bytes.size());
    const auto unitAt = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return littleEndian ? static_cast<char32_t>(a | (b << 8)) : static_cast<char32_t>((a << 8) | b);
    };
    std::size_t i = 0;
    while (i + 1 < bytes.size()) {
        char32_t u = unitAt(i);
        i += 2;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < bytes.size()) {
                const char32_t low = unitAt(i);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    i += 2;
                    appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                    continue;
                }
            }
            // This is a high surrogate with no low one after it. Only the high unit is replaced,
            // and the following unit is read again as a unit of its own.
            u = kReplacement;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            u = kReplacement;
        }
        appendUtf8(out, u);
    }
    if (i < bytes.size()) appendUtf8(out, kReplacement);  // an odd last byte
    return out;
}

// nextCodePoint advances one byte on failure, so each malformed byte becomes its own U+FFFD rather
// than swallowing the bytes that follow.
std::string sanitizedUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::optional<char32_t> cp = nextCodePoint(bytes, pos);
        appendUtf8(out, cp ? *cp : kReplacement);
    }
    return out;
}

// Code points from U+10000 up are split into a surrogate pair; for example U+1F600 minus 0x10000
// is 0xF600, which gives D83D then DE00.
void appendUtf16(std::string& out, char32_t cp, bool littleEndian) {
    const auto unit = [&](char32_t u) {
        const char hi = static_cast<char>((u >> 8) & 0xFF);
        const char lo = static_cast<char>(u & 0xFF);
        if (littleEndian) {
            out.push_back(lo);
            out.push_back(hi);
        } else {
            out.push_back(hi);
            out.push_back(lo);
        }
    };
    if (cp >= 0x10000) {
        cp -= 0x10000;
        unit(0xD800 + (cp >> 10));
        unit(0xDC00 + (cp & 0x3FF));
    } else {
        unit(cp);
    }
}

// Lookup order: the Windows-1252 helper, then ASCII as itself, then the first table byte from 0x80
// up that holds the code point. An unknown code page falls back to Windows-1252, as eightBitToUtf8
// does.
std::optional<unsigned char> byteInCodePage(char32_t cp, std::string_view codePage) {
    if (isCp1252(codePage)) return codePointToCp1252(cp);
    if (cp < 0x80) return static_cast<unsigned char>(cp);
    if (const ByteTable* table = tableFor(codePage)) {
        for (std::size_t b = 0x80; b < 256; ++b)
            if ((*table)[b] == cp) return static_cast<unsigned char>(b);
        // Undefined bytes read as their own value go back as that byte.
        if (cp >= 0x80 && cp <= 0xFF && (*table)[cp] == 0) return static_cast<unsigned char>(cp);
        return std::nullopt;
    }
    return codePointToCp1252(cp);
}

} // namespace

void appendUtf8(std::string& out, char32_t cp) {
    utf8proc_uint8_t bytes[4];
    const utf8proc_ssize_t n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(cp), bytes);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
}

// pos must be below in.size(). On success pos moves past the whole sequence; on failure it moves
// exactly one byte, so the caller can resynchronise.
std::optional<char32_t> nextCodePoint(std::string_view in, std::size_t& pos) {
    // utf8proc refuses overlong forms, surrogates and values past U+10FFFF.
    utf8proc_int32_t cp = 0;
    const utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(in.data() + pos),
                                                static_cast<utf8proc_ssize_t>(in.size() - pos), &cp);
    if (n <= 0 || cp < 0) {
        ++pos;
        return std::nullopt;
    }
    pos += static_cast<std::size_t>(n);
    return static_cast<char32_t>(cp);
}

bool isAscii(std::string_view bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// An empty input counts as valid.
bool isValidUtf8(std::string_view bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size())
        if (!nextCodePoint(bytes, pos)) return false;
    return true;
}

std::string TextEncoding::displayName() const {
    switch (kind) {
    case Kind::Utf8: return bom ? "UTF-8 (BOM)" : "UTF-8";
    case Kind::Utf16LE: return "UTF-16LE";
    case Kind::Utf16BE: return "UTF-16BE";
    case Kind::EightBit: break;
    }
    const std::string l = lower(codePage);
    // Names "cp12xx" are shown in Windows style; for example "CP1251" becomes "Windows-1251". Any
    // other code page is shown in upper case.
    if (l.rfind("cp", 0) == 0 && l.size() == 6 && l.substr(2, 2) == "12") return "Windows-" + l.substr(2);
    std::string upper(codePage);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// The name is matched case-insensitively; for example "windows-1251" becomes "cp1251", then
// "CP1251", then eightBit("CP1251"). "auto" and the empty name give nullopt here, so
// knownEncodingName accepts "auto" separately. The UTF-16 names default to writing a BOM.
std::optional<TextEncoding> encodingFromName(std::string_view name) {
    std::string l = lower(name);
    if (l == "utf-8" || l == "utf8") return TextEncoding::utf8();
    if (l == "utf-16le") return TextEncoding{TextEncoding::Kind::Utf16LE, true, {}};
    if (l == "utf-16be") return TextEncoding{TextEncoding::Kind::Utf16BE, true, {}};
    if (l.rfind("windows-", 0) == 0) l = "cp" + l.substr(8);
    if (l == "auto" || l.empty()) return std::nullopt;
    std::string page = l;
    for (char& c : page) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (isCp1252(page)) return TextEncoding::windows1252();
    // Only single-byte code pages: every byte must stand for at most one character.
    iconv_t cd = iconv_open("UTF-32LE", page.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    iconv_close(cd);
    // iconv also opens multi-byte encodings, so the name prefix decides whether a single-byte
    // table can represent the encoding; for example "UTF-32" opens but is rejected.
    const bool singleByte = page.rfind("CP", 0) == 0 || page.rfind("ISO-8859-", 0) == 0 ||
                            page.rfind("KOI8-", 0) == 0 || page.rfind("MAC", 0) == 0;
    if (!singleByte) return std::nullopt;
    return TextEncoding::eightBit(page);
}

bool knownEncodingName(std::string_view name) {
    return lower(name) == "auto" || encodingFromName(name).has_value();
}

// A byte whose table entry is 0 becomes the code point of the same value (U+0080..U+00FF).
// byteInCodePage maps that code point back to the same byte, so such bytes survive a round trip.
std::string eightBitToUtf8(std::string_view bytes, std::string_view codePage) {
    if (isCp1252(codePage) || isAscii(bytes)) return cp1252ToUtf8(bytes);
    const ByteTable* table = tableFor(codePage);
    if (!table) return cp1252ToUtf8(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        const char32_t cp = b < 0x80 ? b : (*table)[b];
        appendUtf8(out, cp ? cp : b);
    }
    return out;
}

// Pure ASCII is already NFC and is returned unchanged. If utf8proc fails, the input is returned as
// it was. The buffer utf8proc_map allocates is released with free.
std::string toNfc(std::string_view utf8) {
    if (isAscii(utf8)) return std::string(utf8);
    utf8proc_uint8_t* result = nullptr;
    const utf8proc_ssize_t n =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()), static_cast<utf8proc_ssize_t>(utf8.size()),
                     &result, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    if (n < 0) return std::string(utf8);
    std::string out(reinterpret_cast<const char*>(result), static_cast<std::size_t>(n));
    std::free(result);
    return out;
}

// Detection order: the forced encoding, then a UTF-8 or UTF-16 BOM, then valid UTF-8 (pure ASCII
// counts as UTF-8), then the fallback. The bom flag is set afterwards only when the bytes really
// start with the BOM of the chosen Unicode kind. A forced UTF-16LE file that starts with FE FF
// therefore decodes those two bytes as text.
DecodedText decodeText(std::string_view bytes, const std::optional<TextEncoding>& forced,
                       const TextEncoding& fallback) {
    DecodedText d;
    const auto startsWith = [&](std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; };
    using Kind = TextEncoding::Kind;
    TextEncoding enc;
    if (forced) {
        enc = *forced;
        enc.bom = false;
    } else if (startsWith("\xEF\xBB\xBF")) {
        enc = TextEncoding::utf8();
    } else if (startsWith("\xFF\xFE")) {
        enc = {Kind::Utf16LE, true, {}};
    } else if (startsWith("\xFE\xFF")) {
        enc = {Kind::Utf16BE, true, {}};
    } else if (isValidUtf8(bytes)) {
        enc = TextEncoding::utf8();
    } else {
        enc = fallback;
        enc.bom = false;
    }
    switch (enc.kind) {
    case Kind::Utf8:
        if (startsWith("\xEF\xBB\xBF")) {
            enc.bom = true;
            bytes.remove_prefix(3);
        }
        d.utf8 = toNfc(sanitizedUtf8(bytes));
        break;
    case Kind::Utf16LE:
    case Kind::Utf16BE: {
        const bool le = enc.kind == Kind::Utf16LE;
        enc.bom = startsWith(le ? "\xFF\xFE" : "\xFE\xFF");
        if (enc.bom) bytes.remove_prefix(2);
        d.utf8 = toNfc(utf16ToUtf8(bytes, le));
        break;
    }
    case Kind::EightBit:
        d.utf8 = toNfc(eightBitToUtf8(bytes, enc.codePage));
        break;
    }
    d.encoding = enc;
    return d;
}

// For UTF-8 output the input is checked first; on a bad sequence ok is cleared and bytes holds the
// valid prefix without a BOM. For other kinds, bytes holds whatever was written before the
// failure, BOM included. offending is set only for a character the code page lacks.
EncodedText encodeText(std::string_view utf8, const TextEncoding& encoding) {
    EncodedText r;
    using Kind = TextEncoding::Kind;
    if (encoding.kind == Kind::Utf8) {
        if (!isValidUtf8(utf8)) {
            std::size_t pos = 0;
            while (pos < utf8.size()) {
                const std::size_t at = pos;
                if (!nextCodePoint(utf8, pos)) {
                    r.ok = false;
                    r.offendingAt = at;
                    r.bytes = std::string(utf8.substr(0, at));
                    return r;
                }
            }
        }
        if (encoding.bom) r.bytes = "\xEF\xBB\xBF";
        r.bytes += utf8;
        return r;
    }
    const bool utf16 = encoding.kind != Kind::EightBit;
    const bool le = encoding.kind == Kind::Utf16LE;
    if (utf16 && encoding.bom) r.bytes = le ? "\xFF\xFE" : "\xFE\xFF";
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t at = pos;
        const std::optional<char32_t> cp = nextCodePoint(utf8, pos);
        if (!cp) {
            r.ok = false;
            r.offendingAt = at;
            return r;
        }
        if (utf16) {
            appendUtf16(r.bytes, *cp, le);
            continue;
        }
        const std::optional<unsigned char> byte = byteInCodePage(*cp, encoding.codePage);
        if (!byte) {
            r.ok = false;
            r.offending = *cp;
            r.offendingAt = at;
            return r;
        }
        r.bytes.push_back(static_cast<char>(*byte));
    }
    return r;
}

} // namespace versilla::text
