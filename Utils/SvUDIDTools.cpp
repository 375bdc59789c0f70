/*
 * Reads the device identifier from the secure store, treating an empty one as missing, and
 * otherwise saves the vendor identifier for later calls.
 */
#include "Utils/SvUDIDTools.h"

#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/Preferences.h"

std::string SvUDIDTools::UDID() {
    auto& store = platform::SecureStore::shared();
    constexpr const char* kKey = "UDID";
    if (auto kept = store.get(kKey); kept && !kept->empty()) return *kept;
    auto made = platform::Device::identifierForVendor();
    store.set(kKey, made);
    return made;
}
