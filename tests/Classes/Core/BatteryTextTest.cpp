// A battery level's picture and text by each screen's rule, one table of levels at each band's edges.

#include <functional>

#include "Classes/Core/Presentation/BatteryText.h"
#include "tests/support/LockAppTest.h"

// Runs a table of battery levels through five look rules and compares the image name and the text
// each returns. Every rule is wrapped to one signature taking optional text, so a single loop can
// drive them. The rows sit on both sides of the band edges, since the rules place an edge
// differently: 20 stays in the lowest device list band but already starts the second band of the
// older list.
TEST(BatteryText, EachScreenBandsTheLevelByItsOwnRule) {
    using Rule = std::function<battery::Look(const OptText&)>;
    // The rules that take a number get the level's digits.
    const auto byNumber = [](battery::Look (*rule)(std::int64_t)) {
        // The pointer is captured by value because the returned Rule outlives the parameter. The
        // level must be present and start with digits, as std::stoll throws on text such as "abc";
        // rows without a number therefore belong to the rules that take text.
        return Rule([rule](const OptText& level) { return rule(std::stoll(*level)); });
    };
    // The older list rule gets the optional as it is, so it can be tested with no level at all.
    // The lock panel wrapper dereferences the level, so its rows must hold a value, though that
    // may be empty.
    const Rule deviceList = byNumber(battery::deviceListLook), home = byNumber(battery::homeLook),
               bluetoothOnlyHome = byNumber(battery::bluetoothOnlyHomeLook),
               olderList = battery::olderListLook,
               lockPanel = [](const OptText&level) { return battery::lockPanelLook(*level); };
    struct Case {
        const char* rule;
        // Refers to one of the locals above, which must stay declared before the table and outlive
        // it.
        const Rule& look;
        OptText level;
        const char *image, *text;
    };
    // The number rules print a negative level as it stands ("-1% /", "-5%") under their lowest
    // picture, while the older list turns "-1", a missing level and a lone ideographic space into
    // "?%". A newline is not blank to that rule and stays in the text. Text that is no number,
    // such as "abc", is shown unchanged with the lowest picture.
    const Case cases[] = {
        {"device list", deviceList, "-1", "TTV_dev_list_battery_1", "-1% /"},
        {"device list", deviceList, "20", "TTV_dev_list_battery_1", "20% /"},
        {"device list", deviceList, "21", "TTV_dev_list_battery_2", "21% /"},
        {"device list", deviceList, "40", "TTV_dev_list_battery_2", "40% /"},
        {"device list", deviceList, "41", "TTV_dev_list_battery_3", "41% /"},
        {"device list", deviceList, "60", "TTV_dev_list_battery_3", "60% /"},
        {"device list", deviceList, "61", "TTV_dev_list_battery_4", "61% /"},
        {"device list", deviceList, "80", "TTV_dev_list_battery_4", "80% /"},
        {"device list", deviceList, "81", "TTV_dev_list_battery_5", "81% /"},
        {"home", home, "-5", "HF_lock_home_power_0", "-5%"},
        {"home", home, "0", "HF_lock_home_power_0", "0%"},
        {"home", home, "1", "HF_lock_home_power_20", "1%"},
        {"home", home, "20", "HF_lock_home_power_20", "20%"},
        {"home", home, "21", "HF_lock_home_power_40", "21%"},
        {"home", home, "41", "HF_lock_home_power_60", "41%"},
        {"home", home, "61", "HF_lock_home_power_80", "61%"},
        {"home", home, "80", "HF_lock_home_power_80", "80%"},
        {"home", home, "81", "HF_lock_home_power_100", "81%"},
        {"Bluetooth-only home", bluetoothOnlyHome, "0", "HF_lock_home_power_0", "剩余 0%"},
        {"Bluetooth-only home", bluetoothOnlyHome, "85", "HF_lock_home_power_100", "剩余 85%"},
        {"older list", olderList, "19", "electricQuantity_one", "19%"},
        {"older list", olderList, "20", "electricQuantity_two", "20%"},
        {"older list", olderList, "39", "electricQuantity_two", "39%"},
        {"older list", olderList, "40", "electricQuantity_three", "40%"},
        {"older list", olderList, "60", "electricQuantity_four", "60%"},
        {"older list", olderList, "79", "electricQuantity_four", "79%"},
        {"older list", olderList, "80", "electricQuantity_five", "80%"},
        {"older list", olderList, "abc", "electricQuantity_one", "abc%"},
        {"older list", olderList, "-1", "electricQuantity_one", "?%"},
        {"older list", olderList, std::nullopt, "electricQuantity_one", "?%"},
        {"older list", olderList, " \u3000", "electricQuantity_one", "?%"},
        {"older list", olderList, "\n", "electricQuantity_one", "\n%"},
        {"lock panel", lockPanel, "19", "electricQuantity_one", "19%"},
        {"lock panel", lockPanel, "20", "electricQuantity_two", "20%"},
        {"lock panel", lockPanel, "100", "electricQuantity_five", "100%"},
        {"lock panel", lockPanel, "-1", "electricQuantity_one", "?%"},
        // Only "-1" is no reading here.
        {"lock panel", lockPanel, "", "electricQuantity_one", "%"},
    };
    for (const auto& c : cases) {
        const auto look = c.look(c.level);
        // The row's rule and level are printed because a failure inside the loop would not tell
        // which row broke. value_or is needed for the row without a level.
        EXPECT_EQ(look.image, c.image) << c.rule << " " << c.level.value_or("(none)");
        EXPECT_EQ(look.text, c.text) << c.rule << " " << c.level.value_or("(none)");
    }
}
