#include "Classes/Core/Screens/StandInScreens.h"

#include <vector>

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Screens/StandInViewController.h"

namespace {

struct StandInScreen {
    const char* className;
    const char* title;
};

// Every screen still a stand-in, by the class name its openers use and the title its bar shows (none at
// present). The feature that builds one deletes its line here and registers the real maker.
const std::vector<StandInScreen> kStandInScreens = {};

}  // namespace

void registerStandInScreens() {
    for (const auto& screen : kStandInScreens) {
        ScreenMakers::registerStandIn(screen.className, [screen](const nlohmann::json& options) {
            return platform::ui::ViewController::create<StandInViewController>(screen.className, screen.title,
                                                                               options);
        });
    }
}
