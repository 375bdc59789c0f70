#include "Peers/LockService/RequestArrival.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Peers/LockService/LockService.h"
#include "Peers/LockService/RouteSupport.h"

namespace lockservice {

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A chunked body from `at`: whole (its last chunk and trailers are in), partial, or broken (framing the
// library will refuse, or more than the body limit).
Arrival chunkedArrival(const std::string& bytes, std::size_t at) {
    std::size_t total = 0;
    while (true) {
        const auto lineEnd = bytes.find("\r\n", at);
        if (lineEnd == std::string::npos) return Arrival::Partial;
        const auto sizeText = std::string_view(bytes).substr(at, lineEnd - at);
        const auto digits = sizeText.substr(0, sizeText.find(';'));
        if (digits.empty() || digits.size() > 8 || !std::all_of(digits.begin(), digits.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c)) != 0;
            }))
            return Arrival::Broken;
        const auto size = std::stoul(std::string(digits), nullptr, 16);
        at = lineEnd + 2;
        if (size == 0) {
            // Trailer lines up to an empty one.
            while (true) {
                const auto end = bytes.find("\r\n", at);
                if (end == std::string::npos) return Arrival::Partial;
                if (end == at) return Arrival::Whole;
                at = end + 2;
            }
        }
        if ((total += size) > kMaxBodyBytes) return Arrival::Broken;
        if (bytes.size() < at + size + 2) return Arrival::Partial;
        if (bytes.compare(at + size, 2, "\r\n") != 0) return Arrival::Broken;
        at += size + 2;
    }
}

// The head of the request at the start of the bytes, as far as the framing goes.
struct RequestHead {
    std::size_t bodyStart = 0;
    std::size_t requestLineEnd = 0;
    std::size_t lengths = 0;
    std::string length, encoding;
    bool encoded = false, expectsContinue = false;
};

// Headers are read as the library reads them: the name up to the colon, any case; the value without
// blanks around it; a header of no value is none. Absent while the head has not come whole.
std::optional<RequestHead> requestHeadOf(const std::string& bytes) {
    const auto headEnd = bytes.find("\r\n\r\n");
    if (headEnd == std::string::npos) return std::nullopt;
    RequestHead head;
    head.requestLineEnd = bytes.find("\r\n");
    head.bodyStart = headEnd + 4;
    for (auto at = head.requestLineEnd + 2; at < headEnd + 2;) {
        const auto end = bytes.find("\r\n", at);
        const auto line = std::string_view(bytes).substr(at, end - at);
        at = end + 2;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const auto value = trimmed(line.substr(colon + 1));
        if (value.empty()) continue;
        const auto name = lowered(line.substr(0, colon));
        if (name == "content-length") {
            ++head.lengths;
            head.length = value;
        } else if (name == "transfer-encoding") {
            head.encoded = true;
            head.encoding = lowered(value);
        } else if (name == "expect") {
            head.expectsContinue = lowered(value) == "100-continue";
        }
    }
    return head;
}

}  // namespace

Arrival requestArrival(const std::string& bytes, bool ended) {
    const auto head = requestHeadOf(bytes);
    if (!head) {
        if (ended) return Arrival::Broken;
        return bytes.size() >= kMaxReadAhead ? Arrival::Whole : Arrival::Partial;
    }
    // The request and what of its body came, as far as read ahead.
    const auto partial = ended ? Arrival::Whole : bytes.size() >= kMaxReadAhead ? Arrival::HandOver : Arrival::Partial;
    if (head->expectsContinue) return Arrival::HandOver;
    if (head->encoded) {
        if (head->lengths > 0 || head->encoding != "chunked") return Arrival::Whole;
        const auto chunks = chunkedArrival(bytes, head->bodyStart);
        return chunks == Arrival::Partial ? partial : Arrival::Whole;
    }
    if (head->lengths > 1) return Arrival::Whole;
    if (head->lengths == 1) {
        const auto size = number(head->length);
        if (!size || static_cast<std::uint64_t>(*size) > kMaxBodyBytes) return Arrival::Whole;
        return bytes.size() - head->bodyStart >= static_cast<std::uint64_t>(*size) ? Arrival::Whole : partial;
    }
    return Arrival::Whole;
}

void declareNoBody(std::string& bytes) {
    const auto head = requestHeadOf(bytes);
    if (!head || head->encoded || head->lengths > 0) return;
    bytes.insert(head->requestLineEnd + 2, "Content-Length: 0\r\n");
}

}  // namespace lockservice
