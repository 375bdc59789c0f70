// Bytes from a client as the emulator's watcher judges them while a request comes in. Whatever came,
// a client that sent its last byte is never left waiting (never Partial), and a request judged to
// have come stays judged so however many bytes follow (the watcher may read it in any pieces). Told
// that it has no body, as a worker tells a request without a length, a request is judged as before,
// and the bytes after its head (a pipelined request) stay as they came.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Peers/LockService/RequestArrival.h"

using lockservice::Arrival;
using lockservice::requestArrival;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (requestArrival(bytes, true) == Arrival::Partial) std::abort();
    const Arrival whole = requestArrival(bytes, false);
    if (whole == Arrival::Broken) std::abort();  // only a stream that ended is broken off
    for (std::size_t piece = 1; piece < 8; ++piece) {
        const std::string prefix = bytes.substr(0, size * piece / 8);
        if (requestArrival(prefix, true) == Arrival::Partial) std::abort();
        if (requestArrival(prefix, false) != Arrival::Partial && whole == Arrival::Partial) std::abort();
    }
    std::string declared = bytes;
    lockservice::declareNoBody(declared);
    if (requestArrival(declared, false) != whole) std::abort();
    if (declared != bytes) {
        const auto headEnd = bytes.find("\r\n\r\n");
        if (headEnd == std::string::npos || declared.size() < size) std::abort();
        if (declared.compare(declared.size() - (size - headEnd), std::string::npos, bytes, headEnd) != 0)
            std::abort();
    }
    return 0;
}
