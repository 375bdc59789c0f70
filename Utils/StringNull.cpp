/*
 * Decides whether a value counts as blank. JSON values and optional texts are first tested for
 * absence, and a text that is present goes through one scan over its code points. firstNotBlank
 * applies the same test in list order.
 */
#include "Utils/StringNull.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

bool StringNull::isBlankString(const nlohmann::json& value) {
    if (value.is_null()) return true;
    return value.is_string() && isBlankText(value.get_ref<const std::string&>());
}

bool StringNull::isBlankString(const std::optional<std::string>& text) {
    return !text || isBlankText(*text);
}

std::optional<std::string> StringNull::firstNotBlank(
    std::initializer_list<std::optional<std::string>> texts) {
    for (const auto& text : texts)
        if (!isBlankString(text)) return text;
    return std::nullopt;
}

bool StringNull::isBlankText(std::string_view text) {
    // Blank when every character is a space separator (Unicode Zs) or the tab.
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        // Ill-formed UTF-8 gives a negative code point and counts as content. The empty text skips
        // the loop and is blank.
        if (c != '\t' && (c < 0 || u_charType(c) != U_SPACE_SEPARATOR)) return false;
    }
    return true;
}
