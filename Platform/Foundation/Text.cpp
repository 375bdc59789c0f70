/*
 * Measures, cuts, reads and converts UTF-8 text, working byte by byte for lengths and numbers and
 * through ICU for encodings and visible characters. utf8SequenceLength decides what counts as one
 * valid character; walk steps by its answer, and utf16Length and utf16Prefix both count through
 * walk, so a length and a cut agree. The number readers skip ASCII space and a sign before looking
 * at digits, and intValue narrows what longLongValue read. trim and withoutByteOrderMark return
 * views into the caller's bytes, which must outlive the result.
 */
#include "Platform/Foundation/Text.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

namespace platform::text {

namespace {
bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Walks the text character by character; stops when `visit(bytes, units)` returns false.
template <class Visit>
void walk(std::string_view s, Visit visit) {
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len = utf8SequenceLength(s, i);
        // A character beyond the Basic Multilingual Plane takes two UTF-16 units.
        std::size_t units = len == 4 ? 2 : 1;
        // An invalid byte is stepped over alone, counted as one unit; with a length of 0 the loop
        // would never advance.
        if (len == 0) len = 1;
        if (!visit(i, len, units)) return;
        i += len;
    }
}

// ASCII only and independent of the locale, so no byte of a multi-byte character is taken for a
// space.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
}  // namespace

std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
    // Past the end this reads 0, which is no continuation byte, so a cut sequence fails the checks
    // below without a length test. An `i` at the end would itself read as a one-byte character, so
    // callers keep it below the size.
    const auto at = [&](std::size_t k) -> unsigned char {
        return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0;
    };
    const unsigned char c = at(0);
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return isContinuation(at(1)) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        // After E0, a second byte below A0 would be an overlong form of something under U+0800;
        // after ED, one above 9F would be a surrogate.
        const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        return at(1) >= lo && at(1) <= hi && isContinuation(at(2)) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        // F0 needs at least 90 to reach U+10000, and F4 at most 8F to stay within U+10FFFF.
        const unsigned char lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        return at(1) >= lo && at(1) <= hi && isContinuation(at(2)) && isContinuation(at(3)) ? 4 : 0;
    }
    return 0;
}

std::size_t utf16Length(std::string_view utf8) {
    std::size_t total = 0;
    walk(utf8, [&](std::size_t, std::size_t, std::size_t units) {
        total += units;
        return true;
    });
    return total;
}

std::size_t utf16NonZeroBytes(std::string_view utf8) {
    std::size_t total = 0;
    // Each half of a surrogate pair is counted by itself: U+1F600 is D83D DE00, so it counts 3. An
    // invalid sequence has become U+FFFD by now, which counts 2.
    for (char16_t unit : toUtf16(utf8)) total += ((unit & 0xFF) != 0) + ((unit >> 8) != 0);
    return total;
}

std::string utf16Prefix(std::string_view utf8, std::size_t maxUnits) {
    std::size_t total = 0, end = 0;
    walk(utf8, [&](std::size_t at, std::size_t len, std::size_t units) {
        // Stops at the first character that does not fit, even if a later one would: with room for
        // 2 units, "a" followed by an emoji gives "a".
        if (total + units > maxUnits) return false;
        total += units;
        end = at + len;
        return true;
    });
    return std::string(utf8.substr(0, end));
}

std::int64_t longLongValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    std::uint64_t value = 0;
    // The magnitude is gathered unsigned, because the negative range reaches one further than the
    // positive.
    const std::uint64_t limit = negative ? static_cast<std::uint64_t>(kMax) + 1 : kMax;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const unsigned digit = text[i] - '0';
        // Tested before multiplying, so the product cannot overflow. At 922337203685477580 a next
        // digit 7 still fits the positive limit, while 8 saturates.
        if (value > (limit - digit) / 10) {
            value = limit;
            break;
        }
        value = value * 10 + digit;
    }
    if (!negative) return static_cast<std::int64_t>(value);
    // The lowest value has no positive counterpart to negate, so it is returned directly.
    return value == static_cast<std::uint64_t>(kMax) + 1 ? std::numeric_limits<std::int64_t>::min()
                                                         : -static_cast<std::int64_t>(value);
}

