#pragma once
// Text helpers with the phone's semantics: lengths in UTF-16 units (what a user-visible length limit
// counts) and the lenient number reading of its text class (leading digits, else 0).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::text {

// The byte length of the well-formed UTF-8 sequence at byte `at` (1 for ASCII), or 0 when none
// starts there (a stray, cut, overlong or surrogate sequence).
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

// The number of UTF-16 units of a UTF-8 text: characters beyond the Basic Multilingual Plane count
// two. A byte that does not start a valid sequence counts one, as its replacement character would.
std::size_t utf16Length(std::string_view utf8);

// The number of non-zero bytes of the text's UTF-16 encoding (little-endian, no byte-order mark): a
// character below U+0100 counts 1, one like U+4E00 whose low byte is zero counts 1, most others 2.
// The member screens measure remarks with it.
std::size_t utf16NonZeroBytes(std::string_view utf8);

// The longest leading part of the text that holds at most `maxUnits` UTF-16 units, never cutting a
// character (nor a surrogate pair) in two.
std::string utf16Prefix(std::string_view utf8, std::size_t maxUnits);

// Leading white space skipped, an optional sign, then decimal digits; no digits reads 0. Values past
// the range saturate.
std::int64_t longLongValue(std::string_view text);
int intValue(std::string_view text);
// Leading white space skipped, then a decimal number as strtod reads it; 0 when none.
double doubleValue(std::string_view text);

// True when the text starts, after white space, a sign and zeros, with Y, y, T, t or a digit 1 to 9.
bool boolValue(std::string_view text);

// The text's characters as a person sees them, one per element: a letter with its combining marks, an
// emoji with its joined parts and modifiers, a flag (ICU's extended grapheme clusters). Bytes that are
// not UTF-8 stay as they are, each in an element of its own or with the marks after it.
std::vector<std::string> userCharacters(std::string_view utf8);

// UTF-8 to UTF-16 and back; invalid sequences become U+FFFD.
std::u16string toUtf16(std::string_view utf8);
std::string fromUtf16(std::u16string_view utf16);

// The text without the given characters at both ends.
std::string_view trim(std::string_view text, std::string_view characters = " \t\r\n");

// The text of a file without the UTF-8 byte-order mark some editors write at its start: every file the
// program reads (settings, scripts, the emulator's seed) starts with its first character.
std::string_view withoutByteOrderMark(std::string_view text);

// "UTF-16 (little-endian)" or "UTF-16 (big-endian)" for a file saved so, as some editors save text: by its
// byte-order mark, else by the zero byte its first character, ASCII in JSON and most texts, comes with.
// None for any other text.
std::optional<std::string> utf16Encoding(std::string_view bytes);

}  // namespace platform::text
