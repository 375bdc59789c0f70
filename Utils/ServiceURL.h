#pragma once
// The lock service's address: the setting "serviceBaseURL" (a closing "/" added when left out), by default
// https://lockservice.invalid/ (a name that never resolves); the demo and the tests set the emulator.

#include <string>
#include <string_view>

inline constexpr const char* kServiceBaseURLSetting = "serviceBaseURL";
inline constexpr const char* kDefaultServiceBaseURL = "https://lockservice.invalid/";

std::string serviceBaseURL();
// A path template ("%@lock/list.do") with its "%@" replaced by the base URL.
std::string serviceURL(std::string_view pathTemplate);
