#pragma once
// The blank test used on user input and on texts read from server dictionaries.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

class StringNull {
  public:
    // True for an absent value, the null value, or a text that is empty once spaces and tabs are trimmed
    // from both ends (line breaks are not trimmed). Other values (numbers, containers) are not blank.
    static bool isBlankString(const nlohmann::json& value);
    static bool isBlankString(const std::optional<std::string>& text);
    static bool isBlankString(const std::string& text) { return isBlankText(text); }
    static bool isBlankString(const char* text) { return !text || isBlankText(text); }
    // The first of the texts that is not blank; none when every one is.
    static std::optional<std::string> firstNotBlank(std::initializer_list<std::optional<std::string>> texts);

  private:
    static bool isBlankText(std::string_view text);
};
