#pragma once
// Validity tests of phone numbers and digit texts typed by the user.

#include <optional>
#include <string>
#include <string_view>

class PhoneNumberValidate {
  public:
    // A mobile number: eleven decimal digits, the first being 1 (the whole text; absent gives false).
    static bool validateMobile(std::string_view text);
    static bool validateMobile(const std::string& text) { return validateMobile(std::string_view(text)); }
    static bool validateMobile(const char* text) { return text && validateMobile(std::string_view(text)); }
    static bool validateMobile(const std::optional<std::string>& text) {
        return text && validateMobile(*text);
    }
};

class IphoneNumberNotNumber {
  public:
    // True when every character is one of the ASCII digits 0 to 9; the empty and the absent text pass.
    static bool validateNumber(std::string_view text);
    static bool validateNumber(const std::string& text) { return validateNumber(std::string_view(text)); }
    static bool validateNumber(const char* text) { return !text || validateNumber(std::string_view(text)); }
    static bool validateNumber(const std::optional<std::string>& text) {
        return !text || validateNumber(*text);
    }
};
