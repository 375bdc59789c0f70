#pragma once
// The settings a flow's screens show (Flow::shows), read from the screen and from the truth.

#include <functional>
#include <string>
#include <vector>

#include "tests/App/Sweep/Sweep.h"
#include "tests/App/Sweep/SweepTruth.h"

namespace platform::ui {
class Driver;
}

namespace sweep {

// A switch ("selectSwitch-门锁断网"), on when the truth says so.
Shows switchShows(std::string name, std::string view, std::function<bool(const Truth&)> on, bool pending = false);
// A view showing the value (a button's title), or, `pending`, a pick to be saved.
Shows viewShows(std::string name, std::string view, std::function<std::string(const Truth&)> value,
                bool pending = false);
// The table row showing `row` ("当前版本:"), with the value beside it.
Shows rowShows(std::string name, std::string row, std::function<std::string(const Truth&)> value,
               const char* unknown = nullptr);
// The device list, showing the value.
Shows listShows(std::string name, std::function<std::string(const Truth&)> value);

// The setting, whose view may show the other side's value where the two differ.
Shows withOtherSide(Shows setting, const Shows& other);

// A reminder as the service holds it for the lock ("voice" or "push"; the push ones of the account's
// user): on unless set to "N".
std::function<bool(const Truth&)> reminderOn(std::string address, std::string kind, std::string name,
                                             const Account* account = nullptr);
// The lock's firmware version, as versions are written ("1.1.1").
std::function<std::string(const Truth&)> firmwareOf(std::string address);
// The version the service was told of the lock.
std::function<std::string(const Truth&)> firmwareToldOf(std::string address);
// The lock's own sound mode: its operation reminder on.
std::function<bool(const Truth&)> soundOn(std::string address);
// The start or end of the holder's keypad password (or member's key) on the service, its day
// ("2026-05-01") or its time ("08:30") in the phone's zone.
std::function<std::string(const Truth&)> windowEdgeOf(std::string address, std::string holder, bool end, bool time,
                                                      WindowsOf of = WindowsOf::KeypadPasswords);
// The lock's name on the account's device list, as the service holds it.
std::function<std::string(const Truth&)> nameListed(const Account& account, std::string address);

// The digits of the holder's keypad password on the service.
std::function<std::string(const Truth&)> keypadDigitsOf(std::string address, std::string holder);
// The digits of the lock's own password of the kind (function or unlock) on the service: its newest
// the lock did not refuse.
std::function<std::string(const Truth&)> passwordDigitsOf(std::string address, int kind);

// The window of the holder's period password on its detail screen (or of the member's key on the
// member's), each of its four buttons.
std::vector<Shows> windowShown(const std::string& address, const std::string& holder,
                               WindowsOf of = WindowsOf::KeypadPasswords);

// The settings of the flow that show where the user is: those of its screens, or (`onList`) those of
// the device list. With `mustShow`, a view of a setting that is not found is a break too.
std::vector<Break> settingsShown(const Flow& flow, const Truth& truth, platform::ui::Driver& ui, bool onList,
                                 bool mustShow, const std::string& when);

}  // namespace sweep
