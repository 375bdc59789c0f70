/*
 * Checks typed digits. Mobile numbers are decoded one code point at a time with ICU, so digits of
 * other scripts pass after the first place, while the plain digit test accepts ASCII only.
 */
#include "Utils/PhoneNumberValidate.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "Utils/NSDataType.h"

bool PhoneNumberValidate::validateMobile(std::string_view text) {
    // "^1\d{10}$" matched against the whole text, \d being any Unicode decimal digit.
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int count = 0;
    for (int32_t i = 0; i < length; ++count) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        // U8_NEXT yields a negative value for ill-formed UTF-8, which fails here.
        if (count == 0 ? c != '1' : (c < 0 || u_charType(c) != U_DECIMAL_DIGIT_NUMBER)) return false;
    }
    return count == 11;
}

bool IphoneNumberNotNumber::validateNumber(std::string_view text) {
    return isNumberString(text);
}
