#pragma once
// What a line of libcurl's debug text (CURLINFO_TEXT) tells of an HTTP/2 request the service may not
// have taken: the stream opened for it, a GOAWAY's last stream id, a refused stream. libcurl's words
// changed across versions; each known wording is read from the start of the line as libcurl writes
// it, so a header or URL that libcurl quotes later in a line never counts.

#include <cstdint>
#include <string_view>

namespace platform::curl_text {

struct Fact {
    enum class Kind { None, StreamOpened, GoAway, Refused };
    Kind kind = Kind::None;
    std::uint32_t number = 0;  // the stream opened, or the GOAWAY's last stream id
    bool operator==(const Fact&) const = default;
};

Fact read(std::string_view line);

// Whether this libcurl's words are known (7.88 on), from its version number (CURLVERSION_NOW's).
bool wordsKnownOf(unsigned versionNumber);

// Whether this libcurl counts the request's bytes in CURLINFO_REQUEST_SIZE: 8.7.0 and 8.7.1 never do.
bool requestSizeCounted(unsigned versionNumber);

}  // namespace platform::curl_text
