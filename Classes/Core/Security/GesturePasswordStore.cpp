/*
 * Keeps the confirmed pattern and the wrong-attempt count in the secure store, and short-lived
 * values in a map that ends with the process. Setting or removing a pattern first clears the
 * count, then goes through replacePattern, which undoes a refused write.
 */
#include "Classes/Core/Security/GesturePasswordStore.h"

#include <map>

#include <openssl/crypto.h>

#include "Platform/Foundation/Preferences.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/Text.h"

namespace {

struct MemoryValues {
    std::map<std::string, std::string> values;
};

std::map<std::string, std::string>& memory() {
    return platform::Registry::shared<MemoryValues>()->values;
}

platform::SecureStore& secure() {
    return platform::SecureStore::shared();
}

// The pattern written (none: removed); when the disk refuses, the one before is put back.
bool replacePattern(const std::optional<std::string>& pattern) {
    const auto key = GesturePasswordStore::kPasswordKey;
    // Read before the write, since this copy is all there is to restore from.
    const auto before = secure().get(key);
    if (pattern ? secure().set(key, *pattern) : secure().remove(key)) return true;
    if (before) {
        secure().set(key, *before);
    } else {
        secure().remove(key);
    }
    return false;
}

}  // namespace

// An empty stored pattern counts as none, here and in matches.
bool GesturePasswordStore::hasPassword() {
    auto stored = secure().get(kPasswordKey);
    return stored && !stored->empty();
}

bool GesturePasswordStore::matches(const std::string& pattern) {
    auto stored = secure().get(kPasswordKey);
    // The sizes must agree first: CRYPTO_memcmp reads pattern.size() bytes from both buffers and
    // would run past the end of a shorter one.
    if (!stored || stored->empty() || stored->size() != pattern.size()) return false;
    return CRYPTO_memcmp(stored->data(), pattern.data(), pattern.size()) == 0;
}

bool GesturePasswordStore::setPassword(const std::string& pattern) {
    // The count is cleared whatever replacePattern then returns.
    resetWrongCount();
    return replacePattern(pattern);
}

bool GesturePasswordStore::removePassword() {
    resetWrongCount();
    return replacePattern(std::nullopt);
}

long long GesturePasswordStore::wrongCount() {
    auto stored = secure().get(kWrongCountKey);
    return stored ? platform::text::longLongValue(*stored) : 0;
}

long long GesturePasswordStore::addWrongAttempt() {
    // With "4" stored this writes "5" and returns 5. A missing count reads as 0, so the first
    // attempt gives 1. kMaxWrongCount is not applied here, and the count goes on rising past it.
    const auto count = wrongCount() + 1;
    secure().set(kWrongCountKey, std::to_string(count));
    return count;
}

void GesturePasswordStore::resetWrongCount() {
    secure().remove(kWrongCountKey);
}

std::optional<std::string> GesturePasswordStore::memoryValue(const std::string& key) {
    auto& values = memory();
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

void GesturePasswordStore::setMemoryValue(const std::string& key, const std::string& value) {
    memory()[key] = value;
}

void GesturePasswordStore::removeMemoryValue(const std::string& key) {
    memory().erase(key);
}
