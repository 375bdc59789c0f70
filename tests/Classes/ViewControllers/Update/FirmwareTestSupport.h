#pragma once
// The firmware update against the lock service in process and a simulated "前门" (lock 5, type 16,
// 10.0.2.1): the lock advertises software 0x111 (273) on hardware 0x140 (320); the service's profile of
// lock 5 holds both versions and it offers firmware 274 for hardware "320", kind "2". The phone holds
// what the lock's home screen stores (lock id, address, kind, both versions) with lock 5 current.

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Update/HFLockerFirmwareUpdateViewController.h"
#include "Peers/LockService/VersionRoutes.h"
#include "Utils/Base64.h"
#include "Utils/MD5EncodeHelper.h"
#include "tests/Classes/ViewControllers/Home/HomeTestSupport.h"

namespace firmware_test {

using namespace platform::ui;
using home_test::Json;
using Screen = HFLockerFirmwareUpdateViewController;

inline platform::Bytes imageOf(std::size_t size) {
    platform::Bytes image(size);
    for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return image;
}

class FirmwareTest : public home_test::HomeTest {
  protected:
    static constexpr std::int16_t kOldVersion = 0x111, kNewVersion = 0x112, kHardware = 0x140;

    void SetUp() override {
        HomeTest::SetUp();
        signIn("owner", "7");
        ScreenMakers::registerScreens<Screen>();
        service.setLinkBaseURL(kBase);
        setProfile("273", "320");
        seedFirmware(imageOf(4096));
        showListWithCurrentLock("5");
        for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>>{
                 {"lock_kind", "2"}, {"hardware_version", "320"}, {"software_version", "273"}})
            SaveUserDataHelp::saveLockDetail(value, key);
    }

    // The service's profile of lock 5.
    void setProfile(const std::string& software, const std::string& hardware) {
        service.withDatabase([&](SQLite::Database& db) {
            SQLite::Statement update(db,
                                     "UPDATE lock_profiles SET info = json_set(info, '$.software_version', ?,"
                                     " '$.hardware_version', ?) WHERE lock_id = 5");
            update.bind(1, software);
            update.bind(2, hardware);
            update.exec();
        });
    }
    std::string profileVersion() {
        return service.withDatabase([](SQLite::Database& db) {
            SQLite::Statement read(db,
                                   "SELECT json_extract(info, '$.software_version') FROM lock_profiles"
                                   " WHERE lock_id = 5");
            return read.executeStep() ? read.getColumn(0).getString() : std::string();
        });
    }
    // A newer record for hardware "320", kind "2" unless told (the newest seeded one wins).
    void seedFirmware(const platform::Bytes& image, const std::string& software = "274",
                      const std::string& code = {}, const std::string& kind = "2") {
        Json record = {{"hardware_version", "320"},
                       {"lock_kind", kind},
                       {"software_version", software},
                       {"image", base64Encode(image)}};
        if (!code.empty()) record["vlidate_code"] = code;
        service.seed({{"lock_firmwares", {record}}});
        image_ = image;
    }
    // Lock 5 (or the lock at another address, of another type) in range with the versions and knobs given.
    void lockInRange(std::int16_t software = kOldVersion, double restartTime = 5,
                     std::uint32_t address = 0x0A000201u, int lockType = 16) {
        locksim::LockState state;
        state.address = address;
        state.lockType = lockType;
        state.softwareVersion = software;
        state.hardwareVersion = kHardware;
        state.restartTime = restartTime;
        lock = locksim::SimulatedLock::create(state);
        platform::bt::SimulatedRadio::shared()->add(lock);
    }

    std::shared_ptr<Screen> openScreen() {
        auto made = std::dynamic_pointer_cast<Screen>(ScreenMakers::make(Screen::kClassName));
        if (made) nav->push(made, true);
        ui.settle();
        runUntil([&] { return !made->xtHud(); }, 10);
        return made;
    }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (const auto& row : screen->dataArray) out.push_back(row["HFRigthLable"].get<std::string>());
        return out;
    }
    // The update button, up to the confirmation alert; "" when it did not come.
    std::string check() {
        EXPECT_TRUE(ui.tap("bottomUpdateButton")) << ui.error();
        ui.waitUntil([&] { return !ui.alertText().empty(); }, 60);
        return ui.alertText();
    }
    // Confirms the update and records every percentage the pop-up shows until an alert comes.
    void confirm() {
        ASSERT_TRUE(ui.pressAlert("更新")) << ui.error();
        ui.waitUntil(
            [&] {
                if (auto label =
                        screen->updateProgressView ? screen->updateProgressView->progressLabel : nullptr)
                    if (shown.empty() || shown.back() != label->text()) shown.push_back(label->text());
                if (screen->updateSoftDialogView && !waitStarted)
                    waitStarted = platform::RunLoop::main().nowSeconds();
                return !ui.alertText().empty();
            },
            400);
    }
    // The messages of the alerts as they come, each answered with its first button, until none is left.
    std::vector<std::string> dialogs() {
        std::vector<std::string> out;
        while (ui.waitUntil([&] { return !ui.alertText().empty(); }, 2)) {
            ui.settle();
            const auto text = ui.alertText();
            out.push_back(text.substr(0, text.find("\n  [")));
            EXPECT_TRUE(ui.pressAlert("确定")) << ui.error();
            ui.settle();
        }
        return out;
    }
    static bool mentions(const std::vector<std::string>& texts, const std::string& message) {
        for (const auto& text : texts)
            if (text.find(message) != std::string::npos) return true;
        return false;
    }
    // The base screen's dialog as the driver shows it.
    static std::string alertOf(const std::string& message) {
        return "<alert>\n  \"" + message + "\"\n  [确定]\n";
    }
    bool idle() { return !screen->isUpdateSoft && screen->view()->userInteractionEnabled; }
    // How often the update's success ("030301") was recorded.
    long updateSuccesses() const {
        const auto ids = events();
        return std::count(ids.begin(), ids.end(), UpdateSoftVersionVCModel::kUpdateEvent);
    }
    // After a case of a test: its dialogs closed, the screen left, the lock out of range, and the lock's
    // versions as at the start.
    void startOver() {
        dialogs();
        if (nav->topViewController() == screen) nav->pop(false);
        ui.settle();
        screen.reset();
        platform::bt::SimulatedRadio::shared()->remove(lock);
        lock.reset();
        runFor(3);
        setProfile("273", "320");
        SaveUserDataHelp::saveUserMessage(std::optional<std::string>("273"), "software_version");
        shown.clear();
        waitStarted = 0;
    }

    std::shared_ptr<Screen> screen;
    platform::Bytes image_;
    std::vector<std::string> shown;
    double waitStarted = 0;
};

}  // namespace firmware_test
