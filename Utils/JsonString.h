#pragma once
// Dictionaries and arrays to JSON text, and dictionaries cleared of null values.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// Pretty-printed JSON text (one member or element per line), or absent when the value cannot be written.
std::optional<std::string> dictionaryToJson(const nlohmann::json& dictionary);
std::optional<std::string> dictionaryToJsonString(const nlohmann::json& dictionary);
std::optional<std::string> arrayToJsonString(const nlohmann::json& array);

// A new dictionary with every member whose value is not null; nested dictionaries are cleared the same
// way to any depth, arrays are copied as they are (dictionaries inside them keep their nulls).
// Anything but a dictionary gives an empty dictionary.
nlohmann::json filtNullObjectValue(const nlohmann::json& dictionary);
// The same cleaning done in place on a dictionary (anything else is left as it is).
void removeNullObjectValues(nlohmann::json& dictionary);
