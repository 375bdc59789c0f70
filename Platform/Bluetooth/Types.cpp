/*
 * Puts UUID texts into one comparable form and turns bare error codes into errors of the central
 * or the ATT domain, keeping no state between calls.
 */
#include "Platform/Bluetooth/Types.h"

#include <algorithm>
#include <cctype>

namespace platform::bt {

std::string canonicalUUID(const std::string& text) {
    std::string upper(text);
    // Upper-casing comes first because the tail below is compared in capitals.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    static const std::string kBaseTail = "-0000-1000-8000-00805F9B34FB";
    // The tail fills positions 8 to 35, so only a full-length text is shortened:
    // "0000fff0-0000-1000-8000-00805f9b34fb" gives "FFF0".
    if (upper.size() == 36 && upper.compare(8, kBaseTail.size(), kBaseTail) == 0) {
        // 0000XXXX-... is a 16-bit UUID, anything else a 32-bit one.
        return upper.compare(0, 4, "0000") == 0 ? upper.substr(4, 4) : upper.substr(0, 8);
    }
    // Texts of another length or tail are not checked, only upper-cased, so a short "fff0" equals
    // the long form.
    return upper;
}

ErrorPtr makeCentralError(int code) {
    const char* text = "Unknown error.";
    switch (code) {
        case ErrorConnectionTimeout:
            text = "The connection has timed out unexpectedly.";
            break;
        case ErrorPeripheralDisconnected:
            text = "The specified device has disconnected from us.";
            break;
        case ErrorConnectionFailed:
            text = "The connection has failed unexpectedly.";
            break;
        default:
            break;
    }
    // An unlisted code keeps its number and gets only the general text.
    return makeError(code, kErrorDomain, text);
}

ErrorPtr makeATTError(int code) {
    const char* text = "The request has failed for an unknown reason.";
    switch (code) {
        case ATTErrorWriteNotPermitted:
            text = "Writing is not permitted.";
            break;
        case ATTErrorAttributeNotFound:
            text = "The attribute could not be found.";
            break;
        case ATTErrorUnlikelyError:
            text = "Unlikely error.";
            break;
        default:
            break;
    }
    return makeError(code, kATTErrorDomain, text);
}

}  // namespace platform::bt
