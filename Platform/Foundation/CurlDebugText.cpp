/*
 * Sorts a line of debug text by its first character, then matches its exact wording and parses the
 * stream number out of it. A line that departs from the wording at any point gives the empty fact
 * of kind None, so unrelated and unknown lines look alike to the caller. Nothing is kept between
 * lines.
 */
#include "Platform/Foundation/CurlDebugText.h"

#include <charconv>
#include <optional>

namespace platform::curl_text {

namespace {

// The number right after `prefix` at the start of `line`, followed by `then`; the line is left past it.
std::optional<std::uint32_t> numberAfter(std::string_view& line, std::string_view prefix,
                                         std::string_view then) {
    if (!line.starts_with(prefix)) return std::nullopt;
    const char* first = line.data() + prefix.size();
    const char* last = line.data() + line.size();
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // A value over 32 bits is an error here, not a wrapped number.
    if (error != std::errc() || end == first) return std::nullopt;
    // The view moves even if `then` fails to match, so callers pass a copy.
    line.remove_prefix(static_cast<size_t>(end - line.data()));
    if (!line.starts_with(then)) return std::nullopt;
    line.remove_prefix(then.size());
    return value;
}

std::optional<std::uint32_t> goAwayAfter(std::string_view line, std::string_view prefix) {
    // The error code is only stepped over, and 0 counts as found: "received GOAWAY, error=0,
    // last_stream=5" gives 5.
    if (!numberAfter(line, prefix, ", ")) return std::nullopt;
    return numberAfter(line, "last_stream=", "");
}

}  // namespace

Fact read(std::string_view line) {
    using Kind = Fact::Kind;
    if (line.empty()) return {};
    switch (line.front()) {
        case 'U':  // 7.88 to 8.2
            if (auto s = line; const auto stream = numberAfter(s, "Using Stream ID: ", " (easy handle "))
                return {Kind::StreamOpened, *stream};
            return {};
        case '[':  // 8.3 on
            if (auto s = line; const auto stream = numberAfter(s, "[HTTP/2] [", "] OPENED stream for "))
                return {Kind::StreamOpened, *stream};
            return {};
        case 'r':  // 7.88 to 8.2 spell it "recveived"
            for (const std::string_view prefix : {"recveived GOAWAY, error=", "received GOAWAY, error="}) {
                if (const auto last = goAwayAfter(line, prefix)) return {Kind::GoAway, *last};
            }
            return {};
        case 'R':  // every version, just before libcurl sends the request again
            if (line.starts_with("REFUSED_STREAM, retrying a fresh connect")) return {Kind::Refused};
            return {};
        default:
            return {};
    }
}

bool wordsKnownOf(unsigned versionNumber) {
    // One byte each for major, minor and patch: 0x58 is 88.
    return versionNumber >= 0x075800;  // 7.88.0
}

bool requestSizeCounted(unsigned versionNumber) {
    return versionNumber != 0x080700 && versionNumber != 0x080701;
}

}  // namespace platform::curl_text
