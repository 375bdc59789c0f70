#pragma once
// A failure as the application reports it: an integer code, a domain and a description (the
// Chinese message to show). Absent errors are std::nullopt / a null pointer.

#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace platform {

struct Error {
    int code = 0;
    std::string domain;
    std::string description;

    Error() = default;
    Error(int c, std::string d, std::string desc = {})
        : code(c), domain(std::move(d)), description(desc.empty() ? domain : std::move(desc)) {}
    // Polymorphic, so a judged failure (a NetWorkRemindResult) is found again behind an ErrorPtr.
    virtual ~Error() = default;
    Error(const Error&) = default;
    Error(Error&&) = default;
    Error& operator=(const Error&) = default;
    Error& operator=(Error&&) = default;

    // The text a screen shows: the description, else the domain.
    const std::string& localizedDescription() const { return description.empty() ? domain : description; }
    bool operator==(const Error&) const = default;
};

using ErrorPtr = std::shared_ptr<const Error>;
inline ErrorPtr makeError(int code, std::string domain, std::string description = {}) {
    return std::make_shared<const Error>(code, std::move(domain), std::move(description));
}

inline std::ostream& operator<<(std::ostream& os, const Error& e) {
    return os << "Error(" << e.code << ", " << e.domain << ")";
}

}  // namespace platform
