/*
 * Hands out the one pasteboard that the shared registry holds.
 */
#include "Platform/Services/Pasteboard.h"

#include "Platform/Foundation/Registry.h"

namespace platform {

Pasteboard& Pasteboard::generalPasteboard() {
    return *Registry::shared<Pasteboard>();
}

}  // namespace platform
