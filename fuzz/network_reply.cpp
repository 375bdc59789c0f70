// Server replies through the request layer (UTF-8 check, JSON, null removal), the result judge and the
// log redaction; and form bodies through the encoder and back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/URLSession.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "Utils/ServiceURL.h"

namespace {
// Feeds the input to the request layer as a server's answer and checks what comes out. The entry
// point puts the bytes in this string, the transport installed by setUpOnce answers with it, and
// the callback compares two ways of redacting the parsed value. The string must therefore be
// filled before the request is sent.
std::string reply;

// Home, setting and transport outlive a single input, so they are set up on the first call only.
void setUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    char tmpl[] = "/tmp/lockapp-fuzz-XXXXXX";
    if (char* home = ::mkdtemp(tmpl)) platform::Paths::setHome(home);
    platform::Settings::shared().set(kServiceBaseURLSetting, "http://127.0.0.1:1/");
    platform::InProcessTransport::install(
        [](const platform::URLRequest&, platform::InProcessTransport::Responder r) {
            r.respond(200, reply);
        });
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setUpOnce();
    reply.assign(reinterpret_cast<const char*>(data), size);

    const std::string url = serviceURL("%@blm/lock/list.do");
    bool answered = false;
    LKNetworkManagerHelper::shareHelper()->sendRequestToBaseURL(
        url, {{"v", reply}}, [&](platform::Result<nlohmann::json> parsed) {
            answered = true;
            // A reply that gives no value becomes JSON null, so the redaction is checked on that
            // too.
            const nlohmann::json value = parsed.valueOr(nlohmann::json());
            const platform::ErrorPtr error = parsed.error();
            const auto cleaned = platform::json::pretty(DDLoggerHelper::removeTokenParamForParams(value));
            if (DDLoggerHelper::jsonTextWithoutSecrets(value) != cleaned.value_or("")) std::abort();
            (void)NetWorkRemind::netWorkRemind(platform::json::textOf(value, "rlt_code"),
                                               platform::json::textOf(value, "rlt_msg"), url, error);
        });
    // The callback holds answered and url by reference, so it has to run before this function
    // returns.
    platform::RunLoop::main().runUntilIdle();
    if (!answered) std::abort();

    if (platform::percentDecode(platform::percentEncode(reply)) != reply) std::abort();
    return 0;
}