int intValue(std::string_view text) {
    const auto v = longLongValue(text);
    // Clamped, not truncated: "3000000000" reads 2147483647.
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

double doubleValue(std::string_view text) {
    // Only the decimal form ([sign] digits [. digits] [e [sign] digits]); no hex, inf or nan.
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    const std::size_t start = i;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i > from;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool any = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        // digits() must come first: with `any` in front, "1.5" would skip the call and leave the
        // fraction unread.
        any = digits() || any;
    }
    if (!any) return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t mark = i++;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        // An exponent without digits is given back, so "2e+" reads as 2.
        if (!digits()) i = mark;
    }
    // The copy gives strtod its terminating null and only the characters accepted above: "0x1F" is
    // passed on as "0".
    const std::string number(text.substr(start, i - start));
    return std::strtod(number.c_str(), nullptr);
}

bool boolValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] == '0') ++i;
    if (i == text.size()) return false;
    // "007" is true by its 7; "0.5" is false, since the scan stops at the point.
    const char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::vector<std::string> userCharacters(std::string_view utf8) {
    std::vector<std::string> out;
    if (utf8.empty()) return out;
    UErrorCode status = U_ZERO_ERROR;
    // Made once a thread: making one loads the rules.
    thread_local std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Over the UTF-8 itself, so the boundaries are byte offsets and stray bytes are kept.
    UText text = UTEXT_INITIALIZER;
    utext_openUTF8(&text, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
    // Without ICU's iterator the text is split by code point, so combining marks stand alone. The
    // iterator is made once per thread, so a failure to make it lasts for that thread.
    if (!characters || U_FAILURE(status)) {
        utext_close(&text);
        for (std::size_t i = 0; i < utf8.size();) {
            const auto length = std::max<std::size_t>(utf8SequenceLength(utf8, i), 1);
            out.emplace_back(utf8.substr(i, length));
            i += length;
        }
        return out;
    }
    characters->setText(&text, status);
    for (int32_t start = characters->first(), end = characters->next(); end != icu::BreakIterator::DONE;
         start = end, end = characters->next())
        out.emplace_back(utf8.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    // The iterator keeps no pointer into the text past here.
    characters->setText(icu::UnicodeString());
    utext_close(&text);
    return out;
}

std::u16string toUtf16(std::string_view utf8) {
    auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    return std::u16string(u.getBuffer(), u.getBuffer() + u.length());
}

std::string fromUtf16(std::u16string_view utf16) {
    icu::UnicodeString u(utf16.data(), static_cast<int32_t>(utf16.size()));
    std::string out;
    u.toUTF8String(out);
    return out;
}

std::string_view trim(std::string_view text, std::string_view characters) {
    const auto b = text.find_first_not_of(characters);
    // Nothing but trimmed characters, or an empty text; going on would make substr throw.
    if (b == std::string_view::npos) return {};
    const auto e = text.find_last_not_of(characters);
    return text.substr(b, e - b + 1);
}

std::string_view withoutByteOrderMark(std::string_view text) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    return text.starts_with(kMark) ? text.substr(kMark.size()) : text;
}

std::optional<std::string> utf16Encoding(std::string_view bytes) {
    if (bytes.size() < 2) return std::nullopt;
    const auto first = static_cast<unsigned char>(bytes[0]), second = static_cast<unsigned char>(bytes[1]);
    // Without a mark, "{" saved little-endian starts 7B 00 and big-endian 00 7B. Two zero bytes
    // match neither.
    if ((first == 0xFF && second == 0xFE) || (first != 0 && second == 0)) return "UTF-16 (little-endian)";
    if ((first == 0xFE && second == 0xFF) || (first == 0 && second != 0)) return "UTF-16 (big-endian)";
    return std::nullopt;
}

}  // namespace platform::text
