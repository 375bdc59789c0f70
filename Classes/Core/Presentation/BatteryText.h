#pragma once
// How a lock's battery level shows: the picture of its band and the text beside it. The screens band
// the level differently on purpose (a level of 20 is the device list's lowest band and the older
// list's second): each screen's rule is one function here, named for the screen, and a screen that
// shows a battery calls its rule rather than banding the level itself.

#include <cstdint>
#include <string>

#include "Classes/Core/Models/LockRecords.h"

namespace battery {

// A picture's name and the text beside it.
struct Look {
    std::string image;
    std::string text;
};

// A lock row of the device list, the lock search and the first-used choice: "85% /".
Look deviceListLook(std::int64_t level);
// The header of a lock's home screen, beside its door sensors: "85%".
Look homeLook(std::int64_t level);
// The header of a Bluetooth-only lock's home screen: the same picture, "剩余 85%".
Look bluetoothOnlyHomeLook(std::int64_t level);
// A row of the older home list, from the level's text: "-1" or a blank text is no reading ("?%").
Look olderListLook(const OptText& level);
// The lock panel of the older summary and key screens, from the level's text: "-1" is no reading.
Look lockPanelLook(const std::string& level);

}  // namespace battery
