/*
 * Fetches the one AutoUnlockHelper from the registry, which keeps it.
 */
#include "App/AutoUnlockHelper.h"

#include "Platform/Foundation/Registry.h"

AutoUnlockHelper& AutoUnlockHelper::sharedInstance() {
    return *platform::Registry::shared<AutoUnlockHelper>();
}
