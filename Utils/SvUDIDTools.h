#pragma once
// The device identifier sent as "phone_sn": made once, kept in the secure store, so that it survives
// wiping the preferences.

#include <string>

class SvUDIDTools {
  public:
    // The stored identifier, else one made from the vendor identifier (a random UUID) and stored.
    static std::string UDID();
};
